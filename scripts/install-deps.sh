#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing; quiet, no terminal needed.
# Usage: scripts/install-deps.sh [EXTRA_PACKAGE ...]
set -euo pipefail

packages=(cmake g++ make libgtest-dev libgmock-dev qt6-base-dev qt6-translations-l10n
          clang-14 libclang-rt-14-dev "$@")  # clang: the sanitizer build and libFuzzer
packages+=(time)  # /usr/bin/time: bench/run.sh and its smoke test

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
