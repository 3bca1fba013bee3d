# The whole set-up: `make play` and `make test` install what is missing from
# Debian's packages, build, and then play or test.

PACKAGES := build-essential cmake pkg-config git googletest libgtest-dev libsdl2-dev libpng-dev \
            libfreetype-dev libx11-dev unifont xfonts-shinonome xvfb xdotool xauth
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS := $(shell nproc)

.PHONY: all setup build sanitize test test-sanitize play bench clean

all: build

# Installs only what is missing, so a machine that has everything needs no network.
setup:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
		echo "Installing: $$missing"; \
		$(SUDO) apt-get update -q && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q $$missing; \
	fi

build: setup
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

sanitize: setup
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)

test: build
	ctest --preset default -j $(JOBS)

test-sanitize: sanitize
	ctest --preset sanitize -j $(JOBS)

play: build
	@tools/play.sh

# The character editor in play/rpg/, laid out from build/data/rpg/.
.PHONY: chartab
chartab: build
	@tools/play.sh rpg chartab

bench: build
	cmake --build --preset default --target bench

# The item editor in play/rpg/, laid out from build/data/rpg/.
.PHONY: itemtab
itemtab: build
	@tools/play.sh rpg itemtab

clean:
	rm -rf build build-sanitize
