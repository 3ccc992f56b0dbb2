#!/usr/bin/env bash
# Makes the pictures of the introduction wizard and the quick-start hints
# with ImageMagick, all at 2x (@2x): the two 900 x 700 backgrounds, the
# wizard's three 900 x 560 pages (the third leaves room for the four
# resource links laid over it) and the four 900 x 700 hint pages. Run from
# anywhere; writes beside this script.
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

page QuickStartWizardElement0101@2x.png 1800 1400 260 "New Project Folder" \
    "Start with File > New Project Folder: name the project and choose its size." ""
page QuickStartWizardElement0201@2x.png 1800 1400 260 "Drawing" \
    "Pick a brush and a colour, then draw on the canvas with the mouse or a pen." ""
page QuickStartWizardElement0301@2x.png 1800 1400 260 "Panels" \
    "Ctrl+N adds a panel after the current one; the organiser reorders them." ""
page QuickStartWizardElement0401@2x.png 1800 1400 260 "Undo and save" \
    "Ctrl+Z undoes the last step, Ctrl+Shift+Z redoes it, Ctrl+S saves every panel." ""
