#!/usr/bin/env bash
# Makes the canvas tools palette's and the brush pages' icons with
# ImageMagick, each at 1x and 2x (@2x). Run from anywhere; writes beside
# this script.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p ToolIcons PaletteIcons
ink='#d8d8d8'

# icon FOLDER NAME W H DRAW...: outlines in 1x coordinates, drawn at 1x and,
# through an affine scale, at 2x.
icon() {
    local folder=$1 name=$2 w=$3 h=$4
    shift 4
    for s in 1 2; do
        local suffix=""
        [ "$s" = 2 ] && suffix="@2x"
        convert -size "$((w * s))x$((h * s))" xc:none -stroke "$ink" -fill none -strokewidth "$s" \
            -draw "affine $s,0,0,$s,0,0 $*" "PNG32:$folder/$name$suffix.png"
    done
}
tool() { icon ToolIcons "$@"; }

tool ToolHand 22 22 "roundrectangle 6,9 16,19 3,3 line 7,9 7,4 line 10,9 10,3 line 13,9 13,4 line 16,12 16,7"
tool ToolZoom 22 22 "circle 9,9 9,3 line 13,13 19,19"
tool ToolBrush 22 22 "line 17,3 10,12 polyline 10,12 6,14 4,19 9,17 11,13"
tool ToolEraser 22 22 "polygon 4,14 12,6 18,12 10,20 line 8,10 14,16"
tool ToolPaintBucket 22 22 "polygon 4,10 10,4 16,10 10,16 line 16,10 18,16"
tool ToolGradient 22 22 "rectangle 3,5 19,17 line 7,5 7,17 line 11,5 11,17 line 15,5 15,17"
tool ToolEyedropper 22 22 "line 18,4 15,7 polyline 14,6 5,15 4,18 7,17 16,8 line 13,5 17,9"
tool ToolMove 22 22 "line 11,3 11,19 line 3,11 19,11 polyline 9,5 11,3 13,5 polyline 9,17 11,19 13,17 polyline 5,9 3,11 5,13 polyline 17,9 19,11 17,13"
tool ToolTransform 22 22 "rectangle 5,5 17,17 rectangle 3,3 7,7 rectangle 15,15 19,19 rectangle 15,3 19,7 rectangle 3,15 7,19"
tool ToolDistort 22 22 "polygon 4,5 18,3 16,18 6,16"
tool ToolRectangleSelect 22 22 "line 4,4 8,4 line 12,4 18,4 line 18,8 18,12 line 18,16 18,18 line 4,18 10,18 line 14,18 18,18 line 4,8 4,14"
tool ToolLassoSelect 22 22 "ellipse 12,9 8,5 0,360 polyline 6,13 5,17 8,19"
tool ToolMagicWandSelect 22 22 "line 4,18 14,8 line 16,3 16,6 line 19,6 16,6 line 13,3 14,5 line 19,9 17,8"
tool ToolText 22 22 "line 5,4 17,4 line 11,4 11,18 line 8,18 14,18"
tool ToolBrushTypeFreeform 16 16 "bezier 2,12 5,2 10,14 14,4"
tool ToolBrushTypeLine 16 16 "line 2,13 14,3"
tool ToolBrushTypeRectangle 16 16 "rectangle 2,4 14,12"
tool ToolBrushTypeCircle 16 16 "ellipse 8,8 6,5 0,360"

pal() { icon PaletteIcons "$@"; }
pal palettePanel 16 16 "rectangle 2,4 14,12"
pal palettePanels 16 16 "rectangle 1,3 9,9 rectangle 6,7 15,13"
pal paletteLayer 16 16 "polygon 2,8 8,5 14,8 8,11"
pal paletteLayers 16 16 "polygon 2,6 8,3 14,6 8,9 polyline 2,10 8,13 14,10"
pal expandSymbolLarge 10 10 "polyline 1,3 5,7 9,3"
pal collapseSymbolLarge 10 10 "polyline 3,1 7,5 3,9"
pal paletteRefresh 16 16 "arc 3,3 13,13 30,330 polyline 11,2 13,5 10,6"
pal paletteWWW 14 14 "circle 7,7 7,1 ellipse 7,7 3,6 0,360 line 1,7 13,7"
# The brush stroke preview's busy icon and move symbol sit on a white preview.
ink='#646464' pal BrushPreviewRefreshIcon 11 11 "arc 1,1 10,10 30,330 polyline 8,0 10,3 7,4"
ink='#646464' pal moveSymbol 15 15 "line 7,2 7,13 line 2,7 13,7 polyline 5,4 7,2 9,4 polyline 5,11 7,13 9,11 polyline 4,5 2,7 4,9 polyline 11,5 13,7 11,9"

# The option pages of the fill, move, free transform and distort tools.
tool ToolFillAreaCanvas 16 16 "rectangle 2,3 14,13 line 2,8 14,8 line 8,3 8,13"
tool ToolFillAreaRange 16 16 "rectangle 2,3 14,13 rectangle 5,6 11,10"
tool ToolDistortModeDistort 16 16 "polygon 3,4 13,2 14,14 2,12"
tool ToolDistortModeSkew 16 16 "polygon 5,3 15,3 11,13 1,13"
pal paletteClone 16 16 "rectangle 2,2 10,10 rectangle 6,6 14,14"
workspace() { icon ToolIcons "$@"; }
workspace workspaceFlipHorizontal 16 16 "line 8,2 8,14 polygon 6,4 2,8 6,12 polygon 10,4 14,8 10,12"
workspace workspaceFlipVertical 16 16 "line 2,8 14,8 polygon 4,6 8,2 12,6 polygon 4,10 8,14 12,10"
workspace workspaceTransformRotateLeft 16 16 "arc 3,3 13,13 180,450 polyline 1,6 3,8 5,6"
workspace workspaceTransformRotateRight 16 16 "arc 3,3 13,13 90,360 polyline 11,6 13,8 15,6"
