# The two commands a newcomer types: `make run` and `make test`.
BUILD := build
CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=Release
# The asset folder every program carries: ASSETS=DIR (relative or absolute),
# laid out like assets/ (a resources.list naming its files). `make`, `make
# run`, `make windows`, `make web` and `make video` build from it. Each build
# folder remembers its folder (ASSETS_DIR, absolute, in its CMake cache); a
# build asked for another folder configures its build folder again for it
# (and so rebuilds what carries the assets), so build/ is always the build of
# the ASSETS last asked for. `make test` checks the default assets' goldens,
# so it runs with the default. NAME and VERSION (the artefacts' names) come
# from scripts/assets-info, as the build's own title and version do.
ASSETS ?= assets
# (Made absolute by the shell: make's own functions split a path with a space.)
ASSETS_ABS = $(shell realpath -m -s -- '$(ASSETS)')
ASSETS_NAME = $(shell scripts/assets-info '$(ASSETS)' name)
ASSETS_VERSION = $(shell scripts/assets-info '$(ASSETS)' version)

# Configures build folder $(1) with the flags $(2) (run through $(3), e.g.
# emcmake) for ASSETS, or again when it was configured for another folder.
define configure_for_assets
	@scripts/check-assets '$(ASSETS)'
	@if [ ! -f $(1)/build.ninja ]; then $(3) cmake -S . -B $(1) $(2) -DASSETS_DIR:PATH='$(ASSETS_ABS)'; \
	elif [ "$$(sed -n 's/^ASSETS_DIR:PATH=//p' $(1)/CMakeCache.txt)" != '$(ASSETS_ABS)' ]; then \
	  echo "$(1): configured again for the assets in $(ASSETS_ABS)"; \
	  $(3) cmake -S . -B $(1) -DASSETS_DIR:PATH='$(ASSETS_ABS)' >/dev/null; fi
endef

# Checks ASSETS as the build for platform $(1) (linux, windows or web) will
# read it, with the embedder of $(BUILD), before any build step needs its
# files: every mistake is one line of the maker's own, all in one run, and
# nothing else is shown. Also says what comes from the default assets and
# which mode the song plays in.
define check_assets
	@cmake --build $(BUILD) --target embed >$(BUILD)/embed-build.log 2>&1 || { cat $(BUILD)/embed-build.log; exit 1; }
	@scripts/check-assets '$(ASSETS)' $(BUILD)/tools/embed $(1)
endef

.PHONY: all setup configure build run test test-fresh record-passes bench faithfulness rules assets fuzz clean windows test-windows web serve-web test-web bench-web web-driver video dist test-dist

all: build

setup:
	@scripts/setup

configure: setup
	$(call configure_for_assets,$(BUILD),$(CMAKE_FLAGS))

build: configure
	$(call check_assets,linux)
	@cmake --build $(BUILD)

# The intro exits with 1 after a run and 0 when it could not start.
run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session."; \
	  exit 1; \
	fi
	@$(BUILD)/intro; status=$$?; [ $$status -eq 1 ] || { echo "make run: the intro could not start (exit status $$status)"; exit 1; }

test: override ASSETS := assets
test: build
	@cd $(BUILD) && ctest --output-on-failure -j2

# make test in a fresh Debian 12 minbase root with only git and make, on a
# clone of HEAD (scripts/test-fresh; needs root or sudo).
test-fresh:
	@scripts/test-fresh

# The benchmarks, five repetitions each (medians in the summary). The
# configure step runs again so a build folder made before bench/ existed
# learns of it. BENCH_ARGS passes other Google Benchmark options.
BENCH_ARGS ?= --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
bench: configure
	@cmake -S . -B $(BUILD) >/dev/null
	@cmake --build $(BUILD) --target intro_bench
	@$(BUILD)/bench/intro_bench $(BENCH_ARGS)

# Real songs rendered by xmrender (both modes), xmp and openmpt123 and
# compared with openmpt123's render by spectrum and loudness, by song and by
# the tracker that saved it (bench/faithfulness; installs the players and
# numpy): those of Debian's game packages, or with SONGS=DIR every song of a
# folder (reported by tracker group only). FAITHFULNESS_ARGS passes its
# options, e.g. --seconds 20, --jobs 4 or a song's name.
SONGS ?=
FAITHFULNESS_ARGS ?=
faithfulness: configure
	@scripts/setup faithfulness
	@cmake --build $(BUILD) --target xmrender
	@bench/faithfulness --build $(BUILD) $(if $(SONGS),--songs '$(abspath $(SONGS))') $(FAITHFULNESS_ARGS)

