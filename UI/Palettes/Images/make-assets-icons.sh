#!/usr/bin/env bash
# Makes the Asset Libraries palette's tool bar, tree branch and asset type
# icons with ImageMagick, each at 1x and 2x (@2x). Run from anywhere; writes
# beside this script.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p PaletteIcons AssetIcons
ink='#d8d8d8'

# icon FOLDER NAME W H DRAW...: outlines in 1x coordinates, drawn at 1x and,
# through an affine scale, at 2x.
icon() {
    local folder=$1 name=$2 w=$3 h=$4
    shift 4
    for s in 1 2; do
        local suffix=""
        [ "$s" = 2 ] && suffix="@2x"
        convert -size "$((w * s))x$((h * s))" xc:none -stroke "$ink" -fill none -strokewidth "$s" \
            -draw "affine $s,0,0,$s,0,0 $*" "PNG32:$folder/$name$suffix.png"
    done
}
# Refresh: an open circle with an arrow head.
icon PaletteIcons PaletteIconRefresh 18 18 "arc 4,4 14,14 30,330 polyline 14,3 14,7 10,7"
# Manage: three shelves.
icon PaletteIcons PaletteIconManage 18 18 "rectangle 3,3 15,15 line 3,7 15,7 line 3,11 15,11"
# New folder: a folder with a plus.
icon PaletteIcons PaletteIconNewFolder 25 18 "polyline 4,4 9,4 11,6 18,6 18,15 4,15 4,4 line 21,2 21,8 line 18,5 24,5"
# Rename: a pen over a line.
icon PaletteIcons PaletteIconRename 18 18 "line 4,14 14,4 line 3,16 15,16"
# Finder: a magnifier.
icon PaletteIcons PaletteIconFinder 18 18 "circle 8,8 8,3 line 12,12 16,16"
# Tree branches: closed points right, open points down.
icon PaletteIcons collapseSymbolTree 10 10 "polyline 3,2 7,5 3,8"
icon PaletteIcons expandSymbolTree 10 10 "polyline 2,3 5,7 8,3"
# Asset types.
icon AssetIcons assetFolderIcon 16 16 "polyline 2,3 6,3 8,5 14,5 14,13 2,13 2,3"
icon AssetIcons assetPanelIcon 16 16 "rectangle 2,4 14,12 line 5,9 8,6 line 8,6 11,9"
icon AssetIcons assetImageIcon 16 16 "rectangle 2,3 14,13 polyline 3,12 7,7 10,10 13,6"
icon AssetIcons assetLayeredImageIcon 16 16 "rectangle 2,2 10,10 rectangle 6,6 14,14"
icon AssetIcons assetGeometryIcon 16 16 "polyline 8,2 14,5 14,11 8,14 2,11 2,5 8,2 line 8,8 8,14 line 2,5 8,8 line 14,5 8,8"
icon AssetIcons assetAudioIcon 16 16 "polyline 3,6 6,6 9,3 9,13 6,10 3,10 3,6 arc 9,5 14,11 -60,60"
