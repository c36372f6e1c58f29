#!/usr/bin/env bash
# Benchmarks the conversion: tolmar-convert against dd doing the same reads and writes, the peak
# memory of tolmar-convert at two file sizes, and one edition's window against tolmar-convert.
# Uses only the built programs, dd and /usr/bin/time -v. Prints Markdown tables.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: bench/run.sh [--build-dir DIR] [--work-dir DIR] [--records "N ..."] [--rounds N]
                    [--editions "NAME ..."] [--window-edition NAME] [--window-rounds N]
                    [--no-window] [--callgrind] [--keep]

  --build-dir DIR        where the programs were built (default: build/ of this checkout)
  --work-dir DIR         where the record files are written, in a new folder of their own
                         (default: in /dev/shm when it is writable, else in $TMPDIR or /tmp);
                         that folder is removed at the end unless --keep
  --records "N ..."      file sizes in records (default "10000 200000")
  --rounds N             interleaved rounds of dd and tolmar-convert per file (default 5)
  --editions "NAME ..."  editions to time (default: every edition tolmar-make-records --list names)
  --window-edition NAME  the window driven headless (default purchase-convert-export)
  --window-rounds N      interleaved rounds of the window and tolmar-convert (default 3)
  --no-window            leave the window out
  --callgrind            also count the instructions per record of tolmar-convert and of
                         tolmar-io-floor with valgrind's callgrind (20,000 records, start-up
                         subtracted): the run's own work beside its file calls, which a busy
                         machine does not blur

Exit status: 0 every program ran and every output checked out (the timing targets are
reported, not enforced); 1 a program failed or an output was wrong; 2 usage.
EOF
}

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build_dir="$root/build"
work_dir=""
records_list="10000 200000"
callgrind_records=20000  # the same figure on any machine: instructions do not change with the load
rounds=5
editions=""
window_edition="purchase-convert-export"
window_rounds=3
with_window=1
with_callgrind=0
keep=0

while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build_dir=$2; shift 2 ;;
    --work-dir) work_dir=$2; shift 2 ;;
    --records) records_list=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --editions) editions=$2; shift 2 ;;
    --window-edition) window_edition=$2; shift 2 ;;
    --window-rounds) window_rounds=$2; shift 2 ;;
    --no-window) with_window=0; shift ;;
    --callgrind) with_callgrind=1; shift ;;
    --keep) keep=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "bench/run.sh: unknown argument $1" >&2; usage >&2; exit 2 ;;
  esac
done
for number in $records_list $rounds $window_rounds; do
  if ! [[ $number =~ ^[0-9]+$ ]]; then echo "bench/run.sh: not a number: $number" >&2; exit 2; fi
done

build_dir=$(cd "$build_dir" 2>/dev/null && pwd) || { echo "bench/run.sh: no build folder $build_dir" >&2; exit 1; }
convert="$build_dir/cli/tolmar-convert"
make_records="$build_dir/tests/tolmar-make-records"
window_bench="$build_dir/bench/tolmar-window-bench"
io_floor="$build_dir/bench/tolmar-io-floor"
timer=/usr/bin/time
missing=()
for program in "$convert" "$make_records" "$io_floor" $([ $with_window = 1 ] && echo "$window_bench") "$timer"; do
  [ -x "$program" ] || missing+=("$program")
