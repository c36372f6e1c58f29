#!/usr/bin/env bash
# Benchmarks tolmar-convert --scan on one large generated file against cat reading the same file:
# a check should go at about the speed of reading. Prints Markdown, as bench/run.sh does.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: bench/scan.sh [--build-dir DIR] [--work-dir DIR] [--edition NAME] [--mib N] [--rounds N] [--keep]

  --build-dir DIR   where the programs were built (default: build/ of this checkout)
  --work-dir DIR    where the file is written, in a new folder of its own (default: /dev/shm
                    when it is writable, else $TMPDIR or /tmp); removed at the end unless --keep
  --edition NAME    the edition of the file (default sales-convert)
  --mib N           the file's size in MiB, rounded down to whole records (default 1024)
  --rounds N        interleaved rounds of cat and tolmar-convert --scan (default 7)

Each round times, one after the other and in turns of order, with the page cache warm:
  cat FILE > /dev/null
  tolmar-convert --scan FOLDER > /dev/null      (FOLDER holds FILE alone)
Exit status: 0 both ran and the scan listed the file with every record (the target is reported,
not enforced); 1 a program failed or the list was wrong; 2 usage.
EOF
}

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build_dir="$root/build"
work_dir=""
edition="sales-convert"
mib=1024
rounds=7
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build_dir=$2; shift 2 ;;
    --work-dir) work_dir=$2; shift 2 ;;
    --edition) edition=$2; shift 2 ;;
    --mib) mib=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "bench/scan.sh: unknown argument $1" >&2; usage >&2; exit 2 ;;
  esac
done
for number in $mib $rounds; do
  if ! [[ $number =~ ^[1-9][0-9]*$ ]]; then echo "bench/scan.sh: not a number: $number" >&2; exit 2; fi
done

build_dir=$(cd "$build_dir" 2>/dev/null && pwd) || { echo "bench/scan.sh: no build folder $build_dir" >&2; exit 1; }
convert="$build_dir/cli/tolmar-convert"
make_records="$build_dir/tests/tolmar-make-records"
for program in "$convert" "$make_records" /usr/bin/time; do
  [ -x "$program" ] || { echo "bench/scan.sh: not built or not installed: $program" >&2; exit 1; }
done
record_size=$("$make_records" --list | awk -v e="$edition" '$1 == e { print $2 }')
[ -n "$record_size" ] || { echo "bench/scan.sh: no edition $edition" >&2; exit 2; }

base=$work_dir
if [ -z "$base" ]; then
  base=${TMPDIR:-/tmp}
  [ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
fi
mkdir -p "$base"
work_dir=$(mktemp -d "$(cd "$base" && pwd)/tolmar-scan-bench.XXXXXX")
cleanup() {
  if [ $keep = 0 ]; then rm -rf "$work_dir"; fi
}
trap cleanup EXIT
fail() {
  echo "bench/scan.sh: $*" >&2
  exit 1
}

export LC_ALL=C.UTF-8
records=$((mib * 1024 * 1024 / record_size))
folder="$work_dir/scanned"
file="$folder/$edition.dat"
mkdir "$folder"
"$make_records" "$edition" "$records" "$file" --seed 2011 >/dev/null || fail "tolmar-make-records failed"
bytes=$(stat -c %s "$file")

# Milliseconds of wall clock of one command, to the microsecond the shell's clock gives.
elapsed_ms() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null || fail "$* failed"
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f\n", (b - a) * 1000 }'
}
median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
read_file() { cat "$file"; }
scan_folder() { "$convert" --scan "$folder"; }

# Untimed: the file in the page cache, and the list checked.
cat "$file" >/dev/null
list=$("$convert" --scan "$folder") || fail "tolmar-convert --scan failed"
expected="$edition.dat	$edition	sure	$bytes	$records	0	"
[ "$(printf '%s\n' "$list" | sed -n 2p | cut -c1-${#expected})" = "$expected" ] ||
  fail "the list does not name the file with its $records records: $list"
rss=$(/usr/bin/time -f %M "$convert" --scan "$folder" 2>&1 >/dev/null | tail -1)

load_before=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)
cat_times=() scan_times=() ratios=()
for ((round = 1; round <= rounds; round++)); do
  if ((round % 2)); then
    c=$(elapsed_ms read_file)
    s=$(elapsed_ms scan_folder)
  else
    s=$(elapsed_ms scan_folder)
    c=$(elapsed_ms read_file)
  fi
  cat_times+=("$c") scan_times+=("$s")
  ratios+=("$(awk -v s="$s" -v c="$c" 'BEGIN { printf "%.3f\n", s / c }')")
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)
ratio=$(median "${ratios[@]}")

echo "# Scan benchmark: $(date -u '+%Y-%m-%d %H:%M UTC') on $(uname -srm), $(nproc) cores"
echo
echo "Command: bench/scan.sh --build-dir $build_dir --edition $edition --mib $mib --rounds $rounds"
echo "Build type: $(awk -F= '/^CMAKE_BUILD_TYPE:/ { print $2 }' "$build_dir/CMakeCache.txt")$(
  grep -q '^TOLMAR_ASSERTS:BOOL=ON' "$build_dir/CMakeCache.txt" && echo ', asserts compiled in (the tests'"'"' build)')"
echo "File: $edition, $records records, $bytes bytes, in $work_dir ($(df --output=fstype "$work_dir" 2>/dev/null | tail -1 || echo unknown file system))"
echo "Load before: $load_before; after: $load_after"
echo
echo "| Round | cat (ms) | tolmar-convert --scan (ms) | ratio |"
echo "|---:|---:|---:|---:|"
for i in "${!cat_times[@]}"; do echo "| $((i + 1)) | ${cat_times[$i]} | ${scan_times[$i]} | ${ratios[$i]} |"; done
echo "| median | $(median "${cat_times[@]}") | $(median "${scan_times[@]}") | **$ratio** |"
echo
echo "Target: tolmar-convert --scan ÷ cat ≤ 1.3 (median of the rounds' ratios): $(awk -v r="$ratio" 'BEGIN { print (r <= 1.3 ? "met" : "missed") }')."
echo "Peak resident memory of tolmar-convert --scan: $rss KiB."
