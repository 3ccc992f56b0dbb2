/*
 * Keeps brush images in memory under uuid strings and moves them to and from CBOR maps. Three
 * containers work together: images by uuid, labels by uuid, and an index from content hash to
 * uuid, so a lookup by hash takes two steps. Both ways of adding fill all three, and clearing
 * empties them together. Saving writes the images the caller lists as used. Loading reads such a
 * map back through the same routine that decodes a single texture, and data that ends early
 * surfaces as an exception caught at the two loading entry points.
 */
#include "Core/BrushTextures.h"

#include "Base/System.h"
#include "Core/CBOR.h"
#include "Core/Guid.h"
#include "Core/Log.h"
#include "Core/SimpleImage.h"

#include <vector>

namespace {

// Keys and values of a texture's map in the library file.
const char* const keyTextureLabel = "label";
const char* const keySize = "size";
const char* const keyWidth = "width";
const char* const keyHeight = "height";
const char* const keyCompression = "compression";
const char* const keyData = "data";
const char* const compressionZlib = "zlib";
const char* const compressionNone = "";
constexpr int textureCompressionLevel = 4;
// Must equal the number of key and value pairs that save writes per texture: label, size, width,
// height, compression and data.
constexpr G3D::uint64 textureMapPairs = 6;

// Built byte by byte, so the result does not depend on the machine's byte order or on alignment:
// 0x34, 0x12 gives 0x1234.
G3D::uint32 read16LE(const unsigned char* p) { return G3D::uint32(p[0]) | (G3D::uint32(p[1]) << 8); }

// Widens through signed char, so 0x7F stays 0x7F but 0x80 becomes 0xFFFFFF80. The explicit type
// gives the same hash on platforms where plain char is unsigned.
G3D::uint32 signExtend(unsigned char byte) {
    return static_cast<G3D::uint32>(static_cast<G3D::int32>(static_cast<signed char>(byte)));
}

// Mixes four bytes per round, then the 1 to 3 left over: 7 bytes make one round and a tail of 3.
// All arithmetic relies on unsigned 32-bit wrap-around. Null or empty input gives 0.
G3D::uint32 superFastHash(const unsigned char* bytes, G3D::uint32 length) {
    if (!bytes || length == 0)
        return 0;
    G3D::uint32 hash = length;
    const G3D::uint32 tail = length & 3;
    for (G3D::uint32 blocks = length >> 2; blocks > 0; --blocks, bytes += 4) {
        hash += read16LE(bytes);
        const G3D::uint32 mixed = (read16LE(bytes + 2) << 11) ^ hash;
        hash = (hash << 16) ^ mixed;
        hash += hash >> 11;
    }
    switch (tail) {
    case 3:
        hash += read16LE(bytes);
        hash ^= hash << 16;
        hash ^= signExtend(bytes[2]) << 18;
        hash += hash >> 11;
        break;
    case 2:
        hash += read16LE(bytes);
        hash ^= hash << 11;
        hash += hash >> 17;
        break;
    // For the single byte 0x01 the hash starts at the length 1, becomes 2, then 2 ^ 2048 = 2050,
    // then 2050 + 1025 = 3075, before the final mixing.
    case 1:
        hash += signExtend(bytes[0]);
        hash ^= hash << 10;
        hash += hash >> 1;
        break;
    default: break;
    }
    // The last bytes read have passed through few steps so far; these shifts spread their
    // influence over the whole word.
    hash ^= hash << 3;
    hash += hash >> 5;
    hash ^= hash << 4;
    hash += hash >> 17;
    hash ^= hash << 25;
    hash += hash >> 6;
    return hash;
}

// The pixel count, 0 unless both sides are positive.
G3D::uint64 pixelCount(G3D::int64 width, G3D::int64 height) {
    // Widened before multiplying: two 32-bit sides give a product below 2^62, which cannot
    // overflow.
    return width > 0 && height > 0 ? G3D::uint64(width) * G3D::uint64(height) : 0;
}

// A texture holds whole pixels of 1 to 4 channels.
bool wholePixels(G3D::uint64 bytes, G3D::uint64 pixels) {
    // For 64 x 64, 4096 pixels, 16384 bytes pass as 4 channels, 10000 fail on the remainder and
    // 20480 fail as 5 channels. Testing pixels first also keeps the division from dividing by
    // zero.
    return pixels > 0 && bytes > 0 && bytes % pixels == 0 && bytes / pixels <= 4;
}

// Pairs System::malloc with System::free, so the buffer is released when readTexture returns early
// or a read throws.
struct FreeBuffer {
    void operator()(unsigned char* p) const { G3D::System::free(p); }
};

} // namespace

BrushTextures::BrushTextures() = default;

BrushTextures::~BrushTextures() = default;

