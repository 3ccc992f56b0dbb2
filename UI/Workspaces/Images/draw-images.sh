# Sourced by the make-images.sh scripts: the ImageMagick drawing they share.
# Writes relative to the current folder.
font=/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
ink='#d8d8d8'

# title NAME W H POINTS BAR_TOP BAR_WIDTH BAR_BOTTOM: the name in light grey
# on a transparent W x H strip after an orange bar, all in 1x sizes, as
# NAME.png, NAME@1_25x.png, NAME@1_5x.png and NAME@2x.png.
title() {
    local name=$1 w=$2 h=$3 points=$4 top=$5 bar=$6 bottom=$7
    local s suffix
    for s in 1 1.25 1.5 2; do
        case $s in
        1) suffix="" ;;
        2) suffix="@2x" ;;
        *) suffix="@${s/./_}x" ;;
        esac
        convert -size "$(awk "BEGIN { printf \"%d\", $w * $s }")x$(awk "BEGIN { printf \"%d\", $h * $s }")" xc:none \
            -font "$font" -pointsize "$(awk "BEGIN { print $points * $s }")" \
            -fill "$ink" -gravity west -annotate "+$(awk "BEGIN { printf \"%d\", 8 * $s }")+0" 'QUARVEL' \
            -fill '#e0a030' -draw "rectangle 0,$(awk "BEGIN { printf \"%d\", $top * $s }") $(awk "BEGIN { printf \"%d\", $bar * $s }"),$(awk "BEGIN { printf \"%d\", $bottom * $s }")" \
            "PNG32:$name$suffix.png"
    done
}

# icon NAME W H DRAW...: outlines given in 1x coordinates, drawn at 1x and,
# through an affine scale, at 2x (@2x).
icon() {
    local name=$1 w=$2 h=$3
    shift 3
    for s in 1 2; do
        local suffix=""
        [ "$s" = 2 ] && suffix="@2x"
        convert -size "$((w * s))x$((h * s))" xc:none -stroke "$ink" -fill none -strokewidth "$s" \
            -draw "affine $s,0,0,$s,0,0 $*" "PNG32:$name$suffix.png"
    done
}
