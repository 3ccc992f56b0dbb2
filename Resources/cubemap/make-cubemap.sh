#!/usr/bin/env bash
# Makes the stage's environment cube map "miramar/miramar_*.png" with
# ImageMagick: six 64 x 64 faces of a plain outdoor light, a pale blue sky
# above (+y), a warm grey ground below (-y), and the four sides running from
# sky at their top row to ground at their bottom row with the horizon in the
# middle. Face names: px nx py ny pz nz (+x -x +y -y +z -z). Run from
# anywhere; writes beside this script.
set -euo pipefail
cd "$(dirname "$0")/miramar"

sky='#b4cce6'
horizon='#e6e2d8'
ground='#6e665c'
size=64
half=$((size / 2))

side() {
    convert -size "${size}x${half}" "gradient:${sky}-${horizon}" \
        \( -size "${size}x${half}" "gradient:${horizon}-${ground}" \) -append \
        -strip "PNG24:miramar_$1.png"
}

for face in px nx pz nz; do
    side "$face"
done
convert -size "${size}x${size}" "xc:${sky}" -strip "PNG24:miramar_py.png"
convert -size "${size}x${size}" "xc:${ground}" -strip "PNG24:miramar_ny.png"
