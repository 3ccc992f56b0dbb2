#pragma once
// One node of the asset-library tree shown by the assets palette: a library,
// a folder or an asset file. Shared through shared pointers; the palette
// takes the entry's mutex while it reads, copies or refreshes it.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

class AssetEntryPreview;

enum AssetEntryType : int32_t {
    AssetEntryTypeUnknown = 0,
    AssetEntryTypeLibrary = 1,
    AssetEntryTypeGroup = 2,
    AssetEntryTypePanel = 3,
    AssetEntryTypeImage = 4,
    AssetEntryTypeLayeredImage = 5,
    AssetEntryTypeGeometry = 6,
    AssetEntryTypeAudio = 7,
};

class AssetEntry {
public:
    AssetEntry() = default;
    // Copies every field under the source's mutex; the children stay the
    // very entries of the source. The copy has a mutex of its own.
    AssetEntry(const AssetEntry& source);
    AssetEntry& operator=(const AssetEntry&) = delete;

    // The type's name; "Unknown" outside 1 to 7.
    static void typeToString(const AssetEntryType& type, std::string& out);
    // Exact, case-sensitive; "LayeredImage" is accepted too. Anything else is 0.
    static AssetEntryType stringToType(const std::string& text);

    // Guards every field below while the entry is read, copied or refreshed.
    mutable std::mutex mutex;
    // "local", "primitive", "daz" or an external library's uuid.
    std::string libraryId;
    std::string name;
    // Lower case; empty for folders.
    std::string extension;
    // Marked by a rescan for dropping; the palette skips such entries.
    bool removed = false;
    // Consumed by another entry of its folder (a model's preview image, a
    // model replaced by its Alembic file): kept among the parent's children
    // but neither in the asset map nor in the tree.
    bool hidden = false;
    // Below the library's folder, without a leading "/".
    std::string relativePath;
    // An image standing for the preview; empty when it is generated.
    std::string previewPath;
    // The key of the entry in the palette's maps.
    std::string filePath;
    // Bytes of a file; for a folder, the number of names in its listing.
    int64_t size = 0;
    int64_t modifiedTime = 0;
    int64_t createdTime = 0;
    AssetEntryType type = AssetEntryTypeUnknown;
    bool expanded = false;
    std::shared_ptr<AssetEntryPreview> preview;
    // Empty for the root. Weak, since the parent owns its children: a strong
    // link back would keep every tree alive after the palette drops it.
    std::weak_ptr<AssetEntry> parent;
    std::deque<std::shared_ptr<AssetEntry>> children;
};
