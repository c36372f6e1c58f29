#!/usr/bin/env bash
# Installs what is missing, builds everything in build/ and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
# Optimised as shipped, but with the asserts compiled in and every warning an error.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLMAR_ASSERTS=ON -DTOLMAR_WERROR=ON >/dev/null
cmake --build build --parallel "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure --parallel "$jobs"
# The engine's tests under AddressSanitizer and UndefinedBehaviorSanitizer, then a minute of fuzzing.
scripts/test-sanitizers.sh
scripts/test-fuzz.sh 60
# The Windows build (MinGW-w64) and its tests under Wine, compared with the tolmar-convert just built.
TOLMAR_NATIVE_CONVERT=build/cli/tolmar-convert scripts/test-windows.sh
