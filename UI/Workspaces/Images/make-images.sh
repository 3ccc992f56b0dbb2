#!/usr/bin/env bash
# Makes the main toolbar's title image and the windows toolbar's icons with
# ImageMagick: Media/workspaceTitle at 1x, 1.25x, 1.5x and 2x, and each icon
# at 1x and 2x (@2x). Run from anywhere; writes beside this script.
set -euo pipefail
cd "$(dirname "$0")"
source ./draw-images.sh
mkdir -p Media WorkspaceIcons PaletteIcons

# The title: a transparent 170 x 40 strip.
title Media/workspaceTitle 170 40 20 12 3 28

# Thumbnails: a grid of four frames.
icon WorkspaceIcons/workspaceShowThumbnailPalette 22 16 \
    "rectangle 3,2 10,7 rectangle 12,2 19,7 rectangle 3,9 10,14 rectangle 12,9 19,14"
# Waste bin: a bin with a lid.
icon WorkspaceIcons/workspaceTrashPalette 22 16 \
    "line 6,3 16,3 line 9,1 13,1 polyline 7,4 8,15 14,15 15,4"
# Assets: a cube.
icon WorkspaceIcons/workspaceShowAssetlPalette 22 16 \
    "polygon 11,1 18,4 11,7 4,4 line 4,4 4,12 line 18,4 18,12 line 11,7 11,15 line 4,12 11,15 line 18,12 11,15"
# Script editor: angle brackets.
icon WorkspaceIcons/workspaceShowScriptEditorPalette 22 16 \
    "polyline 8,3 3,8 8,13 polyline 14,3 19,8 14,13"
# Docks: a window with side bars.
icon WorkspaceIcons/workspaceHidePalettes 18 18 \
    "rectangle 2,3 15,14 line 6,3 6,14 line 11,3 11,14"
# Quick switch: two arrows.
icon WorkspaceIcons/workspaceSwitchWorkspace 18 18 \
    "polyline 3,6 14,6 11,3 polyline 15,12 4,12 7,15"
# More: three dots.
icon PaletteIcons/PaletteIconMore 18 18 \
    "circle 4,9 5,9 circle 9,9 10,9 circle 14,9 15,9"
