# Thin front door: installs what is missing, configures, builds, then runs or tests.
BUILD ?= build
JOBS ?= $(shell nproc)
# The end-to-end cases spend much of their time waiting on their own servers and the game, so
# two run on each core.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))
WINDOWS ?= build-windows
WEB ?= build-web

.PHONY: all deps configure build run test bench soak asan package windows windows-test web web-test web-bench clean

all: build

deps:
	@tools/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/tavra/tavra

# The Windows games' end-to-end suites (label windows) run only from make windows-test.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(TEST_JOBS) -LE windows

bench: build
	bench/startup.sh $(BUILD)

# A million random events on the headless backend, the game's invariants checked after each;
# prints the seed (SEED=n replays a run) and the events per second.
soak: build
	$(BUILD)/tests/soak/tavra_soak 1000000 $(SEED)

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer (leaks included),
# but the cases labelled slow, whose code the quicker ones and the soak already run there.
asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTAVRA_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0 \
	ctest --test-dir build-asan --output-on-failure -j $(JOBS) -LE 'windows|slow'

# Builds the .deb, installs it and starts the installed game in a private X server.
package: build
	tools/check-package.sh $(BUILD)

# The Windows game for i686 and x86_64, cross-built with mingw-w64: $(WINDOWS)/<arch>/tavra/tavra.exe,
# with its zips and installers in $(WINDOWS)/<arch>/packages/.
windows: configure
	@tools/windows/install-deps.sh
	cmake --build $(BUILD) -j $(JOBS) --target tavra_assetgen
	JOBS=$(JOBS) tools/windows/build.sh $(BUILD) $(WINDOWS)

# The Windows builds' tests under Wine: the headless suites, the executables and installers.
# On a machine that runs no 32-bit programs, the runs of i686 code are skipped, with the reason.
windows-test: windows
	JOBS=$(JOBS) tools/windows/test.sh $(BUILD) $(WINDOWS)

# The browser game, built with Debian's emscripten: a static site in $(WEB)/site/.
web: configure
	@tools/web/install-deps.sh
	cmake --build $(BUILD) -j $(JOBS) --target tavra_assetgen
	JOBS=$(JOBS) tools/web/build.sh $(BUILD) $(WEB)

# The site in headless Chromium and Firefox, driven by puppeteer-core.
web-test: web
	@tools/web/install-deps.sh --test
	cmake --build $(BUILD) -j $(JOBS) --target tavra_web_helper
	tools/web/test.sh $(BUILD) $(WEB)

# First frame, bytes and idle callbacks of the page beside a minimal emscripten page.
web-bench: web
	@tools/web/install-deps.sh --test
	cmake --build $(BUILD) -j $(JOBS) --target tavra_web_helper
	tools/web/test.sh $(BUILD) $(WEB) --bench

clean:
	rm -rf $(BUILD) build-asan $(WINDOWS) $(WEB)
