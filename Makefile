# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: deps release build-test run test format fuzz bench clean

deps:
	@scripts/install-deps.sh

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

build-test: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS)

run: release
	build/release/bin/Kombra_MBus_DeviceNetSlave

test: build-test
	ctest --preset test -j $(JOBS)

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

bench: release
	@for b in build/release/bin/bench_*; do echo "== $$b"; $$b; done

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
