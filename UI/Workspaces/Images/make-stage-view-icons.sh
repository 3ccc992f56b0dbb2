#!/usr/bin/env bash
# Makes the icons of the stage view toolbar with ImageMagick, each at 1x and
# 2x (@2x). Run from anywhere; writes beside this script into WorkspaceIcons.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p WorkspaceIcons
ink='#d8d8d8'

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
W=WorkspaceIcons
# Draw quality: a box's edges, a wire cube, a flat-shaded face, a lit sphere.
icon $W/workspaceViewportQualityBox 18 18 "rectangle 3,5 12,14 polyline 3,5 6,2 15,2 15,11 12,14 line 12,5 15,2"
icon $W/workspaceViewportQualityWire 18 18 "rectangle 3,5 12,14 polyline 3,5 6,2 15,2 15,11 12,14 line 12,5 15,2 line 3,14 12,5 line 6,2 12,5"
icon $W/workspaceViewportQualityFast 18 18 "fill #d8d8d8 polygon 3,5 12,5 12,14 3,14 fill none polyline 3,5 6,2 15,2 15,11 12,14"
icon $W/workspaceViewportQualityBest 18 18 "circle 9,9 15,9 fill #d8d8d8 circle 7,7 9,7"
# Previous and next camera: pointers.
icon $W/workspaceBack 18 18 "polyline 11,3 5,9 11,15"
icon $W/workspaceForward 18 18 "polyline 7,3 13,9 7,15"
# Home view: a house.
icon $W/workspaceReset 18 18 "polyline 2,9 9,2 16,9 polyline 4,8 4,16 14,16 14,8"
# Look at, frame and fit: an eye on a cross, a frame around a box, corner marks around a box.
icon $W/workspaceLookAtGeo 18 18 "circle 9,9 13,9 line 9,1 9,5 line 9,13 9,17 line 1,9 5,9 line 13,9 17,9"
icon $W/workspaceFrameGeo 18 18 "rectangle 1,1 16,16 rectangle 6,6 11,11"
icon $W/workspaceFitGeo 18 18 "polyline 1,5 1,1 5,1 polyline 12,1 16,1 16,5 polyline 16,12 16,16 12,16 polyline 5,16 1,16 1,12 rectangle 5,5 12,12"
