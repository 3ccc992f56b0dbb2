#!/usr/bin/env bash
# Draws the application's cursor pictures with ImageMagick at 1x and 2x
# (@2x): white shapes with a black rim so they read on light and dark
# canvases. Hot spots (in logical pixels) are set where the cursors are
# built; each picture puts its action point there (24 x 24 pictures use
# 12, 12; arrows 3, 2; the zoom lens 9, 8; the dot 4, 4).
# Run from anywhere; writes beside this script.
set -euo pipefail
cd "$(dirname "$0")"

# Scales every number of a draw primitive by the factor S.
scaled() {
    local s=$1 text=$2
    echo "$text" | awk -v s="$s" '{
        out = ""
        rest = $0
        while (match(rest, /-?[0-9]+(\.[0-9]+)?/)) {
            out = out substr(rest, 1, RSTART - 1) (substr(rest, RSTART, RLENGTH) * s)
            rest = substr(rest, RSTART + RLENGTH)
        }
        print out rest
    }'
}

# picture NAME SIZE S ROTATE PRIMITIVE...: each primitive drawn black and
# wide first, then white and thin on top; then rotated about the centre.
picture() {
    local name=$1 size=$2 s=$3 rotate=$4
    shift 4
    local outline=() fill=()
    for primitive in "$@"; do
        local p
        p=$(scaled "$s" "$primitive")
        outline+=(-draw "$p")
        fill+=(-draw "$p")
    done
    local px=$((size * s))
    convert -size "${px}x${px}" xc:none -fill none -stroke black -strokewidth "$((3 * s))" \
        "${outline[@]}" \
        -stroke white -strokewidth "$s" "${fill[@]}" \
        -background none -virtual-pixel transparent \
        -distort SRT "$((px / 2)),$((px / 2)) 1 $rotate" "PNG32:$name"
}

# The pointer arrow shared by the move cursors, tip at (3, 2).
arrow='polygon 3,2 3,16 6.5,12.5 9,18 11,17 8.5,11.5 13,11.5'

for s in 1 2; do
    x=$([ "$s" = 2 ] && echo "@2x" || echo "")
    picture "CursorZoom$x.png" 24 "$s" 0 'circle 9,8 9,2' 'line 13.5,12.5 20,19' \
        'line 6,8 12,8' 'line 9,5 9,11'
    picture "CursorTranslate$x.png" 24 "$s" 0 "$arrow" \
        'line 17,14 17,22' 'line 13,18 21,18'
    picture "CursorDistort$x.png" 24 "$s" 0 "$arrow" 'polygon 14,14 21,15 20,21 13,20'
    picture "CursorSelectionTranslate$x.png" 24 "$s" 0 "$arrow" \
        'line 14,14 16,14' 'line 19,14 21,14' 'line 21,17 21,19' 'line 14,21 16,21' \
        'line 19,21 21,21' 'line 14,17 14,19'

    # Double arrows: vertical, horizontal, and the two diagonals.
    double='line 12,4 12,20'
    heads='polyline 9,7 12,4 15,7'
    tails='polyline 9,17 12,20 15,17'
    picture "CursorScaleV$x.png" 24 "$s" 0 "$double" "$heads" "$tails"
    picture "CursorScaleH$x.png" 24 "$s" 90 "$double" "$heads" "$tails"
    picture "CursorScaleRL$x.png" 24 "$s" 45 "$double" "$heads" "$tails"
    picture "CursorScaleLR$x.png" 24 "$s" -45 "$double" "$heads" "$tails"

    # Rotation: an arc with an arrow head, turned to the handle's side.
    angle=0
    for side in N NE E SE S SW W NW; do
        picture "CursorRotate$side$x.png" 24 "$s" "$angle" \
            'arc 4,6 20,22 200,340' 'polyline 15,5 19.5,8.5 15,11' 'point 12,14'
        angle=$((angle + 45))
    done

    picture "CursorDot$x.png" 9 "$s" 0 'circle 4,4 4,1.5'
    picture "CursorCrossHair$x.png" 24 "$s" 0 'line 12,2 12,9' 'line 12,15 12,22' \
        'line 2,12 9,12' 'line 15,12 22,12' 'point 12,12'

    # Timeline edits: a cut line with brackets; L and R show the trimmed side.
    picture "CursorEditRipple$x.png" 24 "$s" 0 'line 12,3 12,21' \
        'polyline 9,6 6,6 6,18 9,18' 'polyline 15,6 18,6 18,18 15,18'
    picture "CursorEditRippleL$x.png" 24 "$s" 0 'line 12,3 12,21' \
        'polyline 9,6 6,6 6,18 9,18' 'polyline 20,12 15,12' 'polyline 17,9 14.5,12 17,15'
    picture "CursorEditRippleR$x.png" 24 "$s" 0 'line 12,3 12,21' \
        'polyline 15,6 18,6 18,18 15,18' 'polyline 4,12 9,12' 'polyline 7,9 9.5,12 7,15'
    picture "CursorEditRoll$x.png" 24 "$s" 0 'line 12,3 12,21' \
        'polyline 4,12 10,12' 'polyline 14,12 20,12' 'polyline 7,9 4,12 7,15' 'polyline 17,9 20,12 17,15'
    picture "CursorEditRollL$x.png" 24 "$s" 0 'line 12,3 12,21' \
        'polyline 4,12 10,12' 'polyline 7,9 4,12 7,15'
    picture "CursorEditRollR$x.png" 24 "$s" 0 'line 12,3 12,21' \
        'polyline 14,12 20,12' 'polyline 17,9 20,12 17,15'
    picture "CursorEditRazor$x.png" 24 "$s" 0 'polygon 9,3 15,3 15,16 12,21 9,16' 'line 12,7 12,14'
done
