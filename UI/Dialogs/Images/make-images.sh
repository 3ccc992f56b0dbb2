#!/usr/bin/env bash
# Makes the dialogs' header picture and button icons with ImageMagick:
# Media/SmallTitle at 1x, 1.25x, 1.5x and 2x, and each icon at 1x and 2x
# (@2x). Run from anywhere; writes beside this script.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p Media WorkspaceIcons
font=/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
ink='#d8d8d8'

# The header: the name in light grey on a transparent 100 x 25 strip.
title() {
    local out=$1 s=$2
    local w h
    w=$(awk "BEGIN { printf \"%d\", 100 * $s }")
    h=$(awk "BEGIN { printf \"%d\", 25 * $s }")
    convert -size "${w}x${h}" xc:none -font "$font" -pointsize "$(awk "BEGIN { print 12 * $s }")" \
        -fill "$ink" -gravity west -annotate "+$(awk "BEGIN { printf \"%d\", 8 * $s }")+0" 'QUARVEL' \
        -fill '#e0a030' -draw "rectangle 0,$(awk "BEGIN { printf \"%d\", 7 * $s }") $(awk "BEGIN { printf \"%d\", 2 * $s }"),$(awk "BEGIN { printf \"%d\", 18 * $s }")" \
        "PNG32:$out"
}
title Media/SmallTitle.png 1
title Media/SmallTitle@1_25x.png 1.25
title Media/SmallTitle@1_5x.png 1.5
title Media/SmallTitle@2x.png 2

# icon NAME W H DRAW...: outlines in 1x coordinates, drawn at 1x and 2x.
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
# A folder with its tab.
icon WorkspaceIcons/workspaceFolderDark 18 18 "polyline 2,5 2,15 16,15 16,6 8,6 6,4 2,4 2,5"
# More: three dots in a box.
icon WorkspaceIcons/workspaceMorePaletteDark 18 18 \
    "rectangle 1,4 16,13 circle 5,9 6,9 circle 9,9 10,9 circle 13,9 14,9"
