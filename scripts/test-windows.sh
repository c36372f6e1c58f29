#!/usr/bin/env bash
# Cross-builds the engine, the record layouts, tolmar-convert, the five Win32 window programs,
# tolmar-check and their tests for Windows (MinGW-w64, in build-win/) and runs them under Wine in a
# scratch prefix: the test programs, then tolmar-convert on every edition (byte for byte against the native program) and in the
# cases only Windows has, then the windows on a virtual display (Xvfb) that this script starts, and
# last the portable ZIP, the MSI and the setup (scripts/test-windows-packages.sh).
# Usage: scripts/test-windows.sh
#   TOLMAR_NATIVE_CONVERT=PATH  a native tolmar-convert to compare with; without it one is built
#                               in build-win/native.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# shellcheck source=scripts/wine-session.sh
. scripts/wine-session.sh
build=$root/build-win
jobs=$(nproc 2>/dev/null || echo 2)

fail() {
  echo "test-windows: FAILED: $*" >&2
  exit 1
}

scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine64 googletest xvfb xdotool cmark-gfm wixl msitools nsis osslsigncode unzip \
  gettext locales ||
  echo "test-windows: the packages for the Windows build could not all be installed" >&2

# Without Wine nothing here would be tested: that must never pass for a success.
if [ ! -x "$wine_loader" ]; then
  echo "******************************************************************************" >&2
  echo "test-windows: Wine ($wine_loader, Debian package wine64) is missing." >&2
  echo "The Windows programs are NOT tested. Failing on purpose." >&2
  echo "******************************************************************************" >&2
  exit 1
fi
command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
  fail "the MinGW-w64 compiler (g++-mingw-w64-x86-64-posix) is missing"
[ -f /usr/src/googletest/CMakeLists.txt ] || fail "GoogleTest's source (package googletest) is missing"
command -v Xvfb >/dev/null || fail "Xvfb (package xvfb) is missing: the windows cannot be tested"
command -v xdotool >/dev/null || fail "xdotool is missing: the windows cannot be tested"

# --- Build -----------------------------------------------------------------------------------
toolchain=$root/cmake/mingw-w64-x86_64.cmake
gtest_prefix=$build/googletest-install
if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  echo "test-windows: building GoogleTest for MinGW-w64 from /usr/src/googletest"
  cmake -S /usr/src/googletest -B "$build/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest_prefix" >/dev/null
  cmake --build "$build/googletest" --parallel "$jobs" >/dev/null
  cmake --install "$build/googletest" >/dev/null
fi

# The windows are the Win32 ones (Debian has no Qt for Windows). The native build's optimisation,
# without debug information that would only slow this step down; as in ./test.sh, the asserts are
# kept and every warning is an error.
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DTOLMAR_ASSERTS=ON -DTOLMAR_WERROR=ON -DTOLMAR_BUILD_WINDOWS=ON \
  -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" >/dev/null
cmake --build "$build" --parallel "$jobs"

# The folder to copy to a Windows machine: the five window programs and tolmar-convert side by side.
dist=$build/dist
rm -rf "$dist"
cmake --install "$build" --prefix "$dist" --strip >/dev/null || fail "cmake --install"

native_convert=${TOLMAR_NATIVE_CONVERT:-}
if [ -z "$native_convert" ]; then
  cmake -S . -B "$build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLMAR_BUILD_WINDOWS=OFF \
    -DTOLMAR_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build/native" --parallel "$jobs" --target tolmar-convert
  native_convert=$build/native/cli/tolmar-convert
fi
[ -x "$native_convert" ] || fail "no native tolmar-convert at $native_convert"
native_convert=$(realpath "$native_convert")

# --- A scratch Wine prefix, headless (scripts/wine-session.sh) -------------------------------
wine_session_begin tolmar-windows
scratch=$wine_scratch

