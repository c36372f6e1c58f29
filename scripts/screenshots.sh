#!/usr/bin/env bash
# Redraws docs/screenshots/*.png: each window layout after a short conversion, under a virtual X server:
# the Qt windows (EDITION.png) and the Win32 windows under Wine (EDITION-win32.png, with the file
# dialog and the boxes, and tolmar-check's window, check-window-win32.png); and, on its own, the
# licence page of the Windows setup's wizard (setup-licence-win32.png).
# Usage: scripts/screenshots.sh [all|qt|win32|setup]
#   builds in build/ (BUILD_DIR=other-dir to use another) and the Windows programs in build-win/
#   (BUILD_WIN_DIR=other-dir), with the MinGW-w64 toolchain of scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/wine-session.sh
. scripts/wine-session.sh
which=${1:-all}
case $which in all|qt|win32|setup) ;; *) echo "Usage: scripts/screenshots.sh [all|qt|win32|setup]" >&2; exit 2 ;; esac

packages=(xvfb xdotool imagemagick)
[ "$which" = qt ] || packages+=(g++-mingw-w64-x86-64-posix wine64)
[ "$which" != setup ] || packages+=(nsis wixl msitools cmark-gfm)
scripts/install-deps.sh "${packages[@]}"
build=$(realpath -m "${BUILD_DIR:-build}")
build_win=$(realpath -m "${BUILD_WIN_DIR:-build-win}")

# A step that does not happen ends the script with what was awaited, rather than a picture of
# the wrong thing (scripts/wine-session.sh sends its own failures here too).
fail() {
  echo "screenshots.sh: FAILED: $*" >&2
  exit 1
}

# Waits up to $3 seconds (10 when not given) for a visible window whose whole title matches the
# regular expression $1 and whose id is none of $2 (ids apart by blanks), and sets
# $window to its id. A program's own windows can share a title: the Win32 converters' application
# window, their task bar's entry, bears the program's name, as do their notices, so a box is told
# from it by the ids that were there before it came. $4 names the window in the message.
window=""
wait_window() {
  local title=$1 before=" ${2:-} " seconds=${3:-10} what=${4:-the window titled "$1"} found
  local deadline=$((SECONDS + seconds))
  while :; do
    # A short timeout on each look, so that a display that stops answering cannot hold the script.
    for found in $(timeout 5 xdotool search --onlyvisible --name "^($title)\$" 2>/dev/null); do
      if [[ $before != *" $found "* ]]; then
        window=$found
        return 0
      fi
    done
    [ "$SECONDS" -lt "$deadline" ] || fail "$what did not come up within $seconds s"
    sleep 0.2
  done
}

# The ids of the visible windows titled $1 now (the ids for wait_window's $2).
windows_titled() { timeout 5 xdotool search --onlyvisible --name "^($1)\$" 2>/dev/null | tr '\n' ' ' || true; }

# Waits up to 10 seconds for the window $1, titled $2, to be gone: a picture taken while a box
# still covers the window shows black where the box is ($3 names the box in the message).
wait_gone() {
  local id=$1 title=$2 what=$3 deadline=$((SECONDS + 10))
  while [[ " $(windows_titled "$title") " == *" $id "* ]]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$what is still open 10 s after it was answered"
    sleep 0.2
  done
}

