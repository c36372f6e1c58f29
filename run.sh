#!/usr/bin/env bash
# Installs what is missing, builds, and starts the named tool.
set -euo pipefail
cd "$(dirname "$0")"
editions="purchase-convert purchase-convert-export transfer-convert sales-convert sales-convert-export"
if [ $# -ne 1 ] || ! grep -qw -- "$1" <<<"$editions"; then
  echo "usage: ./run.sh EDITION   (one of: $editions)" >&2
  exit 2
fi
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc 2>/dev/null || echo 2)"
if [ ! -x "build/apps/$1" ]; then
  echo "The window program $1 is not built yet." >&2
  exit 1
fi
exec "build/apps/$1"
