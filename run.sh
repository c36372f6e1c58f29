#!/usr/bin/env bash
# Installs what one window program needs, builds only that program, and starts it.
# Usage: ./run.sh EDITION   (builds in build-run/, without the tests and benchmarks)
#        CMAKE_BUILD_PARALLEL_LEVEL=N ./run.sh EDITION   (at most N compilers at a time)
set -euo pipefail
cd "$(dirname "$0")"

# The programs as documents/editions.def lists them: the first text of each row.
mapfile -t editions < <(sed -n 's/^TOLMAR_EDITION("\([a-z-]*\)".*/\1/p' documents/editions.def)
edition=${1:-}
known=false
for name in "${editions[@]}"; do
  [ "$edition" = "$name" ] && known=true
done
if [ $# -ne 1 ] || [ "$known" = false ]; then
  [ $# -eq 1 ] && echo "./run.sh: \"$edition\" is not the name of a program." >&2
  echo "usage: ./run.sh EDITION   (one of: ${editions[*]})" >&2
  exit 2
fi

# Each step says what it does before it starts: none of them is quick on a new machine.
step() { echo "./run.sh: $*"; }

step "1/4 checking the Debian packages a window needs (and installing those that are missing)"
scripts/install-deps.sh --window
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
step "2/4 configuring build-run/"
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLMAR_BUILD_TESTS=OFF -DTOLMAR_BUILD_BENCH=OFF \
  "${launcher[@]}" >/dev/null
step "3/4 building $edition (the percentage counts the files compiled)"
# All cores, unless the caller sets CMAKE_BUILD_PARALLEL_LEVEL: a number after --parallel would
# override it.
cmake --build build-run --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}" --target "$edition"
step "4/4 starting $edition"
exec "build-run/apps/$edition"