done
[ $with_callgrind = 0 ] || command -v valgrind >/dev/null || missing+=(valgrind)
if [ ${#missing[@]} -gt 0 ]; then
  echo "bench/run.sh: not built or not installed: ${missing[*]}" >&2
  echo "  build: cmake -S $root -B $build_dir -DCMAKE_BUILD_TYPE=Release && cmake --build $build_dir -j2" >&2
  echo "  /usr/bin/time comes with the Debian package 'time' (scripts/install-deps.sh)" >&2
  exit 1
fi

# The editions and their record sizes, as the programs know them.
declare -A record_size=()
all_editions=""
while read -r edition size; do
  record_size[$edition]=$size
  all_editions+="${all_editions:+ }$edition"
done < <("$make_records" --list)
[ -n "$all_editions" ] || { echo "bench/run.sh: $make_records --list named no edition" >&2; exit 1; }
editions=${editions:-$all_editions}
for edition in $editions $window_edition; do
  if [ -z "${record_size[$edition]:-}" ]; then echo "bench/run.sh: no edition $edition" >&2; exit 2; fi
done

# The files go into a new folder of their own, the only thing removed at the end.
base=$work_dir
if [ -z "$base" ]; then
  base=${TMPDIR:-/tmp}
  [ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
fi
mkdir -p "$base"
work_dir=$(mktemp -d "$(cd "$base" && pwd)/tolmar-bench.XXXXXX")
cleanup() {
  if [ $keep = 0 ]; then rm -rf "$work_dir"; fi
}
trap cleanup EXIT

# One locale for every run: the log's date text does not change from one machine to the next.
export LC_ALL=C.UTF-8
seed=2011

fail() {
  echo "bench/run.sh: $*" >&2
  exit 1
}

# The wall clock time of a /usr/bin/time -v report, in milliseconds ("m:ss.cc" or "h:mm:ss").
elapsed_ms() {
  awk -F': ' '/Elapsed \(wall clock\) time/ {
    n = split($2, part, ":"); s = 0
    for (i = 1; i <= n; i++) s = s * 60 + part[i]
    printf "%d\n", s * 1000 + 0.5 }' "$1"
}
max_rss_kib() { awk -F': ' '/Maximum resident set size/ { print $2 }' "$1"; }
cpu_ms() { awk -F': ' '/User time|System time/ { s += $2 } END { printf "%d\n", s * 1000 + 0.5 }' "$1"; }

# The median of the numbers given.
median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "-"; exit }
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# a / b with digits decimals, or "-" when b is 0 (a file too small for the clock).
ratio() { awk -v a="$1" -v b="$2" -v d="${3:-3}" 'BEGIN { if (b + 0 == 0) print "-"; else printf "%.*f\n", d, a / b }'; }
# The median of the rounds' ratios a[i] / b[i], given as "a1 a2 ..." "b1 b2 ...", three decimals.
median_ratio() {
  local -a a=($1) b=($2) ratios=()
  local i r
  for i in "${!a[@]}"; do
    r=$(ratio "${a[$i]}" "${b[$i]}" 4)
    [ "$r" = "-" ] || ratios+=("$r")
  done
  if [ ${#ratios[@]} -eq 0 ]; then echo "-"; return; fi
  awk -v r="$(median "${ratios[@]}")" 'BEGIN { printf "%.3f\n", r }'
}
grouped() { printf "%'d" "$1" 2>/dev/null || echo "$1"; }
seconds() { awk -v ms="$1" 'BEGIN { printf "%.2f", ms / 1000 }'; }
verdict() { # value limit: met / missed / - when there is nothing to judge
  awk -v v="$1" -v l="$2" 'BEGIN { if (v == "-") print "-"; else if (v + 0 <= l + 0) print "met"; else print "missed" }'
}

time_dd() { # source destination record_size report
  rm -f "$2"
  "$timer" -v -o "$4" dd if="$1" of="$2" bs="$3" status=none || fail "dd failed on $1"
}

time_floor() { # source destination record_size report
  rm -f "$2"
  "$timer" -v -o "$4" "$io_floor" "$1" "$2" "$3" || fail "tolmar-io-floor failed on $1"
}

time_convert() { # edition source destination report log
  rm -f "$3"
  "$timer" -v -o "$4" "$convert" --edition "$1" "$2" "$3" >"$5" 2>"$5.err" ||
    fail "tolmar-convert failed on $2: $(cat "$5.err")"
}

time_window() { # edition source destination report output
  rm -f "$3"
  QT_QPA_PLATFORM=offscreen "$timer" -v -o "$4" "$window_bench" "$1" "$2" "$3" >"$5" 2>"$5.err" ||
    fail "tolmar-window-bench failed on $2: $(cat "$5" "$5.err")"
}

# What tolmar-convert wrote: one log line and one whole record per source record.
check_convert_output() { # records record_size destination log
  local lines size
  lines=$(wc -l <"$4")
  size=$(stat -c %s "$3")
  [ "$lines" -eq "$1" ] || fail "tolmar-convert logged $lines lines for $1 records"
  [ "$size" -eq $(($1 * $2)) ] || fail "tolmar-convert wrote $size bytes for $1 records of $2 bytes"
}

echo "# Benchmark: $(date -u '+%Y-%m-%d %H:%M UTC') on $(uname -srm), $(nproc) cores"
echo
echo "Command: bench/run.sh --build-dir $build_dir --records \"$records_list\" --rounds $rounds" \
  "--window-edition $window_edition --window-rounds $window_rounds$([ $with_window = 0 ] && echo ' --no-window')"
echo "Build type: $(awk -F= '/^CMAKE_BUILD_TYPE:/ { print $2 }' "$build_dir/CMakeCache.txt")$(
  grep -q '^TOLMAR_ASSERTS:BOOL=ON' "$build_dir/CMakeCache.txt" && echo ', asserts compiled in (the tests'"'"' build)')"
echo "Files in: $work_dir ($(df --output=fstype "$work_dir" 2>/dev/null | tail -1 || echo unknown file system))"
echo "Load before: $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)"
echo
echo "Each round times, one after the other on the same source file (the destination removed first):"
echo "  dd if=SOURCE of=DESTINATION bs=RECORD_SIZE status=none"
echo "  tolmar-io-floor SOURCE DESTINATION RECORD_SIZE"
echo "  tolmar-convert --edition EDITION SOURCE DESTINATION > LOG"
echo "each under /usr/bin/time -v; the order turns from round to round. tolmar-io-floor makes a"
echo "run's file calls through the engine's file services and does nothing else: per record the"
echo "end test (the source's size), one read and one write."
echo

declare -A convert_rows=() rss_rows=() to_floor_rows=() window_ratio=() line_bytes=()
window_rows=()
window_rss=()
callgrind_rows=()

# Instructions in user space per record (callgrind), the start-up taken off by a run on an empty file.
instructions() { # output-file program arguments...
  local out=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>"$out.err" || fail "callgrind: $* failed: $(tail -3 "$out.err")"
  sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$out.err"
}
per_record_instructions() { # records program-and-arguments-before-the-files... (SOURCE and EMPTY, DESTINATION appended)
  local n=$1 full empty
  shift
  rm -f "$work_dir/cg.out"
  full=$(instructions "$work_dir/cg" "$@" "$cg_source" "$work_dir/cg.out" $cg_tail)
  rm -f "$work_dir/cg.out"
  empty=$(instructions "$work_dir/cg" "$@" "$cg_empty" "$work_dir/cg.out" $cg_tail)
  rm -f "$work_dir/cg.out"
  awk -v a="$full" -v b="$empty" -v n="$n" 'BEGIN { printf "%d\n", (a - b) / n + 0.5 }'
}

for edition in $editions; do
  size=${record_size[$edition]}
  declare -A source_of=()
  for records in $records_list; do
    source_of[$records]="$work_dir/$edition-$records.dat"
    "$make_records" "$edition" "$records" "${source_of[$records]}" --seed "$seed" ||
      fail "tolmar-make-records failed for $edition"
  done
  destination="$work_dir/$edition.out"
  log="$work_dir/$edition.log"
  report="$work_dir/report.txt"

  for records in $records_list; do
    source=${source_of[$records]}
    # An untimed first run of each: the programs loaded, the output checked.
    time_dd "$source" "$destination" "$size" "$report"
    time_convert "$edition" "$source" "$destination" "$report" "$log"
    check_convert_output "$records" "$size" "$destination" "$log"
    time_floor "$source" "$destination" "$size" "$report"
    dd_times=() floor_times=() convert_times=() rss=()
    for ((round = 1; round <= rounds; round++)); do
      case $((round % 3)) in
        1) order="dd floor convert" ;;
        2) order="convert dd floor" ;;
        0) order="floor convert dd" ;;
      esac
      for what in $order; do
        case $what in
          dd)
            time_dd "$source" "$destination" "$size" "$report"
            dd_times+=("$(elapsed_ms "$report")") ;;
          floor)
            time_floor "$source" "$destination" "$size" "$report"
            floor_times+=("$(elapsed_ms "$report")") ;;
          convert)
            time_convert "$edition" "$source" "$destination" "$report" "$log"
            convert_times+=("$(elapsed_ms "$report")")
            rss+=("$(max_rss_kib "$report")") ;;
        esac
      done
    done
    convert_median=$(median "${convert_times[@]}")
    to_dd=$(median_ratio "${convert_times[*]}" "${dd_times[*]}")
    per_second=$(awk -v n="$records" -v ms="$convert_median" 'BEGIN { if (ms == 0) print "-"; else printf "%d", n / (ms / 1000) }')
    to_floor=$(median_ratio "${convert_times[*]}" "${floor_times[*]}")
    target="-" floor_target="-"
    [ "$records" -ge 200000 ] && target=$(verdict "$to_dd" 1.10) && floor_target=$(verdict "$to_floor" 1.05)
    convert_rows[$edition,$records]="| $edition | $(grouped "$records") | $(seconds "$(median "${dd_times[@]}")") | $(seconds "$(median "${floor_times[@]}")") | $(seconds "$convert_median") | $to_dd | $(median_ratio "${floor_times[*]}" "${dd_times[*]}") | $to_floor | $([ "$per_second" = "-" ] && echo - || grouped "$per_second") | $target | $floor_target |"
    to_floor_rows[$edition,$records]=$to_floor
    rss_rows[$edition,$records]=$(median "${rss[@]}")
  done

  if [ $with_window = 1 ] && [ "$edition" = "$window_edition" ]; then
    for records in $records_list; do
      source=${source_of[$records]}
      window_out="$work_dir/window.txt"
      time_window "$edition" "$source" "$destination" "$report" "$window_out"
      # The window must write what tolmar-convert writes, byte for byte.
      "$convert" --edition "$edition" --verify "$source" "$destination" >/dev/null 2>"$log.err" ||
        fail "the window's destination differs from tolmar-convert's: $(cat "$log.err")"
      grep -q "log lines $records," "$window_out" || fail "the window's log is not one line per record: $(cat "$window_out")"
      window_times=() convert_times=() run_times=() rss=() lines_kib=()
      for ((round = 1; round <= window_rounds; round++)); do
        if ((round % 2)); then order="window convert"; else order="convert window"; fi
        for what in $order; do
          if [ $what = window ]; then
            time_window "$edition" "$source" "$destination" "$report" "$window_out"
            window_times+=("$(elapsed_ms "$report")")
            rss+=("$(max_rss_kib "$report")")
            # The log's memory: the window's resident size after the run less before the press.
            lines_kib+=("$(awk '/^memory: / { for (i = 1; i < NF; i++) { if ($i == "press") b = $(i + 1); if ($i == "run") a = $(i + 1) } print a - b }' "$window_out")")
            run_times+=("$(awk '/^window: / { for (i = 1; i < NF; i++) if ($i == "painted") printf "%d\n", $(i + 1) * 1000 + 0.5 }' "$window_out")")
          else
            time_convert "$edition" "$source" "$destination" "$report" "$log"
            convert_times+=("$(elapsed_ms "$report")")
          fi
        done
      done
      to_convert=$(median_ratio "${window_times[*]}" "${convert_times[*]}")
      per_line=$(awk -v k="$(median "${lines_kib[@]}")" -v n="$records" 'BEGIN { printf "%.0f", k * 1024 / n }')
      target="-"
      [ "$records" -ge 200000 ] && target=$(verdict "$to_convert" 1.2)
      window_ratio[$records]=$to_convert
      line_bytes[$records]=$per_line
      window_rows+=("| $edition | $(grouped "$records") | $(seconds "$(median "${convert_times[@]}")") | $(seconds "$(median "${window_times[@]}")") | $(seconds "$(median "${run_times[@]}")") | $to_convert | $(median_ratio "${run_times[*]}" "${convert_times[*]}") | $target | $per_line | $(verdict "$per_line" 80) |")
      window_rss+=("$records $(median "${rss[@]}")")
    done
  fi
  if [ $with_callgrind = 1 ]; then
    cg_source="$work_dir/$edition-cg.dat" cg_empty="$work_dir/$edition-empty.dat"
    "$make_records" "$edition" "$callgrind_records" "$cg_source" --seed "$seed" || fail "tolmar-make-records failed for $edition"
    : >"$cg_empty"
    cg_tail=""
    convert_instructions=$(LC_ALL=C.UTF-8 per_record_instructions "$callgrind_records" "$convert" --edition "$edition")
    cg_tail=$size
    floor_instructions=$(per_record_instructions "$callgrind_records" "$io_floor")
    callgrind_rows+=("| $edition | $(grouped "$floor_instructions") | $(grouped "$convert_instructions") | $(grouped $((convert_instructions - floor_instructions))) |")
    rm -f "$cg_source" "$cg_empty" "$work_dir"/cg*
  fi
  rm -f "${source_of[@]}" "$destination"
  unset source_of
