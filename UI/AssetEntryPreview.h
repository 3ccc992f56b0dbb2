#pragma once
// The preview of one asset entry: the source's size, an audio file's length
// and codec, and a picture fitting 180 x 100 logical pixels at the palette
// screen's pixel ratio, opaque (transparent pixels laid over white), 4 bytes
// per pixel red, green, blue, 255. Made on the thumbnails thread for a copy
// of the entry, outside the entry's mutex, and stored in the entry under it:
// the interface thread, which takes that mutex, never waits for a decode.
// Library files are outside input, so a file that cannot be read leaves the
// preview without a picture.

#include "Base/Platform.h"

#include <cstdint>
#include <memory>
#include <string>

class AssetEntry;
class SimpleImage;

class AssetEntryPreview {
public:
    AssetEntryPreview() = default;

    // Fills entry->preview (made when missing) by the entry's type and
    // preview image; no other thread may reach entry meanwhile.
    static void generateAssetPreview(std::shared_ptr<AssetEntry> entry, float pixelRatio);

    // The picture's size in device pixels for a source of width x height:
    // fitted into 180 x 100, never enlarged, times the ratio.
    static void fitSize(uint32_t width, uint32_t height, float pixelRatio, int& outWidth, int& outHeight);
    // One RGBA pixel laid over white, alpha 255.
    static void overWhite(const unsigned char* rgba, unsigned char* out);

    // Pictures with more source pixels than this are not decoded: a header
    // may declare any size, and decoding would allocate it all first.
    static constexpr uint64_t kMaxSourcePixels = 64ull * 1024 * 1024;

    uint32_t width = 0;
    uint32_t height = 0;
    // Microseconds of the first audio stream as the file states it. A file
    // may state any length, so the palette shows the length of the decoded
    // samples instead.
    int64_t duration = 0;
    std::string codecName;
    std::shared_ptr<SimpleImage> image;
    float pixelRatio = 1.0f;

private:
    bool makeImagePreview(const std::string& path, float ratio);
    bool makePanelPreview(const std::string& path, float ratio);
    bool makeLayeredImagePreview(const std::string& path, float ratio);
    bool makeAudioPreview(const std::string& path);
};