# Every rule file (bench/rules/rule_files.cpp: one small song per playback
# rule) rendered by xmrender --full and xmp and compared with openmpt123 by
# spectrum and loudness (bench/faithfulness-rules). RULES_ARGS passes its
# options or words of the rule files' names, e.g. RULES_ARGS=tremor to re-run
# only those.
RULES_ARGS ?=
rules: configure
	@scripts/setup faithfulness
	@cmake --build $(BUILD) --target xmrender rule_files
	@bench/faithfulness-rules --build $(BUILD) $(RULES_ARGS)

# Regenerates the pictures and the song in assets/ from their generators.
assets: configure
	@cmake --build $(BUILD) --target assets

# The whole suite under AddressSanitizer (with UndefinedBehaviorSanitizer and
# LeakSanitizer), then the threaded tests under ThreadSanitizer. A report ends
# a program with status 86, which no program here uses (the intro's 1 after a
# run would hide a leak found at its exit).
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=86 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=86 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
THREADED_TESTS := music_tests shell_tests
# The eight hours of playback run on one thread and take minutes under
# ThreadSanitizer; AddressSanitizer runs them with the rest of the suite.
TSAN_FILTER := --gtest_filter=-*EightHours*
check: setup
	@if [ ! -f build-asan/build.ninja ]; then cmake --preset asan >/dev/null; fi
	@cmake --build build-asan
	@cd build-asan && $(SANITIZER_ENV) ctest --output-on-failure -j2
	@if [ ! -f build-tsan/build.ninja ]; then cmake --preset tsan >/dev/null; fi
	@cmake --build build-tsan --target $(THREADED_TESTS)
	@for t in $(THREADED_TESTS); do echo "ThreadSanitizer: $$t"; $(SANITIZER_ENV) build-tsan/tests/$$t --gtest_brief=1 $(TSAN_FILTER) || exit 1; done

# Rewrites tests/intro/passes_exact.ref, the drawing passes' frame hashes,
# after a deliberate change to what they draw or to the art; commit it then.
record-passes: configure
	@cmake --build $(BUILD) --target record_passes
	@$(BUILD)/tests/record_passes --gtest_brief=1 --gtest_filter='PassesExact.EveryFrameMatchesTheRecordedHashes'

# A scripted run recorded as intro.mp4 with its sound (from ASSETS): steered
# both ways, no counter, until every pair of the scroller's text has shown,
# then Escape and the end picture. VIDEO_SECONDS=S presses Escape S seconds
# in instead; VIDEO_KEYS, FRAME:KEY words (KEY escape, space, left, right,
# up or down, pressed before that frame, 60 a second), are the keys;
# VIDEO_SCALE the size of each pixel (3: 960x720). VIDEO_FILE and VIDEO_VIEW
# (intro-capture's --scale and --pad) make another (make dist's); the step
# says every few seconds how many frames are done.
VIDEO_FILE ?= intro.mp4
VIDEO_SCALE ?= 3
VIDEO_VIEW ?= --scale $(VIDEO_SCALE)
VIDEO_SECONDS ?=
VIDEO_KEYS ?= 90:left 91:left 92:left 300:up 301:up 302:up 600:right 601:right 602:right 603:right 604:right \
	760:down 761:down 762:down 763:down 764:down
VIDEO_RUN = $(addprefix --key ,$(VIDEO_KEYS)) $(if $(VIDEO_SECONDS),--escape-after $(VIDEO_SECONDS),--escape-after-text)
video: build
	@scripts/setup video
	@rm -rf $(BUILD)/video-frames
	@$(BUILD)/intro-capture --out $(BUILD)/video-frames $(VIDEO_RUN) --progress --video '$(VIDEO_FILE)' $(VIDEO_VIEW)
	@rm -rf $(BUILD)/video-frames
	@echo "$(VIDEO_FILE) written"

# The song loader and player fuzzer, then the picture decoder's (clang's
# libFuzzer), FUZZ_SECONDS seconds each; each says at the end how many inputs
# a second it ran. New inputs go to build-fuzz/corpus and
# build-fuzz/picture-corpus; the committed seeds stay as they are.
FUZZ_SECONDS ?= 60
FUZZ_FLAGS := -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
FUZZ_RUN := -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 -timeout=10 -artifact_prefix=build-fuzz/findings/ \
	-print_final_stats=1
