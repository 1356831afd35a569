# Thin wrapper over CMake. `make test` installs what is missing, configures, builds and runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release -DWERROR=ON
ASAN_DIR ?= build-asan
ASAN_CLANG_DIR ?= build-asan-clang
FUZZ_DIR ?= build-fuzz
INSTALL_BUILD_DIR ?= build-install
FUZZ_SECONDS ?= 25
PREFIX ?= /usr/local
# Sanitizer reports: a leak or an error fails the test that shows it.
ASAN_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:suppressions=$(CURDIR)/scripts/asan.supp \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0

.PHONY: all deps configure build test bench run install asan asan-clang fuzz clean

all: build

deps:
	bash scripts/install-deps.sh

# The install prefix is part of the build: the tester's access file is looked for in its data folder.
configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) -DCMAKE_INSTALL_PREFIX=$(PREFIX)

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel $(JOBS) --timeout 600

# The tester on the simulated controller (builds the program and the simulator only; see README). Whose the tree, the
# build folder and the run folder are is checked first, before anything is installed, configured or built.
run:
	BUILD_DIR=$(BUILD_DIR) bash tester/shell/run/run.sh --check
	$(MAKE) --no-print-directory configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target RZ5KTest kelbus-sim
	BUILD_DIR=$(BUILD_DIR) bash tester/shell/run/run.sh

bench: build
	@for b in $(BUILD_DIR)/bin/bench_*; do echo "== $$b"; QT_QPA_PLATFORM=offscreen $$b || exit 1; done

# The shared libraries with their headers, CMake packages and pkg-config files, the simulators, the tester with its
# installed files (access file, INI file, test data files, first-run flag) and rz5k-access-hash, under PREFIX: built
# for PREFIX in a folder of its own, without tests or benchmarks.
install: deps
	cmake -S . -B $(INSTALL_BUILD_DIR) -G Ninja $(CMAKE_FLAGS) -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
	  -DBUILD_TESTS=OFF -DBUILD_BENCHMARKS=OFF
	cmake --build $(INSTALL_BUILD_DIR) --parallel $(JOBS)
	cmake --install $(INSTALL_BUILD_DIR) --prefix $(PREFIX)

# The whole tree with AddressSanitizer and UndefinedBehaviorSanitizer in its own build folder, every test run.
asan: deps
	cmake -S . -B $(ASAN_DIR) -G Ninja $(CMAKE_FLAGS) -DSANITIZE=address,undefined -DBUILD_BENCHMARKS=OFF
	cmake --build $(ASAN_DIR) --parallel $(JOBS)
	cd $(ASAN_DIR) && $(ASAN_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel $(JOBS) --timeout 900

# The same with clang (the fuzzing build's packages), whose AddressSanitizer also finds a stack object used after its
# scope ended (GCC's does not), in a build folder of its own.
asan-clang:
	bash scripts/install-deps.sh fuzz
	cmake -S . -B $(ASAN_CLANG_DIR) -G Ninja $(CMAKE_FLAGS) -DCMAKE_CXX_COMPILER=clang++ -DSANITIZE=address,undefined \
	  -DBUILD_BENCHMARKS=OFF
	cmake --build $(ASAN_CLANG_DIR) --parallel $(JOBS)
	cd $(ASAN_CLANG_DIR) && $(ASAN_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel $(JOBS) --timeout 900

# Every libFuzzer harness of fuzz/ (clang, with ASan and UBSan) for FUZZ_SECONDS each, from the seeds in
# fuzz/corpus/<harness> where there are any; an input that crashes or runs over 5 s is left in $(FUZZ_DIR) as crash-* / timeout-*.
fuzz:
	bash scripts/install-deps.sh fuzz
	cmake -S . -B $(FUZZ_DIR) -G Ninja $(CMAKE_FLAGS) -DCMAKE_CXX_COMPILER=clang++ -DSANITIZE=address,undefined \
	  -DFUZZ=ON -DBUILD_TESTS=OFF -DBUILD_BENCHMARKS=OFF
	cmake --build $(FUZZ_DIR) --parallel $(JOBS) --target fuzzers
	@failed=""; for f in $(FUZZ_DIR)/fuzzers/*; do n=$$(basename $$f); echo "== $$n"; \
	  mkdir -p $(FUZZ_DIR)/corpus/$$n; seeds=""; if [ -d fuzz/corpus/$$n ]; then seeds=fuzz/corpus/$$n; fi; \
	  $(ASAN_ENV) QT_QPA_PLATFORM=offscreen $$f -max_total_time=$(FUZZ_SECONDS) -timeout=5 -rss_limit_mb=4096 \
	    -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/$$n- $(FUZZ_DIR)/corpus/$$n $$seeds \
	    || failed="$$failed $$n"; \
	done; if [ -n "$$failed" ]; then echo "make fuzz: findings in$$failed (inputs in $(FUZZ_DIR))"; exit 1; fi

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(ASAN_CLANG_DIR) $(FUZZ_DIR) $(INSTALL_BUILD_DIR)
