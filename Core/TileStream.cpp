// The tile stream: one tile's empty flag, size and raw pixels.

#include "Core/Tile.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/StringUtils.h"
#include "Base/System.h"

namespace {

// The only byte count a readable tile can have.
constexpr G3D::uint64 kTileBytes = G3D::uint64(Tile::kSize) * Tile::kSize * 4;

} // namespace

bool Tile::streamOut(G3D::BinaryOutput& output, std::string& /*error*/) const {
    const G3D::uint64 byteCount = pixels && size > 0 ? G3D::uint64(size) * G3D::uint64(size) * 4 : 0;
    output.writeUInt32(fileVersion);
    output.writeUInt8(empty ? 1 : 0);
    output.writeUInt32(static_cast<G3D::uint32>(size));
    output.writeUInt64(byteCount);
    if (byteCount > 0)
        output.writeBytes(pixels, static_cast<G3D::int64>(byteCount));
    return true;
}

bool Tile::streamIn(G3D::BinaryInput& input, std::string& error) {
    try {
        input.readUInt32(); // version: one layout so far
        const bool readEmpty = input.readUInt8() != 0;
        const G3D::uint32 readSize = input.readUInt32();
        const G3D::uint64 byteCount = input.readUInt64();
        // Any other size would break pixel addressing inside a layer.
        if (readSize != static_cast<G3D::uint32>(kSize) || byteCount != kTileBytes) {
            error += G3D::format("Tile stream: size %u with %llu bytes is not a %d x %d tile\n", readSize,
                                 static_cast<unsigned long long>(byteCount), kSize, kSize);
            return false;
        }
        input.prepareToRead(static_cast<G3D::int64>(byteCount));
        // A loaded canvas is mostly tile pixels: leaving them in the expanded
        // block spares a copy of each and the faults of a second set of pages.
        if (const auto& storage = input.expandedStorage()) {
            auto* inPlace = const_cast<uint8_t*>(input.getCArray() + input.getPosition());
            input.skip(static_cast<G3D::int64>(byteCount));
            releasePixels();
            m_pixelStorage = storage;
            pixels = inPlace;
            size = kSize;
            empty = readEmpty;
            return true;
        }
        auto* buffer = static_cast<uint8_t*>(G3D::System::malloc(byteCount));
        if (!buffer) {
            error += "Tile stream: no memory for the pixels\n";
            return false;
        }
        input.readBytes(buffer, static_cast<G3D::int64>(byteCount));
        releasePixels();
        pixels = buffer;
        size = kSize;
        empty = readEmpty;
        return true;
    } catch (const G3D::BinaryInput::EndOfData&) {
        error += "Tile stream: the data ends early\n";
        return false;
    }
}
