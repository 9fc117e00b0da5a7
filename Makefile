# The two commands of the README: `make run` and `make test`. `make help` lists the rest.
JOBS ?= $(shell nproc)
# How long `make fuzz-run` runs each fuzz target, and which of them.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= wired_frame record_block wireless_datagram

.PHONY: deps programs release build-test run test format fuzz fuzz-run bench clean help

deps:
	@scripts/install-deps.sh

# The programs that are started and shipped: the configurator and the two updaters.
PROGRAMS := Kombra_MBus_DeviceNetSlave Ser_58118_Update USB_58118_Update

programs: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target $(PROGRAMS)

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# The clang fuzz build is a build of its own inside the test build; it is built first,
# alone, with the same number of jobs, so that the two never run side by side.
build-test: deps
	cmake --preset test
	KOMBRA_JOBS=$(JOBS) cmake --build --preset test -j $(JOBS) --target scan_fuzz_targets
	cmake --build --preset test -j $(JOBS)

run: programs
	build/release/bin/Kombra_MBus_DeviceNetSlave

test: build-test
	ctest --preset test -j $(JOBS)

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

fuzz-run: fuzz
	cmake -DSOURCE_DIR=$(CURDIR) -DBUILD_DIR=$(CURDIR)/build/fuzz -DSECONDS=$(FUZZ_SECONDS) \
	      -DTARGETS="$(subst $() ,|,$(strip $(FUZZ_TARGETS)))" -DKEEP_CORPUS=ON \
	      -P fuzz/scan/run_fuzz_smoke.cmake

bench: release
	@for b in build/release/bin/bench_*; do echo "== $$b"; $$b; done

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build

help:
	@echo "make run       install what is missing, build the release, start the configurator"
	@echo "make test      install what is missing, build with sanitizers, run every test"
	@echo "make programs  the configurator and the two updaters alone, release build"
	@echo "make release   every target of the release build (build/release/bin)"
	@echo "make bench     the release build, then every benchmark"
	@echo "make format    clang-format on every source file"
	@echo "make fuzz      the libFuzzer targets (clang 14) in build/fuzz/bin"
	@echo "make fuzz-run  builds them, then runs each for FUZZ_SECONDS seconds (default 60)"
	@echo "               from seeds made of the test fixtures, the corpus kept in"
	@echo "               build/fuzz/corpus/<target> from run to run; for example"
	@echo "               make fuzz-run FUZZ_SECONDS=600 FUZZ_TARGETS=wireless_datagram"
	@echo "               targets: wired_frame record_block wireless_datagram link_receive aes_paths"
	@echo "               settings_round_trip pargen_round_trip network_round_trip pdo_round_trip"
	@echo "               sdo_client_round_trip sdo_server_round_trip"
	@echo "make clean     remove build/"
	@echo "JOBS=N         how many compile jobs at once (default: the number of cores),"
	@echo "               for example make test JOBS=2"
