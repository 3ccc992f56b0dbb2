/*
 * Builds the bytes of a 3DS file in memory from the inside out, with length-prefixed chunks nested
 * inside one main chunk, and returns them without touching the disk.
 */
#pragma once
// 3DS files written in the tests: one-triangle objects and, when asked, a
// keyframe node for each, every node the child of the one before.

#include <cstdint>
#include <string>

namespace ThreeDsFile {

// The length counts the six header bytes too, so an empty payload gives 6. Both header fields go
// low byte first on any host.
inline std::string chunk(uint16_t id, const std::string& payload) {
    const uint32_t length = uint32_t(payload.size() + 6);
    std::string out;
    out += char(id & 0xff);
    out += char(id >> 8);
    for (int b = 0; b < 4; ++b)
        out += char((length >> (8 * b)) & 0xff);
    return out + payload;
}

inline std::string u16(uint16_t value) { return std::string{char(value & 0xff), char(value >> 8)}; }

inline std::string f32(float value) {
    uint32_t bits;
    static_assert(sizeof bits == sizeof value);
    __builtin_memcpy(&bits, &value, sizeof bits);
    std::string out;
    for (int b = 0; b < 4; ++b)
        out += char((bits >> (8 * b)) & 0xff);
    return out;
}

inline std::string objects(size_t count, size_t nodes = 0) {
    std::string vertices = u16(3);
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        vertices += f32(v);
    const std::string faces = u16(1) + u16(0) + u16(1) + u16(2) + u16(0);
    const std::string mesh = chunk(0x4100, chunk(0x4110, vertices) + chunk(0x4120, faces));
    std::string editor;
    for (size_t i = 0; i < count; ++i)
        editor += chunk(0x4000, "o" + std::to_string(i) + std::string(1, '\0') + mesh);
    std::string keyframes;
    for (size_t i = 0; i < nodes; ++i) {
        // Names repeat when nodes outnumber objects: with two objects, node 3 names "o1". Without
        // objects the test on count avoids a modulo by zero.
        const std::string name = "o" + std::to_string(count ? i % count : 0) + std::string(1, '\0');
        // For the first node i - 1 wraps and the cast leaves 0xFFFF, meaning no parent.
        keyframes += chunk(0xB002, chunk(0xB010, name + u16(0) + u16(0) + u16(uint16_t(i - 1))));
    }
    std::string main = chunk(0x3D3D, editor);
    if (nodes)
        main += chunk(0xB000, keyframes);
    return chunk(0x4D4D, main);
}

} // namespace ThreeDsFile
