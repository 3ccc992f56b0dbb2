#!/usr/bin/env bash
# Makes the welcome page's pictures with ImageMagick, all at 2x (@2x): the
# 900 x 500 background, the logo, the two large entries' pictures with their
# hover variants, and the four small entries' icons. Run from anywhere;
# writes beside this script.
set -euo pipefail
cd "$(dirname "$0")"
font=/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
regular=/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf

# Background: a dark vertical gradient under a thin accent line.
convert -size 1800x1000 gradient:'#3a3a3e-#1e1e21' -fill '#e0a03060' -draw "rectangle 0,0 1799,3" \
    PNG32:WelcomeBackground@2x.png

# Logo: 400 x 76 at 1x.
convert -size 800x152 xc:none -fill '#e0a030' -draw "rectangle 80,40 92,112" \
    -font "$font" -pointsize 60 -fill '#eeeeee' -annotate +108+104 'QUARVEL' \
    -font "$regular" -pointsize 24 -fill '#999999' -annotate +430+104 'storyboards and animatics' \
    PNG32:WelcomeLogo@2x.png

# picture NAME LABEL COLOUR: a 230 x 150 card with a play or download mark.
picture() {
    local name=$1 mark=$2 colour=$3
    convert -size 460x300 xc:'#2b2b2f' -fill none -stroke "$colour" -strokewidth 6 \
        -draw "roundrectangle 6,6 453,293 24,24" -fill "$colour" -stroke none -draw "$mark" \
        PNG32:"$name"
}
play="polygon 200,100 200,200 290,150"
download="rectangle 215,80 245,170 polygon 180,160 280,160 230,215 rectangle 170,225 290,235"
picture WelcomeTutorialVideo@2x.png "$play" '#9a9aa0'
picture WelcomeTutorialVideoOver@2x.png "$play" '#e0a030'
picture WelcomeDownloadExample@2x.png "$download" '#9a9aa0'
picture WelcomeDownloadExampleOver@2x.png "$download" '#e0a030'

# icon NAME DRAW: a 40 x 40 round icon.
icon() {
    convert -size 80x80 xc:none -fill '#3c3c42' -stroke '#bbbbbb' -strokewidth 3 -draw "circle 40,40 40,3" \
        -fill none -stroke '#dddddd' -strokewidth 4 -draw "$2" PNG32:"$1"
}
icon WelcomeHelpPageIcon@2x.png "rectangle 26,20 54,60 line 32,32 48,32 line 32,40 48,40 line 32,48 44,48"
icon WelcomeWhatsNewPageIcon@2x.png "polygon 40,18 46,34 62,34 49,44 54,60 40,50 26,60 31,44 18,34 34,34"
icon WelcomeForumIcon@2x.png "roundrectangle 20,24 60,50 6,6 polyline 30,50 28,60 40,50"
icon WelcomeBugsIcon@2x.png "ellipse 40,44 12,16 0,360 line 28,36 18,30 line 52,36 62,30 line 28,50 18,56 line 52,50 62,56"
