#include "Core/BrushFolder.h"

#include "Core/BrushPresets.h"
#include "Core/CBOR.h"
#include "Core/Log.h"

namespace {

// Keys and values of the folder map.
const char* const keyUuid = "uuid";
const char* const keyLabel = "label";
const char* const keyCollapsed = "collapsed";
const char* const keyChildren = "children";
const char* const keyType = "type";
const char* const keyFolder = "folder";
const char* const typeBrush = "brush";
const char* const typeFolder = "folder";
constexpr G3D::uint64 folderMapPairs = 4;
} // namespace

BrushFolder::BrushFolder(const std::string& label) { m_label = label; }

BrushFolder::~BrushFolder() = default;

void BrushFolder::add(std::shared_ptr<BrushPresetBase> child) { m_children.push_back(std::move(child)); }

void BrushFolder::insert(std::shared_ptr<BrushPresetBase> child, int index) {
    if (index < 0 || index >= sizeBrushPresetBase())
        m_children.push_back(std::move(child));
    else
        m_children.insert(m_children.begin() + index, std::move(child));
}

bool BrushFolder::remove(int index) {
    if (index < 0 || index >= sizeBrushPresetBase())
        return false;
    m_children.erase(m_children.begin() + index);
    return true;
}

template <typename Folder>
std::pair<Folder*, int> BrushFolder::find(Folder& folder, const std::string& uuid, bool recursive) {
    for (size_t i = 0; i < folder.m_children.size(); ++i) {
        BrushPresetBase* child = folder.m_children[i].get();
        if (!child)
            continue;
        if (child->uuid() == uuid)
            return {&folder, static_cast<int>(i)};
        if (!recursive)
            continue;
        if (auto* sub = dynamic_cast<Folder*>(child)) {
            const auto hit = find(*sub, uuid, true);
            if (hit.first)
                return hit;
        }
    }
    return {nullptr, -1};
}

bool BrushFolder::remove(const std::string& uuid, bool recursive) {
    const auto [folder, index] = find(*this, uuid, recursive);
    if (!folder)
        return false;
    folder->m_children.erase(folder->m_children.begin() + index);
    return true;
}

std::shared_ptr<BrushPresetBase> BrushFolder::getBrushPresetBase(const std::string& uuid, bool recursive) const {
    const auto [folder, index] = find(*this, uuid, recursive);
    return folder ? folder->m_children[static_cast<size_t>(index)] : nullptr;
}

int BrushFolder::getBrushPresetBaseIdx(const std::string& uuid, bool recursive) const {
    return find(*this, uuid, recursive).second;
}

std::shared_ptr<BrushPresetBase> BrushFolder::getBrushPresetBase(int index) const {
    if (index < 0 || index >= sizeBrushPresetBase())
        return nullptr;
    return m_children[static_cast<size_t>(index)];
}

void BrushFolder::save(CBOROutput& output) const {
    logStream() << "BrushFolder::save " << m_label << " " << m_uuid << " " << m_children.size() << "\n";
    std::vector<const BrushPresetBase*> written;
    for (const auto& child : m_children)
        if (dynamic_cast<const BrushPreset*>(child.get()) || dynamic_cast<const BrushFolder*>(child.get()))
            written.push_back(child.get());

    output.writeMapStart(folderMapPairs);
    output.writeString(keyUuid);
    output.writeString(m_uuid);
    output.writeString(keyLabel);
    output.writeString(m_label);
    output.writeString(keyCollapsed);
    output.writeBool(m_collapsed);
    output.writeString(keyChildren);
    output.writeMapStart(written.size());
    for (const BrushPresetBase* child : written) {
        output.writeString(child->uuid());
        if (const auto* folder = dynamic_cast<const BrushFolder*>(child)) {
            output.writeMapStart(2);
            output.writeString(keyType);
            output.writeString(typeFolder);
            output.writeString(keyFolder);
            folder->save(output);
        } else {
            output.writeMapStart(1);
            output.writeString(keyType);
            output.writeString(typeBrush);
        }
        output.writeMapEnd();
    }
    output.writeMapEnd();
    output.writeMapEnd();
}

bool BrushFolder::load(CBORInput& input, BrushPresets& library) {
    try {
        loadAtDepth(input, library, 0);
        return true;
    } catch (const G3D::BinaryInput::EndOfData&) {
        logStream() << "BrushFolder::load - data ends early\n";
        // Whatever follows a cut item cannot be trusted; the callers stop too.
        input.setPosition(input.getLength());
        return false;
    }
}

void BrushFolder::loadChildren(CBORInput& input, BrushPresets& library) {
    try {
        loadChildrenAtDepth(input, library, 0);
    } catch (const G3D::BinaryInput::EndOfData&) {
        logStream() << "BrushFolder::loadChildren - data ends early\n";
        input.setPosition(input.getLength());
    }
}

void BrushFolder::loadAtDepth(CBORInput& input, BrushPresets& library, int depth) {
    logStream() << "BrushFolder::load\n";
    input.readHeader();
    if (!input.isMap()) {
        input.skipValue();
    } else {
        const G3D::uint64 pairs = input.readMapSize();
        for (G3D::uint64 i = 0; i < pairs; ++i) {
            std::string key;
            if (!input.readTextKey(key))
                continue;
            input.readHeader();
            if (key == keyUuid && input.isString()) {
                m_uuid = input.readString();
                logStream() << " uuid " << m_uuid << "\n";
            } else if (key == keyLabel && input.isString()) {
                m_label = input.readString();
                logStream() << " label " << m_label << "\n";
            } else if (key == keyCollapsed && input.isBool()) {
                m_collapsed = input.readBool();
            } else if (key == keyChildren && input.isMap()) {
                loadChildrenAtDepth(input, library, depth);
            } else {
                input.skipValue();
            }
        }
    }
    logStream() << "BrushFolder::load DONE\n";
}

void BrushFolder::loadChildrenAtDepth(CBORInput& input, BrushPresets& library, int depth) {
    const G3D::uint64 children = input.readMapSize();
    for (G3D::uint64 i = 0; i < children; ++i) {
        std::string childUuid;
        if (!input.readTextKey(childUuid))
            continue;
        input.readHeader();
        if (!input.isMap()) {
            input.skipValue();
            continue;
        }
        const G3D::uint64 pairs = input.readMapSize();
        for (G3D::uint64 j = 0; j < pairs; ++j) {
            std::string key;
            if (!input.readTextKey(key))
                continue;
            if (key == keyFolder) {
                if (depth + 1 > maxLoadDepth) {
                    logStream() << "BrushFolder::load - folder nested too deep, skipped\n";
                    input.readHeader();
                    input.skipValue();
                    continue;
                }
                auto folder = std::make_shared<BrushFolder>();
                folder->loadAtDepth(input, library, depth + 1);
                add(folder);
                continue;
            }
            input.readHeader();
            if (key == keyType && input.isString()) {
                if (input.readString() != typeBrush)
                    continue;
                logStream() << "brush! " << childUuid << "\n";
                const auto found = library.brushes().find(childUuid);
                if (found != library.brushes().end() && found->second) {
                    logStream() << "  found " << found->second->label() << "\n";
                    add(found->second);
                } else {
                    logStream() << "  miss \n";
                }
            } else {
                input.skipValue();
            }
        }
    }
}
