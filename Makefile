# The whole set-up: `make play` and `make test` install what is missing from
# Debian's packages, build, and then play or test.

PACKAGES := build-essential cmake pkg-config git googletest libgtest-dev libsdl2-dev libpng-dev \
            libfreetype-dev libx11-dev unifont xfonts-shinonome xvfb xdotool xauth openbox
# The window on Wayland draws with libwayland-client; its test runs it under Weston.
PACKAGES += libwayland-dev weston
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS := $(shell nproc)

# The fuzzing build's compiler and libFuzzer, installed only for `make fuzz`.
FUZZ_PACKAGES := clang libclang-rt-dev
FUZZ_SECONDS ?= 60
FUZZ_SEED ?= 0

.PHONY: all setup build sanitize test test-sanitize play bench fuzz screenshots clean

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

# Playing needs only the programs, the window and the default data (the RPG
# family's too, since play/rpg/ is laid out with play/); the tests and the
# benchmark are built by `make test` and `make bench`.
DATA_TARGETS := vkview default_data item_data chartab_cast
PLAY_TARGETS := vk_menu vesk vk_chp $(DATA_TARGETS)

# Builds the targets given, quietly: the output goes to build/play.log.
play_build = cmake --preset default >/dev/null && \
	echo "Building the programs (log: build/play.log) ..." && \
	{ cmake --build --preset default -j $(JOBS) --target $(1) >build/play.log 2>&1 || \
		{ tail -n 30 build/play.log; echo "The build failed; the whole log is build/play.log." >&2; exit 1; }; }

play: setup
	@$(call play_build,$(PLAY_TARGETS))
	@tools/play.sh

# The character editor in play/rpg/, laid out from build/data/rpg/.
.PHONY: chartab
chartab: setup
	@$(call play_build,chartab $(DATA_TARGETS))
	@tools/play.sh rpg chartab

# The pictures in docs/, the same from every run of the same build.
screenshots: build
	@tools/screenshots.sh

bench: build
	cmake --build --preset default --target bench

# The item editor in play/rpg/, laid out from build/data/rpg/.
.PHONY: itemtab
itemtab: setup
	@$(call play_build,itemtab $(DATA_TARGETS))
	@tools/play.sh rpg itemtab

# Builds every libFuzzer harness and runs each on its corpus for
# FUZZ_SECONDS seconds (make fuzz FUZZ_SECONDS=600 for a longer hunt);
# FUZZ_SEED=N repeats one run's inputs exactly, as CI does.
fuzz:
	@$(MAKE) --no-print-directory setup PACKAGES="$(PACKAGES) $(FUZZ_PACKAGES)"
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_SEED=$(FUZZ_SEED) tools/fuzz/run-fuzzers build-fuzz/fuzzers.txt

clean:
	rm -rf build build-sanitize build-fuzz
