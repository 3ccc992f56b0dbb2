#include "Core/Track.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/StringUtils.h"
#include "Core/Clip.h"
#include "Core/Guid.h"

#include <algorithm>
#include <vector>

namespace {

void removeFirst(std::deque<std::string>& list, const std::string& uuid) {
    auto found = std::find(list.begin(), list.end(), uuid);
    if (found != list.end())
        list.erase(found);
}

} // namespace

Track::Track(const std::string& label) : m_label(label) { Guid::create(m_uuid, false); }

void Track::removeClip(const std::string& uuid) { removeFirst(m_clips, uuid); }

void Track::removeSelectedClip(const std::string& uuid) { removeFirst(m_selectedClips, uuid); }

void Track::updateClipOrder(const ClipLookup& findClip) {
    std::vector<std::shared_ptr<Clip>> found;
    for (const std::string& uuid : m_clips) {
        std::shared_ptr<Clip> clip = findClip ? findClip(uuid) : nullptr;
        if (clip)
            found.push_back(std::move(clip));
    }
    std::stable_sort(found.begin(), found.end(), [](const std::shared_ptr<Clip>& a, const std::shared_ptr<Clip>& b) {
        return a->timelineIn() < b->timelineIn();
    });
    m_clips.clear();
    for (const std::shared_ptr<Clip>& clip : found)
        m_clips.push_back(clip->uuid());
}

// Mirrors streamIn field by field.
bool Track::streamOut(G3D::BinaryOutput& output, std::string&) const {
    output.writeUInt32(fileVersion);
    output.writeString(m_uuid);
    output.writeString(m_label);
    output.writeBool8(m_enabled);
    output.writeBool8(m_locked);
    output.writeFloat32(m_volume);
    // Only the first selected clip is kept in the file.
    output.writeString(m_selectedClips.empty() ? std::string() : m_selectedClips.front());
    output.writeUInt32(static_cast<uint32_t>(m_clips.size()));
    for (const std::string& uuid : m_clips)
        output.writeString(uuid);
    return true;
}

bool Track::streamIn(G3D::BinaryInput& input, std::string& errors) {
    // Read into a copy so that a refused block leaves this track untouched.
    Track read(*this);
    try {
        const uint32_t version = input.readUInt32();
        if (version > fileVersion) {
            errors += G3D::format("Track block version %u is newer than this program can read.\n", version);
            return false;
        }
        read.m_uuid = input.readString();
        read.m_label = input.readString();
        read.m_enabled = input.readBool8();
        if (version >= 2)
            read.m_locked = input.readBool8();
        read.m_volume = input.readFloat32();
        const std::string selected = input.readString();
        if (!selected.empty()) {
            read.m_selectedClips.clear();
            read.m_selectedClips.push_back(selected);
        }
        // Each uuid is read (and checked against the bytes left) one by one,
        // so a lying count costs nothing before the data runs out.
        const int32_t count = input.readInt32();
        for (int32_t i = 0; i < count; ++i)
            read.m_clips.push_back(input.readString());
    } catch (const G3D::BinaryInput::EndOfData&) {
        errors += "Track block is truncated.\n";
        return false;
    }
    *this = std::move(read);
    return true;
}
