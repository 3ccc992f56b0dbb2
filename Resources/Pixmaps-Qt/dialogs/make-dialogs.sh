#!/usr/bin/env bash
# Makes the pictures of the introduction wizard and the quick-start hints
# with ImageMagick, all at 2x (@2x): the two 900 x 700 backgrounds, the
# wizard's three 900 x 560 pages (the third draws a picture under each of
# the four resource hot spots, whose links and texts are laid over it) and
# the four 900 x 700 hint pages, each a title, a line and a picture of what
# it speaks of. Run from anywhere; writes beside this script.
set -euo pipefail
cd "$(dirname "$0")"
font=/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
regular=/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf

background() {
    convert -size 1800x1400 xc:'#252528' -fill '#e0a030' -draw "rectangle 0,0 1799,5" \
        -fill '#1c1c1f' -draw "rectangle 0,1290 1799,1399" PNG8:"$1"
}
background LargeWizardBackground@2x.png
background HintsWizardBackground@2x.png

# page NAME WIDTH HEIGHT TOP TITLE LINE1 LINE2: a title and two lines of text.
page() {
    convert -size "$2x$3" xc:none -font "$font" -pointsize 64 -fill '#eeeeee' -annotate +100+"$4" "$5" \
        -font "$regular" -pointsize 34 -fill '#b3b3b3' -annotate +100+$(($4 + 90)) "$6" \
        -annotate +100+$(($4 + 140)) "$7" PNG32:"$1"
}
page welcomeWizardElement0101@2x.png 1800 1120 200 "Welcome to Quarvel" \
    "Draw storyboards panel by panel, in layers, with brushes made for sketching," \
    "and play them back as an animatic."
page welcomeWizardElement0201@2x.png 1800 1120 200 "Projects and panels" \
    "A project is a folder of panels. The organiser orders them, the canvas draws them," \
    "and every change is one undo step."
page welcomeWizardElement0301@2x.png 1800 1120 170 "Where to learn more" "" ""

# Shapes drawn onto a page: draw FILE ARGS... runs the ImageMagick drawing
# arguments over the file in place.
draw() {
    local file="$1"
    shift
    convert "$file" "$@" PNG32:"$file"
}
# curve X0 Y0 X1 Y1 X2 Y2 X3 Y3: an open cubic curve as 32 round-capped
# line pieces (this ImageMagick closes a stroked path or a long polyline).
curve() {
    awk -v a="$*" 'BEGIN { split(a, p, " "); out = "stroke-linecap round";
        for (i = 0; i <= 32; i++) { t = i / 32; u = 1 - t;
            x = u*u*u*p[1] + 3*u*u*t*p[3] + 3*u*t*t*p[5] + t*t*t*p[7];
            y = u*u*u*p[2] + 3*u*u*t*p[4] + 3*u*t*t*p[6] + t*t*t*p[8];
            if (i > 0) out = out sprintf(" line %.1f,%.1f %.1f,%.1f", px, py, x, y);
            px = x; py = y }
        print out }'
}
tile='#34343a'
edge='#55555c'
paper='#e4e4e8'
ink='#2a2a30'
accent='#e0a030'
sky='#66daf3'

# The four resource hot spots of the third page, in page pixels at 2x:
# (50, 195), (472, 195), (50, 397), (472, 397), each 380 x 105.
spot() { # spot X Y: the tile under the hot spot at page (X, Y)
    local x=$(($1 * 2)) y=$(($2 * 2))
    echo "roundrectangle $x,$y $((x + 759)),$((y + 209)) 18,18"
}
draw welcomeWizardElement0301@2x.png -fill "$tile" -stroke "$edge" -strokewidth 3 \
    -draw "$(spot 50 195)" -draw "$(spot 472 195)" -draw "$(spot 50 397)" -draw "$(spot 472 397)" \
    -stroke none \
    -fill "$ink" -draw "roundrectangle 300,412 660,578 10,10" \
    -fill "$accent" -draw "polygon 445,445 445,545 530,495" \
    -fill "$paper" -draw "rectangle 316,420 332,432" -draw "rectangle 316,558 332,570" \
    -draw "rectangle 628,420 644,432" -draw "rectangle 628,558 644,570" \
    -fill "$paper" -draw "rectangle 984,430 1136,530" -draw "rectangle 1156,430 1308,530" \
    -draw "rectangle 1328,430 1480,530" -draw "rectangle 1500,430 1652,530" \
    -fill none -stroke "$ink" -strokewidth 5 \
    -draw "$(curve 1000 510 1040 450 1090 500 1120 450)" -draw "circle 1232,480 1262,480" \
    -draw "line 1344,515 1464,445" -draw "$(curve 1516 515 1560 440 1600 520 1636 450)" \
    -stroke none -fill "$accent" -draw "rectangle 984,545 1652,555" \
    -fill "$paper" -draw "rectangle 330,820 530,980" -draw "rectangle 560,820 760,980" \
    -fill "$edge" -draw "rectangle 354,850 506,858" -draw "rectangle 354,880 506,888" \
    -draw "rectangle 354,910 470,918" -draw "rectangle 584,850 736,858" -draw "rectangle 584,880 700,888" \
    -draw "rectangle 584,910 736,918" -draw "rectangle 584,940 680,948" \
    -fill "$sky" -draw "roundrectangle 1010,820 1330,930 28,28" -draw "polygon 1060,925 1060,975 1110,925" \
    -fill "$accent" -draw "roundrectangle 1320,880 1640,985 28,28" -draw "polygon 1590,980 1590,1000 1560,980" \
    -fill "$ink" -draw "circle 1110,875 1124,875" -draw "circle 1170,875 1184,875" -draw "circle 1230,875 1244,875"

