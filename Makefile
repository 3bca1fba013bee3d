# The whole set-up: `make play` and `make test` install what is missing from
# Debian's packages, build, and then play or test.

PACKAGES := build-essential cmake pkg-config git googletest libgtest-dev libsdl2-dev libpng-dev \
            libfreetype-dev libx11-dev unifont xfonts-shinonome xvfb xdotool xauth openbox libxml2-utils \
            libpugixml-dev
# The installation's tests: menu entries, AppStream metadata, the package.
PACKAGES += desktop-file-utils appstream lintian
# The English catalogue: xgettext, msgmerge, msgconv and msgfmt.
PACKAGES += gettext
# The window on Wayland draws with libwayland-client; its test runs it under Weston.
PACKAGES += libwayland-dev weston
# Japanese typed through the two input method frameworks SDL speaks, each
# tried on a private desktop: IBus with Anthy, Fcitx 5 with Mozc, a D-Bus
# session bus of their own, and gsettings for Anthy's input mode.
PACKAGES += ibus ibus-anthy fcitx5 fcitx5-mozc dbus-daemon libglib2.0-bin dconf-gsettings-backend
# Only the tests need Tiled: maps go to it and come back through its own
# command line (make play does without it).
TEST_PACKAGES := tiled
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS := $(shell nproc)

# The fuzzing build's compiler and libFuzzer, installed only for `make fuzz`.
FUZZ_PACKAGES := clang libclang-rt-dev
FUZZ_SECONDS ?= 60
# The code's style (.clang-format) is checked by `make check-format`.
FORMAT_PACKAGES := clang-format
# The bug-prone and slow forms of .clang-tidy are looked for by `make check`.
CHECK_PACKAGES := clang-tidy
FUZZ_SEED ?= 0

.PHONY: all setup build sanitize test test-sanitize play bench fuzz fuzz-ci fuzz-build screenshots clean install uninstall deb check check-format format po web play-web

# The page (make web): emscripten compiles the puzzle family into one
# module; the page's tests and its bench run it in headless Chromium,
# driven by puppeteer-core from npm (its own browser download skipped).
WEB_PACKAGES := emscripten chromium nodejs $(if $(shell command -v npm),,npm)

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

test: build web web-test-tools
	@$(MAKE) --no-print-directory setup PACKAGES="$(TEST_PACKAGES)"
	ctest --preset default -j $(JOBS)

test-sanitize: sanitize
	@$(MAKE) --no-print-directory setup PACKAGES="$(TEST_PACKAGES)"
	ctest --preset sanitize -j $(JOBS)

# Playing needs only the programs, the window, vkchip and the default data
# (the RPG family's too, since play/rpg/ is laid out with play/): the CMake
# target play_programs, built all at once with the build's progress on one
# line (the output goes to build/play.log). The tests and the benchmark are
# built by `make test` and `make bench`.
play_build = tools/build_progress.sh $(JOBS) play_programs

play: setup
	@$(play_build)
	@tools/play.sh

# The character editor in play/rpg/, laid out from build/data/rpg/.
.PHONY: chartab
chartab: setup
	@$(play_build)
	@tools/play.sh rpg chartab

# The pictures in docs/, the same from every run of the same build.
screenshots: build
	@tools/screenshots.sh

bench: build web web-test-tools
	cmake --build --preset default --target bench

# build/web/: the page, its script, the modules and the default data. The
# generated sources (glyph and CP932 tables, default data, the English
# catalogue) come from the desktop build; the sources of the libraries the
# page's vkchip links, from Debian's source packages (build/web-sources).
web:
	@$(MAKE) --no-print-directory setup PACKAGES="$(PACKAGES) $(WEB_PACKAGES)"
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS) --target glyphs cp932_table default_data default_data_en item_data chartab_cast map_data catalogues
	tools/web_sources.sh build/web-sources
	cmake --preset web >/dev/null
	cmake --build --preset web -j $(JOBS)

# Serves build/web/ on 127.0.0.1 and prints the address (PORT=8080).
PORT ?= 8080
play-web: web
	node web/serve.js build/web $(PORT)

# The page's test driver, from npm as the lock file pins it.
.PHONY: web-test-tools
web-test-tools: build/npm/node_modules/.installed
build/npm/node_modules/.installed: web/tests/package.json web/tests/package-lock.json
	@mkdir -p build/npm
	cp web/tests/package.json web/tests/package-lock.json build/npm/
	cd build/npm && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
	touch $@

# The item editor in play/rpg/, laid out from build/data/rpg/.
.PHONY: itemtab
itemtab: setup
	@$(play_build)
	@tools/play.sh rpg itemtab

# The map editor in play/rpg/, on the sample map map0.dat.
.PHONY: mapedit
mapedit: setup
	@$(play_build)
	@tools/play.sh rpg mapedit

# Installing, as a desktop application: `make install` (PREFIX=/usr/local,
# DESTDIR as usual) builds what is installed and copies it; `make uninstall`
# removes it again; `make deb` builds the Debian package in build/package/.
# The build runs as you; only the copying asks for sudo, and only when it
# goes to the system's folders.
PREFIX ?= /usr/local
INSTALL_SUDO := $(if $(DESTDIR),,$(SUDO))

install: setup
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS) --target installed
	$(INSTALL_SUDO) env DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

uninstall:
	$(INSTALL_SUDO) env DESTDIR="$(DESTDIR)" cmake -DBUILD=build -DPREFIX="$(PREFIX)" -P packaging/uninstall.cmake

deb: setup
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS) --target installed
	cd build && cpack -G DEB -B package

# Builds every libFuzzer harness and runs each on its corpus for
# FUZZ_SECONDS seconds (make fuzz FUZZ_SECONDS=600 for a longer hunt), from
# a random seed; FUZZ_SEED=N starts from seed N instead.
fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_SEED=$(FUZZ_SEED) tools/fuzz/run-fuzzers build-fuzz/fuzzers.txt

# CI's fuzzing: each harness tries the fixed number of inputs that
# tools/fuzz/ci-runs gives it, from seed 1, over its corpus in the tree, so
# every run tries the same inputs whatever the machine's speed.
fuzz-ci: fuzz-build
	FUZZ_SEED=1 tools/fuzz/run-fuzzers build-fuzz/fuzzers.txt tools/fuzz/ci-runs

fuzz-build:
	@$(MAKE) --no-print-directory setup PACKAGES="$(PACKAGES) $(FUZZ_PACKAGES)"
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

# clang-tidy over every file the build compiles, as the build's
# configuration lists them, in parallel; after the build, since some of
# them (the glyph and code page tables) are made by it.
check: build
	@$(MAKE) --no-print-directory setup PACKAGES="$(CHECK_PACKAGES)"
	tools/clang_tidy.sh $(JOBS)

# Every C++ file kept in the code's style; `make format` puts them back in it.
check-format:
	@$(MAKE) --no-print-directory setup PACKAGES="$(FORMAT_PACKAGES)"
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

format:
	@$(MAKE) --no-print-directory setup PACKAGES="$(FORMAT_PACKAGES)"
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i

clean:
	rm -rf build build-sanitize build-fuzz

# Gathers the screens' texts from the sources and merges them into po/en.po,
# whose new entries are then to be translated.
po: setup
	po/update.sh
