# Quick start:
#   make run    builds the engine and starts it (speak UCI on standard input)
#   make test   builds everything and runs every test: release build with warnings as
#               errors, then the address/undefined-behaviour sanitizer build, then the
#               thread-sanitizer build of the threaded tests (the sanitizer build keeps
#               the debug assertions on)
# Both install missing Debian packages first when run as root.
#   make install PREFIX=/usr/local   installs the release build under PREFIX
#   make package                     builds the Debian package in build/release/

JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE   ?= cmake
RELEASE := build/release
ASAN    := build/asan
TSAN    := build/tsan
PROFILE := build/profile

.PHONY: run test deps release asan tsan profile-build test-release test-asan test-tsan perft-full bench clean bitbases install package

# The build's own output goes to standard error, so the engine's lines are all that
# standard output carries.
run: deps
	@$(MAKE) --no-print-directory release >&2
	@exec ./$(RELEASE)/varn

test: deps test-release test-asan test-tsan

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

# The release engine and tool optimised with a profile of `varn-tool bench` (README.md):
# an instrumented build, the training run (old counts removed first, so that the profile
# is of this run only), then the same objects compiled again with the counts.
profile-build:
	$(CMAKE) -S . -B $(PROFILE) -DCMAKE_BUILD_TYPE=Release -DVARN_WERROR=ON -DVARN_PGO=generate >/dev/null
	$(CMAKE) --build $(PROFILE) -j $(JOBS) --target varn varn-tool
	find $(PROFILE) -name '*.gcda' -delete
	./$(PROFILE)/varn-tool bench
	$(CMAKE) -S . -B $(PROFILE) -DVARN_PGO=use >/dev/null
	$(CMAKE) --build $(PROFILE) -j $(JOBS) --target varn varn-tool

test-release: release
	cd $(RELEASE) && ctest --output-on-failure -j $(JOBS)

test-asan: asan
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)

test-tsan: tsan
	cd $(TSAN) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -L threads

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