done

echo "## tolmar-convert against dd (median of $rounds rounds)"
echo
echo "Seconds of wall clock (medians). Each ratio is the median over the rounds of the two programs'"
echo "times in the same round; records/s from tolmar-convert's median time."
echo
echo "| Edition | Records | dd | tolmar-io-floor | tolmar-convert | tolmar-convert ÷ dd | floor ÷ dd | tolmar-convert ÷ floor | records/s | ÷ dd ≤ 1.10 | ÷ floor ≤ 1.05 |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---|---|"
for edition in $editions; do
  for records in $records_list; do echo "${convert_rows[$edition,$records]}"; done
done
echo
if [ $with_callgrind = 1 ]; then
  echo "## Instructions per record (callgrind, $(grouped "$callgrind_records") records, start-up subtracted)"
  echo
  echo "User-space instructions only: the system calls' own time is not counted, so these show the"
  echo "run's work beside its file calls without the noise of a busy machine."
  echo
  echo "| Edition | tolmar-io-floor | tolmar-convert | the run's own work |"
  echo "|---|---:|---:|---:|"
  printf '%s\n' "${callgrind_rows[@]}"
  echo
fi
echo "## Peak resident memory of tolmar-convert (median, KiB)"
echo
smallest=$(printf '%s\n' $records_list | sort -n | head -1)
largest=$(printf '%s\n' $records_list | sort -n | tail -1)
echo "| Edition | $(for records in $records_list; do printf '%s records | ' "$(grouped "$records")"; done)growth | target ≤ 1024 KiB |"
echo "|---|$(for records in $records_list; do printf -- '---:|'; done)---:|---|"
for edition in $editions; do
  growth=$((rss_rows[$edition,$largest] - rss_rows[$edition,$smallest]))
  target="-"
  [ "$largest" != "$smallest" ] && target=$(verdict "${growth#-}" 1024)
  echo "| $edition | $(for records in $records_list; do printf '%s | ' "${rss_rows[$edition,$records]}"; done)$growth | $target |"
