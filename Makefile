# The two set-up commands of README.md.
PRESET ?= default

.PHONY: test build demo deps fuzz-smoke

deps:
	@bash scripts/install-deps

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET)

# The second run is a desktop whose locale breaks both numbers and letters: French Canadian
# numbers (the decimal comma) with Turkish letters (toupper leaves 'i' alone). Numbers in files
# and print streams and case-blind compares of codes and names must follow neither.
test: build
	@ctest --preset $(PRESET)
	@env -u LC_ALL LANG=fr_CA.UTF-8 LC_CTYPE=tr_TR.UTF-8 LC_COLLATE=tr_TR.UTF-8 ctest --preset $(PRESET)

demo: build
	@bash scripts/demo

# Every fuzz harness for a short while on its corpus (scripts/fuzz runs them for longer).
fuzz-smoke: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@ctest --preset fuzz
