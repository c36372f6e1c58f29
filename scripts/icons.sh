#!/usr/bin/env bash
# Redraws apps/icons/SIZE/tolmar-convert.png from apps/icons/tolmar-convert.svg for the menus' icon theme.
# 32 px stays the programs' own window icon (ui/icons/tolmar-convert.png), copied pixel for pixel.
# Usage: scripts/icons.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --window librsvg2-bin
for size in 16 22 24 48 64 128 256; do
  mkdir -p "apps/icons/$size"
  rsvg-convert --width "$size" --height "$size" apps/icons/tolmar-convert.svg -o "apps/icons/$size/tolmar-convert.png"
  echo "apps/icons/$size/tolmar-convert.png"
done
mkdir -p apps/icons/32
cp ui/icons/tolmar-convert.png apps/icons/32/tolmar-convert.png
echo "apps/icons/32/tolmar-convert.png"
