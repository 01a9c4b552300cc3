# Quick start:
#   make run    builds the engine and starts it (speak UCI on standard input)
#   make test   checks the sources' layout (.clang-format) and that every include of
#               src/ points down its layers, then builds everything and
#               runs every test: release build with warnings as
#               errors, then the address/undefined-behaviour sanitizer build, then the
#               thread-sanitizer build of the threaded tests (the sanitizer build keeps
#               the debug assertions on), then a short deterministic run of every fuzz
#               target (clang, libFuzzer, address and undefined-behaviour sanitizers)
#   make fuzz   runs every fuzz target for FUZZ_RUNS inputs from its seed corpus
# Both install missing Debian packages first when run as root.
#   make install PREFIX=/usr/local   installs the release build under PREFIX
#   make package                     builds the Debian package in build/release/

JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE   ?= cmake
RELEASE := build/release
ASAN    := build/asan
TSAN    := build/tsan
PROFILE := build/profile
FUZZ    := build/fuzz

.PHONY: run test deps release asan tsan profile-build test-release test-asan test-tsan perft-full bench clean bitbases \
	install package fuzz-build fuzz test-fuzz format format-check layers-check

# The engine that make run starts is the profile-guided build (profile-build below): the
# same search as the release build, about 4% faster. It is built again only when a source
# or build file is newer than the last profile build. The build's own output goes to
# standard error, so the engine's lines are all that standard output carries.
run: deps
	@$(MAKE) --no-print-directory $(PROFILE)/built >&2
	@exec ./$(PROFILE)/varn

