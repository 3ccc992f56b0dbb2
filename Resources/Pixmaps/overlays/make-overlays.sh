#!/usr/bin/env bash
# Makes the canvas view's overlay pictures with ImageMagick, at 1x and 2x
# (@2x): the split cell's check mark (14 x 14, a white tick the view tints)
# and the "Loading..." label (105 x 30) of a panel whose canvas is loading.
# Run from anywhere; writes beside this script.
set -euo pipefail
cd "$(dirname "$0")"

for s in 1 2; do
    suffix=$([ "$s" = 2 ] && echo "@2x" || echo "")
    convert -size "$((14 * s))x$((14 * s))" xc:none -fill none -stroke white \
        -strokewidth "$((2 * s))" \
        -draw "stroke-linecap round stroke-linejoin round polyline $((3 * s)),$((7 * s)) $((6 * s)),$((10 * s)) $((11 * s)),$((3 * s))" \
        "PNG32:checkboxTick$suffix.png"
    convert -size "$((105 * s))x$((30 * s))" xc:none -fill '#00000080' \
        -draw "roundrectangle 0,0 $((105 * s - 1)),$((30 * s - 1)) $((6 * s)),$((6 * s))" \
        -font Liberation-Sans -pointsize "$((13 * s))" -fill '#e6e6e6' -gravity center \
        -annotate +0+0 "Loading..." "PNG32:LoadingOverlay$suffix.png"
done