# The programs are copied beside the scratch files, so the ordinary user needs no access to the tree.
bin=$scratch/bin work=$scratch/work
as_user mkdir "$bin" "$work"
wine_session_copy "$bin" "$build"/tests/*.exe "$build"/tests/*/*.exe "$build"/cli/tolmar-convert.exe "$build"/apps/*.exe

# 96 dots per inch, the density the layouts are drawn for. Without a window manager Wine's X
# window of a program is exactly its client area, so clicks land at the layout's coordinates.
# The screen is large enough for the biggest window at 144 dots per inch (below).
wine_session_display 1600x1200 96

echo "test-windows: starting Wine in a new prefix"
started=$SECONDS
wine_session_prefix
echo "test-windows: Wine ready after $((SECONDS - started)) s"

# The editions as the edition table names them, so that no list here can fall behind it.
mapfile -t editions < <(wine "$bin/tolmar-make-records.exe" --list | tr -d '\r' | cut -d' ' -f1)
[ ${#editions[@]} -eq 5 ] || fail "tolmar-make-records.exe --list named ${#editions[@]} editions, not 5"
for program in "${editions[@]}" tolmar-check tolmar-convert; do
  [ -f "$dist/$program.exe" ] || fail "the installed folder $dist lacks $program.exe"
done
for guide in przewodnik.html guide-en.html; do
  [ -f "$dist/$guide" ] || fail "the installed folder $dist lacks the guide $guide"
done
echo "test-windows: installed folder $dist: $(cd "$dist" && echo *)"

# --- The test programs -----------------------------------------------------------------------
for program in engine_tests document_tests; do
  [ -f "$bin/$program.exe" ] || fail "$program.exe was not built"
done
tests_run=0
# A test program that hangs (a lost wake-up between threads, say) fails the run instead of holding it.
wine_test() { timeout --kill-after=10 900 "${wine_run_as[@]}" "$wine_loader" "$@"; }
for program in engine_tests document_tests inspection_tests cli_tests reliability_tests; do
  [ -f "$bin/$program.exe" ] || continue
  echo "test-windows: $program.exe under Wine"
  wine_test "$bin/$program.exe" --gtest_brief=1 | tr -d '\r' || fail "$program.exe (failed, or still running after 15 minutes)"
  tests_run=$((tests_run + 1))
done

# --- tolmar-convert under Wine ---------------------------------------------------------------
cd "$work"
convert=$bin/tolmar-convert.exe
runs=0

# run_convert NAME: runs tolmar-convert.exe with the remaining arguments, keeping its status in
# $status and its output in NAME.out / NAME.err with Windows line ends made plain.
run_convert() {
  local name=$1
  shift
  status=0
  wine "$convert" "$@" >"$name.out.raw" 2>"$name.err.raw" || status=$?
  tr -d '\r' <"$name.out.raw" >"$name.out"
  tr -d '\r' <"$name.err.raw" >"$name.err"
  runs=$((runs + 1))
}

# expect_failure NAME STATUS TEXT ARGS...: the run ends with STATUS and TEXT alone on stderr.
expect_failure() {
  local name=$1 expected_status=$2 expected_text=$3
  shift 3
  run_convert "$name" "$@"
  [ "$status" -eq "$expected_status" ] ||
    fail "$name: exit status $status, expected $expected_status; stderr: $(cat "$name.err")"
  [ "$(cat "$name.err")" = "$expected_text" ] ||
    fail "$name: stderr '$(cat "$name.err")', expected '$expected_text'"
  echo "test-windows: $name: \"$expected_text\" (exit $status)"
}

# Every edition: the Windows program writes the bytes, log, notices and summary of the native one.
for edition in "${editions[@]}"; do
  extra=()
  case $edition in purchase-*) extra=(--notices) ;; esac
  wine "$bin/tolmar-make-records.exe" "$edition" 300 "$edition.dat" --seed 6 --trailing 10 "${extra[@]}" >/dev/null ||
    fail "tolmar-make-records.exe $edition"
  run_convert "$edition" --edition "$edition" --date-format yyyy-MM-dd --summary "$edition.dat" "$edition.win"
  native_status=0
  "$native_convert" --edition "$edition" --date-format yyyy-MM-dd --summary "$edition.dat" "$edition.native" \
    >"$edition.native.out" 2>"$edition.native.err" || native_status=$?
  [ "$status" -eq "$native_status" ] || fail "$edition: exit status $status on Windows, $native_status natively"
  cmp "$edition.win" "$edition.native" || fail "$edition: the destinations differ"
  cmp "$edition.out" "$edition.native.out" || fail "$edition: the logs differ"
  cmp "$edition.err" "$edition.native.err" || fail "$edition: the notices or the summary differ"
  echo "test-windows: $edition: $(wc -l <"$edition.out") log lines, destination identical to the native one"
done

# --verify reads the native destination (read-only opening) and finds it equal, and a changed one not.
run_convert verify --edition sales-convert --verify sales-convert.dat sales-convert.native
[ "$status" -eq 0 ] || fail "verify: exit status $status; stderr: $(cat verify.err)"
as_user cp sales-convert.native tampered.dat
printf '\x01' | as_user dd of=tampered.dat bs=1 seek=5000 conv=notrunc status=none
run_convert verify-tampered --edition sales-convert --verify sales-convert.dat tampered.dat
[ "$status" -eq 3 ] || fail "verify-tampered: exit status $status, expected 3"
echo "test-windows: --verify: identical file accepted, changed file found (exit 3)"

# The user's regional settings: the short date from GetLocaleInfoEx, a name beyond ASCII from the
# wide command line.
as_user cp transfer-convert.dat "dokumenty źródłowe.dat"
run_convert locale --edition transfer-convert "dokumenty źródłowe.dat" "wynik ż.dat"
"$native_convert" --edition transfer-convert --date-format M/d/yyyy transfer-convert.dat locale.native >locale.native.out
[ "$status" -eq 0 ] || fail "locale: exit status $status; stderr: $(cat locale.err)"
cmp locale.out locale.native.out || fail "locale: the log does not use en-US's M/d/yyyy"
cmp "wynik ż.dat" locale.native || fail "locale: the destination under a Polish name differs"
echo "test-windows: regional settings: log dates as $(grep -o -m1 ':[0-9/]* ' locale.out)"

# Failures only Windows has, with the texts and numbers of its own file services.
as_user cp transfer-convert.dat source.dat
# The window's text, then what Windows said, in Wine's words.
expect_failure missing-folder 1 "tolmar-convert: no such folder\out.dat: cannot create: Invalid filename.
tolmar-convert: no such folder\out.dat: a folder on its path does not exist (Path not found)" --edition transfer-convert source.dat 'no such folder\out.dat'
expect_failure same-file-letter-case 2 "tolmar-convert: SOURCE.DAT: Plik źródłowy i docelowy to ten sam plik!" \
  --edition transfer-convert --overwrite source.dat SOURCE.DAT

# Windows' device names, in any case, with an extension or in a folder, are devices to the checks: refused
# with the box's text before any question whether to replace them, and nothing created.
device=" (a terminal or a device such as /dev/zero), not a regular file"
devices=0
for name in CON con.dat PRN.txt 'sub\AUX' NUL COM1 lpt9.out; do
  devices=$((devices + 1))
  expect_failure "device-destination-$devices" 2 "tolmar-convert: $name: Nie wskazano pliku docelowego!
tolmar-convert: $name: the destination is a character device$device" --edition transfer-convert source.dat "$name"
done
expect_failure device-source 2 "tolmar-convert: Con.DAT: Plik żródłowy nie istenieje. Popraw.
tolmar-convert: Con.DAT: the source is a character device$device" --edition transfer-convert Con.DAT device.out
[ ! -e device.out ] || fail "device-source: the destination was created"

as_user cp transfer-convert.dat read-only.dat
wine attrib +r read-only.dat >/dev/null 2>&1 || fail "attrib +r"
expect_failure read-only-source 1 "tolmar-convert: read-only.dat: cannot open: File access denied." --edition transfer-convert read-only.dat read-only.out
[ ! -e read-only.out ] || fail "read-only-source: the destination was created"
# The dry run predicts that refusal: it asks for the writing access the run's opening asks for.
expect_failure read-only-source-dry-run 1 "tolmar-convert: read-only.dat: cannot open: File access denied." --edition transfer-convert --dry-run read-only.dat read-only.out

coproc HOLD { wine "$bin/tolmar-hold-file.exe" source.dat 2>&1; }
hold_pid=$HOLD_PID
IFS= read -r -t 60 answer <&"${HOLD[0]}" || answer=""
[ "${answer%$'\r'}" = "held" ] || fail "tolmar-hold-file could not hold source.dat: $answer"
expect_failure held-without-sharing 1 "tolmar-convert: source.dat: cannot open: I/O error 32.
tolmar-convert: source.dat: another program holds the file open (Sharing violation); close the file there, in Tolmar too, and try again" --edition transfer-convert source.dat held.out
eval "exec ${HOLD[1]}>&-"
wait "$hold_pid" || fail "tolmar-hold-file"
[ ! -e held.out ] || fail "held-without-sharing: the destination was created"

# A program started with no standard output handle (NULL, or INVALID_HANDLE_VALUE, which Wine hands
# on as NULL): the log that cannot be written is reported and the run exits 4, the usage 1, as with
# a standard output closed on POSIX; the destination is converted all the same.
for handle in null invalid; do
  for what in run usage; do
    arguments=(--edition transfer-convert --overwrite source.dat no-output.dat)
    expected_status=4
    expected_text="tolmar-convert: source.dat: the log was lost: standard output could not be written (Bad file descriptor); it holds 0 of the 300 lines, and the run went on to its end without the rest"
    if [ "$what" = usage ]; then
      arguments=(--help)
      expected_status=1
      expected_text="tolmar-convert: the text could not be written to standard output (Bad file descriptor)"
    fi
    rm -f no-output.dat
    status=0
    wine "$bin/tolmar-start-without-output.exe" "$handle" tolmar-convert.exe "${arguments[@]}" \
      2>no-output.err.raw || status=$?
    tr -d '\r' <no-output.err.raw >no-output.err
    [ "$status" -eq "$expected_status" ] ||
      fail "no-output-$handle-$what: exit status $status, expected $expected_status; stderr: $(cat no-output.err)"
    [ "$(cat no-output.err)" = "$expected_text" ] ||
      fail "no-output-$handle-$what: stderr '$(cat no-output.err)', expected '$expected_text'"
    if [ "$what" = run ]; then
      cmp no-output.dat transfer-convert.native || fail "no-output-$handle-run: the destination differs"
    fi
    echo "test-windows: no standard output handle ($handle), $what: \"$expected_text\" (exit $status)"
  done
done

# --- The preview in the user's language ------------------------------------------------------
# Wine gives a program the display language of the Unix locale: under pl_PL.UTF-8 (compiled here
# with localedef, as a fresh system has none) the Windows program's preview speaks Polish from the
# catalogue it holds, byte for byte what the native program says through gettext under LANGUAGE=pl;
# under the session's C.UTF-8 both speak English. The dates are given, as the log's follow the locale.
polish_locales=$scratch/locales
mkdir "$polish_locales"
localedef -i pl_PL -f UTF-8 "$polish_locales/pl_PL.UTF-8" >/dev/null 2>&1 ||
  fail "localedef cannot make pl_PL.UTF-8 (package locales): the Polish preview is not tested"
for preview in layouts edition; do
  arguments=(--preview purchase-convert-export.dat)
  [ "$preview" = edition ] &&
    arguments=(--preview --edition purchase-convert-export --date-format dd.MM.yyyy purchase-convert-export.dat)
  LOCPATH=$polish_locales LC_ALL=pl_PL.UTF-8 LANG=pl_PL.UTF-8 run_convert "preview-polish-$preview" "${arguments[@]}"
  [ "$status" -eq 0 ] || fail "preview-polish-$preview: exit status $status; stderr: $(cat "preview-polish-$preview.err")"
  env -u LC_MESSAGES -u LANG LC_ALL=C.UTF-8 LANGUAGE=pl "$native_convert" "${arguments[@]}" >"preview-polish-$preview.native" ||
    fail "the native preview under LANGUAGE=pl"
  [[ $(head -n 1 "preview-polish-$preview.out") == "źródło: "* ]] ||
    fail "preview-polish-$preview: not Polish: $(head -n 1 "preview-polish-$preview.out")"
  cmp "preview-polish-$preview.out" "preview-polish-$preview.native" ||
    fail "preview-polish-$preview: the Windows program's Polish differs from the native program's"
  run_convert "preview-english-$preview" "${arguments[@]}"
  env -u LANGUAGE -u LC_MESSAGES -u LANG LC_ALL=C.UTF-8 "$native_convert" "${arguments[@]}" >"preview-english-$preview.native" ||
    fail "the native preview in English"
  cmp "preview-english-$preview.out" "preview-english-$preview.native" ||
    fail "preview-english-$preview: the Windows program's English differs from the native program's"
  echo "test-windows: preview ($preview) in Polish under pl_PL.UTF-8 and in English, as the native program's"
done

# --- The five windows on a virtual display ---------------------------------------------------

# window_titled CAPTION: the id of the visible window with exactly that caption.
window_titled() { { timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null || true; } | head -1; }

# window_facts PROGRAM: sets caption, client_size, click_CONTROL, error_box, ... to what the
# window of PROGRAM shows, as tolmar-window-facts.exe reads them from the tables the programs are
# built from (96 dots per inch).
window_facts() {
  local facts
  facts=$(wine "$bin/tolmar-window-facts.exe" "$1" | tr -d '\r') || fail "tolmar-window-facts.exe $1"
  [ -n "$facts" ] || fail "tolmar-window-facts.exe $1 printed nothing"
  eval "$facts"
}
caption="" client_size="" error_box="" click_chk_1="" click_btn_1=""  # set by window_facts

# Each program opened as the user opens it: its caption, the client size of its layout, the
# working panel after a click on chk_1, and the error box after a click on btn_1 with no files.
for program in "${editions[@]}"; do
  window_facts "$program"
  # Started directly (not through a shell function), so that $! is the program itself.
  "${wine_run_as[@]}" "$wine_loader" "$bin/$program.exe" >/dev/null 2>&1 &
  program_pid=$!
  id=$(window_titled "$caption")
  [ -n "$id" ] || fail "$program.exe: no window captioned '$caption'"
  geometry=$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')
  [ "$geometry" = "$client_size" ] || fail "$program.exe: client area $geometry, expected $client_size"
  # shellcheck disable=SC2086 # a point is "X Y"
  xdotool mousemove --window "$id" $click_chk_1 click 1
  sleep 0.5
  # shellcheck disable=SC2086
  xdotool mousemove --window "$id" $click_btn_1 click 1
  box=$(window_titled "$error_box")
  [ -n "$box" ] || fail "$program.exe: no \"$error_box\" box after btn_1 with no files chosen"
  xdotool key --window "$box" Return 2>/dev/null
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  for _ in $(seq 50); do xdotool search --name "^$caption\$" >/dev/null 2>&1 || break; sleep 0.1; done
  echo "test-windows: $program.exe: \"$caption\", client $geometry, working panel and \"$error_box\" box at their places"
done

# tolmar-check opened as the user opens it, with no folder kept yet: its caption.
window_facts tolmar-check
"${wine_run_as[@]}" "$wine_loader" "$bin/tolmar-check.exe" >/dev/null 2>&1 &
program_pid=$!
id=$(window_titled "$caption")
[ -n "$id" ] || fail "tolmar-check.exe: no window captioned '$caption'"
geometry=$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')
kill "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true
for _ in $(seq 50); do xdotool search --name "^$caption\$" >/dev/null 2>&1 || break; sleep 0.1; done
echo "test-windows: tolmar-check.exe: \"$caption\", client $geometry"

# The window test program: places, states, keys and boxes answered by the tests themselves, and
# the files converted above run through the window (log dates yyyy-MM-dd, as the native runs').
# Unmanaged windows: Wine does not wait for a window manager each time a window is hidden.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || fail "reg add"
# The window model's own tests (no toolkit): the same decisions the Qt build's tests check.
echo "test-windows: window_model_tests.exe under Wine"
wine_test "$bin/window_model_tests.exe" --gtest_brief=1 | tr -d '\r' ||
  fail "window_model_tests.exe (failed, or still running after 15 minutes)"
tests_run=$((tests_run + 1))
echo "test-windows: ui_win32_form1_test.exe under Wine on $DISPLAY"
TOLMAR_WINDOW_TEST_FILES=. wine "$bin/ui_win32_form1_test.exe" --gtest_brief=1 | tr -d '\r' ||
  fail "ui_win32_form1_test.exe"
tests_run=$((tests_run + 1))

# The check window of tolmar-check over a generated folder: the program of each file, the keys
# through SendInput, a converter started (a stand-in beside the test) and the clipboard.
echo "test-windows: ui_win32_check_window_test.exe under Wine on $DISPLAY"
wine "$bin/ui_win32_check_window_test.exe" --gtest_brief=1 | tr -d '\r' || fail "ui_win32_check_window_test.exe"
tests_run=$((tests_run + 1))

# The check window contract, the same cases the Qt view passes: keys and the mouse through SendInput,
# the focus across the dialogs and a switch of programs, every text whole in its table place.
echo "test-windows: ui_win32_check_contract_test.exe under Wine on $DISPLAY"
wine "$bin/ui_win32_check_contract_test.exe" --gtest_brief=1 | tr -d '\r' || fail "ui_win32_check_contract_test.exe"
tests_run=$((tests_run + 1))

# The window contract, the same cases the Qt view passes: keys through SendInput (the message loop
# and the dialog handling see them), the system's real boxes, focus, Tab, Escape, Enter and Space.
echo "test-windows: ui_win32_window_contract_test.exe under Wine on $DISPLAY"
wine "$bin/ui_win32_window_contract_test.exe" --gtest_brief=1 | tr -d '\r' || fail "ui_win32_window_contract_test.exe"
tests_run=$((tests_run + 1))

# The system set to 144 dots per inch: every control's place and size scaled from the tables.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 || fail "reg add"
# Taken once the server has started anew.
wine_session_restart_server
echo "test-windows: ui_win32_window_contract_test.exe at 144 dots per inch"
wine "$bin/ui_win32_window_contract_test.exe" --gtest_brief=1 | tr -d '\r' ||
  fail "ui_win32_window_contract_test.exe at 144 dots per inch"
echo "test-windows: ui_win32_check_contract_test.exe at 144 dots per inch"
wine "$bin/ui_win32_check_contract_test.exe" --gtest_brief=1 | tr -d '\r' ||
  fail "ui_win32_check_contract_test.exe at 144 dots per inch"
echo "test-windows: ui_win32_check_window_test.exe at 144 dots per inch"
wine "$bin/ui_win32_check_window_test.exe" --gtest_brief=1 --gtest_filter='*MessageFontAtItsDensity*' | tr -d '\r' ||
  fail "ui_win32_check_window_test.exe at 144 dots per inch"

# --- The Windows packages: the ZIP, the MSI and the setup (scripts/test-windows-packages.sh) --
# A prefix and a display of their own, so that installing and removing touch nothing above.
"$root/scripts/test-windows-packages.sh" "$build" || fail "the Windows packages"

echo "test-windows: all passed ($tests_run test programs, $runs tolmar-convert runs, 5 windows and tolmar-check under Wine)"
