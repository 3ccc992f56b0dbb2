#!/usr/bin/env bash
# Makes the main toolbar's title image and the windows toolbar's icons with
# ImageMagick: Media/workspaceTitle at 1x, 1.25x, 1.5x and 2x, and each icon
# at 1x and 2x (@2x). Run from anywhere; writes beside this script.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p Media WorkspaceIcons PaletteIcons
font=/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
ink='#d8d8d8'

# The title: the name in light grey on a transparent 170 x 40 strip.
title() {
    local out=$1 s=$2
    local w h
    w=$(awk "BEGIN { printf \"%d\", 170 * $s }")
    h=$(awk "BEGIN { printf \"%d\", 40 * $s }")
    convert -size "${w}x${h}" xc:none -font "$font" -pointsize "$(awk "BEGIN { print 20 * $s }")" \
        -fill "$ink" -gravity west -annotate "+$(awk "BEGIN { printf \"%d\", 8 * $s }")+0" 'QUARVEL' \
        -fill '#e0a030' -draw "rectangle 0,$(awk "BEGIN { printf \"%d\", 12 * $s }") $(awk "BEGIN { printf \"%d\", 3 * $s }"),$(awk "BEGIN { printf \"%d\", 28 * $s }")" \
        "PNG32:$out"
}
title Media/workspaceTitle.png 1
title Media/workspaceTitle@1_25x.png 1.25
title Media/workspaceTitle@1_5x.png 1.5
title Media/workspaceTitle@2x.png 2

# icon NAME W H DRAW...: outlines given in 1x coordinates, drawn at 1x and,
# through an affine scale, at 2x.
icon() {
    local name=$1 w=$2 h=$3
    shift 3
    for s in 1 2; do
        local suffix=""
        [ "$s" = 2 ] && suffix="@2x"
        convert -size "$((w * s))x$((h * s))" xc:none -stroke "$ink" -fill none -strokewidth "$s" \
            -draw "affine $s,0,0,$s,0,0 $*" "PNG32:$name$suffix.png"
    done
}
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
