#!/usr/bin/env bash
# Makes the panel palettes' icons (Panel Timeline, Panel Control, Panel
# Organiser, the panels and tag colour toolbars), the brush page's buttons
# and the Script Editor's load button and pane divider with ImageMagick, each
# at 1x and 2x (@2x) but the tag colours, which are shown at one size.
# Run from anywhere; writes beside this script.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p PaletteIcons ToolIcons WorkspaceIcons Ul_Elements
ink='#d8d8d8'
# No creation dates in the files, so a rerun gives the same bytes.
strip=(-define png:exclude-chunks=date,time)

# draw FILL PATH W H DRAW...: the draw commands in 1x coordinates, at 1x and,
# through an affine scale, at 2x; FILL is none for outlines.
draw() {
    local fill=$1 path=$2 w=$3 h=$4
    shift 4
    for s in 1 2; do
        local suffix=""
        [ "$s" = 2 ] && suffix="@2x"
        convert -size "$((w * s))x$((h * s))" xc:none -stroke "$ink" -fill "$fill" -strokewidth "$s" \
            -draw "affine $s,0,0,$s,0,0 $*" "${strip[@]}" "PNG32:$path$suffix.png"
    done
}
outline() { draw none "$@"; }
solid() { draw "$ink" "$@"; }

# Playback: play, pause, rewind and fast forward, 14 x 14.
solid PaletteIcons/PaletteIconPlay 14 14 "polygon 4,2 12,7 4,12"
solid PaletteIcons/PaletteIconPause 14 14 "rectangle 3,2 5,12 rectangle 9,2 11,12"
solid PaletteIcons/PaletteIconRewind 14 14 "rectangle 2,2 3,12 polygon 12,2 5,7 12,12"
solid PaletteIcons/PaletteIconFastForward 14 14 "rectangle 11,2 12,12 polygon 2,2 9,7 2,12"
# Mute: a loudspeaker with a cross; loop: a closed arrow; the timing menu: a
# stopwatch; snapping: a magnet; 16 x 16.
outline PaletteIcons/PaletteIconAudioMute 16 16 "polygon 2,6 5,6 9,3 9,13 5,10 2,10 line 11,6 15,10 line 15,6 11,10"
outline PaletteIcons/PaletteStopWatch 16 16 "circle 8,9 8,3 line 8,9 8,5 line 6,1 10,1 line 8,1 8,3 line 13,3 14,4"
outline PaletteIcons/PaletteIconLoop 16 16 "roundrectangle 2,4 14,12 4,4 polyline 7,2 9,4 7,6"
outline PaletteIcons/PaletteIconSnapScroll 16 16 "polyline 3,2 3,9 arc 3,4 13,14 0,180 polyline 13,9 13,2 line 3,5 6,5 line 10,5 13,5 line 6,2 6,9 line 10,2 10,9"
# The timeline's view modes, 46 x 16: a strip of panels; tracks of clips.
outline PaletteIcons/PaletteIconThumbnail 46 16 "rectangle 5,3 15,12 rectangle 18,3 28,12 rectangle 31,3 41,12"
outline PaletteIcons/PaletteIconTimeline 46 16 "rectangle 4,2 17,6 rectangle 19,2 30,6 rectangle 32,2 42,6 line 4,10 26,10 line 4,13 42,13 line 28,10 42,10"
# Automatic renaming, 32 x 16: a name tag and a number going up.
outline PaletteIcons/autoNaming 32 16 "polygon 2,4 14,4 18,8 14,12 2,12 line 5,8 11,8 line 24,12 24,4 polyline 21,7 24,4 27,7"
# The mini map: a page with a marked view; sorting: lines by length with an
# arrow down.
outline PaletteIcons/minimap 16 16 "rectangle 2,2 14,14 rectangle 9,4 12,12"
outline PaletteIcons/PaletteIconSort 16 16 "line 2,4 8,4 line 2,8 6,8 line 2,12 4,12 line 12,3 12,13 polyline 9,10 12,13 15,10"
# The panels toolbar's waste bin, 14 x 14.
outline PaletteIcons/trash 14 14 "line 2,3 12,3 line 5,1 9,1 polyline 3,4 4,13 10,13 11,4 line 6,6 6,11 line 8,6 8,11"
# The Script Editor's load button: an arrow into a tray, 12 x 12.
outline PaletteIcons/PaletteIconImport 12 12 "polyline 1,7 1,11 11,11 11,7 line 6,1 6,8 polyline 3,5 6,8 9,5"