G3D::uint32 BrushTextures::contentHash(const SimpleImage& image) {
    return superFastHash(image.data, static_cast<G3D::uint32>(image.size));
}

// With dedup set, content whose hash is already indexed returns the existing uuid, and the new
// image and label are dropped. The returned reference is to the key inside m_images, so it must
// not be used after clear().
const std::string& BrushTextures::add(std::shared_ptr<SimpleImage>& image, const std::string& label, bool dedup) {
    // A null image shares hash 0 with an empty one.
    const G3D::uint32 hash = image ? contentHash(*image) : 0;
    if (dedup) {
        const auto known = m_contentIndex.find(hash);
        if (known != m_contentIndex.end()) {
            const auto stored = m_images.find(known->second);
            // An index entry counts only while m_images still holds its uuid; otherwise the image
            // is added as new.
            if (stored != m_images.end())
                return stored->first;
        }
    }
    std::string uuid;
    Guid::create(uuid, false);
    const auto entry = m_images.emplace(uuid, image).first;
    m_labels[uuid] = label;
    m_contentIndex[hash] = uuid;
    return entry->first;
}

// Keeps the uuid given and does not look for equal content, so references to that uuid still
// resolve. When two uuids hold the same content, the hash index points to the one added last.
bool BrushTextures::add(std::shared_ptr<SimpleImage>& image, const std::string& label, const std::string& uuid) {
    m_images.emplace(uuid, image);
    m_labels[uuid] = label;
    m_contentIndex[image ? contentHash(*image) : 0] = uuid;
    return true;
}

std::shared_ptr<SimpleImage> BrushTextures::get(const std::string& uuid) const {
    const auto found = m_images.find(uuid);
    return found == m_images.end() ? nullptr : found->second;
}

// Null can mean an unknown hash or an entry that was stored with a null image.
std::shared_ptr<SimpleImage> BrushTextures::get(unsigned int hash) const {
    const auto found = m_contentIndex.find(hash);
    return found == m_contentIndex.end() ? nullptr : get(found->second);
}

bool BrushTextures::getUuid(unsigned int hash, std::string& uuid) const {
    const auto found = m_contentIndex.find(hash);
    if (found == m_contentIndex.end()) {
        // Clears the output on failure, whereas getLabel leaves its output untouched.
        uuid.clear();
        return false;
    }
    uuid = found->second;
    return true;
}

bool BrushTextures::getLabel(const std::string& uuid, std::string& label) const {
    const auto found = m_labels.find(uuid);
    if (found == m_labels.end())
        return false;
    label = found->second;
    return true;
}

void BrushTextures::clear() {
    m_images.clear();
    m_labels.clear();
    m_contentIndex.clear();
}

void BrushTextures::save(CBOROutput& output, const std::unordered_set<std::string>& used) const {
    struct Written {
        const std::string* uuid;
        const SimpleImage* image;
        // Null when compression failed: the pixels are then written as they
        // are, which the reader accepts, rather than losing the texture.
        std::shared_ptr<SimpleImage> compressed;
    };
    // The map's entry count is written before its entries, so the textures to write are gathered
    // first. The raw pointers stay valid because nothing changes m_images during the call.
    std::vector<Written> textures;
    for (const auto& [uuid, image] : m_images) {
        logStream() << "BrushTextures::save " << uuid << "\n";
        if (!used.count(uuid) || !image || !image->data || image->size == 0)
            continue;
        textures.push_back({&uuid, image.get(), image->compressZ(textureCompressionLevel)});
    }
    logStream() << "BrushTextures::save " << used.size() << " " << textures.size() << "\n";

    output.writeMapStart(textures.size());
    for (const Written& t : textures) {
        output.writeString(*t.uuid);
        output.writeMapStart(textureMapPairs);
        std::string label;
        // Without a stored label the fresh string stays empty, and the pair is still written to
        // keep the count right.
        getLabel(*t.uuid, label);
        output.writeString(keyTextureLabel);
        output.writeString(label);
        output.writeString(keySize);
        // This is the uncompressed size even when the data is compressed; readTexture needs it to
        // decompress and to check the result.
        output.writeInt(t.image->size, CBORMajorUnsignedInt);
        output.writeString(keyWidth);
        output.writeInt(static_cast<G3D::uint64>(t.image->width), CBORMajorUnsignedInt);
        output.writeString(keyHeight);
        output.writeInt(static_cast<G3D::uint64>(t.image->height), CBORMajorUnsignedInt);
        output.writeString(keyCompression);
        output.writeString(t.compressed ? compressionZlib : compressionNone);
        output.writeString(keyData);
        const SimpleImage& stored = t.compressed ? *t.compressed : *t.image;
        output.writeBytes(stored.data, static_cast<size_t>(stored.size));
        output.writeMapEnd();
    }
    output.writeMapEnd();
}

