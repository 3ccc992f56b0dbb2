#!/usr/bin/env bash
# Makes the export dialog's PDF layout thumbnails (landscape grid and full
# page 250 x 180, portrait detailed 180 x 250), its logo button's icon and
# the asset reference manager's menu button icon with ImageMagick.
# Run from anywhere; writes beside this script.
set -euo pipefail
cd "$(dirname "$0")"
source ../../Workspaces/Images/draw-images.sh
mkdir -p Media PaletteIcons
# No creation dates in the files, so a rerun gives the same bytes.
strip=(-define png:exclude-chunks=date,time)
paper='#e8e8e8'
frame='#707070'
text='#a8a8a8'

# page NAME W H MVG: a sheet with a header line, then the drawing (panels
# filled light grey, text lines in a darker grey).
page() {
    convert -size "${2}x${3}" xc:none -fill "$paper" -stroke '#9a9a9a' \
        -draw "rectangle 4,4 $(($2 - 5)),$(($3 - 5))" -stroke "$text" -strokewidth 2 -draw "line 14,15 70,15" \
        -strokewidth 1 -draw "$4" "${strip[@]}" "PNG32:Media/$1.png"
}
panel() { echo "fill '#cfcfcf' stroke '$frame' rectangle $1,$2 $3,$4 "; }
lines() { # lines X Y WIDTH COUNT: text lines 6 pixels apart
    local i
    for ((i = 0; i < $4; i++)); do echo "stroke '$text' line $1,$(($2 + 6 * i)) $(($1 + $3 - 8 * (i % 2))),$(($2 + 6 * i)) "; done
}

# Landscape grid: three panels by two rows, each with two text lines.
grid=""
for row in 0 1; do
    for col in 0 1 2; do
        x=$((16 + col * 76)) y=$((28 + row * 72))
        grid+="$(panel $x $y $((x + 66)) $((y + 38))) $(lines $x $((y + 46)) 60 2) "
    done
done
page pdfLayoutTemplateB01Thumbnail 250 180 "$grid"
# Full page: one panel over the page with a caption.
page pdfLayoutTemplateC01Thumbnail 250 180 "$(panel 16 26 233 148) $(lines 16 158 120 2)"
# Portrait detailed: four rows of a panel with its texts beside it.
rows=""
for row in 0 1 2 3; do
    y=$((28 + row * 54))
    rows+="$(panel 14 $y 84 $((y + 40))) $(lines 94 $((y + 4)) 72 5) "
done
page pdfLayoutTemplateA01Thumbnail 180 250 "$rows"

# The logo button: an arrow into a tray, 14 x 14; the reference rows' menu:
# three dots, 18 x 18.
icon PaletteIcons/PaletteIconImportDark 14 14 "polyline 2,8 2,12 12,12 12,8 line 7,2 7,9 polyline 4,6 7,9 10,6"
convert -size 18x18 xc:none -stroke "$ink" -fill "$ink" -draw "circle 4,9 5,9 circle 9,9 10,9 circle 14,9 15,9" \
    "${strip[@]}" PNG32:PaletteIcons/PaletteIconMoreDark.png
