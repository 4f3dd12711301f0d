# The two commands a newcomer needs: `make run` and `make test`. Both install what is missing.
# `make deb` packages the player for Debian.
JOBS ?= 2
BUILD := build
ASAN_BUILD := build-asan
SOURCES := $(shell git ls-files '*.cpp' '*.h' 2>/dev/null)

.PHONY: run test test-asan fuzz deps build build-asan install deb bench bench-deps format \
    format-check clean

run: build
	./$(BUILD)/vexa-radio

# CTEST_ARGS narrows the run, for example CTEST_ARGS='-R system.playback_test'.
CTEST_ARGS ?=
test: build
	cd $(BUILD) && ctest --output-on-failure $(CTEST_ARGS)

# The same tests on a build with AddressSanitizer and UndefinedBehaviorSanitizer; the long
# system tests of hostile sources run once, on the plain build.
test-asan: build-asan
	cd $(ASAN_BUILD) && VEXA_SKIP_LONG_TESTS=1 ASAN_OPTIONS=detect_leaks=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure $(CTEST_ARGS)

# Each parser we wrote (playlists, ICY titles, the settings file, the listener's stations.tsv,
# the gains of loudness.tsv) fuzzed for FUZZ_SECONDS seconds with clang's libFuzzer under the
# sanitizers. New inputs go into build-fuzz/corpus; the seeds in fuzz/seeds stay as they are.
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60
FUZZERS := playlist icy_title settings own_stations loudness_memory
fuzz: deps
	scripts/install-deps clang
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
	    -DVEXA_FUZZ=ON -DVEXA_TESTS=OFF -DVEXA_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZERS))
	for fuzzer in $(FUZZERS); do \
	    mkdir -p $(FUZZ_BUILD)/corpus/$$fuzzer && \
	    ./$(FUZZ_BUILD)/fuzz/fuzz_$$fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	        $(CURDIR)/$(FUZZ_BUILD)/corpus/$$fuzzer $(CURDIR)/fuzz/seeds/$$fuzzer || exit 1; \
	done

# Installs the player, its skin, a menu entry and the `vexa-radio` launcher under PREFIX:
# `make install` for everyone (as root), `make install PREFIX=~/.local` for yourself.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The same installation as a Debian package under /usr, vexa-radio_<version>_<arch>.deb in this
# folder, made by CPack from the build's install rules with the dependencies dpkg-shlibdeps finds
# in the player. `apt-get install ./vexa-radio_*.deb` installs it; scripts/check-deb builds,
# installs, runs and removes it.
deb: build
	rm -f $(BUILD)/vexa-radio_*.deb vexa-radio_*.deb
	cd $(BUILD) && cpack -G DEB
	mv $(BUILD)/vexa-radio_*.deb .

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVEXA_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The figures against their targets: the visualisation's, the audio engine's next to mpv's, and
# the whole program's side by side with Audacious, Qmmp and mpv on a loopback station;
# BENCH_ARGS=--quick for a short run. Only the measured programs are built, so that the figures
# do not wait for the tests. PROGRAM_ARGS go to the whole program's only, for example
# PROGRAM_ARGS='--runs 3' or PROGRAM_ARGS=--threads.
PROGRAM_ARGS ?=
bench: deps bench-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target bench_engine bench_frame frame_floor first_frame vexa-radio \
	    x_close_request
	bench/frame
	bench/engine --engine $(BUILD)/bench/bench_engine $(BENCH_ARGS)
	bench/program $(BENCH_ARGS) $(PROGRAM_ARGS)

# What only the benchmark needs, kept out of the default list so CI does not install it: a
# stream server, a sound server with its recorder, the players to compare with, the window
# manager they all run under, and the X extension that tells when a frame reaches the display.
bench-deps:
	scripts/install-deps icecast2 pulseaudio pulseaudio-utils mpv audacious qmmp openbox \
	    libxcb-damage0-dev

format:
	clang-format -i $(SOURCES)

format-check: deps
	clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) vexa-radio_*.deb
