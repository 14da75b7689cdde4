# Thin wrapper over the CMake presets; see README.md.
JOBS ?= 2
RUN_ARGS ?=

.PHONY: deps run content content-hashes test test-ci test-asan bench fuzz fuzz-run format clean

deps:
	@bash scripts/install-deps.sh

# The game runs from build/data, built from data/src (seconds; cached).
run: content
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	./build/release/src/heartline --data build/data $(RUN_ARGS)

content: deps
	/usr/bin/python3 data/tools/build_content.py --out build/data

# After changing data/src: rebuild and record the new hash list for commit.
content-hashes: deps
	/usr/bin/python3 data/tools/build_content.py --out build/data --write-hashes data/content.sha256

test: deps test-ci test-asan

test-ci:
	cmake --preset ci >/dev/null
	cmake --build --preset ci -j $(JOBS)
	ctest --preset ci

test-asan:
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

bench: deps
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)
	bash scripts/run-bench.sh build/bench

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

# Every harness for FUZZ_SECONDS (60) each, two at a time; see the script.
fuzz-run: deps
	bash scripts/fuzz-run.sh $(FUZZ_ARGS)

format:
	clang-format -i $$(git ls-files '*.h' '*.cpp')

clean:
	rm -rf build
