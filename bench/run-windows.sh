#!/usr/bin/env bash
# Benchmarks the Win32 window against tolmar-convert.exe on the same file, both under Wine, the window
# on a virtual display (Xvfb), at each file size, with the memory the log's lines take. Uses the cross
# build of scripts/test-windows.sh. Wine's desktop is held open for the whole bench by a window of
# its own, as Windows always has one. Prints a Markdown table.
set -euo pipefail

usage() {
  cat <<'USAGE'
Usage: bench/run-windows.sh [--build-dir DIR] [--records "N ..."] [--rounds N] [--edition NAME]

  --build-dir DIR  the MinGW-w64 build (default: build-win/ of this checkout, as scripts/test-windows.sh
                   leaves it; it needs tolmar-convert, tolmar-make-records and tolmar-window-bench-win32)
  --records "N ..."  file sizes in records (default "10000 200000")
  --rounds N       interleaved rounds of the window and tolmar-convert.exe (default 3)
  --edition NAME   the edition (default purchase-convert-export)

Exit status: 0 every run ended well and both destinations were identical; 1 otherwise; 2 usage.
The target (the window at most 1.5 times tolmar-convert.exe) is reported, not enforced.
USAGE
}

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/wine-session.sh
. "$here/../scripts/wine-session.sh"
build=$(dirname "$here")/build-win
records_list="10000 200000"
rounds=3
edition=purchase-convert-export
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build=$2; shift 2 ;;
    --records) records_list=$2; shift 2 ;;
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
build=$(cd "$build" 2>/dev/null && pwd) || fail "no build folder $build"
[ -x "$wine_loader" ] || fail "Wine ($wine_loader) is missing: scripts/install-deps.sh wine64 xvfb"
command -v Xvfb >/dev/null || fail "Xvfb is missing: scripts/install-deps.sh xvfb"
command -v xdotool >/dev/null || fail "xdotool is missing: scripts/install-deps.sh xdotool"
convert=$build/cli/tolmar-convert.exe
make_records=$build/tests/tolmar-make-records.exe
window=$build/bench/tolmar-window-bench-win32.exe
for program in "$convert" "$make_records" "$window"; do
  [ -f "$program" ] || fail "$program is missing: run scripts/test-windows.sh (or build it in $build) first"
done

# In memory where it can be, so that the disk's speed does not blur the comparison.
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
# The prefix, its display and the programs' user: scripts/wine-session.sh.
wine_session_begin tolmar-bench-windows "$base"
scratch=$wine_scratch
# The programs copied beside the files, so that the user they run as needs no access to the tree.
as_user mkdir "$scratch/bin"
wine_session_copy "$scratch/bin" "$convert" "$make_records" "$window"
convert=$scratch/bin/${convert##*/} make_records=$scratch/bin/${make_records##*/} window=$scratch/bin/${window##*/}
wine_session_display 1024x768 96
wine_session_prefix
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# The desktop held for the whole bench, as Windows holds it: otherwise a window program started
# while Wine ends the last one's desktop waits about 10 s before its main (scripts/wine-session.sh).
wine_session_hold_desktop

cd "$scratch"
now() { date +%s.%N; }
since() { awk -v end="$(now)" -v start="$1" 'BEGIN { printf "%.3f\n", end - start }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { tr -d '\r' <window.out | sed -n "s/^$1: //p"; }

echo "Load before: $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)"
echo
echo "| $edition under Wine (median of $rounds) | records | tolmar-convert.exe | Win32 window | start to the press | press of btn_1 to painted | painted to closed | window ÷ tolmar-convert.exe (target ≤ 1.5) | resident memory per log line |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
for records in $records_list; do
  wine "$make_records" "$edition" "$records" source.dat --seed 7 >/dev/null || fail "tolmar-make-records.exe"
  : >cli.times
  : >window.times
  : >run.times
  : >line.bytes
  : >press.times
  : >close.times
  for round in $(seq "$rounds"); do
    rm -f cli.dat window.dat
    start=$(now)
    wine "$convert" --edition "$edition" source.dat cli.dat >cli.log 2>cli.err || fail "tolmar-convert.exe failed: $(cat cli.err)"
    since "$start" >>cli.times
    start=$(now)
    wine "$window" "$edition" source.dat window.dat >window.out 2>&1 || fail "the window's run failed: $(cat window.out)"
    since "$start" >>window.times
    field run-seconds >>run.times
    field seconds-to-press >>press.times
    awk -v c="$(field seconds-to-closed)" -v p="$(field seconds-to-press)" -v r="$(field run-seconds)" \
      'BEGIN { printf "%.3f\n", c - p - r }' >>close.times
    awk -v a="$(field resident-kib-after)" -v b="$(field resident-kib-before)" -v n="$records" \
      'BEGIN { printf "%.0f\n", (a - b) * 1024 / n }' >>line.bytes
    cmp -s cli.dat window.dat || fail "round $round: the window's destination differs from tolmar-convert.exe's"
    [ "$(field log-lines)" = "$records" ] || fail "round $round: the window's log has $(field log-lines) lines for $records records"
    echo "run-windows: $records records, round $round: tolmar-convert.exe $(tail -1 cli.times) s, window $(tail -1 window.times) s" >&2
  done
  cli=$(median <cli.times)
  win=$(median <window.times)
  echo "| | $records | $cli s | $win s | $(median <press.times) s | $(median <run.times) s | $(median <close.times) s | $(awk -v w="$win" -v c="$cli" 'BEGIN { printf "%.2f", w / c }') | $(median <line.bytes) bytes |"
done
echo
echo "Load after: $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)"
