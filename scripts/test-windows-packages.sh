#!/usr/bin/env bash
# The three Windows packages of a MinGW-w64 build folder, as a user gets them: the portable ZIP
# (cpack -G ZIP) unpacked and read, the MSI (target msi) and the setup (target setup) each installed
# silently under Wine in a scratch prefix, a program started from where it was installed, upgraded
# by a newer version, and removed silently with nothing left behind; and all of them signed with a
# throwaway certificate as the publisher's would sign them.
# Usage: scripts/test-windows-packages.sh BUILD_DIR   (called by scripts/test-windows.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# shellcheck source=scripts/wine-session.sh
. scripts/wine-session.sh
build=$(realpath "${1:?usage: $0 BUILD_DIR}")

fail() {
  echo "test-windows-packages: FAILED: $*" >&2
  exit 1
}
say() { echo "test-windows-packages: $*"; }

[ -x "$wine_loader" ] || fail "Wine ($wine_loader, Debian package wine64) is missing"
for tool in wixl msibuild msiinfo makensis osslsigncode openssl unzip Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/test-windows.sh installs it)"
done

# The window programs, the five converters and tolmar-check, each with its Start-menu name beside
# the guide's, as the build hands them to the packages (msi_settings.cmake: the converters' from
# their rows of documents/editions.def, the others' from their desktop entries).
[ -s "$build/msi_settings.cmake" ] || fail "$build has no msi_settings.cmake: configure it with the MinGW-w64 toolchain"
shortcuts=$(sed -n 's/^  set(TOLMAR_MSI_SHORTCUTS \[==\[\(.*\)\]==\])$/\1/p' "$build/msi_settings.cmake" | tr '<' '\n')
mapfile -t programs < <(sed -n 's/\.exe|.*//p' <<<"$shortcuts")
[ ${#programs[@]} -eq 6 ] || fail "the build has Start-menu shortcuts for ${#programs[@]} window programs, not 6: ${programs[*]}"
[[ " ${programs[*]} " == *" tolmar-check "* ]] || fail "the build has no Start-menu shortcut for tolmar-check: ${programs[*]}"
! grep -q '|$' <<<"$shortcuts" || fail "a Start-menu shortcut of the build has no name: $shortcuts"

# The Start-menu name of a program (or of the guide, tolmar-converters-guide).
menu_name() {
  local file=$1.exe
  [ "$1" != tolmar-converters-guide ] || file=przewodnik.html
  sed -n "s/^${file//./\\.}|//p" <<<"$shortcuts"
}

version=$(sed -n 's/^project(tolmar_converters VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"

# --- Build the three packages, unsigned ------------------------------------------------------
# Without a certificate in the environment each package says in one line that it is unsigned.
unset TOLMAR_SIGN_PKCS12 TOLMAR_SIGN_PASSWORD TOLMAR_SIGN_PASSWORD_FILE TOLMAR_SIGN_TIMESTAMP_URL
said=$(cmake --build "$build" --target msi) || fail "cmake --build $build --target msi"
msi=$build/tolmar-converters-$version-x64.msi
[ -s "$msi" ] || fail "the target msi made no $msi"
grep -q "tolmar-converters-$version-x64.msi: unsigned" <<<"$said" || fail "the target msi does not say that the MSI is unsigned"
said=$(cd "$build" && cpack -G ZIP) || fail "cpack -G ZIP in $build"
zip=$build/tolmar-converters-$version-win64.zip
[ -s "$zip" ] || fail "cpack made no $zip"
grep -q "tolmar-converters-$version-win64.zip: unsigned" <<<"$said" || fail "cpack does not say that the ZIP's programs are unsigned"
said=$(cmake --build "$build" --target setup) || fail "cmake --build $build --target setup"
setup=$build/tolmar-converters-$version-setup.exe
[ -s "$setup" ] || fail "the target setup made no $setup"
grep -q "tolmar-converters-$version-setup.exe: unsigned" <<<"$said" || fail "the target setup does not say that the setup is unsigned"
! osslsigncode verify -in "$setup" >/dev/null 2>&1 || fail "osslsigncode finds a signature on the unsigned setup"

# A prefix and a display of this script's own (scripts/wine-session.sh), so that installing and
# removing touch nothing of its caller's.
wine_session_begin tolmar-packages
scratch=$wine_scratch
[ -z "${TOLMAR_KEEP_SCRATCH:-}" ] || trap - EXIT

# The files a user opens: the programs, the guide's pages and every picture they show.
# check_folder FOLDER WHAT: FOLDER holds them all.
check_folder() {
  local folder=$1 what=$2
  for program in "${programs[@]}" tolmar-convert; do
    [ -s "$folder/$program.exe" ] || fail "$what lacks $program.exe"
  done
  for page in przewodnik.html guide-en.html; do
    [ -s "$folder/$page" ] || fail "$what lacks the guide page $page"
    grep -q 'id="1-' "$folder/$page" || fail "$what: $page has no anchors for its table of contents"
    while read -r picture; do
      [ -s "$folder/$picture" ] || fail "$what: $page shows $picture, which is not beside it"
    done < <(grep -o '<img src="[^"]*"' "$folder/$page" | sed 's/^<img src="//; s/"$//')
  done
  ! ls "$folder"/*.md >/dev/null 2>&1 || fail "$what holds Markdown, which Windows cannot show"
}

# check_windows_text FILE WHAT: FILE reads right in Notepad: UTF-8 with a byte-order mark and a CR
# before every line end.
check_windows_text() {
  local file=$1 what=$2
  [ -s "$file" ] || fail "$what is missing"
  [ "$(head -c3 "$file" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$what does not begin with a UTF-8 byte-order mark"
  [ "$(tr -cd '\n' <"$file" | wc -c)" -eq "$(grep -c $'\r$' "$file")" ] || fail "$what has a line end without CR"
  iconv -f UTF-8 -t UTF-16LE "$file" >/dev/null 2>&1 || fail "$what is not UTF-8"
}

# check_licence FOLDER WHAT: FOLDER holds the licence, LICENSE.txt's text as Notepad reads it.
check_licence() {
  local folder=$1 what=$2
  check_windows_text "$folder/LICENCJA.txt" "the licence LICENCJA.txt in $what"
  tail -c +4 "$folder/LICENCJA.txt" | tr -d '\r' | cmp -s - "$root/LICENSE.txt" ||
    fail "LICENCJA.txt in $what is not the text of LICENSE.txt"
}

# --- The portable ZIP ------------------------------------------------------------------------
unzip -q "$zip" -d "$scratch/zip"
portable=$scratch/zip/tolmar-converters-$version-win64
[ -d "$portable" ] || fail "the ZIP does not unpack into one folder tolmar-converters-$version-win64"
check_folder "$portable" "the ZIP"
readme=$portable/CZYTAJ.txt
check_windows_text "$readme" "the ZIP's CZYTAJ.txt"
check_licence "$portable" "the ZIP"
for program in "${programs[@]}" tolmar-convert przewodnik.html LICENCJA.txt; do
  grep -qF "$program" "$readme" || fail "CZYTAJ.txt does not name $program"
done

# Every program carries the same version resource (company and copyright filled in) and manifest.
utf16() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 | tr -d ' \n'; }
for program in "${programs[@]}" tolmar-convert; do
  hex=$(od -An -tx1 -v "$portable/$program.exe" | tr -d ' \n')
  for field in CompanyName LegalCopyright "Tolmar Converters Team" FileVersion "$version"; do
    [[ $hex == *"$(utf16 "$field")"* ]] || fail "$program.exe: the version resource lacks \"$field\""
  done
  grep -qa 'name="Tolmar.Converter"' "$portable/$program.exe" || fail "$program.exe carries no manifest"
done
say "ZIP $(basename "$zip") ($(stat -c %s "$zip") bytes): $(cd "$portable" && echo *)"

# --- The MSI under Wine ----------------------------------------------------------------------
wine_session_display 1280x1024 96
wine_session_prefix

# window_caption PROGRAM: the caption of PROGRAM's window, as tolmar-window-facts.exe (built with
# the tests) reads it from the tables the programs are built from.
[ -s "$build/tests/tolmar-window-facts.exe" ] || fail "$build/tests/tolmar-window-facts.exe was not built (the tests' helpers)"
wine_session_copy "$scratch" "$build/tests/tolmar-window-facts.exe"
window_caption() {
  local facts caption
  facts=$(wine "$scratch/tolmar-window-facts.exe" "$1" | tr -d '\r') || fail "tolmar-window-facts.exe $1"
  eval "$(grep '^caption=' <<<"$facts")"
  [ -n "${caption:-}" ] || fail "tolmar-window-facts.exe $1 names no caption"
  printf '%s' "$caption"
}

installed="$WINEPREFIX/drive_c/Program Files/Konwertery Tolmar"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# The entries of the installed-programs list named "Konwertery Tolmar", as "version" lines.
listed_versions() {
  wine reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r' |
    awk '/^HKEY/ {key=$0; name=""; version=""} /DisplayName/ && /Konwertery Tolmar/ {name=1}
         /DisplayVersion/ {version=$NF} name && version {print version; name=""}'
}

# msiexec SWITCH MSI: runs Windows Installer without any window, its log in $scratch/msiexec.log;
# fails on its exit status.
msiexec_quiet() {
  local status=0
  wine msiexec "$1" "$(wine winepath -w "$2" 2>/dev/null | tr -d '\r')" /qn \
    /l*v "$(wine winepath -w "$scratch/msiexec.log" 2>/dev/null | tr -d '\r')" >/dev/null 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "msiexec $1 $(basename "$2") /qn ended with $status"
}

# The package asks for a per-machine installation; where the Start menu of such an installation
# is, Windows Installer says in its log (Wine keeps it in the user's profile even so).
allusers=$(msiinfo export "$msi" Property | tr -d '\r' | awk -F'\t' '$1 == "ALLUSERS" {print $2}')
[ "$allusers" = 1 ] || fail "the MSI does not ask for a per-machine installation (ALLUSERS '$allusers')"
# Installed from a copy in the scratch folder, which the user Windows Installer runs as can read.
wine_session_copy "$scratch" "$msi"
msiexec_quiet /i "$scratch/${msi##*/}"
program_menu=$(tr -d '\r' <"$scratch/msiexec.log" | sed -n 's/^Property(S): ProgramMenuFolder = //p' | tail -1)
[ -n "$program_menu" ] || fail "Windows Installer's log names no ProgramMenuFolder"
menu="$(wine winepath -u "$program_menu" 2>/dev/null | tr -d '\r')/Konwertery Tolmar"
check_folder "$installed" "the installed folder"
[ ! -e "$installed/CZYTAJ.txt" ] || fail "the MSI installed the portable folder's CZYTAJ.txt"
check_licence "$installed" "the MSI's installation"
# What the MSI installs, for the setup to install the same.
msi_files=$(cd "$installed" && find . -type f | sort)
for entry in "${programs[@]}" tolmar-converters-guide; do
  name=$(menu_name "$entry")
  [ -s "$menu/$name.lnk" ] || fail "the Start menu lacks \"$name\" (found: $(ls "$menu" 2>/dev/null | tr '\n' ','))"
done
[ "$(listed_versions)" = "$version" ] || fail "the installed-programs list shows versions '$(listed_versions)', not $version"
say "MSI $(basename "$msi") ($(stat -c %s "$msi") bytes) installed silently: $(cd "$installed" && echo *); Start menu: $(ls "$menu" | tr '\n' ',' | sed 's/,$//')"

# One installed program, started from Program Files as the Start menu starts it, shows its window.
"${wine_run_as[@]}" "$wine_loader" "C:\\Program Files\\Konwertery Tolmar\\transfer-convert.exe" >/dev/null 2>&1 &
program_pid=$!
caption=$(window_caption transfer-convert)
id=$({ timeout 60 xdotool search --sync --onlyvisible --name "^$caption\$" 2>/dev/null || true; } | head -1)
[ -n "$id" ] || fail "the installed transfer-convert.exe showed no window captioned \"$caption\""
say "the installed transfer-convert.exe shows \"$caption\""

# F1 in it opens the installed guide with the program the system has for web pages: here one
# that notes what it was given.
opened=$WINEPREFIX/drive_c/users/Public/opened.txt
# (A new prefix without Wine's browser has no program for web pages at all.)
wine reg add 'HKCR\.html' /ve /d htmlfile /f >/dev/null 2>&1 || fail "reg add HKCR\.html"
wine reg add 'HKCR\htmlfile\shell\open\command' /ve /d 'C:\windows\system32\cmd.exe /c echo %1>C:\users\Public\opened.txt' \
  /f >/dev/null 2>&1 || fail "reg add HKCR\htmlfile"
xdotool windowfocus --sync "$id" 2>/dev/null || true
xdotool key F1
for _ in $(seq 100); do [ -s "$opened" ] && break; sleep 0.1; done
[ -s "$opened" ] || fail "F1 in the installed transfer-convert.exe opened nothing"
page=$(tr -d '\r"' <"$opened" | sed 's/ *$//')
[ "$page" = 'C:\Program Files\Konwertery Tolmar\przewodnik.html' ] || fail "F1 opened '$page', not the installed guide"
[ "$(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | head -1)" = "$id" ] || fail "F1 changed the window"
say "F1 in it opens $page"
kill "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true
for _ in $(seq 50); do xdotool search --name "^$caption\$" >/dev/null 2>&1 || break; sleep 0.1; done

# The publisher's certificate stands in a throwaway one, made here: the newer versions below are
# signed with it, as a release is, and osslsigncode checks each signature against it.
signing=$scratch/signing
mkdir -m 700 "$signing"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Tolmar Converters Team (test)" \
  -keyout "$signing/key.pem" -out "$signing/certificate.pem" 2>/dev/null || fail "openssl could not make a certificate"
password=$(openssl rand -hex 12)
(umask 077 && printf '%s\n' "$password" >"$signing/password")
openssl pkcs12 -export -inkey "$signing/key.pem" -in "$signing/certificate.pem" -out "$signing/publisher.p12" \
  -passout "file:$signing/password" || fail "openssl could not make the PKCS#12 file"
# check_signed FILE WHAT: FILE carries a signature of that certificate.
check_signed() {
  osslsigncode verify -CAfile "$signing/certificate.pem" -in "$1" >"$scratch/verify.txt" 2>&1 ||
    fail "$2 carries no valid signature: $(grep -v '^$' "$scratch/verify.txt" | tail -3 | tr '\n' ' ')"
}
# check_quiet_about_password OUTPUT WHAT: the password appears in no output of the signing.
check_quiet_about_password() {
  [[ $1 != *"$password"* ]] || fail "$2 shows the certificate's password"
}

# A newer version replaces the older one: one entry in the list, the newer version's. This one is
# signed, its password given as a variable (written for osslsigncode into a file of its own).
newer_version=${version%.*}.$(( ${version##*.} + 1 ))
newer=$scratch/tolmar-converters-$newer_version-x64.msi
said=$(TOLMAR_SIGN_PKCS12=$signing/publisher.p12 TOLMAR_SIGN_PASSWORD=$password \
  cmake -DTOLMAR_MSI_SETTINGS="$build/msi_settings.cmake" -DTOLMAR_MSI="$newer" -DTOLMAR_MSI_VERSION="$newer_version" \
  -P "$root/cmake/make_msi.cmake" 2>&1) || fail "making the signed MSI of version $newer_version: $said"
check_quiet_about_password "$said" "making the signed MSI"
grep -q "${newer##*/}: signed" <<<"$said" || fail "making the signed MSI does not say it is signed: $said"
check_signed "$newer" "the MSI of version $newer_version"
[ -z "$(find "$scratch" -name '.signing-*')" ] || fail "the password file of the signing is left: $(find "$scratch" -name '.signing-*')"
wine_session_chown "$newer"
msiexec_quiet /i "$newer"
[ "$(listed_versions)" = "$newer_version" ] ||
  fail "after the upgrade the installed-programs list shows '$(listed_versions)', not only $newer_version"
check_folder "$installed" "the folder after the upgrade"
for program in "${programs[@]}" tolmar-convert; do
  check_signed "$installed/$program.exe" "$program.exe installed by the signed MSI"
done
say "version $newer_version replaced $version: one entry in the installed-programs list; the MSI and its programs signed"

# The setup leaves an installation from the MSI alone: it says so and ends with status 4.
wine_session_copy "$scratch" "$setup"
status=0
wine "$scratch/${setup##*/}" /S >/dev/null 2>&1 || status=$?
[ "$status" -eq 4 ] || fail "the setup over the MSI's installation ended with $status, not 4"
[ "$(listed_versions)" = "$newer_version" ] || fail "after the setup over the MSI's installation the list shows '$(listed_versions)'"
[ ! -e "$installed/Uninstall.exe" ] || fail "the setup wrote its uninstaller into the MSI's installation"
say "the setup leaves the MSI's installation alone (exit 4)"

# Removed silently, it leaves nothing: no folder, no Start-menu entry, no list entry, no key.
msiexec_quiet /x "$newer"
[ ! -e "$installed" ] || fail "after removal $installed still holds: $(ls -A "$installed")"
[ ! -e "$menu" ] || fail "after removal the Start menu still holds: $(ls -A "$menu")"
[ -z "$(listed_versions)" ] || fail "after removal the installed-programs list still shows $(listed_versions)"
! wine reg query 'HKLM\Software\Tolmar Converters' >/dev/null 2>&1 || fail "after removal HKLM\\Software\\Tolmar Converters is left"
say "removed silently: nothing left in Program Files, the Start menu or the registry"

# --- The setup under Wine --------------------------------------------------------------------
setup_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TolmarConverters'
# setup_value NAME: a value of the setup's entry in the installed-programs list, as reg shows it.
setup_value() {
  wine reg query "$setup_key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z]* *//p"
}
# The folders of a per-machine installation, where this prefix has them.
shell_folder() {
  local path
  path=$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' /v "$1" 2>/dev/null |
    tr -d '\r' | sed -n "s/^ *$1 *REG_SZ *//p")
  [ -n "$path" ] || fail "the prefix names no folder \"$1\""
  wine winepath -u "$path" 2>/dev/null | tr -d '\r'
}
setup_menu="$(shell_folder 'Common Programs')/Konwertery Tolmar"
public_desktop=$(shell_folder 'Common Desktop')
[ ! -e "$installed" ] && [ ! -e "$setup_menu" ] || fail "the MSI's installation is still there before the setup's"

# setup_quiet SETUP: the setup run with /S, no window and no question; fails on its exit status.
setup_quiet() {
  local status=0
  wine "$1" /S >/dev/null 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$(basename "$1") /S ended with $status"
}

setup_quiet "$scratch/${setup##*/}"
check_folder "$installed" "the setup's installation"
check_licence "$installed" "the setup's installation"
[ ! -e "$installed/CZYTAJ.txt" ] || fail "the setup installed the portable folder's CZYTAJ.txt"
# The same files as the MSI installs, and the uninstaller.
diff <(cd "$installed" && find . -type f | sort) <(printf '%s\n' "$msi_files" ./Uninstall.exe | sort) >"$scratch/files.diff" ||
  fail "the setup installs other files than the MSI: $(tr '\n' ' ' <"$scratch/files.diff")"
for entry in "${programs[@]}" tolmar-converters-guide; do
  name=$(menu_name "$entry")
  [ -s "$setup_menu/$name.lnk" ] || fail "the setup's Start menu lacks \"$name\" (found: $(ls "$setup_menu" 2>/dev/null | tr '\n' ','))"
done
# The desktop shortcuts are the user's choice on the components page; a silent setup makes none.
for entry in "${programs[@]}"; do
  [ ! -e "$public_desktop/$(menu_name "$entry").lnk" ] || fail "the silent setup put \"$(menu_name "$entry")\" on the desktop"
done

# Its entry in the installed-programs list: what Windows shows, and how it removes the programs.
expect_value() {
  local value
  value=$(setup_value "$1")
  [ "$value" = "$2" ] || fail "the setup's entry has $1 '$value', not '$2'"
}
folder='C:\Program Files\Konwertery Tolmar'
expect_value DisplayName "Konwertery Tolmar"
expect_value DisplayVersion "$version"
expect_value Publisher "Tolmar Converters Team"
expect_value DisplayIcon "$folder\\tolmar-convert.exe,0"
expect_value HelpLink "$folder\\przewodnik.html"
expect_value InstallLocation "$folder"
expect_value UninstallString "\"$folder\\Uninstall.exe\""
expect_value QuietUninstallString "\"$folder\\Uninstall.exe\" /S"
expect_value NoModify 0x1
expect_value NoRepair 0x1
# The size Windows shows, in KiB: what the installed files hold, the uninstaller aside.
size=$(( $(setup_value EstimatedSize) ))
actual=$(find "$installed" -type f ! -name Uninstall.exe -printf '%s\n' | awk '{bytes += $1} END {print int((bytes + 1023) / 1024)}')
[ "$size" -eq "$actual" ] ||
  fail "the setup's entry has EstimatedSize $size KiB, the folder $actual KiB"
[ "$(listed_versions)" = "$version" ] || fail "the installed-programs list shows versions '$(listed_versions)', not $version"
say "setup $(basename "$setup") ($(stat -c %s "$setup") bytes) installed silently: $(cd "$installed" && echo *); Start menu: $(ls "$setup_menu" | tr '\n' ',' | sed 's/,$//')"

# Whether process $1 runs (a zombie that nobody has waited for yet does not).
still_running() {
  local state
  state=$(sed -n 's/.*) \(.\).*/\1/p' "/proc/$1/stat" 2>/dev/null) && [ -n "$state" ] && [ "$state" != Z ]
}
# Alt+F4 to the window captioned $1, as a user closes it; true once its program has ended. A key
# that comes before Wine has given the new window the focus is lost, so it is pressed again, and the
# window's X window may outlive the program by a moment on a busy machine: only a shown one counts.
close_by_keyboard() { # caption window-id program-pid
  local attempt
  for attempt in 1 2 3 4 5; do
    xdotool windowfocus --sync "$2" 2>/dev/null || true
    xdotool key alt+F4
    for _ in $(seq 50); do still_running "$3" || break; sleep 0.1; done
    still_running "$3" || break
  done
  wait "$3" 2>/dev/null || true
  for _ in $(seq 100); do xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0; sleep 0.1; done
  return 1
}

# A program started from its Start-menu shortcut, as the user starts it, shows its window and
# closes on Alt+F4.
start_from_menu() { # program caption
  local program=$1 caption=$2 program_pid id
  "${wine_run_as[@]}" "$wine_loader" start /wait /unix "$setup_menu/$(menu_name "$program").lnk" >/dev/null 2>&1 &
  program_pid=$!
  id=$({ timeout 60 xdotool search --sync --onlyvisible --name "^$caption\$" 2>/dev/null || true; } | head -1)
  [ -n "$id" ] || fail "the Start-menu shortcut \"$(menu_name "$program")\" showed no window captioned \"$caption\""
  close_by_keyboard "$caption" "$id" "$program_pid" || fail "$program.exe did not close on Alt+F4"
  say "the Start-menu shortcut \"$(menu_name "$program")\" starts $program.exe: \"$caption\""
}
caption=$(window_caption transfer-convert)
start_from_menu transfer-convert "$caption"
# And tolmar-check from its own, the check window beside the converters it starts.
caption=$(window_caption tolmar-check)
start_from_menu tolmar-check "$caption"

# A newer setup replaces the older installation in the same folder: one entry, the newer version.
# It is signed, its password given as a file, and so are its programs and its uninstaller.
newer_setup=$scratch/tolmar-converters-$newer_version-setup.exe
said=$(TOLMAR_SIGN_PKCS12=$signing/publisher.p12 TOLMAR_SIGN_PASSWORD_FILE=$signing/password \
  cmake -DTOLMAR_SETUP_SETTINGS="$build/setup_settings.cmake" -DTOLMAR_SETUP="$newer_setup" \
  -DTOLMAR_SETUP_VERSION="$newer_version" -P "$root/cmake/make_setup.cmake" 2>&1) ||
  fail "making the signed setup of version $newer_version: $said"
check_quiet_about_password "$said" "making the signed setup"
grep -q "${newer_setup##*/}: signed" <<<"$said" || fail "making the signed setup does not say it is signed: $said"
check_signed "$newer_setup" "the setup of version $newer_version"
wine_session_chown "$newer_setup"
setup_quiet "$newer_setup"
[ "$(listed_versions)" = "$newer_version" ] ||
  fail "after the upgrade the installed-programs list shows '$(listed_versions)', not only $newer_version"
expect_value InstallLocation "$folder"
check_folder "$installed" "the folder after the setup's upgrade"
for entry in "${programs[@]}" tolmar-converters-guide; do
  [ -s "$setup_menu/$(menu_name "$entry").lnk" ] || fail "after the upgrade the Start menu lacks \"$(menu_name "$entry")\""
done
for program in "${programs[@]}" tolmar-convert Uninstall; do
  check_signed "$installed/$program.exe" "$program.exe installed by the signed setup"
done
say "setup $newer_version replaced $version in the same folder: one entry; the setup, its programs and its uninstaller signed"

# The older setup run again refuses to replace the newer installation, and leaves it as it was.
status=0
wine "$scratch/${setup##*/}" /S >/dev/null 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "the setup of version $version replaced the installed $newer_version without a word"
[ "$(listed_versions)" = "$newer_version" ] || fail "after the older setup the list shows '$(listed_versions)', not $newer_version"
check_folder "$installed" "the folder after the older setup"
check_signed "$installed/transfer-convert.exe" "transfer-convert.exe after the older setup"
say "the setup of version $version refuses to replace $newer_version (exit $status)"

# The ZIP's programs signed by cpack when the certificate is given.
said=$(cd "$build" && TOLMAR_SIGN_PKCS12=$signing/publisher.p12 TOLMAR_SIGN_PASSWORD_FILE=$signing/password \
  cpack -G ZIP -B "$scratch/signed-zip" 2>&1) || fail "cpack -G ZIP with a certificate: $said"
check_quiet_about_password "$said" "cpack with a certificate"
unzip -q "$scratch/signed-zip/${zip##*/}" -d "$scratch/signed-zip/unpacked"
for program in "${programs[@]}" tolmar-convert; do
  check_signed "$scratch/signed-zip/unpacked/tolmar-converters-$version-win64/$program.exe" "$program.exe in the signed ZIP"
done
[ -z "$(find "$scratch" "$build" -name '.signing-*')" ] || fail "a password file of the signing is left: $(find "$scratch" "$build" -name '.signing-*')"
say "cpack with a certificate signs the ZIP's $(( ${#programs[@]} + 1 )) programs"

# remove_setup_quietly: the setup's installation removed silently as the list removes it, and
# nothing left. The uninstaller copies itself away and returns at once, so the removal is waited
# for until its last step, the entry's key, is done.
remove_setup_quietly() {
  local quiet uninstaller status=0
  quiet=$(setup_value QuietUninstallString)
  uninstaller=${quiet% /S}
  uninstaller=${uninstaller//\"/}
  wine "$uninstaller" /S >/dev/null 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$quiet ended with $status"
  for _ in $(seq 600); do
    ! wine reg query "$setup_key" >/dev/null 2>&1 && [ ! -e "$installed" ] && break
    sleep 0.1
  done
  [ ! -e "$installed" ] || fail "after the setup's removal $installed still holds: $(ls -A "$installed")"
  [ ! -e "$setup_menu" ] || fail "after the setup's removal the Start menu still holds: $(ls -A "$setup_menu")"
  ! wine reg query "$setup_key" >/dev/null 2>&1 || fail "after the setup's removal its key in the installed-programs list is left"
  [ -z "$(listed_versions)" ] || fail "after the setup's removal the installed-programs list still shows $(listed_versions)"
  for entry in "${programs[@]}"; do
    [ ! -e "$public_desktop/$(menu_name "$entry").lnk" ] || fail "after the setup's removal \"$(menu_name "$entry")\" is left on the desktop"
  done
}
remove_setup_quietly
say "the setup's uninstaller removed silently: nothing left in Program Files, the Start menu or the registry"

# The wizard as the user goes through it, with the keyboard: welcome, licence (Zgadzam się), the
# components with the desktop shortcut of transfer-convert ticked (the fifth row: the programs,
# the group, then the programs in the order of the menu names), folder, Start menu, the
# installation, and the last page with "Otwórz przewodnik użytkownika" left ticked.
rm -f "$opened"
"${wine_run_as[@]}" "$wine_loader" "$scratch/${setup##*/}" >/dev/null 2>&1 &
setup_pid=$!
caption="Konwertery Tolmar $version — instalacja"
id=$({ timeout 60 xdotool search --sync --onlyvisible --name "^$caption\$" 2>/dev/null || true; } | head -1)
[ -n "$id" ] || fail "the setup showed no window captioned \"$caption\""
# Keys through the X test extension to the focused wizard, as typed.
press() {
  sleep 1
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool key "$@" || fail "xdotool could not type $* into the wizard"
}
press Return # welcome
press Return # licence
press Down Down Down Down space
press Return # components
press Return # folder
press Return # Start menu: installs
# Return until the window goes: through the end of the installation and the last page (the
# installation's page adds to the caption, so the window is known by its id).
for _ in $(seq 120); do
  xdotool getwindowname "$id" >/dev/null 2>&1 || break
  press Return
done
! xdotool getwindowname "$id" >/dev/null 2>&1 || fail "the setup's wizard did not come to its end"
wait "$setup_pid" || fail "the setup's wizard ended with $?"
check_folder "$installed" "the wizard's installation"
[ "$(listed_versions)" = "$version" ] || fail "after the wizard the installed-programs list shows '$(listed_versions)', not $version"
desktop=$(cd "$public_desktop" && ls -- *.lnk 2>/dev/null | tr '\n' ',' | sed 's/,$//')
[ "$desktop" = "$(menu_name transfer-convert).lnk" ] || fail "the wizard put '$desktop' on the desktop, not \"$(menu_name transfer-convert)\" alone"
for _ in $(seq 100); do [ -s "$opened" ] && break; sleep 0.1; done
page=$(tr -d '\r"' <"$opened" 2>/dev/null | sed 's/ *$//')
[ "$page" = "$folder\\przewodnik.html" ] || fail "the wizard's last page opened '$page', not the installed guide"
say "the wizard, page by page: the desktop shortcut \"$(menu_name transfer-convert)\" and the guide opened at the end"
remove_setup_quietly
say "removed silently: the desktop shortcut too"
