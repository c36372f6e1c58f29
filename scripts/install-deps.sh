#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing; quiet, no terminal needed.
# Usage: scripts/install-deps.sh [--window | --all] [EXTRA_PACKAGE ...]
#   --all     (the default) everything ./test.sh needs: tests, sanitizers, fuzzing, benchmarks
#   --window  only what building and starting one window program needs (./run.sh)
set -euo pipefail

# Building a window program, and the font with Arial's widths that keeps its labels at their
# sizes (without it the labels fall back to a wider font and run past the window's edge).
window_packages=(cmake g++ make qt6-base-dev qt6-translations-l10n fonts-liberation2)

mode=all
case "${1:-}" in
  --window) mode=window; shift ;;
  --all) shift ;;
esac

packages=("${window_packages[@]}")
if [ "$mode" = all ]; then
  packages+=(libgtest-dev libgmock-dev)
  packages+=(clang-14 libclang-rt-14-dev)  # the sanitizer build and libFuzzer
  packages+=(time)                         # /usr/bin/time: bench/run.sh and its smoke test
  packages+=(desktop-file-utils lintian)   # desktop-file-validate and lintian: the packaging tests
  packages+=(cmark-gfm)                    # the guide's pages, built from its Markdown
  packages+=(strace)                       # holds tolmar-convert's opening while a test swaps the name
  packages+=(gettext locales)              # msgfmt for the Polish catalogue; pl_PL's sources for its test
fi
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]} (downloading from the Debian mirror; this may take a few minutes)"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another installation running at the same time (an update manager, say) is waited for.
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
