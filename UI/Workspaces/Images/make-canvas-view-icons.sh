#!/usr/bin/env bash
# Makes the icons of the canvas toolbar and the canvas view toolbar with
# ImageMagick, each at 1x and 2x (@2x). Run from anywhere; writes beside this
# script into WorkspaceIcons and PaletteIcons.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p WorkspaceIcons PaletteIcons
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
# File commands: a folder, a disc, an arrow out of a box.
icon $W/PaletteIconOpenFolderDarkToolbar 18 18 "polyline 2,5 7,5 9,7 16,7 16,15 2,15 2,5"
icon $W/PaletteIconSaveDarkToolbar 18 18 "rectangle 2,2 15,15 rectangle 5,2 12,7 rectangle 5,10 12,15"
icon $W/PaletteIconExportDarkToolbar 18 18 "polyline 7,4 2,4 2,15 13,15 13,10 line 8,9 15,2 polyline 10,2 15,2 15,7"
# Undo and redo: curved arrows.
icon $W/workspaceUndo 18 18 "polyline 6,3 2,7 6,11 bezier 2,7 12,7 16,9 13,15"
icon $W/workspaceRedo 18 18 "polyline 12,3 16,7 12,11 bezier 16,7 6,7 2,9 5,15"
# View modes: one canvas, a grid of canvases, a play triangle.
icon $W/workspaceCanvasViewSingle 30 20 "rectangle 6,3 23,16"
icon $W/workspaceCanvasViewSplit 30 20 "rectangle 6,3 14,9 rectangle 16,3 23,9 rectangle 6,11 14,16 rectangle 16,11 23,16"
icon $W/workspaceCanvasViewPlay 30 20 "polygon 11,3 21,10 11,17"
# Onion skin: two offset frames with a pointer to the side shown.
icon $W/workspaceOnionBack 18 18 "rectangle 6,4 15,13 polyline 4,6 2,9 4,12"
icon $W/workspaceOnionForward 18 18 "rectangle 2,4 11,13 polyline 14,6 16,9 14,12"
# Light box: a frame with rays; grids: a lattice.
icon $W/workspaceLightbox 18 18 "rectangle 4,4 13,13 line 9,1 9,2 line 9,15 9,16 line 1,9 2,9 line 15,9 16,9"
icon $W/workspaceGrid 18 18 "rectangle 2,2 15,15 line 6,2 6,15 line 11,2 11,15 line 2,6 15,6 line 2,11 15,11"
# Quick mask: a frame with a circle; clear mask: a dashed frame with a cross.
icon $W/workspaceQuickMask 18 18 "rectangle 2,3 15,14 circle 9,9 12,9"
icon $W/workspaceClearMask 18 18 "line 2,3 6,3 line 11,3 15,3 line 2,14 6,14 line 11,14 15,14 line 6,6 12,12 line 12,6 6,12"
# Overlays: a caption bar; guides: nested safe frames; exterior: a ruler.
icon $W/workspaceOverlays 18 18 "rectangle 2,3 15,14 line 4,11 13,11"
icon $W/workspaceGuides 18 18 "rectangle 1,2 16,15 rectangle 4,5 13,12"
icon $W/workspaceExterior 18 18 "rectangle 2,6 15,11 line 5,6 5,8 line 8,6 8,9 line 11,6 11,8"
# Rotation: turning arrows.
icon $W/workspaceRotateLeft 18 18 "bezier 14,13 16,5 7,1 3,7 polyline 2,3 3,7 7,7"
icon $W/workspaceRotateRight 18 18 "bezier 3,13 1,5 10,1 14,7 polyline 15,3 14,7 10,7"
# Zoom: a lens with minus and plus; fit: corner marks.
icon $W/workspaceZoomOut 18 18 "circle 7,7 12,7 line 11,11 16,16 line 5,7 9,7"
icon $W/workspaceZoomIn 18 18 "circle 7,7 12,7 line 11,11 16,16 line 5,7 9,7 line 7,5 7,9"
icon $W/workspaceFitView 18 18 "polyline 2,6 2,2 6,2 polyline 11,2 15,2 15,6 polyline 15,11 15,15 11,15 polyline 6,15 2,15 2,11"
# Reset: a small circular arrow.
icon PaletteIcons/paletteReset 12 12 "bezier 2,6 2,1 10,1 10,6 bezier 10,6 10,11 2,11 2,7 polyline 8,4 10,6 12,4"