# Ends the program of process $1, by force when it has not ended 10 seconds later.
stop_started() {
  local pid=$1 _
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# The setup's wizard as a bookkeeper sees it, on its licence page (after "Dalej" on the welcome page).
if [ "$which" = setup ]; then
  if [ ! -f "$build_win/CMakeCache.txt" ]; then
    cmake -S . -B "$build_win" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
      -DTOLMAR_BUILD_TESTS=OFF >/dev/null
  fi
  cmake --build "$build_win" --parallel 2 --target setup
  version=$(sed -n 's/^project(tolmar_converters VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  wine_session_begin tolmar-screenshots
  setup_pid=""
  stop_setup() { [ -z "$setup_pid" ] || kill "$setup_pid" 2>/dev/null || true; }
  wine_session_on_exit stop_setup
  wine_session_display 1024x768 96
  wine_session_prefix
  wine_session_copy "$wine_scratch" "$build_win/tolmar-converters-$version-setup.exe"
  "${wine_run_as[@]}" "$wine_loader" "$wine_scratch/tolmar-converters-$version-setup.exe" >/dev/null 2>&1 &
  setup_pid=$!
  caption="Konwertery Tolmar $version — instalacja"
  wait_window "$caption" "" 60 "the setup's wizard \"$caption\""
  id=$window
  sleep 1
  xdotool key --window "$id" Return
  sleep 1
  mkdir -p docs/screenshots
  import -window "$id" docs/screenshots/setup-licence-win32.png
  echo "docs/screenshots/setup-licence-win32.png"
  exit 0
fi
cmake -S . -B "$build" >/dev/null
qt_programs=()
[ "$which" = win32 ] || qt_programs=(purchase-convert purchase-convert-export sales-convert-export)
cmake --build "$build" --parallel 2 --target "${qt_programs[@]}" tolmar-make-records tolmar-window-facts
if [ "$which" != qt ]; then
  if [ ! -f "$build_win/CMakeCache.txt" ]; then
    cmake -S . -B "$build_win" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
      -DTOLMAR_BUILD_TESTS=OFF >/dev/null
  fi
  cmake --build "$build_win" --parallel 2 --target purchase-convert purchase-convert-export sales-convert-export \
    tolmar-check
fi

# The scratch folder, the display and, for the Win32 windows, the Wine prefix: scripts/wine-session.sh.
# Its regional settings (C.UTF-8) are fixed, so that the pictures do not depend on the machine
# that draws them.
wine_session_begin tolmar-screenshots
work=$wine_scratch
program_pid=""
stop_program() { [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true; }
wine_session_on_exit stop_program

# A free display of 96 dots per inch, the density the layouts are drawn for; no window manager,
# so the pictures show the windows' client areas.
wine_session_display 1024x768 96

click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.4; }

# window_facts PROGRAM: sets caption, click_CONTROL ("X Y" in the client area), error_box and
# question_box to what the window of PROGRAM shows, as tolmar-window-facts reads them from the
# tables the programs are built from (at 96 dots per inch, the display's).
window_facts() {
  local facts
  facts=$("$build/tests/tolmar-window-facts" "$1") || fail "tolmar-window-facts $1"
  [ -n "$facts" ] || fail "tolmar-window-facts $1 printed nothing"
  eval "$facts"
}
caption="" error_box="" question_box="" completion_notice="" click_chk_1="" click_btn_1="" click_btn_2="" click_btn_3=""  # set by window_facts

# The regional settings of a Polish bookkeeper: a pl_PL locale compiled into the scratch folder
# (dates dd.MM.yyyy, the system's texts in Polish), for the Qt windows and for Wine alike.
mkdir -p "$work/locale"
localedef -i pl_PL -f UTF-8 "$work/locale/pl_PL.UTF-8" 2>/dev/null || true
polish=(env LOCPATH="$work/locale" LANG=pl_PL.UTF-8 LC_ALL=pl_PL.UTF-8)

# The system's file dialog's title, whatever language it speaks.
file_dialog='Open|Otwórz'

# Chooses $3 in the file dialog that the button at $2 ("X Y") of window $1 opens.
choose() {
  # shellcheck disable=SC2086 # a point is "X Y"
  click "$1" $2
  wait_window "$file_dialog" "" 10 "the file dialog for $3"
  sleep 0.3
  xdotool key ctrl+a  # the dialog offers the last chosen name
  xdotool type --delay 5 "$3"
  sleep 0.3
  xdotool key Return
  sleep 0.4
}

# shoot PROGRAM FILE: FILE is the record file's name in the working folder.
shoot() {
  local program=$1 file=$2
  window_facts "$program"
  "$build/tests/tolmar-make-records" "$program" 60 "$work/$file.DAT" --seed 5 --realistic >/dev/null
  # The working folder in a home folder, as the user's is: as root, in a mount namespace of the
  # program's own, so nothing outside the scratch folder changes; otherwise in the scratch folder.
  local folder=$work/Konwersja
  if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null; then
    folder=/home/ksiegowa/Konwersja
    unshare --mount --propagation private sh -c \
      'folder=$1 file=$2; shift 2; mount -t tmpfs tmpfs /home && mkdir -p "$folder" && cp "$file" "$folder/" &&
       cd "$folder" && exec "$@"' \
      sh "$folder" "$work/$file.DAT" "${polish[@]}" "$build/apps/$program" >/dev/null 2>&1 &
  else
    mkdir -p "$folder"
    cp "$work/$file.DAT" "$folder/"
    (cd "$folder" && exec "${polish[@]}" "$build/apps/$program") >/dev/null 2>&1 &
  fi
  program_pid=$!
  local id before
  wait_window "$caption" "" 10 "$program's window \"$caption\""
  id=$window
  # shellcheck disable=SC2086 # a point is "X Y"
  click "$id" $click_chk_1
  choose "$id" "$click_btn_2" "$folder/$file.DAT"
  choose "$id" "$click_btn_3" "$folder/$file-3.DAT"
  before=$(windows_titled "$program")
  # shellcheck disable=SC2086
  click "$id" $click_btn_1
  if [ -n "$completion_notice" ]; then
    wait_window "$program" "$before" 10 "$program's notice \"$completion_notice\""
    xdotool key Return
    wait_gone "$window" "$program" "$program's notice \"$completion_notice\""
    sleep 0.4
  fi
  import -window "$id" "docs/screenshots/$program.png"
  stop_started "$program_pid"
  program_pid=""
  echo "docs/screenshots/$program.png"
}

mkdir -p docs/screenshots
if [ "$which" != win32 ]; then
  shoot purchase-convert-export ZAKEXP
  shoot purchase-convert ZAKUPY
  shoot sales-convert-export SPREXP
fi
[ "$which" = qt ] && exit 0

# --- The Win32 windows under Wine: the system's controls, its file dialog and its boxes --------------
# As a Polish bookkeeper sees them: the Polish regional settings above, the files in
# C:\Tolmar\Konwersja, and records dated and numbered as a firm's are.
export LOCPATH=$work/locale LANG=pl_PL.UTF-8 LC_ALL=pl_PL.UTF-8
wine_session_prefix
# Windows' Polish short date (Wine's own Polish data has a day without its leading zero).
wine reg add 'HKCU\Control Panel\International' /v sShortDate /d dd.MM.yyyy /f >/dev/null 2>&1
data='C:\Tolmar\Konwersja'
folder=$WINEPREFIX/drive_c/Tolmar/Konwersja
as_user mkdir -p "$folder"
# The programs copied into the scratch folder, which the user they run as can read.
bin=$work/bin
as_user mkdir "$bin"
wine_session_copy "$bin" "$build_win"/apps/{purchase-convert,purchase-convert-export,sales-convert-export}.exe \
  "$build_win"/apps/tolmar-check.exe

# Chooses the file $3 (a Windows path) in the system's file dialog that the button at $2 ("X Y") of
# window $1 opens; with $4, takes a picture of the dialog, the name typed, into that file.
choose_win32() {
  # shellcheck disable=SC2086 # a point is "X Y"
  click "$1" $2
  local dialog
  wait_window "$file_dialog" "" 10 "the file dialog for $3"
  dialog=$window
  sleep 0.5
  # The name field, all of it: the dialog offers the last chosen name there.
  xdotool key alt+n ctrl+a 2>/dev/null
  xdotool type --delay 5 "$3"
  sleep 0.5
  [ -n "${4:-}" ] && import -window "$dialog" "$4" && echo "$4"
  xdotool key Return
  # The window takes clicks again only once the dialog is gone.
  wait_gone "$dialog" "$file_dialog" "the file dialog for $3"
  sleep 0.3
}

# A picture of the box titled $1 into $2, then the box answered with Enter (its default button).
shoot_box() {
  local box
  wait_window "$1" "" 10 "the box \"$1\""
  box=$window
  sleep 0.5
  import -window "$box" "$2"
  echo "$2"
  xdotool key Return
  wait_gone "$box" "$1" "the box \"$1\""
  sleep 0.5
}

# shoot_win32 PROGRAM FILE [boxes]: as shoot, and with "boxes" pictures of the file dialog and the
# checks' two boxes.
shoot_win32() {
  local program=$1 file=$2 boxes=${3:-}
  window_facts "$program"
  "$build/tests/tolmar-make-records" "$program" 60 "$folder/$file.DAT" --seed 5 --realistic >/dev/null
  # The program's user's own file: one it could not write would be read-only to Windows.
  wine_session_chown "$folder/$file.DAT"
  rm -f "$folder/$file-3.DAT"
  # Started in the working folder, where the file dialog then opens.
  (cd "$folder" && exec "${wine_run_as[@]}" "$wine_loader" "$bin/$program.exe") >/dev/null 2>&1 &
  program_pid=$!
  local id before
  wait_window "$caption" "" 10 "$program.exe's window \"$caption\""
  id=$window
  # shellcheck disable=SC2086 # a point is "X Y"
  click "$id" $click_chk_1
  if [ -n "$boxes" ]; then
    choose_win32 "$id" "$click_btn_2" "$data\\$file.DAT" docs/screenshots/file-dialog-win32.png
    # No destination yet: the check's error box.
    # shellcheck disable=SC2086
    click "$id" $click_btn_1
    shoot_box "$error_box" docs/screenshots/box-error-win32.png
  else
    choose_win32 "$id" "$click_btn_2" "$data\\$file.DAT"
  fi
  choose_win32 "$id" "$click_btn_3" "$data\\$file-3.DAT"
  # The application window, the task bar's entry, bears the program's name from the start, as
  # the notice does: the notice is the window of that name that was not there before the click.
  before=$(windows_titled "$program")
  # shellcheck disable=SC2086
  click "$id" $click_btn_1
  if [ -n "$completion_notice" ]; then
    # The notice: its OK button is pressed with a click, as a user would.
    local notice WIDTH HEIGHT
    wait_window "$program" "$before" 10 "$program.exe's notice \"$completion_notice\""
    notice=$window
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$notice" | grep -E '^(WIDTH|HEIGHT)=[0-9]+$')"
    xdotool mousemove --window "$notice" $((WIDTH / 2)) $((HEIGHT - 20)) click 1
    wait_gone "$notice" "$program" "$program.exe's notice \"$completion_notice\""
    sleep 1.1
  fi
  sleep 1  # the memo repainted with the run's log
  import -window "$id" "docs/screenshots/$program-win32.png"
  echo "docs/screenshots/$program-win32.png"
  if [ -n "$boxes" ]; then
    # The destination now exists: the question box, answered No (its default).
    # shellcheck disable=SC2086
    click "$id" $click_btn_1
    shoot_box "$question_box" docs/screenshots/box-question-win32.png
  fi
  stop_started "$program_pid"
  program_pid=""
}

shoot_win32 purchase-convert-export ZAKEXP boxes
shoot_win32 purchase-convert ZAKUPY
shoot_win32 sales-convert-export SPREXP

# --- tolmar-check over a firm's folder: a file of each edition (one in a year's subfolder) and two
# files of other programs, the purchase register with the rules' fields selected, its detail shown.
firm='C:\Tolmar\Dane firmy'
firm_folder="$WINEPREFIX/drive_c/Tolmar/Dane firmy"
as_user mkdir -p "$firm_folder/2011"
while read -r edition records name; do
  "$build/tests/tolmar-make-records" "$edition" "$records" "$firm_folder/$name" --seed 5 --realistic >/dev/null
  wine_session_chown "$firm_folder/$name"
done <<'FILES'
purchase-convert 120 ZAKUPY.DAT
purchase-convert-export 80 ZAKEXP.DAT
transfer-convert 45 MM.DAT
sales-convert 300 SPRZED.DAT
sales-convert-export 60 2011/SPREXP.DAT
FILES
for _ in $(seq 40); do printf 'Zestawienie sprzedaży za styczeń, luty i marzec\r\n'; done >"$firm_folder/notatki.txt"
printf 'Miesiąc;Netto;VAT\r\nstyczeń;12500,00;2875,00\r\nluty;9800,00;2254,00\r\n' >"$firm_folder/zestawienie.csv"
wine_session_chown "$firm_folder/notatki.txt" "$firm_folder/zestawienie.csv"
# The folder given as the program's argument, as a shortcut or a dropped folder gives it: the
# scan starts at once.
window_facts tolmar-check
"${wine_run_as[@]}" "$wine_loader" "$bin/tolmar-check.exe" "$firm" >/dev/null 2>&1 &
program_pid=$!
wait_window "$caption" "" 10 "tolmar-check.exe's window \"$caption\""
check=$window
sleep 2  # the scan of seven small files, and the list drawn
# The list has the focus from the start; its rows sorted by name: 2011\SPREXP.DAT, MM.DAT,
# SPRZED.DAT, ZAKEXP.DAT, ZAKUPY.DAT. The fourth is the purchase register with the rules' fields.
xdotool key --delay 100 Home Down Down Down
sleep 1  # the detail filled in
import -window "$check" docs/screenshots/check-window-win32.png
echo "docs/screenshots/check-window-win32.png"
stop_started "$program_pid"
program_pid=""
