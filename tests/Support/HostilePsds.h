#pragma once
// The layered files every PSD road must refuse or read small, made by the
// test in its own folder: a FIFO named ".psd" (refused at once, never
// waited on) and a 64 x 64 PSD without layers followed by a hole to 3 GiB
// (16 KB on disk; read as its one 64 x 64 layer of grey 128).

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace HostilePsds {

inline constexpr int kSparseSide = 64;
inline constexpr uint8_t kSparseGrey = 0x80;
inline constexpr uint64_t kSparseBytes = uint64_t(3) << 30;

inline bool makeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

inline bool makeSparse(const std::string& path) {
    std::string bytes("8BPS\0\1\0\0\0\0\0\0\0\3", 14);
    const auto u32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(char((v >> shift) & 0xFF));
    };
    u32(kSparseSide);           // height
    u32(kSparseSide);           // width
    bytes.append("\0\10\0\3", 4); // depth 8, RGB
    u32(0);                     // colour mode data
    u32(0);                     // resources
    u32(0);                     // layers
    bytes.append("\0\0", 2);    // raw merged picture
    bytes.append(size_t(kSparseSide) * kSparseSide * 3, char(kSparseGrey));
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), std::streamsize(bytes.size())))
            return false;
    }
    return ::truncate(path.c_str(), off_t(kSparseBytes)) == 0;
}

} // namespace HostilePsds
