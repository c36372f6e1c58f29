#!/usr/bin/env bash
# Benchmarks the Win32 window against tolmar-convert.exe on the same file, both under Wine, the window
# on a virtual display (Xvfb). Uses the cross build of scripts/test-windows.sh. Prints a Markdown table.
set -euo pipefail

usage() {
  cat <<'USAGE'
Usage: bench/run-windows.sh [--build-dir DIR] [--records N] [--rounds N] [--edition NAME]

  --build-dir DIR  the MinGW-w64 build (default: build-win/ of this checkout, as scripts/test-windows.sh
                   leaves it; it needs tolmar-convert, tolmar-make-records and tolmar-window-bench-win32)
  --records N      records in the file (default 200000)
  --rounds N       interleaved rounds of the window and tolmar-convert.exe (default 3)
  --edition NAME   the edition (default purchase-convert-export)

Exit status: 0 every run ended well and both destinations were identical; 1 otherwise; 2 usage.
The target (the window at most 1.5 times tolmar-convert.exe) is reported, not enforced.
USAGE
}

here=$(cd "$(dirname "$0")" && pwd)
build=$(dirname "$here")/build-win
records=200000
rounds=3
edition=purchase-convert-export
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build=$2; shift 2 ;;
    --records) records=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --edition) edition=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done

fail() {
  echo "run-windows: $*" >&2
  exit 1
}
wine_loader=/usr/lib/wine/wine64
[ -x "$wine_loader" ] || fail "Wine ($wine_loader) is missing: scripts/install-deps.sh wine64 xvfb"
command -v Xvfb >/dev/null || fail "Xvfb is missing: scripts/install-deps.sh xvfb"
convert=$build/cli/tolmar-convert.exe
make_records=$build/tests/tolmar-make-records.exe
window=$build/bench/tolmar-window-bench-win32.exe
for program in "$convert" "$make_records" "$window"; do
  [ -f "$program" ] || fail "$program is missing: run scripts/test-windows.sh (or build it in $build) first"
done

# In memory where it can be, so that the disk's speed does not blur the comparison.
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$base/tolmar-bench-windows.XXXXXX")
xvfb_pid=""
cleanup() {
  WINEPREFIX=$scratch/prefix /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" HOME=$scratch
export LANG=C.UTF-8 LC_ALL=C.UTF-8
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$scratch/display")"
mkdir "$WINEPREFIX"
/usr/lib/wine/wineserver --persistent
"$wine_loader" wineboot --init >/dev/null 2>&1 || fail "Wine could not set up its prefix"
"$wine_loader" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

cd "$scratch"
"$wine_loader" "$make_records" "$edition" "$records" source.dat --seed 7 >/dev/null || fail "tolmar-make-records.exe"

now() { date +%s.%N; }
since() { awk -v end="$(now)" -v start="$1" 'BEGIN { printf "%.3f\n", end - start }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >cli.times
: >window.times
: >run.times
for round in $(seq "$rounds"); do
  rm -f cli.dat window.dat
  start=$(now)
  "$wine_loader" "$convert" --edition "$edition" source.dat cli.dat >cli.log 2>cli.err || fail "tolmar-convert.exe failed: $(cat cli.err)"
  since "$start" >>cli.times
  start=$(now)
  "$wine_loader" "$window" "$edition" source.dat window.dat >window.out 2>&1 || fail "the window's run failed: $(cat window.out)"
  since "$start" >>window.times
  tr -d '\r' <window.out | sed -n 's/^run-seconds: //p' >>run.times
  cmp -s cli.dat window.dat || fail "round $round: the window's destination differs from tolmar-convert.exe's"
  echo "run-windows: round $round: tolmar-convert.exe $(tail -1 cli.times) s, window $(tail -1 window.times) s" >&2
done

cli=$(median <cli.times)
win=$(median <window.times)
run=$(median <run.times)
ratio=$(awk -v w="$win" -v c="$cli" 'BEGIN { printf "%.2f", w / c }')
lines=$(tr -d '\r' <window.out | sed -n 's/^log-lines: //p')
echo "| $edition, $records records, under Wine | median of $rounds |"
echo "|---|---|"
echo "| tolmar-convert.exe, whole program (log to a file) | $cli s |"
echo "| Win32 window, whole program (start, run, log of $lines lines in mmo_1) | $win s |"
echo "| Win32 window, from the press of btn_1 to the window painted | $run s |"
echo "| ratio window / tolmar-convert.exe (target ≤ 1.5) | $ratio |"
