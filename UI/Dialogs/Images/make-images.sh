#!/usr/bin/env bash
# Makes the dialogs' header picture and button icons with ImageMagick:
# Media/SmallTitle at 1x, 1.25x, 1.5x and 2x, and each icon at 1x and 2x
# (@2x). Run from anywhere; writes beside this script.
set -euo pipefail
cd "$(dirname "$0")"
source ../../Workspaces/Images/draw-images.sh
mkdir -p Media WorkspaceIcons

# The header: a transparent 100 x 25 strip.
title Media/SmallTitle 100 25 12 7 2 18

# A folder with its tab.
icon WorkspaceIcons/workspaceFolderDark 18 18 "polyline 2,5 2,15 16,15 16,6 8,6 6,4 2,4 2,5"
# More: three dots in a box.
icon WorkspaceIcons/workspaceMorePaletteDark 18 18 \
    "rectangle 1,4 16,13 circle 5,9 6,9 circle 9,9 10,9 circle 13,9 14,9"

# The wizards' check box tick, light and (disabled) dim, 14 x 14.
mkdir -p Ul_Elements
tick() {
    convert -size 14x14 xc:none -fill none -stroke "$2" -strokewidth 2 -draw "polyline 3,7 6,10 11,3" PNG32:"$1"
}
tick Ul_Elements/checkboxTick.png '#e6e6e6'
tick Ul_Elements/checkboxTickDisabled.png '#5a5a5a'
