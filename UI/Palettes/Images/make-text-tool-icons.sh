#!/usr/bin/env bash
# Makes the text tool page's option and alignment icons and the lasso
# page's mode icons with ImageMagick, each at 1x and 2x (@2x). Run from
# anywhere; writes beside this script.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p TextToolIcons
ink='#d8d8d8'

# outline NAME W H DRAW...: outlines in 1x coordinates, drawn at 1x and,
# through an affine scale, at 2x.
outline() {
    local name=$1 w=$2 h=$3
    shift 3
    for s in 1 2; do
        local suffix=""
        [ "$s" = 2 ] && suffix="@2x"
        convert -size "$((w * s))x$((h * s))" xc:none -stroke "$ink" -fill none -strokewidth "$s" \
            -draw "affine $s,0,0,$s,0,0 $*" "PNG32:TextToolIcons/$name$suffix.png"
    done
}

# letters NAME FONT POINTS TEXT [DRAW...]: the text centred in 20 x 18, with
# optional outlines (in 1x coordinates) drawn over it.
letters() {
    local name=$1 font=$2 points=$3 text=$4
    shift 4
    for s in 1 2; do
        local suffix=""
        [ "$s" = 2 ] && suffix="@2x"
        local extra=()
        [ $# -gt 0 ] && extra=(-stroke "$ink" -strokewidth "$s" -draw "affine $s,0,0,$s,0,0 $*")
        convert -size "$((20 * s))x$((18 * s))" xc:none -fill "$ink" -font "$font" -pointsize "$((points * s))" \
            -gravity center -annotate +0+0 "$text" "${extra[@]}" "PNG32:TextToolIcons/$name$suffix.png"
    done
}

letters paletteTextOptionsBold DejaVu-Sans-Bold 11 "B"
letters paletteTextOptionsItalic DejaVu-Sans-Oblique 11 "I"
letters paletteTextOptionsAllCaps DejaVu-Sans 8 "AA"
letters paletteTextOptionsSmallCaps DejaVu-Sans 8 "Aa"
letters paletteTextOptionsSuperscript DejaVu-Sans 8 "A²"
letters paletteTextOptionsSubscript DejaVu-Sans 8 "A₂"
letters paletteTextOptionsUnderline DejaVu-Sans 10 "U" "line 6,15 14,15"
letters paletteTextOptionsStrikethrough DejaVu-Sans 10 "S" "line 5,9 15,9"
outline paletteTextAlignLeft 20 18 "line 3,4 17,4 line 3,8 12,8 line 3,12 17,12 line 3,16 12,16"
outline paletteTextAlignCenter 20 18 "line 3,4 17,4 line 6,8 14,8 line 3,12 17,12 line 6,16 14,16"
outline paletteTextAlignRight 20 18 "line 3,4 17,4 line 8,8 17,8 line 3,12 17,12 line 8,16 17,16"
outline workspaceLassoFreeform 16 16 "bezier 3,10 1,3 14,1 14,7 bezier 14,7 14,12 6,13 3,10 polyline 4,11 3,14 5,15"
outline workspaceLassoPolygonal 16 16 "polygon 2,6 8,2 14,5 11,13 4,11"
