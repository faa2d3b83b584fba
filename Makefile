# The two set-up commands of README.md.
PRESET ?= default

.PHONY: test build demo deps fuzz-smoke

deps:
	@bash scripts/install-deps

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET)

# The second run is a French Canadian desktop's: numbers in files and print streams must not follow it.
test: build
	@ctest --preset $(PRESET)
	@LANG=fr_CA.UTF-8 LC_ALL=fr_CA.UTF-8 ctest --preset $(PRESET)

demo: build
	@bash scripts/demo

# Every fuzz harness for a short while on its corpus (scripts/fuzz runs them for longer).
fuzz-smoke: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@ctest --preset fuzz
