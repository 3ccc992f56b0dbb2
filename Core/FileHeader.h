#pragma once
// The layout shared by the project and panel files: a fixed-size header that
// starts with a tag naming the kind and version ("ZQZ-004 "), zero-padded to
// its size, and blocks closed by an end marker.

#include "Base/BinaryOutput.h"
#include "Base/StringUtils.h"

#include <cstring>
#include <string>

namespace FileHeader {

constexpr int kBytes = 1024;
// Closes a block: a block without it was cut short.
constexpr const char* kEndMarker = " OK!";

// The tag that opens a header of the kind ("ZQZ", "ZQN") and version.
inline std::string tag(const char* kind, int version) { return G3D::format("%s-%03d ", kind, version); }
// Whether a tag read from a header names the kind.
inline bool isTagOf(const std::string& tag, const char* kind) { return tag.compare(0, std::strlen(kind), kind) == 0; }
// Zeros up to the header's size, counted from start.
inline void pad(G3D::BinaryOutput& output, G3D::int64 start) {
    while (output.size() - start < kBytes)
        output.writeUInt8(0);
}

} // namespace FileHeader
