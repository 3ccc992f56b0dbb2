#!/usr/bin/env bash
# Makes the stage tools palette's and its option pages' icons with
# ImageMagick, each at 1x and 2x (@2x). Run from anywhere; writes into
# StageTools/ beside this script.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p StageTools
ink='#d8d8d8'

# icon NAME W H DRAW...: outlines in 1x coordinates, drawn at 1x and,
# through an affine scale, at 2x.
icon() {
    local name=$1 w=$2 h=$3
    shift 3
    for s in 1 2; do
        local suffix=""
        [ "$s" = 2 ] && suffix="@2x"
        convert -size "$((w * s))x$((h * s))" xc:none -stroke "$ink" -fill none -strokewidth "$s" \
            -draw "affine $s,0,0,$s,0,0 $*" "PNG32:StageTools/$name$suffix.png"
    done
}

# The tool buttons, 22 x 22.
icon ToolMarqueeSelect 22 22 "line 4,4 8,4 line 12,4 18,4 line 18,8 18,12 line 18,16 18,18 line 4,18 10,18 line 14,18 18,18 line 4,8 4,14 polyline 10,9 10,17 12,15 15,18"
icon ToolTranslate 22 22 "line 11,3 11,19 line 3,11 19,11 polyline 9,5 11,3 13,5 polyline 9,17 11,19 13,17 polyline 5,9 3,11 5,13 polyline 17,9 19,11 17,13"
icon ToolRotate 22 22 "arc 4,4 18,18 200,520 polyline 15,2 18,5 14,7"
icon ToolScale 22 22 "rectangle 3,10 12,19 rectangle 3,3 19,19 line 12,10 18,4 polyline 14,4 18,4 18,8"
icon ToolMovePivot 22 22 "circle 11,11 11,8 line 11,2 11,20 line 2,11 20,11"
icon ToolLookAt 22 22 "rectangle 2,8 10,15 polygon 10,11 14,8 14,15 circle 18,11 18,9"
icon ToolMagicTransform 22 22 "line 4,18 14,8 polyline 12,4 16,4 16,8 line 19,3 17,5 line 17,11 19,13"

# The page buttons, 16 x 16.
icon assetGeometryIcon 16 16 "polygon 8,2 14,5 14,11 8,14 2,11 2,5 polyline 2,5 8,8 14,5 line 8,8 8,14"
icon assetWorldIcon 16 16 "circle 8,8 8,2 ellipse 8,8 3,6 0,360 line 2,8 14,8"
icon assetFolderIcon 16 16 "polygon 2,4 6,4 7,6 14,6 14,13 2,13"
icon assetCameraIcon 16 16 "rectangle 2,5 10,12 polygon 10,8 14,5 14,12"
icon spacesAxisXYIcon 16 16 "line 3,13 13,13 line 3,13 3,3 polyline 11,11 13,13 11,15 polyline 1,5 3,3 5,5"
icon spacesAxisXZIcon 16 16 "line 3,13 13,13 line 3,13 9,7 polyline 11,11 13,13 11,15 polyline 6,7 9,7 9,10"
icon spacesAxisYZIcon 16 16 "line 3,13 3,3 line 3,13 9,7 polyline 1,5 3,3 5,5 polyline 6,7 9,7 9,10"
icon lastPointIcon 16 16 "rectangle 2,2 7,7 rectangle 9,9 14,14 circle 11.5,11.5 11.5,10.5"
icon centrePointIcon 16 16 "rectangle 2,2 6,6 rectangle 10,10 14,14 circle 8,8 8,7"
icon lockSymbolWhite 12 12 "rectangle 2,6 10,11 arc 3,1 9,9 180,360"
