#pragma once
// OBJ and 3DS files that the importer mishandles, made in the tests in their
// larger forms: each costs the importer far more than its size, ends it, or
// leaves memory behind.

#include "tests/Support/ThreeDsFile.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace HostileModelFiles {

// A backslash and a CR, then no LF in the rest of the importer's 16 MiB
// read block: its line reader looks for the LF past the block.
inline std::string objBackslashCr(size_t megabytes) {
    const size_t block = size_t(16) << 20;
    std::string out = "\\\r" + std::string(block - 2, 'x');
    out += "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const size_t total = megabytes << 20;
    if (total > out.size() + 1)
        out += std::string(total - out.size() - 1, '#');
    return out + "\n";
}

// One object of a triangle and n lights, then a chunk whose length runs
// past the file: the importer stops and never frees the lights.
inline std::string threeDsLeak(size_t n) {
    using namespace ThreeDsFile;
    std::string vertices = u16(3);
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        vertices += f32(v);
    const std::string mesh = chunk(0x4100, chunk(0x4110, vertices) + chunk(0x4120, u16(1) + u16(0) + u16(1) + u16(2) + u16(0)));
    const std::string light = chunk(0x4600, f32(1) + f32(2) + f32(3));
    std::string lights;
    lights.reserve(light.size() * n);
    for (size_t i = 0; i < n; ++i)
        lights += light;
    // A light chunk claiming 2 GB.
    const std::string bad = std::string{char(0x00), char(0x46), char(0xff), char(0xff), char(0xff), char(0x7f)};
    return chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, std::string("m") + '\0' + mesh + lights + bad)));
}

// One object of a triangle and n lights (0x4600) or cameras (0x4700).
inline std::string threeDsLightsOrCameras(bool cameras, size_t n) {
    using namespace ThreeDsFile;
    std::string vertices = u16(3);
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        vertices += f32(v);
    const std::string mesh = chunk(0x4100, chunk(0x4110, vertices) + chunk(0x4120, u16(1) + u16(0) + u16(1) + u16(2) + u16(0)));
    const std::string one = cameras ? chunk(0x4700, f32(1) + f32(2) + f32(3) + f32(0) + f32(0) + f32(0) + f32(0) + f32(45))
                                    : chunk(0x4600, f32(1) + f32(2) + f32(3));
    std::string all;
    all.reserve(one.size() * n);
    for (size_t i = 0; i < n; ++i)
        all += one;
    return chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, std::string("m") + '\0' + mesh + all)));
}

// One triangle whose face list names n materials no chunk defines: a log
// line each.
inline std::string threeDsFaceMaterials(size_t n) {
    using namespace ThreeDsFile;
    std::string vertices = u16(3);
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        vertices += f32(v);
    std::string groups;
    for (size_t k = 0; k < n; ++k)
        groups += chunk(0x4130, "m" + std::to_string(k) + std::string(1, '\0') + u16(0));
    const std::string faces = chunk(0x4120, u16(1) + u16(0) + u16(1) + u16(2) + u16(0) + groups);
    return chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, std::string("m") + '\0' + chunk(0x4100, chunk(0x4110, vertices) + faces))));
}

// One object of a mesh of three vertices and `faces` faces, placed by k
// keyframe nodes that all name it: the importer's scene holds the mesh
// once, its nodes place it k times.
inline std::string threeDsNodeInstances(size_t k, uint16_t faces) {
    using namespace ThreeDsFile;
    std::string vertices = u16(3);
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        vertices += f32(v);
    std::string faceList = u16(faces);
    for (uint16_t f = 0; f < faces; ++f)
        faceList += u16(0) + u16(1) + u16(2) + u16(0);
    const std::string mesh = chunk(0x4100, chunk(0x4110, vertices) + chunk(0x4120, faceList));
    std::string nodes;
    for (size_t i = 0; i < k; ++i)
        nodes += chunk(0xB002, chunk(0xB030, u16(uint16_t(i))) +
                                   chunk(0xB010, std::string("m") + '\0' + u16(0) + u16(0) + u16(0xffff)));
    return chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, std::string("m") + '\0' + mesh)) + chunk(0xB000, nodes));
}

// One face of n corners between two saw-tooth edges that interlock: every
// convex corner's triangle holds a tooth of the other edge, so only the
// band's ends are ears and the importer walks the polygon for each ear.
inline std::string objPolygonBand(size_t n) {
    const size_t k = n / 2;
    std::string out;
    for (size_t x = 0; x < k; ++x)
        out += "v " + std::to_string(x) + (x % 2 == 0 ? " 0" : " 2") + " 0\n";
    for (size_t x = k; x-- > 0;)
        out += "v " + std::to_string(x) + (x % 2 == 0 ? " 1" : " 3") + " 0\n";
    out += "f";
    for (size_t i = 1; i <= 2 * k; ++i)
        out += " " + std::to_string(i);
    return out + "\n";
}

// One triangle and n "mtllib" lines naming files that do not exist.
inline std::string objMissingMaterialFiles(size_t n) {
    std::string out = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    for (size_t k = 0; k < n; ++k)
        out += "mtllib x" + std::to_string(k) + ".mtl\n";
    return out;
}

// m face lines of one corner behind l vertical tabs: each tab is one more
// corner to the importer, whose atoi skips it and which then steps a byte.
inline std::string objVerticalTabs(size_t l, size_t m) {
    std::string out = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const std::string line = "f " + std::string(l, '\v') + "1\n";
    for (size_t i = 0; i < m; ++i)
        out += line;
    return out;
}

// A face line of n corners, then m lines whose index 2147483648 steps past
// the line's end into the long line the importer's buffer kept (tex: as a
// texture index after a valid vertex, which the importer then reads).
inline std::string objStaleLine(size_t n, size_t m, bool tex) {
    std::string out = "v 0 0 0\nv 1 0 0\nv 2 0 0\nf";
    for (size_t i = 0; i < n; ++i)
        out += " " + std::to_string(1 + i % 3);
    out += "\n";
    const std::string tail = tex ? "f 1/2147483648\n" : "f 2147483648\n";
    for (size_t i = 0; i < m; ++i)
        out += tail;
    return out;
}

} // namespace HostileModelFiles
