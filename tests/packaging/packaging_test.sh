#!/usr/bin/env bash
# What an installation, the Debian package and ./run.sh promise a user, checked on the built tree.
# Usage: packaging_test.sh install|deb BUILD_DIR PROGRAM...
#        packaging_test.sh run-script SOURCE_DIR PROGRAM...
#        packaging_test.sh guide SOURCE_DIR
#        packaging_test.sh licence SOURCE_DIR
set -euo pipefail

mode=$1
tree=$2
shift 2
programs=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The value of KEY in a desktop entry, as written.
entry_value() { sed -n "s/^$2=//p" "$1"; }

# Undoes the quoting of one Exec argument: the string escapes first, then the quoting's own.
unquote_exec() {
  local value=$1
  if [[ $value != \"*\" ]]; then
    printf '%s' "${value//%%/%}"
    return
  fi
  value=${value:1:${#value}-2}
  value=${value//\\\\/\\}
  printf '%s' "$value" | sed -e 's/\\\(["`$\\]\)/\1/g' -e 's/%%/%/g'
}

# The width and height of a PNG, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }

# A guide page shows every picture of its Markdown source, from where the page lies, and every
# link inside it leads to a heading or to the other page.
check_guide_page() {
  local page=$1 folder
  folder=$(dirname "$page")
  if [ ! -s "$page" ]; then
    fail "the guide page $(basename "$page") is missing"
    return
  fi
  local source=${page%.html}.md
  local shown wanted
  shown=$(grep -o '<img src="[^"]*"' "$page" | sed 's/^<img src="//; s/"$//' | sort -u)
  wanted=$(grep -o '](screenshots/[^)]*)' "$source" | sed 's/^](//; s/)$//' | sort -u)
  [ "$shown" = "$wanted" ] || fail "$(basename "$page") shows '$shown', its source '$wanted'"
  local picture
  for picture in $shown; do
    [ -s "$folder/$picture" ] || fail "$(basename "$page") shows $picture, which is not beside it"
  done
  local target
  while read -r target; do
    # The links are percent-encoded UTF-8, the headings' ids plain UTF-8.
    target=$(printf '%b' "${target//%/\\x}")
    grep -qF "id=\"$target\"" "$page" || fail "$(basename "$page") links #$target, which no heading is"
  done < <(grep -o 'href="#[^"]*"' "$page" | sed 's/^href="#//; s/"$//')
  while read -r target; do
    [ -s "$folder/$target" ] || fail "$(basename "$page") links $target, which is not beside it"
  done < <(grep -o 'href="[^"#:]*"' "$page" | sed 's/^href="//; s/"$//')
  ! grep -q 'href="[^"]*\.md"' "$page" || fail "$(basename "$page") links a Markdown file"
}

# The files one installation must hold, under ROOT (a prefix, or an unpacked package's /usr).
check_installed_tree() {
  local root=$1 bindir=$2 docdir=$3
  for program in "${programs[@]}" tolmar-convert; do
    [ -x "$root/bin/$program" ] || fail "$root/bin/$program is missing or not executable"
  done
  # Every program has its manual page, compressed, and each one reads without a complaint of man.
  for program in "${programs[@]}" tolmar-convert; do
    local page="$root/share/man/man1/$program.1.gz"
    if [ ! -s "$page" ]; then
      fail "the manual page of $program is missing"
    elif ! gzip -t "$page" 2>/dev/null; then
      fail "the manual page of $program is not compressed"
    elif [[ $program != tolmar-convert ]] && ! zcat "$page" | sed 's/\\-/-/g; s/\\e/\\/g' | grep -qF "$docdir/przewodnik.html"; then
      fail "the manual page of $program does not name the installed guide"
    fi
  done
  # The preview's Polish catalogue, which the installed program finds beside its own folder.
  [ -s "$root/share/locale/pl/LC_MESSAGES/tolmar-convert.mo" ] || fail "the Polish catalogue of tolmar-convert is missing"
  head -c 100 /dev/zero >"$work/preview.dat"
  local said
  said=$(env -u LC_MESSAGES -u LANG LC_ALL=C.UTF-8 LANGUAGE=pl "$root/bin/tolmar-convert" --preview "$work/preview.dat" | head -n 1)
  [ "$said" = "źródło: $work/preview.dat, 100 bajtów" ] || fail "the installed tolmar-convert --preview under LANGUAGE=pl says '$said'"
  local doc="$root/share/doc/tolmar-converters"
  for guide in przewodnik guide-en; do
    [ -s "$doc/$guide.md" ] || fail "the guide $guide.md is missing"
    # Every picture the guide shows is installed where its link points.
    while read -r picture; do
      [ -s "$doc/$picture" ] || fail "$guide.md shows $picture, which is not installed"
    done < <(grep -o '](screenshots/[^)]*)' "$doc/$guide.md" | sed 's/^](//; s/)$//' | sort -u)
    check_guide_page "$doc/$guide.html"
  done
  for size in 16 22 24 32 48 64 128 256; do
    local icon="$root/share/icons/hicolor/${size}x${size}/apps/tolmar-convert.png"
    if [ ! -s "$icon" ]; then
      fail "the ${size} px icon is missing"
    elif [ "$(png_size "$icon")" != "${size}x${size}" ]; then
      fail "the ${size} px icon is $(png_size "$icon")"
    fi
  done
  [ -s "$root/share/icons/hicolor/scalable/apps/tolmar-convert.svg" ] || fail "the scalable icon is missing"
  for program in "${programs[@]}"; do
    local entry="$root/share/applications/$program.desktop"
    if [ ! -s "$entry" ]; then
      fail "the desktop entry of $program is missing"
      continue
    fi
    local exec
    exec=$(unquote_exec "$(entry_value "$entry" Exec)")
    [ "$exec" = "$bindir/$program" ] || fail "$program.desktop starts '$exec', not '$bindir/$program'"
    ! grep -q '@' "$entry" || fail "$program.desktop keeps a placeholder: $(grep '@' "$entry")"
    [ "$(entry_value "$entry" Type)" = Application ] || fail "$program.desktop is no application entry"
    [ "$(entry_value "$entry" Keywords)" = "Tolmar;VAT;" ] || fail "$program.desktop has Keywords '$(entry_value "$entry" Keywords)'"
    [[ $(entry_value "$entry" Comment) == "Zamiana stawek VAT "* ]] || fail "$program.desktop: Comment '$(entry_value "$entry" Comment)'"
    [ "$(entry_value "$entry" StartupWMClass)" = "$program" ] || fail "$program.desktop: StartupWMClass '$(entry_value "$entry" StartupWMClass)'"
    # The entry and the manual page are both written from the edition's row: the page sends the
    # user to the menu entry by the name the menu shows.
    local name
    name=$(entry_value "$entry" Name)
    if [ -z "$name" ]; then
      fail "$program.desktop has no Name"
    elif ! zcat "$root/share/man/man1/$program.1.gz" 2>/dev/null | grep -qF "\"$name\""; then
      fail "the manual page of $program does not name its menu entry \"$name\""
    fi
    if command -v desktop-file-validate >/dev/null; then
      desktop-file-validate "$entry" >"$work/validate.txt" 2>&1 || fail "$program.desktop: $(cat "$work/validate.txt")"
    fi
  done
  # The guide's own menu entry opens the installed Polish page.
  local guide_entry="$root/share/applications/tolmar-converters-guide.desktop"
  if [ ! -s "$guide_entry" ]; then
    fail "the guide has no menu entry"
  else
    [ "$(entry_value "$guide_entry" Name)" = "Przewodnik — konwersja Tolmar" ] || fail "the guide's entry is named '$(entry_value "$guide_entry" Name)'"
    local exec opened
    exec=$(entry_value "$guide_entry" Exec)
    [[ $exec == "xdg-open "* ]] || fail "the guide's entry starts '$exec', not xdg-open"
    opened=$(unquote_exec "${exec#xdg-open }")
    [ "$opened" = "$docdir/przewodnik.html" ] || fail "the guide's entry opens '$opened', not '$docdir/przewodnik.html'"
    if command -v desktop-file-validate >/dev/null; then
      desktop-file-validate "$guide_entry" >"$work/validate.txt" 2>&1 || fail "the guide's entry: $(cat "$work/validate.txt")"
    fi
  fi
}

# What Debian asks of a binary package beyond its files: a licence in the machine-readable form,
# the package's history for this version, a maintainer one can write to, a description that fits
# the screen, and nothing lintian would report.
check_debian_rules() {
  local deb=$1 unpacked=$2 doc="$2/usr/share/doc/tolmar-converters"
  head -1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
    fail "debian/copyright is not in the machine-readable format"
  local version history
  version=$(dpkg-deb -f "$deb" Version)
  history=$(zcat "$doc/changelog.Debian.gz" 2>/dev/null | head -1)
  [[ $history == "tolmar-converters ($version) "* ]] ||
    fail "changelog.Debian.gz begins '$history', not with the package's version $version"
  local maintainer
  maintainer=$(dpkg-deb -f "$deb" Maintainer)
  [[ $maintainer =~ ^[^\<]+\ \<[^@\ ]+@[^@\ ]+\.[a-z]+\>$ && $maintainer != *localhost* ]] ||
    fail "the Maintainer field '$maintainer' is not a name and an address"
  local long_lines
  long_lines=$(dpkg-deb -f "$deb" Description | awk 'length($0) > 80')
  [ -z "$long_lines" ] || fail "description lines over 80 columns: $long_lines"
  if ! command -v lintian >/dev/null; then
    fail "lintian (Debian package lintian) is missing: the package is not checked"
    return
  fi
  # Run as root it says so; that is no finding about the package.
  lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 || fail "lintian: $(grep -v 'root privileges' "$work/lintian.txt")"
}

case "$mode" in
  install)
    # A prefix with a blank and a dollar sign, where a menu must quote the program's path.
    prefix="$work/Programy \$Tolmar"
    cmake --install "$tree" --prefix "$prefix" >/dev/null
    check_installed_tree "$prefix" "$prefix/bin" "$prefix/share/doc/tolmar-converters"
    icon=$(entry_value "$prefix/share/applications/${programs[0]}.desktop" Icon)
    [ -s "$icon" ] || fail "outside the usual folders the entry names its icon by path, not '$icon'"
    ;;
  deb)
    cpack -G DEB --config "$tree/CPackConfig.cmake" -B "$work/package" >/dev/null
    deb=$(find "$work/package" -maxdepth 1 -name '*.deb' | head -1)
    if [ -z "$deb" ]; then
      fail "cpack made no .deb"
    else
      depends=$(dpkg-deb -f "$deb" Depends)
      for package in fonts-liberation2 libqt6widgets6 libqt6gui6 libqt6core6; do
        [[ ", $depends," == *", $package"[\ ,]* ]] || fail "the package does not depend on $package: $depends"
      done
      [[ $(dpkg-deb -f "$deb" Recommends) == *qt6-translations-l10n* ]] || fail "qt6-translations-l10n is not recommended"
      mkdir "$work/unpacked"
      dpkg-deb -x "$deb" "$work/unpacked"
      check_installed_tree "$work/unpacked/usr" /usr/bin /usr/share/doc/tolmar-converters
      check_debian_rules "$deb" "$work/unpacked"
      [ "$(entry_value "$work/unpacked/usr/share/applications/${programs[0]}.desktop" Icon)" = tolmar-convert ] ||
        fail "the package's entries do not name the icon from the theme"
      # Nothing outside /usr, nothing of the build machine.
      if dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/' | grep -qv '^\./$'; then
        fail "the package installs outside /usr: $(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/')"
      fi
    fi
    ;;
  run-script)
    # ./run.sh takes exactly one name of the list, whole; the list is the programs built.
    for arguments in "sales" "sales-convert-" "convert" "" "sales-convert sales-convert" "SALES-CONVERT"; do
      read -ra words <<<"$arguments"
      status=0
      output=$(bash "$tree/run.sh" "${words[@]}" 2>&1) || status=$?
      [ "$status" -eq 2 ] || fail "./run.sh $arguments gave status $status, not 2"
      listed=$(sed -n 's/.*one of: \(.*\))$/\1/p' <<<"$output")
      [ "$listed" = "${programs[*]}" ] || fail "./run.sh $arguments lists '$listed', not '${programs[*]}'"
    done
    ;;
  guide)
    # Every message of the checks and the run is explained in both guides, in the form the user
    # sees it (a full stop after a final letter or digit), and every message the Polish guide's
    # tables quote is one the programs really show.
    while read -r name text; do
      shown=$text
      [[ $name != *Caption && $name != *Notice* && $text =~ [[:alnum:]]$ ]] && shown="$text."
      for guide in przewodnik.md guide-en.md; do
        grep -qF -- "$shown" "$tree/docs/$guide" || fail "$guide does not explain \"$shown\""
      done
    done < <(grep -rhoE 'k[A-Za-z]+(Text|Caption) = "[^"]*"' "$tree/engine" | sed 's/ = "/ /; s/"$//')
    while read -r quoted; do
      [[ $quoted == *" n." || $quoted == *Kontynuowanie* ]] && continue  # built or broken over lines in the code
      grep -rqF -e "\"$quoted\"" -e "\"${quoted%.}\"" "$tree/engine" "$tree/documents" "$tree/ui" "$tree/apps" ||
        fail "przewodnik.md quotes \"$quoted\", which no program shows"
    done < <(sed -n '/^## 8\./,/^## 9\./p' "$tree/docs/przewodnik.md" | grep '^| „' | cut -d'|' -f2 |
             grep -o '„[^”]*”' | sed 's/^„//; s/”$//' | grep -vxE 'Błąd|Pytanie')
    ;;
  licence)
    # The licence the Windows packages carry (LICENSE.txt) grants what debian/copyright grants:
    # its English text is the Tolmar-converters licence word for word, and the Polish one says
    # the same in as many paragraphs.
    words() { tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }
    debian=$(awk '/^License: Tolmar-converters$/ {on=1; next} on && /^[^ ]/ {on=0} on' "$tree/debian/copyright" |
             sed 's/^ //; s/^\.$//' | words)
    [ -n "$debian" ] || fail "debian/copyright has no text for the licence Tolmar-converters"
    english=$(sed -n '/^Licence (in English)$/,$p' "$tree/LICENSE.txt" | tail -n +3 | words)
    [ "$english" = "$debian" ] || fail "LICENSE.txt's English licence is not debian/copyright's: '$english'"
    polish=$(sed -n '/^Licencja (po polsku)$/,/^Licence (in English)$/p' "$tree/LICENSE.txt" | sed '1,2d;$d')
    paragraphs() { awk 'NF && !inside {count++} {inside = NF > 0} END {print count + 0}'; }
    [ "$(paragraphs <<<"$polish")" = "$(sed -n '/^Licence (in English)$/,$p' "$tree/LICENSE.txt" | tail -n +3 | paragraphs)" ] ||
      fail "LICENSE.txt's Polish licence has not as many paragraphs as the English one"
    grep -q "^Copyright: $(sed -n 's/^Copyright (C) //p' "$tree/LICENSE.txt")\$" "$tree/debian/copyright" ||
      fail "LICENSE.txt and debian/copyright name different copyright holders or years"
    ;;
  *)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac

[ "$failures" -eq 0 ] || exit 1
echo "packaging $mode: all checks passed"