done

if [ $with_window = 1 ]; then
  echo
  echo "## The window of $window_edition against tolmar-convert (median of $window_rounds rounds; seconds)"
  echo
  echo "Window: QT_QPA_PLATFORM=offscreen tolmar-window-bench $window_edition SOURCE DESTINATION, which"
  echo "ticks chk_1, chooses both files in od_1, presses btn_1 and answers every box. Both programs"
  echo "are timed whole (start to exit) under /usr/bin/time -v; \"press to painted\" is the window's own"
  echo "clock from the press of btn_1 to the window painted with the log's end. Bytes per log line:"
  echo "the window's resident memory after the run less before the press, per record (median)."
  echo
  echo "| Edition | Records | tolmar-convert | window program | press to painted | window program ÷ tolmar-convert | press to painted ÷ tolmar-convert | target ≤ 1.2 | bytes per log line | target ≤ 80 |"
  echo "|---|---:|---:|---:|---:|---:|---:|---|---:|---|"
  printf '%s\n' "${window_rows[@]}"
  echo
  read -r small_records small_rss <<<"$(printf '%s\n' "${window_rss[@]}" | sort -n | head -1)"
  read -r large_records large_rss <<<"$(printf '%s\n' "${window_rss[@]}" | sort -n | tail -1)"
  echo "Peak resident memory of the window program (median): $(printf '%s\n' "${window_rss[@]}" |
    while read -r records rss; do printf '%s KiB at %s records\n' "$rss" "$(grouped "$records")"; done | paste -sd';' | sed 's/;/, /g')."
  if [ "$large_records" != "$small_records" ]; then
    echo "memory per log line: $(awk -v a="$small_rss" -v b="$large_rss" -v n="$small_records" -v m="$large_records" \
      'BEGIN { printf "%.0f bytes", (b - a) * 1024 / (m - n) }') (growth of the peak between the two sizes per record)"
  fi
fi
echo
echo "## The targets at $(grouped "$(printf '%s\n' $records_list | sort -n | tail -1)") records"
echo
largest=$(printf '%s\n' $records_list | sort -n | tail -1)
echo "| | measured | target |"
echo "|---|---:|---:|"
if [ $with_window = 1 ]; then
  echo "| Qt window ÷ tolmar-convert ($window_edition) | ${window_ratio[$largest]:--} | ≤ 1.2 |"
  for records in $records_list; do
    echo "| Qt window's resident memory per log line, $(grouped "$records") records | ${line_bytes[$records]:--} bytes | ≤ 80 bytes |"
  done
fi
for edition in $editions; do
  echo "| tolmar-convert ÷ tolmar-io-floor ($edition) | ${to_floor_rows[$edition,$largest]:--} | ≤ 1.05 |"
done
echo "| Win32 window ÷ tolmar-convert.exe | bench/run-windows.sh | ≤ 1.5 |"
echo
echo "Load after: $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)"
