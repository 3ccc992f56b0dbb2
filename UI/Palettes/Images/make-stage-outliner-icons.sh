#!/usr/bin/env bash
# Makes the icons of the stage outliner and materials palettes that no other
# palette brings, with ImageMagick, each at 1x and 2x (@2x). Run from
# anywhere; writes into StageOutliner/ beside this script.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p StageOutliner
light='#d8d8d8'
dark='#202020'
lightGreyed='#707070'
darkGreyed='#808080'

# icon NAME W H INK DRAW...: outlines in 1x coordinates, drawn at 1x and,
# through an affine scale, at 2x.
icon() {
    local name=$1 w=$2 h=$3 ink=$4
    shift 4
    for s in 1 2; do
        local suffix=""
        [ "$s" = 2 ] && suffix="@2x"
        convert -size "$((w * s))x$((h * s))" xc:none -stroke "$ink" -fill none -strokewidth "$s" \
            -draw "affine $s,0,0,$s,0,0 $*" "PNG32:StageOutliner/$name$suffix.png"
    done
}

# Row type icons, 16 x 16.
icon assetMaterialIcon 16 16 "$light" "circle 8,8 8,2 arc 4,4 10,10 180,270"
icon assetLocatorIcon 16 16 "$light" "line 8,2 8,14 line 2,8 14,8 line 4,4 12,12"
icon assetLightIcon 16 16 "$light" "circle 8,7 8,3 line 6,12 10,12 line 6,14 10,14"
icon assetDecalIcon 16 16 "$light" "rectangle 3,3 13,13 line 3,9 7,5 line 7,5 13,11"

# Row markers, 12 x 12: light for normal rows, dark for selected ones.
lock="rectangle 2,6 10,11 arc 3,1 9,9 180,360"
tick="polyline 2,6 5,9 10,3"
icon lockSymbolLight 12 12 "$light" "$lock"
icon lockSymbolDark 12 12 "$dark" "$lock"
icon lockSymbolLightGreyed 12 12 "$lightGreyed" "$lock"
icon lockSymbolDarkGreyed 12 12 "$darkGreyed" "$lock"
icon tickSymbolLight 12 12 "$light" "$tick"
icon tickSymbolDark 12 12 "$dark" "$tick"
icon tickSymbolLightGreyed 12 12 "$lightGreyed" "$tick"
icon tickSymbolDarkGreyed 12 12 "$darkGreyed" "$tick"

# Materials palette buttons, 18 x 18.
icon PaletteIconGetMaterial 18 18 "$light" "circle 6,6 6,2 line 10,10 16,16 polyline 16,11 16,16 11,16"
icon PaletteIconApplyMaterial 18 18 "$light" "circle 12,12 12,8 line 2,2 8,8 polyline 8,3 8,8 3,8"
