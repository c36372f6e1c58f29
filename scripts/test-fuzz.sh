#!/usr/bin/env bash
# Builds the fuzz targets with Debian's clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs them for a bounded time from their committed seed corpora: the run over
# records (record_fuzzer) and what reads a user's folder, the preview, the layout ranking and the
# scan's check of a file (preview_fuzzer). The time is split between them.
# Usage: scripts/test-fuzz.sh [SECONDS [LIBFUZZER_OPTION ...]]   (default 60 seconds in all)
# New inputs go to build-fuzz/corpus and build-fuzz/preview_corpus, a failing input to build-fuzz/artifacts/.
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
cmake --build build-fuzz --parallel "$jobs" --target record_fuzzer preview_fuzzer

# The record formats get the larger share: the run's own promises are the most numerous.
preview_seconds=$(( seconds * 2 / 5 ))
record_seconds=$(( seconds - preview_seconds ))
(( preview_seconds > 0 )) || preview_seconds=1
(( record_seconds > 0 )) || record_seconds=1

mkdir -p build-fuzz/corpus build-fuzz/preview_corpus build-fuzz/artifacts

# fuzz NAME WHAT SECONDS NEW_CORPUS SEED_CORPUS [LIBFUZZER_OPTION ...]
fuzz() {
  local name=$1 what=$2 time=$3 corpus=$4 seeds=$5
  shift 5
  local log=build-fuzz/$name.log
  echo "Fuzzing $what for ${time}s (log: $log)"
  if ! UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" "build-fuzz/tests/fuzz/$name" \
      "$corpus" "$seeds" \
      -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 -use_value_profile=1 -print_final_stats=1 \
      -artifact_prefix=build-fuzz/artifacts/ "$@" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "The fuzzer found a broken promise; the input is in build-fuzz/artifacts/." >&2
    echo "Replay it: build-fuzz/tests/fuzz/$name build-fuzz/artifacts/<file>" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$log" || true
}

fuzz record_fuzzer "the record formats" "$record_seconds" build-fuzz/corpus tests/fuzz/corpus "$@"
fuzz preview_fuzzer "the preview, the layout ranking and the scan's check" "$preview_seconds" \
  build-fuzz/preview_corpus tests/fuzz/preview_corpus "$@"
echo "Fuzzing: no crash, no sanitizer report, every promise kept."
