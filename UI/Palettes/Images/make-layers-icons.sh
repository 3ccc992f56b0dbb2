#!/usr/bin/env bash
# Makes the layers palette's tool bar icons with ImageMagick, each at 1x and
# 2x (@2x). Run from anywhere; writes beside this script.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p PaletteIcons
ink='#d8d8d8'

# icon NAME W H DRAW...: outlines in 1x coordinates, drawn at 1x and, through
# an affine scale, at 2x.
icon() {
    local name=$1 w=$2 h=$3
    shift 3
    for s in 1 2; do
        local suffix=""
        [ "$s" = 2 ] && suffix="@2x"
        convert -size "$((w * s))x$((h * s))" xc:none -stroke "$ink" -fill none -strokewidth "$s" \
            -draw "affine $s,0,0,$s,0,0 $*" "PNG32:PaletteIcons/$name$suffix.png"
    done
}
# Merge: two sheets and an arrow down into one.
icon paletteMergeLayer 16 16 "rectangle 2,2 9,6 rectangle 2,11 13,14 line 11,3 11,8 polyline 9,6 11,8 13,6"
# New group: a folder.
icon PaletteIconNewGroup 25 18 "polyline 5,4 10,4 12,6 20,6 20,15 5,15 5,4"
# Add to group: a folder with a plus.
icon PaletteIconAddGroup 25 18 "polyline 4,4 9,4 11,6 18,6 18,15 4,15 4,4 line 21,2 21,8 line 18,5 24,5"
# Duplicate: two overlapping sheets.
icon PaletteIconDuplicate 18 18 "rectangle 3,3 11,11 rectangle 7,7 15,15"
# Delete: a minus.
icon PaletteIconMinus 18 18 "line 4,9 14,9"
# Add: a plus.
icon PaletteIconAdd 18 18 "line 4,9 14,9 line 9,4 9,14"
