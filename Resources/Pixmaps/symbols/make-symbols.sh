#!/usr/bin/env bash
# Makes the drawers' symbol pictures with ImageMagick, at 1x and 2x (@2x).
# Every shape is laid out in a 100 x 100 design box, drawn eight times larger
# than the target and box-filtered down, so edges come out smoothly
# anti-aliased. "Light" symbols are light glyphs for the dark unmarked rows,
# "Dark" ones dark glyphs for the light marked rows, "Greyed" ones the dimmed
# form shown when an enclosing group hides or locks the layer.
# Run from anywhere; writes beside this script.
set -euo pipefail
cd "$(dirname "$0")"

light='#f0f0f0'
lightGreyed='#a0a0a0'
dark='#1e1e1e'
darkGreyed='#6e6e6e'
outline='#3c3c3c'
folderBack='#b4b4b4'
folderFront='#e0e0e0'
arrow='#e0e0e0'
behind='#c8c8c8'
trackActive='#f0f0f0'
trackInactive='#7a7a7a'

# symbol NAME SIZE MVG: draws MVG (in design units) into NAME.png at SIZE x
# SIZE pixels and NAME@2x.png at twice that, on a transparent background.
symbol() {
    local name=$1 size=$2 mvg=$3 ratio
    for ratio in 1 2; do
        local pixels=$((size * ratio))
        local big=$((pixels * 8))
        local out="$name.png"
        [ "$ratio" = 2 ] && out="$name@2x.png"
        convert -size "${big}x${big}" xc:none \
            -draw "scale $(awk "BEGIN { print $big / 100 }"),$(awk "BEGIN { print $big / 100 }") $mvg" \
            -filter Box -resize "${pixels}x${pixels}" \
            -strip -define png:exclude-chunks=date,time "PNG32:$out"
    done
}

# A tick mark in COLOUR.
tick() {
    echo "fill none stroke '$1' stroke-width 15 stroke-linecap round stroke-linejoin round
          path 'M 18,53 L 41,76 L 83,25'"
}

# band CX CY R WIDTH FROM TO: the path of a ring segment of radius R, WIDTH
# thick, from angle FROM clockwise to angle TO (degrees, 0 pointing right).
# Arcs are filled as bands rather than stroked, since this ImageMagick
# strokes a path mixing arcs and lines with stray wedges.
band() {
    awk -v cx="$1" -v cy="$2" -v r="$3" -v w="$4" -v a0="$5" -v a1="$6" 'BEGIN {
        pi = atan2(0, -1); ro = r + w / 2; ri = r - w / 2
        s = a0 * pi / 180; e = a1 * pi / 180; large = (a1 - a0 > 180) ? 1 : 0
        printf "path '\''M %.2f,%.2f A %.2f,%.2f 0 %d 1 %.2f,%.2f L %.2f,%.2f A %.2f,%.2f 0 %d 0 %.2f,%.2f Z'\''\n",
            cx + ro * cos(s), cy + ro * sin(s), ro, ro, large, cx + ro * cos(e), cy + ro * sin(e),
            cx + ri * cos(e), cy + ri * sin(e), ri, ri, large, cx + ri * cos(s), cy + ri * sin(s)
    }'
}

# A padlock in COLOUR, closed or (with "open") its shackle lifted free of
# the body. The keyhole is cut out, so the background shows through it.
padlock() {
    local shackle
    if [ "${2:-}" = open ]; then
        shackle="$(band 50 24 18 11 180 360) rectangle 62.5,24 73.5,47 rectangle 26.5,24 37.5,30"
    else
        shackle="$(band 50 32 18 11 180 360) rectangle 26.5,32 37.5,47 rectangle 62.5,32 73.5,47"
    fi
    echo "stroke none fill '$1' $shackle
          fill-rule evenodd
          path 'M 26,45 L 74,45 Q 82,45 82,53 L 82,84 Q 82,92 74,92 L 26,92 Q 18,92 18,84 L 18,53 Q 18,45 26,45 Z
                M 42,66 A 8,8 0 1 0 58,66 A 8,8 0 1 0 42,66 Z'"
}

# A speaker in COLOUR, sounding or (with "muted") crossed out.
speaker() {
    local extra="stroke none $(band 50 50 18 8 -45 45) $(band 50 50 34 8 -45 45)"
    [ "${2:-}" = muted ] && extra="fill none stroke '$1' stroke-width 8 stroke-linecap round
          path 'M 64,38 L 86,62' path 'M 86,38 L 64,62'"
    echo "stroke none fill '$1'
          path 'M 12,38 L 28,38 L 50,19 L 50,81 L 28,62 L 12,62 Z'
          $extra"
}

# A circular arrow in COLOUR, turning clockwise.
refresh() {
    echo "stroke none fill '$1' $(band 50 53 31 11 -30 270)
          path 'M 68,22 L 48,8 L 48,36 Z'"
}

# A filled triangle ARROW path with a thin dark rim.
triangle() {
    echo "fill '$arrow' stroke '$outline' stroke-width 6 stroke-linejoin round
          path '$1'"
}

symbol tickSymbolLight 12 "$(tick "$light")"
symbol tickSymbolDark 12 "$(tick "$dark")"
symbol tickSymbolLightGreyed 12 "$(tick "$lightGreyed")"
symbol tickSymbolDarkGreyed 12 "$(tick "$darkGreyed")"

symbol lockSymbolLight 12 "$(padlock "$light")"
symbol lockSymbolDark 12 "$(padlock "$dark")"
symbol lockSymbolLightGreyed 12 "$(padlock "$lightGreyed")"
symbol lockSymbolDarkGreyed 12 "$(padlock "$darkGreyed")"

# A folder: the back with its tab, then the front flap over it.
symbol folderIcon 16 "fill '$folderBack' stroke '$outline' stroke-width 5.5 stroke-linejoin round
    path 'M 9,22 L 38,22 L 47,31 L 91,31 L 91,82 L 9,82 Z'
    fill '$folderFront'
    path 'M 9,42 L 91,42 L 91,82 L 9,82 Z'"

# Expanded groups point down, collapsed ones point right.
symbol expandSymbolLarge 10 "$(triangle 'M 15,30 L 85,30 L 50,78 Z')"
symbol collapseSymbolLarge 10 "$(triangle 'M 30,15 L 78,50 L 30,85 Z')"

# Two overlapping squares: the filled one lies behind the outlined one.
symbol behindIcon 10 "fill none stroke '$behind' stroke-width 10
    path 'M 12,12 L 62,12 L 62,62 L 12,62 Z'
    stroke none fill '$behind'
    path 'M 73,38 L 92,38 L 92,92 L 38,92 L 38,73 L 73,73 Z'"

symbol panelPreviewRefresh 16 "$(refresh "$light")"
symbol panelPreviewRefreshDark 16 "$(refresh "$dark")"

symbol paletteTrackAudioActive 16 "$(speaker "$trackActive")"
symbol paletteTrackAudioInactive 16 "$(speaker "$trackInactive" muted)"
symbol paletteTrackLockActive 16 "$(padlock "$trackActive")"
symbol paletteTrackLockInactive 16 "$(padlock "$trackInactive" open)"
