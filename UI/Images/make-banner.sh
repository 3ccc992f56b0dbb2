#!/usr/bin/env bash
# Draws the banner that PDF storyboards carry at the top right of every
# page: the program's name in white on a dark slate band, 4:1, with an
# orange rule under the name. Run from anywhere; writes beside this script.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 800x200 xc:'#2b3440' \
    -fill '#f29d38' -draw "rectangle 40,160 760,172" \
    -fill white -font DejaVu-Sans-Bold -pointsize 110 -gravity center \
    -annotate +0-12 'QUARVEL' \
    -strip Media/highResBanner.png
