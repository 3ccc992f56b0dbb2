#!/usr/bin/env bash
# Builds make-default-resources.cpp against a build's Core and Base libraries
# and runs it, writing the default swatches, the default brush library and
# the primitive asset library into Resources/.
# Usage: make-default-resources.sh [BUILD_FOLDER]   (default: build)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$repo/build}" && pwd)"
cmake --build "$build" --target QuarvelCore -j3 >/dev/null
libs="$(dirname "$(find "$build" -name 'libQuarvelCore.so' -print -quit)")"
tool="$(mktemp -d)/make-default-resources"
trap 'rm -rf "$(dirname "$tool")"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra -I"$repo" "$here/make-default-resources.cpp" \
    -L"$libs" -Wl,-rpath,"$libs" -lQuarvelCore -lQuarvelBase -o "$tool"
"$tool" "$repo/Resources"
