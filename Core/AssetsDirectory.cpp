#include "Core/AssetsDirectory.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"

namespace {
constexpr size_t kObjectMemSize = 120;
// The least a flag map entry takes: a string end and a flag.
constexpr G3D::int64 kFlagEntryMinBytes = 2;
// The least a record takes: three string ends and two times.
constexpr G3D::int64 kRecordMinBytes = 11;
} // namespace

void streamOutFlagMap(G3D::BinaryOutput& output, const std::map<std::string, bool>& map) {
    output.writeUInt32(static_cast<G3D::uint32>(map.size()));
    for (const auto& entry : map) {
        output.writeString(entry.first);
        output.writeBool8(entry.second);
    }
}

bool streamInFlagMap(G3D::BinaryInput& input, std::map<std::string, bool>& map) {
    try {
        const G3D::uint32 count = input.readUInt32();
        if (G3D::int64(count) * kFlagEntryMinBytes > input.remaining())
            return false;
        for (G3D::uint32 i = 0; i < count; ++i) {
            std::string key = input.readString();
            map[key] = input.readBool8();
        }
    } catch (const G3D::BinaryInput::EndOfData&) {
        return false;
    }
    return true;
}

size_t AssetsDirectory::memSize() const {
    size_t size = uuid.size() + label.size() + path.size() + kObjectMemSize;
    for (const auto& entry : expandedFolders)
        size += entry.first.size() + 1;
    return size;
}

void AssetsDirectory::streamOut(G3D::BinaryOutput& output, bool withFolders) const {
    output.writeString(uuid);
    output.writeString(label);
    output.writeString(path);
    output.writeUInt32(static_cast<G3D::uint32>(addedTime));
    output.writeUInt32(static_cast<G3D::uint32>(changedTime));
    if (withFolders)
        streamOutFlagMap(output, expandedFolders);
}

bool AssetsDirectory::streamIn(G3D::BinaryInput& input, bool withFolders) {
    try {
        uuid = input.readString();
        label = input.readString();
        path = input.readString();
        addedTime = static_cast<int64_t>(input.readInt32());
        changedTime = static_cast<int64_t>(input.readInt32());
    } catch (const G3D::BinaryInput::EndOfData&) {
        return false;
    }
    return !withFolders || streamInFlagMap(input, expandedFolders);
}

void AssetsDirectory::streamOutList(G3D::BinaryOutput& output, const std::deque<std::shared_ptr<AssetsDirectory>>& list,
                                    bool withFolders) {
    output.writeUInt32(static_cast<G3D::uint32>(list.size()));
    const AssetsDirectory empty;
    for (const auto& directory : list)
        (directory ? *directory : empty).streamOut(output, withFolders);
}

bool AssetsDirectory::streamInList(G3D::BinaryInput& input, std::deque<std::shared_ptr<AssetsDirectory>>& list,
                                   bool withFolders) {
    list.clear();
    G3D::uint32 count = 0;
    try {
        count = input.readUInt32();
    } catch (const G3D::BinaryInput::EndOfData&) {
        return false;
    }
    if (G3D::int64(count) * kRecordMinBytes > input.remaining())
        return false;
    for (G3D::uint32 i = 0; i < count; ++i) {
        auto directory = std::make_shared<AssetsDirectory>();
        if (!directory->streamIn(input, withFolders))
            return false;
        list.push_back(directory);
    }
    return true;
}
