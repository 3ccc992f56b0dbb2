#!/usr/bin/env bash
# Makes the GL views' waiting picture with ImageMagick, at 1x and 2x (@2x):
# "Loading..." on a dark rounded plate, 344 x 70, that a view shows centred
# while it has nothing to paint yet. Run from anywhere; writes into
# WorkspaceIcons/ beside this script.
set -euo pipefail
cd "$(dirname "$0")/WorkspaceIcons"

for s in 1 2; do
    suffix=$([ "$s" = 2 ] && echo "@2x" || echo "")
    convert -size "$((344 * s))x$((70 * s))" xc:none -fill '#262626e0' \
        -draw "roundrectangle 0,0 $((344 * s - 1)),$((70 * s - 1)) $((12 * s)),$((12 * s))" \
        -font Liberation-Sans -pointsize "$((28 * s))" -fill '#d0d0d0' -gravity center \
        -annotate +0+0 "Loading..." "PNG32:loadingGLWidgetBackgroud$suffix.png"
done
