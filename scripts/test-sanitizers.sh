#!/usr/bin/env bash
# Builds everything but the Qt windows with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs every test that does not need Qt through CTest (all but the label qt), so
# a new test program is run here as soon as CMake knows it; any sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
# Debian's clang: g++ 12 under -fsanitize=null no longer takes a function's address as non-null
# in a constant expression, and the layouts' static_asserts rely on that. The normal build stays g++.
# UndefinedBehaviorSanitizer's vptr check probes memory through a pipe: in the cases that use up
# every file descriptor (ulimit -n) it has none and reports each virtual call as one on an invalid
# object. It is left out; AddressSanitizer still catches a call through a freed object.
sanitize="-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTOLMAR_BUILD_WINDOWS=OFF -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_CXX_FLAGS="-O1 $sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build build-asan --parallel "$jobs"

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
echo "== every test without Qt (AddressSanitizer, UndefinedBehaviorSanitizer)"
ctest --test-dir build-asan --label-exclude qt --output-on-failure --parallel "$jobs"
echo "Sanitizer runs: every test passed with no report."
