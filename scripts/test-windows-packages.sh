#!/usr/bin/env bash
# The two Windows packages of a MinGW-w64 build folder, as a user gets them: the portable ZIP
# (cpack -G ZIP) unpacked and read, the MSI (target msi) installed silently under Wine in a scratch
# prefix, a program started from where it was installed, upgraded by a newer MSI, and removed
# silently with nothing left behind.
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
for tool in wixl msibuild msiinfo unzip Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/test-windows.sh installs it)"
done

# The window programs: each has its menu entry beside the guide's.
mapfile -t programs < <(cd "$root/apps/desktop" && ls *.desktop.in | sed 's/\.desktop\.in$//' | grep -vx tolmar-converters-guide)
[ ${#programs[@]} -eq 5 ] || fail "apps/desktop/ has entries for ${#programs[@]} window programs, not 5: ${programs[*]}"

# The menu name of a program (or of the guide) as its desktop entry gives it.
menu_name() { sed -n 's/^Name=//p' "$root/apps/desktop/$1.desktop.in"; }

version=$(sed -n 's/^project(tolmar_converters VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"

# --- Build both packages ---------------------------------------------------------------------
cmake --build "$build" --target msi >/dev/null || fail "cmake --build $build --target msi"
msi=$build/tolmar-converters-$version-x64.msi
[ -s "$msi" ] || fail "the target msi made no $msi"
(cd "$build" && cpack -G ZIP >/dev/null) || fail "cpack -G ZIP in $build"
zip=$build/tolmar-converters-$version-win64.zip
[ -s "$zip" ] || fail "cpack made no $zip"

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

# --- The portable ZIP ------------------------------------------------------------------------
unzip -q "$zip" -d "$scratch/zip"
portable=$scratch/zip/tolmar-converters-$version-win64
[ -d "$portable" ] || fail "the ZIP does not unpack into one folder tolmar-converters-$version-win64"
check_folder "$portable" "the ZIP"
readme=$portable/CZYTAJ.txt
[ -s "$readme" ] || fail "the ZIP lacks CZYTAJ.txt"
[ "$(head -c3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "CZYTAJ.txt does not begin with a UTF-8 byte-order mark"
[ "$(tr -cd '\n' <"$readme" | wc -c)" -eq "$(grep -c $'\r$' "$readme")" ] || fail "CZYTAJ.txt has a line end without CR"
iconv -f UTF-8 -t UTF-16LE "$readme" >/dev/null 2>&1 || fail "CZYTAJ.txt is not UTF-8"
for program in "${programs[@]}" tolmar-convert przewodnik.html; do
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
for entry in "${programs[@]}" tolmar-converters-guide; do
  name=$(menu_name "$entry")
  [ -s "$menu/$name.lnk" ] || fail "the Start menu lacks \"$name\" (found: $(ls "$menu" 2>/dev/null | tr '\n' ','))"
done
[ "$(listed_versions)" = "$version" ] || fail "the installed-programs list shows versions '$(listed_versions)', not $version"
say "MSI $(basename "$msi") ($(stat -c %s "$msi") bytes) installed silently: $(cd "$installed" && echo *); Start menu: $(ls "$menu" | tr '\n' ',' | sed 's/,$//')"

# One installed program, started from Program Files as the Start menu starts it, shows its window.
"${wine_run_as[@]}" "$wine_loader" "C:\\Program Files\\Konwertery Tolmar\\transfer-convert.exe" >/dev/null 2>&1 &
program_pid=$!
caption="Konwerter dokumentów międzymagazynowych"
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

# A newer version replaces the older one: one entry in the list, the newer version's.
newer_version=${version%.*}.$(( ${version##*.} + 1 ))
newer=$scratch/tolmar-converters-$newer_version-x64.msi
cmake -DTOLMAR_MSI_SETTINGS="$build/msi_settings.cmake" -DTOLMAR_MSI="$newer" -DTOLMAR_MSI_VERSION="$newer_version" \
  -P "$root/cmake/make_msi.cmake" >/dev/null || fail "making the MSI of version $newer_version"
wine_session_chown "$newer"
msiexec_quiet /i "$newer"
[ "$(listed_versions)" = "$newer_version" ] ||
  fail "after the upgrade the installed-programs list shows '$(listed_versions)', not only $newer_version"
check_folder "$installed" "the folder after the upgrade"
say "version $newer_version replaced $version: one entry in the installed-programs list"

# Removed silently, it leaves nothing: no folder, no Start-menu entry, no list entry, no key.
msiexec_quiet /x "$newer"
[ ! -e "$installed" ] || fail "after removal $installed still holds: $(ls -A "$installed")"
[ ! -e "$menu" ] || fail "after removal the Start menu still holds: $(ls -A "$menu")"
[ -z "$(listed_versions)" ] || fail "after removal the installed-programs list still shows $(listed_versions)"
! wine reg query 'HKLM\Software\Tolmar Converters' >/dev/null 2>&1 || fail "after removal HKLM\\Software\\Tolmar Converters is left"
say "removed silently: nothing left in Program Files, the Start menu or the registry"
