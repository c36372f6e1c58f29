#!/usr/bin/env bash
# Builds the engine, record layout, reliability and fuzz-corpus tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs them; any sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
# Debian's clang: g++ 12 under -fsanitize=null no longer takes a function's address as non-null
# in a constant expression, and the layouts' static_asserts rely on that. The normal build stays g++.
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTOLMAR_BUILD_WINDOWS=OFF -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_CXX_FLAGS="-O1 $sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" >/dev/null

tests=(tests/engine_tests tests/document_tests tests/reliability/reliability_tests tests/fuzz/fuzz_corpus_replay)
[ "$(uname -s)" = Linux ] && tests+=(tests/reliability/reliability_os_tests)
targets=()
for test in "${tests[@]}"; do targets+=(--target "$(basename "$test")"); done
cmake --build build-asan --parallel "$jobs" "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for test in "${tests[@]}"; do
  echo "== $test (AddressSanitizer, UndefinedBehaviorSanitizer)"
  case "$test" in
    */fuzz_corpus_replay) "build-asan/$test" tests/fuzz/corpus ;;
    *) "build-asan/$test" --gtest_brief=1 ;;
  esac
done
echo "Sanitizer runs: every test passed with no report."