fuzz: setup
	@if [ ! -f build-fuzz/build.ninja ]; then \
	  CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZING=ON \
	    -DCMAKE_C_FLAGS="$(FUZZ_FLAGS)" -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null; \
	fi
	@cmake --build build-fuzz --target xm_fuzz picture_fuzz
	@mkdir -p build-fuzz/corpus build-fuzz/picture-corpus build-fuzz/findings
	@build-fuzz/fuzz/xm_fuzz $(FUZZ_RUN) -max_len=65536 build-fuzz/corpus fuzz/corpus fuzz/regressions
	@build-fuzz/fuzz/picture_fuzz $(FUZZ_RUN) -max_len=4096 build-fuzz/picture-corpus fuzz/pictures

# The Windows build, cross-compiled with mingw-w64 into build-windows/:
# intro.exe, xmrender.exe (and intro-capture.exe for the tests), packed with a
# short text into NAME-win64.zip (today brontavel-quorimanth-win64.zip; NAME
# from ASSETS' title). The resources are embedded by the embed tool of the
# Linux build in build/.
WINDOWS_BUILD := build-windows
WINDOWS_ZIP = $(ASSETS_NAME)-win64.zip
WINDOWS_FLAGS := $(CMAKE_FLAGS) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
	-DHOST_EMBED=$(CURDIR)/$(BUILD)/tools/embed -DHOST_BUILD_DIR=$(CURDIR)/$(BUILD)
windows:
	@scripts/setup windows
	$(call configure_for_assets,$(BUILD),$(CMAKE_FLAGS))
	$(call check_assets,windows)
	$(call configure_for_assets,$(WINDOWS_BUILD),$(WINDOWS_FLAGS))
	@cmake --build $(WINDOWS_BUILD) --target intro xmrender intro-capture
	@rm -rf $(WINDOWS_BUILD)/package $(WINDOWS_BUILD)/$(WINDOWS_ZIP) && mkdir $(WINDOWS_BUILD)/package
	@cp $(WINDOWS_BUILD)/intro.exe $(WINDOWS_BUILD)/xmrender.exe $(WINDOWS_BUILD)/package/
	@{ scripts/release-heading '$(ASSETS)' "$$(scripts/assets-info '$(ASSETS)' title) for Windows (64-bit)"; \
	  tail -n +4 cmake/windows-readme.txt; } | sed 's/$$/\r/' >$(WINDOWS_BUILD)/package/README.txt
	@cd $(WINDOWS_BUILD)/package && touch -d @$$(../../scripts/source-date '$(ASSETS_ABS)') intro.exe xmrender.exe README.txt && \
	  TZ=UTC zip -q -X ../$(WINDOWS_ZIP) intro.exe xmrender.exe README.txt
	@echo "make windows: $(WINDOWS_BUILD)/intro.exe, $(WINDOWS_BUILD)/xmrender.exe and $(WINDOWS_BUILD)/$(WINDOWS_ZIP)"