// Adds to what is already held, without clearing it. A value that is not a map is skipped and
// counts as success, as does a texture that fails to decode. On data that ends early it returns
// false, but textures added before that point stay.
bool BrushTextures::load(CBORInput& input) {
    try {
        input.readHeader();
        if (!input.isMap()) {
            input.skipValue();
            return true;
        }
        const G3D::uint64 pairs = input.readMapSize();
        logStream() << "BrushTextures::load " << pairs << "\n";
        for (G3D::uint64 i = 0; i < pairs; ++i) {
            std::string uuid;
            if (!input.readTextKey(uuid))
                continue;
            input.readHeader();
            if (!input.isMap()) {
                logStream() << "BrushTextures::load - Unknown Key: " << uuid << "\n";
                input.skipValue();
                continue;
            }
            std::string label;
            std::shared_ptr<SimpleImage> image = readTexture(input, label);
            if (image)
                add(image, label, uuid);
        }
        return true;
    } catch (const G3D::BinaryInput::EndOfData&) {
        logStream() << "BrushTextures::load - data ends early\n";
        // Moves to the end so that a caller reading on finds no more data instead of resuming
        // inside a broken item.
        input.setPosition(input.getLength());
        return false;
    }
}

std::shared_ptr<SimpleImage> BrushTextures::loadTexture(CBORInput& input, std::string& label) {
    try {
        return readTexture(input, label);
    } catch (const G3D::BinaryInput::EndOfData&) {
        logStream() << "BrushTextures::loadTexture - data ends early\n";
        // Nothing after a broken item can be trusted: the callers stop too.
        input.setPosition(input.getLength());
        return nullptr;
    }
}

// Expects the map's header to have been read already. Keys may come in any order, because sizes
// and compression are checked only after the loop; a repeated key replaces the earlier value.
// Unknown keys and values of the wrong type are skipped.
std::shared_ptr<SimpleImage> BrushTextures::readTexture(CBORInput& input, std::string& label) {
    G3D::uint64 expectedSize = 0;
    G3D::int32 width = 0;
    G3D::int32 height = 0;
    std::string compression;
    std::unique_ptr<unsigned char, FreeBuffer> bytes;
    G3D::uint64 byteCount = 0;
    const G3D::uint64 pairs = input.readMapSize();
    for (G3D::uint64 i = 0; i < pairs; ++i) {
        std::string key;
        if (!input.readTextKey(key))
            continue;
        input.readHeader();
        if (key == keyTextureLabel && input.isString()) {
            label = input.readString();
        } else if (key == keySize && input.isInt()) {
            expectedSize = static_cast<G3D::uint64>(input.readInt64());
        } else if (key == keyWidth && input.isInt()) {
            width = input.readInt32();
        } else if (key == keyHeight && input.isInt()) {
            height = input.readInt32();
        } else if (key == keyCompression && input.isString()) {
            compression = input.readString();
        } else if (key == keyData && input.isBytes()) {
            // readBytesSize has checked the length against the data left.
            const G3D::uint64 length = input.readBytesSize();
            bytes.reset(length ? static_cast<unsigned char*>(G3D::System::malloc(static_cast<size_t>(length)))
                               : nullptr);
            // When allocation fails the bytes are still stepped over, keeping the input at the
            // next key; the zero count then makes the result null.
            if (length && !bytes) {
                input.skipBytes();
                byteCount = 0;
            } else {
                input.readBytes(bytes.get());
                byteCount = length;
            }
        } else {
            logStream() << "BrushTextures::loadTexture - Unknown Key: " << key << "\n";
            input.skipValue();
        }
    }
    logStream() << "BrushTextures::loadTexture " << label << "\n";
    const G3D::uint64 pixels = pixelCount(width, height);
    if (!bytes || byteCount == 0 || pixels == 0)
        return nullptr;

    // The buffer's ownership passes to the image here, so the failing returns below drop it along
    // with the image.
    auto image = std::make_shared<SimpleImage>(bytes.release(), static_cast<size_t>(byteCount), width, height, false);
    if (compression == compressionZlib) {
        // The order matters: the claimed size is checked against the dimensions before decompressZ
        // gets it, so at most 4 bytes per pixel are asked for. Afterwards the actual size must
        // match exactly.
        if (!wholePixels(expectedSize, pixels) || !image->decompressZ(static_cast<size_t>(expectedSize)) ||
            image->size != expectedSize) {
            logStream() << "BrushTextures::loadTexture - Bad Data: " << label << "\n";
            return nullptr;
        }
    } else if (compression == compressionNone) {
        if (!wholePixels(image->size, pixels)) {
            logStream() << "BrushTextures::loadTexture - Bad Data: " << label << "\n";
            return nullptr;
        }
    } else {
        logStream() << "BrushTextures::loadTexture - Unknown Compression: " << compression << "\n";
        return nullptr;
    }
    return image;
}
