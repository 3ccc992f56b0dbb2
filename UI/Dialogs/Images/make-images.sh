#!/usr/bin/env bash
# Makes the dialogs' header picture and button icons with ImageMagick:
# Media/SmallTitle at 1x, 1.25x, 1.5x and 2x, and each icon at 1x and 2x
# (@2x). Run from anywhere; writes beside this script.
set -euo pipefail
cd "$(dirname "$0")"
source ../../Workspaces/Images/draw-images.sh
mkdir -p Media WorkspaceIcons

# The header: a transparent 100 x 25 strip.
title Media/SmallTitle 100 25 12 7 2 18

# A folder with its tab.
icon WorkspaceIcons/workspaceFolderDark 18 18 "polyline 2,5 2,15 16,15 16,6 8,6 6,4 2,4 2,5"
# More: three dots in a box.
icon WorkspaceIcons/workspaceMorePaletteDark 18 18 \
    "rectangle 1,4 16,13 circle 5,9 6,9 circle 9,9 10,9 circle 13,9 14,9"

# The wizards' check box tick, light and (disabled) dim, 14 x 14.
mkdir -p Ul_Elements
tick() {
    convert -size 14x14 xc:none -fill none -stroke "$2" -strokewidth 2 -draw "polyline 3,7 6,10 11,3" PNG32:"$1"
}
tick Ul_Elements/checkboxTick.png '#e6e6e6'
tick Ul_Elements/checkboxTickDisabled.png '#5a5a5a'

# The workspace manager's row icons, 14 x 14.
mkdir -p PaletteIcons
# Set Primary: a point inside a ring.
icon PaletteIcons/centrePointIcon 14 14 "circle 7,7 12,7 circle 7,7 8,7"
icon PaletteIcons/PaletteIconMinusDark 14 14 "line 3,7 11,7"
# Duplicate: two overlapping sheets.
icon PaletteIcons/PaletteIconDuplicateDark 14 14 "rectangle 2,2 9,9 polyline 5,12 12,12 12,5"
# Export: an arrow leaving a tray; import: one entering it.
icon PaletteIcons/PaletteIconExportSmall 14 14 "polyline 2,8 2,12 12,12 12,8 line 7,9 7,2 polyline 4,5 7,2 10,5"
icon PaletteIcons/PaletteIconImportSmall 14 14 "polyline 2,8 2,12 12,12 12,8 line 7,2 7,9 polyline 4,6 7,9 10,6"

# The asset library manager's icons: rename (a pencil), merge (two arrows
# joining), add (a plus), 14 x 14, and the library (a box of files), 16 x 16.
icon PaletteIcons/PaletteIconRenameDark 14 14 "line 3,11 10,4 line 2,12 4,12 line 2,12 2,10"
icon PaletteIcons/paletteMergeLayerDark 14 14 "line 3,2 7,7 line 11,2 7,7 line 7,7 7,12"
icon PaletteIcons/PaletteIconAddDark 14 14 "line 3,7 11,7 line 7,3 7,11"
mkdir -p AssetIcons
icon AssetIcons/assetLibraryIcon 16 16 "rectangle 2,5 14,13 polyline 2,5 5,2 11,2 14,5"
