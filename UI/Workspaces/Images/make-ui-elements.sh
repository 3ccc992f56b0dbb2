#!/usr/bin/env bash
# Makes the pictures of the application style sheet (menu and combo box
# arrows, the menus' check mark, the tab close button, the toolbar handle),
# the floating palette window's close button (1x and @2x) and the stage
# toolbar's four view layout buttons (1x and @2x) with ImageMagick.
# Run from anywhere; writes beside this script.
set -euo pipefail
cd "$(dirname "$0")"
source ./draw-images.sh
mkdir -p Ul_Elements WorkspaceIcons
# No creation dates in the files, so a rerun gives the same bytes.
strip=(-define png:exclude-chunks=date,time)

# once PATH W H FILL DRAW...: one picture at its own size.
once() {
    local path=$1 w=$2 h=$3 fill=$4
    shift 4
    convert -size "${w}x${h}" xc:none -stroke "$ink" -fill "$fill" -strokewidth 1 -draw "$*" "${strip[@]}" \
        "PNG32:$path.png"
}

# The tool buttons' menu arrow and the combo boxes' drop-down arrow: small
# filled triangles pointing down.
once Ul_Elements/buttonArrow 7 5 "$ink" "polygon 0,0 6,0 3,4"
once Ul_Elements/downarrow 9 6 "$ink" "polygon 0,0 8,0 4,5"
# The check mark of checkable menu entries, 12 x 12.
convert -size 12x12 xc:none -fill none -stroke "$ink" -strokewidth 2 -draw "polyline 2,6 5,9 10,3" "${strip[@]}" \
    PNG32:Ul_Elements/checkButton.png
# The tab bar's close button: a cross, 10 x 10.
once Ul_Elements/tabBarCloseButton 10 10 none "line 1,1 8,8 line 8,1 1,8"
# The toolbar handle: two columns of dots, 6 x 16.
once handle 6 16 "$ink" "point 1,3 point 4,3 point 1,6 point 4,6 point 1,9 point 4,9 point 1,12 point 4,12"

# The floating palette window's close button: a grey cross in a dim circle.
for s in 1 2; do
    suffix=$([ "$s" = 2 ] && echo "@2x" || echo "")
    convert -size "$((14 * s))x$((14 * s))" xc:none -fill '#5a5a5a' -stroke none \
        -draw "affine $s,0,0,$s,0,0 circle 7,7 7,1" -stroke '#c8c8c8' -strokewidth "$s" -fill none \
        -draw "affine $s,0,0,$s,0,0 line 4.5,4.5 9.5,9.5 line 9.5,4.5 4.5,9.5" "${strip[@]}" \
        "PNG32:Ul_Elements/closeButtonInactive$suffix.png"
done

# The stage view layouts, 22 x 16: one view, two side by side, two above
# each other, four.
icon WorkspaceIcons/workspaceStageViewLayoutsSingle 22 16 "rectangle 3,2 18,13"
icon WorkspaceIcons/workspaceStageViewLayoutsVertical 22 16 "rectangle 3,2 18,13 line 10.5,2 10.5,13"
icon WorkspaceIcons/workspaceStageViewLayoutsHorizontal 22 16 "rectangle 3,2 18,13 line 3,7.5 18,7.5"
icon WorkspaceIcons/workspaceStageViewLayoutsQuad 22 16 "rectangle 3,2 18,13 line 10.5,2 10.5,13 line 3,7.5 18,7.5"