# At the end of the Windows and browser runs (in their build folder): every
# case that skipped inside a test program, with its reason; a skip the
# platform could have run has failed its program already. Tests ctest itself
# skipped, it lists above.
LIST_SKIPS := echo "Cases skipped inside the test programs:"; cat skipped/*.txt 2>/dev/null || echo "none"

# The Windows build's tests under Wine (a prefix inside build-windows/): the
# suites that need no screen, the goldens, xmrender against the Linux one and
# the intro on a virtual X server; the Linux programs they compare with are
# built in build/.
test-windows: windows
	@scripts/setup windows-test
	@cmake --build $(BUILD) --target xmrender intro-capture song_check x_probe e2e_match
	@cmake --build $(WINDOWS_BUILD)
	@rm -rf $(WINDOWS_BUILD)/skipped
	@cd $(WINDOWS_BUILD) && ctest --output-on-failure -j2; status=$$?; $(LIST_SKIPS); exit $$status

# The browser build, with Debian's emscripten, into build-web/: index.html,
# the page's script, intro.js and intro.wasm; any static file server serves
# the folder. Beside them, the same page as one file that plays opened from
# disk, and the site zipped for hosting. Every emscripten step needs
# NODE_PATH to find its node modules.
WEB_BUILD := build-web
WEB_TEST_BUILD := build-web-tests
EM_ENV := NODE_PATH=/usr/share/nodejs
WEB_FLAGS := $(CMAKE_FLAGS) -DHOST_EMBED=$(CURDIR)/$(BUILD)/tools/embed
web:
	@scripts/setup web
	$(call configure_for_assets,$(BUILD),$(CMAKE_FLAGS))
	$(call check_assets,web)
	$(call configure_for_assets,$(WEB_BUILD),$(WEB_FLAGS) >/dev/null,$(EM_ENV) emcmake)
	@$(EM_ENV) cmake --build $(WEB_BUILD) --target intro web_share
	@echo "make web: $(WEB_BUILD)/index.html with intro.js and intro.wasm (make serve-web serves them)," \
	  "$(WEB_BUILD)/$(ASSETS_NAME).html (one file, plays from disk) and $(WEB_BUILD)/$(ASSETS_NAME)-web.zip (the site)"

serve-web: web
	@node tools/web/serve_web.mjs $(WEB_BUILD) 8000

# puppeteer-core, pinned by tests/web/package-lock.json; it drives Debian's
# Chromium and downloads no browser.
web-driver:
	@scripts/setup web-test
	@cd tests/web && if ! cmp -s package-lock.json node_modules/.installed-lock.json; then \
	  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error && \
	  cp package-lock.json node_modules/.installed-lock.json; fi

# The browser build's tests: the suites that need no screen and the goldens,
# built for node (with threads, which node has), then the page end to end in
# headless Chromium; the Linux programs they compare with are built in build/.
test-web: web web-driver
	@cmake --build $(BUILD) --target xmrender intro-capture e2e_match song_check
	@if [ ! -f $(WEB_TEST_BUILD)/build.ninja ]; then \
	  $(EM_ENV) emcmake cmake -S . -B $(WEB_TEST_BUILD) $(WEB_FLAGS) -DHOST_BUILD_DIR=$(CURDIR)/$(BUILD) -DWEB_THREADS=ON \
	    -DWEB_PAGE_DIR=$(CURDIR)/$(WEB_BUILD) >/dev/null; fi
	@$(EM_ENV) cmake --build $(WEB_BUILD) --target intro-modkit
	@$(EM_ENV) cmake --build $(WEB_TEST_BUILD)
	@rm -rf $(WEB_TEST_BUILD)/skipped
	@cd $(WEB_TEST_BUILD) && ctest --output-on-failure -j2; status=$$?; $(LIST_SKIPS); exit $$status

# The page measured in headless Chromium: the passes' milliseconds a frame,
# the time from navigation to the first frame, and the bytes downloaded.
bench-web: web web-driver
	@node bench/web_bench.mjs $(WEB_BUILD)

# The release, into dist/ (NAME and VERSION from ASSETS's resources.list,
# scripts/assets-info): the Windows zip, the Linux programs as a tarball
# (built in build-dist-linux/ with SDL2 and the C++ runtime linked in), the
# web site's zip, the one-file page, the video at 1080p (VIDEO_SECONDS and
# VIDEO_KEYS as for make video) with a PNG still and a looping GIF,
# SHA256SUMS and a text on them all. The same inputs give the same bytes;
# other releases' files in dist/ stay. scripts/dist says what each step makes.
DIST := dist
DIST_LINUX_BUILD := build-dist-linux
dist:
	@scripts/setup dist
	@MAKE="$(MAKE) --no-print-directory" CMAKE_FLAGS="$(CMAKE_FLAGS)" scripts/dist '$(ASSETS)' $(DIST) $(DIST_LINUX_BUILD) \
	  $(WINDOWS_BUILD)/$(WINDOWS_ZIP) $(WEB_BUILD)

# What make dist made, checked as a downloader meets it (tests/dist): the
# checksums, the Linux programs unpacked alone and run under Xvfb, the exe
# under Wine, the one file from disk, the video's size, rate, length and
# frames, the still and the GIF; for ASSETS's release, its title and pictures.
test-dist: web-driver
	@scripts/setup dist-test
	$(call configure_for_assets,$(BUILD),$(CMAKE_FLAGS))
	@cmake --build $(BUILD) --target xmrender intro-capture x_probe e2e_match
	@VIDEO_RUN="$(VIDEO_RUN)" tests/dist/dist_test.sh '$(ASSETS)' $(DIST) $(BUILD)

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD) $(WEB_BUILD) $(WEB_TEST_BUILD) $(DIST_LINUX_BUILD) $(DIST)