# The timeline's tools and zoom buttons, 16 x 16.
outline ToolIcons/ToolEditMove 16 16 "polygon 4,2 4,13 7,10 9,14 11,13 9,9 13,9"
outline ToolIcons/ToolEditHand 16 16 "roundrectangle 4,7 12,14 2,2 line 5,7 5,3 line 7,7 7,2 line 9,7 9,2 line 11,7 11,4"
outline ToolIcons/ToolEditRipple 16 16 "rectangle 1,4 7,12 line 10,4 10,12 line 10,8 15,8 polyline 13,6 15,8 13,10"
outline ToolIcons/ToolEditRoll 16 16 "rectangle 1,4 6,12 rectangle 10,4 15,12 line 8,2 8,14"
outline ToolIcons/ToolEditRazor 16 16 "polygon 3,3 9,3 13,13 7,13 line 6,8 10,8"
outline ToolIcons/ToolEditZoomIn 16 16 "circle 7,7 7,2 line 10,10 14,14 line 5,7 9,7 line 7,5 7,9"
outline ToolIcons/ToolEditZoomOut 16 16 "circle 7,7 7,2 line 10,10 14,14 line 5,7 9,7"

# The organiser's display, grouping and naming buttons and the panels
# toolbar's palette buttons, 16 x 16.
outline WorkspaceIcons/workspacePanel 16 16 "rectangle 2,3 14,13 polyline 2,11 6,7 9,10 11,8 14,11"
outline WorkspaceIcons/workspaceTextOverlays 16 16 "rectangle 2,2 14,14 line 5,6 11,6 line 5,9 11,9 line 5,12 9,12"
outline WorkspaceIcons/workspaceText 16 16 "line 3,4 13,4 line 3,7 13,7 line 3,10 13,10 line 3,13 9,13"
outline WorkspaceIcons/workspacePanelThumbsLayouts 16 16 "rectangle 2,2 14,5 rectangle 5,7 14,10 rectangle 5,12 14,15 line 3,5 3,13 line 3,8 5,8 line 3,13 5,13"
outline WorkspaceIcons/workspaceRenamePalette 16 16 "rectangle 1,5 15,11 line 4,3 4,13 line 3,3 5,3 line 3,13 5,13"
outline WorkspaceIcons/workspaceFindPalette 16 16 "circle 6,6 6,2 line 9,9 14,14"
outline WorkspaceIcons/workspaceInfoPalette 16 16 "circle 8,8 8,1 line 8,7 8,12 line 8,4 8,5"
# The brush page's Editor and Presets buttons: sliders of settings, brush
# tips of three sizes.
outline WorkspaceIcons/workspaceMorePalette 16 16 "line 2,4 14,4 line 2,8 14,8 line 2,12 14,12 rectangle 4,3 6,5 rectangle 10,7 12,9 rectangle 6,11 8,13"
outline WorkspaceIcons/workspaceBrushPalette 16 16 "circle 3,8 3,7 circle 7,8 7,6 circle 12,8 12,5"
# The Script Editor's pane divider: three grip lines, 30 x 10.
outline WorkspaceIcons/horizontalDividerHandle 30 10 "line 8,3 22,3 line 8,5 22,5 line 8,7 22,7"

# The tag colours: a rounded swatch in each colour, 18 x 18; none is an
# empty frame with a slash.
tag() {
    convert -size 18x18 xc:none -stroke "$ink" -fill "$2" -strokewidth 1 \
        -draw "roundrectangle 3,3 14,14 3,3" ${3:+-draw "$3"} "${strip[@]}" "PNG32:Ul_Elements/$1.png"
}
tag tagColorNone none "line 5,12 12,5"
tag tagColorGreen '#4cb050'
tag tagColorYellow '#e8c52a'
tag tagColorRed '#d8433a'
tag tagColorBlue '#3a7bd8'
tag tagColorPurple '#9b51c9'
