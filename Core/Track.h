#pragma once
// An audio track of the timeline: its settings and the uuids of its clips,
// in timeline order. The clips themselves belong to the project; a track only
// names them, so a uuid may outlive its clip until the order is refreshed.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace G3D {
class BinaryInput;
class BinaryOutput;
}
class Clip;

class Track {
public:
    // Layout version of the track block written by streamOut.
    static constexpr uint32_t fileVersion = 2;

    // The project's clip with that uuid, or null when there is none.
    using ClipLookup = std::function<std::shared_ptr<Clip>(const std::string& uuid)>;

    explicit Track(const std::string& label);
    virtual ~Track() = default;

    const std::string& uuid() const { return m_uuid; }
    const std::string& label() const { return m_label; }
    void setLabel(const std::string& label) { m_label = label; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool locked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    float volume() const { return m_volume; }
    void setVolume(const float& volume) { m_volume = volume; }

    const std::deque<std::string>& clips() const { return m_clips; }
    const std::deque<std::string>& selectedClips() const { return m_selectedClips; }

    // Appends; the same uuid may be added twice.
    void addClip(const std::string& uuid) { m_clips.push_back(uuid); }
    void addSelectedClip(const std::string& uuid) { m_selectedClips.push_back(uuid); }
    // Removes the first equal entry, if any.
    void removeClip(const std::string& uuid);
    void removeSelectedClip(const std::string& uuid);
    void clearSelection() { m_selectedClips.clear(); }

    // Sorts the clips by their timeline start, keeping the order of clips that
    // start together; uuids without a clip are dropped. The selection stays.
    void updateClipOrder(const ClipLookup& findClip);
    // The same for an owner that answers clip(uuid), i.e. the project; a
    // template so that the track needs nothing of the project's declaration.
    template <typename Owner>
    void updateClipOrder(Owner* owner) {
        updateClipOrder(ClipLookup([owner](const std::string& uuid) { return owner->clip(uuid); }));
    }

    // The track block. streamIn refuses a block newer than fileVersion and a
    // truncated block, appending a line to errors and leaving the track as it was.
    bool streamOut(G3D::BinaryOutput& output, std::string& errors) const;
    bool streamIn(G3D::BinaryInput& input, std::string& errors);

private:
    std::string m_uuid;
    std::string m_label;
    bool m_enabled = true;
    bool m_locked = false;
    float m_volume = 1.0f;
    std::deque<std::string> m_clips;
    std::deque<std::string> m_selectedClips;
};