page QuickStartWizardElement0101@2x.png 1800 1400 260 "Projects" \
    "A project is a folder of panels: File > New Project Folder makes one, File > Open Project opens one." ""
draw QuickStartWizardElement0101@2x.png -stroke none \
    -fill "$accent" -draw "roundrectangle 560,560 820,660 20,20" -draw "roundrectangle 560,610 1240,1100 28,28" \
    -fill "$paper" -draw "rectangle 640,700 860,860" -draw "rectangle 900,700 1120,860" \
    -draw "rectangle 640,900 860,1060" -draw "rectangle 900,900 1120,1060" \
    -fill none -stroke "$ink" -strokewidth 6 \
    -draw "$(curve 660 840 700 740 760 820 840 720)" -draw "circle 1010,780 1050,780" \
    -draw "line 660,1040 840,920" -draw "$(curve 920 1040 980 930 1040 1050 1100 930)"
page QuickStartWizardElement0201@2x.png 1800 1400 260 "Drawing" \
    "Pick a brush and a colour, then draw on the canvas with the mouse or a pen." ""
draw QuickStartWizardElement0201@2x.png -stroke none \
    -fill "$paper" -draw "rectangle 300,520 1300,1140" \
    -fill none -stroke "$ink" -strokewidth 14 -draw "$(curve 380 1000 560 640 800 1060 1000 700)" \
    -stroke "#c83c3c" -strokewidth 22 -draw "$(curve 500 620 700 760 900 600 1200 720)" \
    -stroke none -fill "$ink" -draw "circle 1420,600 1470,600" -fill "#c83c3c" -draw "circle 1420,740 1470,740" \
    -fill "#3c64c8" -draw "circle 1420,880 1470,880" -fill "$accent" -draw "circle 1420,1020 1470,1020"
page QuickStartWizardElement0301@2x.png 1800 1400 260 "Panels" \
    "Ctrl+N adds a panel after the current one; the organiser reorders them." ""
draw QuickStartWizardElement0301@2x.png -stroke none \
    -fill "$paper" -draw "rectangle 160,640 500,880" -draw "rectangle 560,640 900,880" \
    -draw "rectangle 960,640 1300,880" \
    -fill none -stroke "$accent" -strokewidth 10 -draw "rectangle 950,630 1310,890" \
    -stroke "$ink" -strokewidth 6 -draw "$(curve 200 840 260 700 360 820 460 690)" \
    -draw "circle 730,760 790,760" -draw "line 1000,840 1260,690" \
    -stroke "$edge" -strokewidth 6 -fill "$tile" -draw "rectangle 1360,640 1700,880" \
    -stroke none -fill "$paper" -draw "rectangle 1516,690 1544,830" -draw "rectangle 1460,746 1600,774" \
    -fill "$edge" -draw "rectangle 160,920 500,940" -draw "rectangle 560,920 900,940" \
    -draw "rectangle 960,920 1300,940"
page QuickStartWizardElement0401@2x.png 1800 1400 260 "Undo and save" \
    "Ctrl+Z undoes the last step, Ctrl+Shift+Z redoes it, Ctrl+S saves every panel." ""
draw QuickStartWizardElement0401@2x.png \
    -fill none -stroke "$paper" -strokewidth 24 -draw "$(curve 660 900 640 600 360 600 330 820)" \
    -draw "$(curve 760 900 780 600 1060 600 1090 820)" \
    -stroke none -fill "$paper" -draw "polygon 270,790 390,790 330,880" -draw "polygon 1030,790 1150,790 1090,880" \
    -fill "$accent" -draw "roundrectangle 1280,600 1640,960 24,24" \
    -fill "$ink" -draw "rectangle 1350,600 1570,740" -fill "$paper" -draw "rectangle 1360,820 1560,940" \
    -fill "$accent" -draw "rectangle 1500,620 1540,720"