PROFILE_INPUTS := $(shell find src tools -name '*.cpp' -o -name '*.h') $(wildcard networks/*.nnue) CMakeLists.txt Makefile
$(PROFILE)/built: $(PROFILE_INPUTS)
	$(MAKE) --no-print-directory profile-build
	touch $@

test: deps format-check layers-check test-release test-asan test-tsan test-fuzz

deps:
	@./tools/install-deps.sh

release:
	$(CMAKE) -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DVARN_WERROR=ON >/dev/null
	$(CMAKE) --build $(RELEASE) -j $(JOBS)

asan:
	$(CMAKE) -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" -DVARN_WERROR=ON "-DVARN_SANITIZE=address;undefined" -DVARN_BENCHMARKS=OFF >/dev/null
	$(CMAKE) --build $(ASAN) -j $(JOBS)

# The thread-sanitizer build makes only the threaded test programs (and what they start).
THREAD_TESTS := $(basename $(notdir $(wildcard tests/threads_*_test.cpp)))

tsan:
	$(CMAKE) -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARN_WERROR=ON -DVARN_SANITIZE=thread -DVARN_BENCHMARKS=OFF >/dev/null
	$(CMAKE) --build $(TSAN) -j $(JOBS) --target $(THREAD_TESTS)

# The release engine and tool optimised with a profile of `varn-tool bench` (DEVELOPING.md,
# "Building"): an instrumented build, the training run (old counts removed first, so that
# the profile is of this run only), then the same objects compiled again with the counts.
# A short session of the engine itself follows the bench, so that the objects only the
# engine links (its command loop and position command) have counts too.
PROFILE_SESSION := uci\nisready\nposition startpos moves e2e4 e7e5 g1f3\nisready\nquit\n
# The optimised tool's bench must count the nodes of the instrumented one (the same
# search), or the build fails.
profile-build:
	$(CMAKE) -S . -B $(PROFILE) -DCMAKE_BUILD_TYPE=Release -DVARN_WERROR=ON -DVARN_PGO=generate >/dev/null
	$(CMAKE) --build $(PROFILE) -j $(JOBS) --target varn varn-tool
	find $(PROFILE) -name '*.gcda' -delete
	./$(PROFILE)/varn-tool bench | tee $(PROFILE)/bench-training.txt
	printf '$(PROFILE_SESSION)' | ./$(PROFILE)/varn >/dev/null
	$(CMAKE) -S . -B $(PROFILE) -DVARN_PGO=use >/dev/null
	$(CMAKE) --build $(PROFILE) -j $(JOBS) --target varn varn-tool
	./$(PROFILE)/varn-tool bench | tee $(PROFILE)/bench-optimised.txt
	@trained=$$(grep '^Nodes searched:' $(PROFILE)/bench-training.txt); \
	optimised=$$(grep '^Nodes searched:' $(PROFILE)/bench-optimised.txt); \
	[ -n "$$trained" ] && [ "$$trained" = "$$optimised" ] || \
		{ echo "profile-build: the optimised build counts other nodes ($$optimised; trained: $$trained)" >&2; exit 1; }

test-release: release
	cd $(RELEASE) && ctest --output-on-failure -j $(JOBS)

test-asan: asan
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)

test-tsan: tsan
	cd $(TSAN) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -L threads

# The fuzz targets of fuzz/ (fuzz/README.md): clang with libFuzzer and the address and
# undefined-behaviour sanitizers, debug assertions on; only the targets and the bitbase
# library they load are built.
FUZZ_TARGETS := $(basename $(notdir $(wildcard fuzz/fuzz_*.cpp)))
FUZZ_CXX     ?= clang++
FUZZ_RUNS    ?= 100000
FUZZ_FLAGS   ?=
FUZZ_ENV     := ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

fuzz-build:
	$(CMAKE) -S . -B $(FUZZ) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g" \
		-DVARN_WERROR=ON "-DVARN_SANITIZE=fuzzer-no-link;address;undefined" -DVARN_BENCHMARKS=OFF -DVARN_FUZZ=ON >/dev/null
	$(CMAKE) --build $(FUZZ) -j $(JOBS) --target fuzzers

# Every crash input found and mended is kept in fuzz/regressions/<target>/ and replayed
# first; then a fixed number of inputs from the seed corpus (fixed seed, so the run repeats).
# New corpus entries go to a scratch directory, never into fuzz/corpus/. A target's
# dictionary of words (fuzz/<target>.dict) is used when there is one.
# $(call fuzz_one,TARGET,INPUTS)
define fuzz_one
	@if [ -n "$$(ls fuzz/regressions/$(1) 2>/dev/null)" ]; then \
		echo "fuzz: $(1) regressions" >&2; \
		$(FUZZ_ENV) ./$(FUZZ)/$(1) -runs=1 fuzz/regressions/$(1)/* >/dev/null 2>$(FUZZ)/$(1).regressions.log || \
			{ tail -40 $(FUZZ)/$(1).regressions.log; exit 1; }; \
	fi
	@echo "fuzz: $(1), $(2) inputs" >&2
	@rm -rf $(FUZZ)/corpus-$(1) && mkdir -p $(FUZZ)/corpus-$(1) $(FUZZ)/artifacts
	@$(FUZZ_ENV) ./$(FUZZ)/$(1) -runs=$(2) -seed=1 -timeout=60 -artifact_prefix=$(FUZZ)/artifacts/$(1)- \
		$(if $(wildcard fuzz/$(1).dict),-dict=fuzz/$(1).dict) $(FUZZ_FLAGS) \
		$(FUZZ)/corpus-$(1) fuzz/corpus/$(1) >/dev/null 2>$(FUZZ)/$(1).log || { tail -40 $(FUZZ)/$(1).log; exit 1; }
	@grep -E '^#[0-9]+[[:space:]]+DONE' $(FUZZ)/$(1).log >&2 || true

endef

# The short run of "make test": 10000 inputs a target, fewer for the book (a file written
# and read back per input) and the command loop (every input starts an engine, most start
# a search).
FUZZ_SMOKE_RUNS ?= 10000
FUZZ_SMOKE_RUNS_fuzz_book ?= 4000
FUZZ_SMOKE_RUNS_fuzz_uci ?= 300
test-fuzz: fuzz-build
	$(foreach t,$(FUZZ_TARGETS),$(call fuzz_one,$(t),$(or $(FUZZ_SMOKE_RUNS_$(t)),$(FUZZ_SMOKE_RUNS))))

fuzz: fuzz-build
	$(foreach t,$(FUZZ_TARGETS),$(call fuzz_one,$(t),$(FUZZ_RUNS)))

# The C++ sources, laid out by .clang-format: "make format" rewrites them, "make
# format-check" (part of "make test") fails on any file that differs from the layout.
FORMAT_SOURCES = $(shell find src tests tools egbb fuzz -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
CLANG_FORMAT  ?= clang-format

format:
	$(CLANG_FORMAT) -i $(FORMAT_SOURCES)

format-check:
	$(CLANG_FORMAT) --dry-run --Werror $(FORMAT_SOURCES)

# The folders of src/ are layers (DEVELOPING.md, "Layout"): a file includes headers of its own
# folder and of the folders below it only. Part of "make test".
layers-check:
	./tools/check-layers.sh src

# Every suite position to every depth it lists (minutes, not part of "make test").
perft-full: release
	./tools/perft-full.sh $(RELEASE)/varn-tool tests/data/perft.epd

# The 4-men bitbases (egbb/README.md): every table into BITBASES_DIR, beside a link to the
# bitbase library, so that "Bitbases Path" set to that directory (with its trailing /)
# gives the engine the tables. Tables already there and intact are kept.
BITBASES_DIR ?= build/bitbases
bitbases: release
	./$(RELEASE)/egbb/egbb-generate --threads $(JOBS) $(BITBASES_DIR)
	@[ -e $(BITBASES_DIR)/egbbso.so ] || ln -s $(abspath $(RELEASE))/egbb/egbbso.so $(BITBASES_DIR)/egbbso.so
	@echo "bitbases: setoption name Bitbases Path value $(abspath $(BITBASES_DIR))/" >&2

# Installs the release build under PREFIX: the engine and varn-tool in PREFIX/bin, the
# bitbase library in PREFIX/lib/varn/ (give the engine that directory, with its trailing
# slash, as "Bitbases Path"), the xboard adapter file in PREFIX/share/varn/ and the README
# in PREFIX/share/doc/varn/. DESTDIR is honoured as usual.
PREFIX ?= /usr/local
install: release
	$(CMAKE) --install $(RELEASE) --prefix $(PREFIX)

# The Debian package build/release/varn_<version>_<arch>.deb: the engine in /usr/games,
# the bitbase library in /usr/lib/varn/ (install it with dpkg -i or apt-get install ./FILE).
package: release
	cd $(RELEASE) && cpack -G DEB

clean:
	rm -rf build
