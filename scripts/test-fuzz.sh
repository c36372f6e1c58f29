#!/usr/bin/env bash
# Builds the fuzz target with Debian's clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs it for a bounded time from the committed seed corpus.
# Usage: scripts/test-fuzz.sh [SECONDS [LIBFUZZER_OPTION ...]]   (default 60 seconds)
# New inputs go to build-fuzz/corpus, a failing input to build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

seconds="${1:-60}"
shift $(( $# > 0 ? 1 : 0 ))
jobs=$(nproc 2>/dev/null || echo 2)
sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DTOLMAR_BUILD_WINDOWS=OFF -DTOLMAR_BUILD_FUZZER=ON \
  -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_FLAGS="-O1 $sanitize" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-fuzz --parallel "$jobs" --target record_fuzzer

mkdir -p build-fuzz/corpus build-fuzz/artifacts
log=build-fuzz/fuzz.log
echo "Fuzzing the record formats for ${seconds}s (log: $log)"
if ! UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" build-fuzz/tests/fuzz/record_fuzzer \
    build-fuzz/corpus tests/fuzz/corpus \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -use_value_profile=1 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/artifacts/ "$@" >"$log" 2>&1; then
  tail -n 60 "$log"
  echo "The fuzzer found a broken promise; the input is in build-fuzz/artifacts/." >&2
  echo "Replay it: build-fuzz/tests/fuzz/record_fuzzer build-fuzz/artifacts/<file>" >&2
  exit 1
fi
grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$log" || true
echo "Fuzzing: no crash, no sanitizer report, every promise kept."
