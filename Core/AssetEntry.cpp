#include "Core/AssetEntry.h"

namespace {
// Indexed by AssetEntryType 1 to 7.
constexpr const char* kTypeNames[] = {"Unknown", "Library",       "Group",    "Panel",
                                      "Image",   "Layered Image", "Geometry", "Audio"};
constexpr int kTypeCount = 8;
} // namespace

AssetEntry::AssetEntry(const AssetEntry& source) {
    std::lock_guard<std::mutex> lock(source.mutex);
    libraryId = source.libraryId;
    name = source.name;
    extension = source.extension;
    removed = source.removed;
    hidden = source.hidden;
    relativePath = source.relativePath;
    previewPath = source.previewPath;
    filePath = source.filePath;
    size = source.size;
    modifiedTime = source.modifiedTime;
    createdTime = source.createdTime;
    type = source.type;
    expanded = source.expanded;
    preview = source.preview;
    parent = source.parent;
    children = source.children;
}

void AssetEntry::typeToString(const AssetEntryType& type, std::string& out) {
    const int index = static_cast<int>(type);
    out = kTypeNames[(index > 0 && index < kTypeCount) ? index : 0];
}

AssetEntryType AssetEntry::stringToType(const std::string& text) {
    for (int index = 1; index < kTypeCount; ++index) {
        if (text == kTypeNames[index])
            return static_cast<AssetEntryType>(index);
    }
    if (text == "LayeredImage")
        return AssetEntryTypeLayeredImage;
    return AssetEntryTypeUnknown;
}
