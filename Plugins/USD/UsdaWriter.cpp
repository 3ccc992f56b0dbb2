#include "Plugins/USD/UsdaWriter.h"

#include "Base/ArticulatedModel.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryModel.h"
#include "Core/StageMaterial.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>

namespace {

constexpr float kDegreesPerRadian = 180.0f / std::numbers::pi_v<float>;

// The transform of a model part in model space: its chain of parents.
G3D::Matrix4 partMatrix(const G3D::ArticulatedModel::Part* part) {
    G3D::Matrix4 m;
    for (int guard = 0; part && guard < 1024; part = part->parent, ++guard)
        m = G3D::Matrix4(part->cframe) * m;
    return m;
}

G3D::Vector3 transformPoint(const G3D::Matrix4& m, const G3D::Vector3& p) {
    const G3D::Vector4 r = m * G3D::Vector4(p, 1.0f);
    return G3D::Vector3(r.x, r.y, r.z);
}

G3D::Vector3 transformNormal(const G3D::Matrix4& m, const G3D::Vector3& n) {
    // The inverse transpose keeps normals upright under uneven scale.
    const G3D::Matrix4 t = m.inverse().transpose();
    const G3D::Vector4 r = t * G3D::Vector4(n, 0.0f);
    const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return length > 0.0f ? G3D::Vector3(r.x / length, r.y / length, r.z / length) : n;
}

// A coordinate as number() writes it: what is not finite is written as 0.
float finite(float value) { return std::isfinite(value) ? value : 0.0f; }

// A label inside a quoted USD string.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n' || c == '\r')
            c = ' ';
        out += c;
    }
    return out;
}

// A time code: shortest text that reads back as the same double, never
// in exponent form (frames of a million and more stay plain numbers).
std::string timeCode(double time) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), time, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

// The samples of a value that is "shown" over the given frames and
// "hidden" elsewhere in the scene's range: a first sample at the scene's
// start, then one at each frame where the state changes.
// Scales and intensities interpolate linearly between samples, so each
// change there is a pair: the old value at the last time code before the
// frame (the next double below it) and the new one at the frame. No time
// code lies between the two, so a linear reading never gives a value
// between hidden and shown, and the frame itself already has the new
// value. Held interpolation as stage metadata would do the same only in
// viewers that read it; the pair does it in any. Visibility tokens hold
// their value anyway and take one sample per change.
std::vector<std::pair<double, bool>> shownSamples(std::vector<UsdaPanelTime> ranges, const UsdaPanelTime& scene,
                                                  bool interpolated) {
    std::sort(ranges.begin(), ranges.end(),
              [](const UsdaPanelTime& a, const UsdaPanelTime& b) { return a.start < b.start; });
    std::vector<UsdaPanelTime> shown;
    for (UsdaPanelTime range : ranges) {
        range.start = std::max(range.start, scene.start);
        range.end = std::min(range.end, scene.end);
        if (range.end <= range.start)
            continue;
        if (!shown.empty() && range.start <= shown.back().end)
            shown.back().end = std::max(shown.back().end, range.end);
        else
            shown.push_back(range);
    }
    bool state = !shown.empty() && shown.front().start == scene.start;
    std::vector<std::pair<double, bool>> samples{{double(scene.start), state}};
    auto change = [&](int frame) {
        if (interpolated)
            samples.emplace_back(std::nextafter(double(frame), -std::numeric_limits<double>::infinity()), state);
        state = !state;
        samples.emplace_back(double(frame), state);
    };
    for (const UsdaPanelTime& range : shown) {
        if (range.start > scene.start)
            change(range.start);
        if (range.end < scene.end)
            change(range.end);
    }
    return samples;
}

// One attribute's time samples, one per line.
std::string samplesText(const std::string& in, const std::string& declaration,
                        const std::vector<std::pair<double, bool>>& samples, const std::string& shown,
                        const std::string& hidden) {
    std::string text = in + declaration + ".timeSamples = {\n";
    for (const auto& [time, on] : samples)
        text += in + "    " + timeCode(time) + ": " + (on ? shown : hidden) + ",\n";
    return text + in + "}\n";
}

// A value that steps from panel to panel: each segment's value over its
// frames, and between segments the outside value or, without one, the
// last segment's. As in shownSamples, each change is a pair of samples, so
// that a linear reading never blends two panels' values.
using Segment = std::pair<UsdaPanelTime, std::string>;
std::vector<std::pair<double, std::string>> stepSamples(const std::vector<Segment>& segments,
                                                        const UsdaPanelTime& scene,
                                                        const std::optional<std::string>& outside) {
    std::vector<std::pair<double, std::string>> samples;
    if (segments.empty())
        return samples;
    std::string current = outside ? *outside : segments.front().second;
    for (const Segment& segment : segments)
        if (segment.first.start <= scene.start && segment.first.end > scene.start)
            current = segment.second;
    samples.emplace_back(double(scene.start), current);
    auto change = [&](int frame, const std::string& value) {
        if (value == current || frame <= scene.start || frame >= scene.end)
            return;
        samples.emplace_back(std::nextafter(double(frame), -std::numeric_limits<double>::infinity()), current);
        samples.emplace_back(double(frame), value);
        current = value;
    };
    for (size_t i = 0; i < segments.size(); ++i) {
        const UsdaPanelTime& time = segments[i].first;
        change(time.start, segments[i].second);
        const bool next = i + 1 < segments.size();
        if (outside && (!next || segments[i + 1].first.start > time.end))
            change(time.end, *outside);
    }
    return samples;
}

std::string stepsText(const std::string& in, const std::string& declaration,
                      const std::vector<std::pair<double, std::string>>& samples) {
    std::string text = in + declaration + ".timeSamples = {\n";
    for (const auto& [time, value] : samples)
        text += in + "    " + timeCode(time) + ": " + value + ",\n";
    return text + in + "}\n";
}

// A camera's values as its prim carries them.
std::vector<std::pair<std::string, std::string>> cameraValues(const StageEntryCamera& camera) {
    const bool ortho = camera.cameraType == StageEntryCameraTypeOrthographic;
    std::vector<std::pair<std::string, std::string>> values;
    values.emplace_back("token projection", ortho ? "\"orthographic\"" : "\"perspective\"");
    values.emplace_back("float focalLength", UsdaWriter::number(camera.cameraFocalLength));
    if (ortho) {
        // Orthographic apertures are in tenths of a scene unit.
        const float aspect = camera.cameraAperture.x > 0 ? camera.cameraAperture.y / camera.cameraAperture.x : 1.0f;
        values.emplace_back("float horizontalAperture", UsdaWriter::number(camera.cameraOrthographicWidth * 10.0f));
        values.emplace_back("float verticalAperture",
                            UsdaWriter::number(camera.cameraOrthographicWidth * 10.0f * aspect));
    } else {
        values.emplace_back("float horizontalAperture", UsdaWriter::number(camera.cameraAperture.x));
        values.emplace_back("float verticalAperture", UsdaWriter::number(camera.cameraAperture.y));
    }
    values.emplace_back("float2 clippingRange", "(" + UsdaWriter::number(camera.cameraNearClip) + ", " +
                                                    UsdaWriter::number(camera.cameraFarClip) + ")");
    return values;
}

bool isSpot(const StageEntryLight& light) { return light.lightType == 0; }
bool isDirectional(const StageEntryLight& light) { return light.lightType == 2; }

// A light's values as its prim carries them, but for its intensity and
// visibility, which go with its state.
std::vector<std::pair<std::string, std::string>> lightValues(const StageEntryLight& light) {
    std::vector<std::pair<std::string, std::string>> values;
    values.emplace_back("color3f inputs:color", "(" + UsdaWriter::number(light.lightColor.r) + ", " +
                                                    UsdaWriter::number(light.lightColor.g) + ", " +
                                                    UsdaWriter::number(light.lightColor.b) + ")");
    if (!isDirectional(light))
        values.emplace_back("bool treatAsPoint", "1");
    if (isSpot(light)) {
        // Our angle spans the whole cone, USD's from the axis to the edge.
        values.emplace_back("float inputs:shaping:cone:angle",
                            UsdaWriter::number(light.lightAngle * 0.5f * kDegreesPerRadian));
        values.emplace_back("float inputs:shaping:cone:softness", UsdaWriter::number(light.lightPenumbra));
    }
    return values;
}

// The schema of an entry's prim: a copy takes one kind of prim only.
std::string kindOf(const StageEntry& entry) {
    if (entry.type() == StageEntryTypeCamera)
        return "Camera";
    if (entry.type() != StageEntryTypeLight)
        return "Xform";
    const StageEntryLight& light = static_cast<const StageEntryLight&>(entry);
    return isDirectional(light) ? "DistantLight" : isSpot(light) ? "SphereLight ShapingAPI" : "SphereLight";
}

} // namespace

std::string UsdaWriter::number(float value) {
    if (!std::isfinite(value))
        value = 0.0f;
    char buffer[32];
    // to_chars ignores the locale and gives the shortest text that reads
    // back as the same float.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string UsdaWriter::matrix(const G3D::Matrix4& m) {
    // USD multiplies row vectors: its rows are our columns.
    std::string text = "( ";
    for (int c = 0; c < 4; ++c) {
        text += "(";
        for (int r = 0; r < 4; ++r)
            text += number(m[r][c]) + (r < 3 ? ", " : "");
        text += c < 3 ? "), " : ")";
    }
    return text + " )";
}

std::string UsdaWriter::primName(const std::string& label, std::set<std::string>& taken) {
    std::string name;
    for (unsigned char c : label)
        name += (std::isalnum(c) && c < 128) ? char(c) : '_';
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front())))
        name = "_" + name;
    std::string unique = name;
    for (int n = 2; taken.count(unique); ++n)
        unique = name + "_" + std::to_string(n);
    taken.insert(unique);
    return unique;
}

UsdaWriter::UsdaWriter(std::ostream& out, TexturePlacer placer) : m_file(out), m_placer(std::move(placer)) {
    // The root's other child: a panel of the same name would make a second
    // prim at the same path.
    m_takenPanelNames = {kAnimationName};
}

void UsdaWriter::writeHeader(double framesPerSecond, std::optional<UsdaPanelTime> sceneTime) {
    m_sceneTime = sceneTime;
    // A scene of panels that last no frames still spans one frame; frames
    // come from project files, so the last possible one is kept clear of.
    if (m_sceneTime && m_sceneTime->end <= m_sceneTime->start) {
        if (m_sceneTime->start == std::numeric_limits<int>::max())
            --m_sceneTime->start;
        m_sceneTime->end = m_sceneTime->start + 1;
    }
    m_out << kHeader << "\n";
    m_out << "(\n";
    m_out << "    doc = \"Quarvel stage export\"\n";
    m_out << "    defaultPrim = \"" << kRootName << "\"\n";
    m_out << "    upAxis = \"Y\"\n";
    m_out << "    metersPerUnit = 0.01\n";
    m_out << "    timeCodesPerSecond = " << number(float(framesPerSecond)) << "\n";
    m_out << "    framesPerSecond = " << number(float(framesPerSecond)) << "\n";
    if (m_sceneTime) {
        // Time codes are frames; the end is the last frame shown.
        m_out << "    startTimeCode = " << m_sceneTime->start << "\n";
        m_out << "    endTimeCode = " << m_sceneTime->end - 1 << "\n";
    }
    m_out << ")\n\n";
    m_out << "def Xform \"" << kRootName << "\"\n{\n";
}

void UsdaWriter::writeShownDuring(const UsdaPanelTime& time) {
    const std::string in = indent(2);
    if (m_options.visibilityAsZeroScale) {
        m_out << samplesText(in, "float3 xformOp:scale", shownSamples({time}, *m_sceneTime, true), "(1, 1, 1)",
                             "(0, 0, 0)");
        m_out << in << "uniform token[] xformOpOrder = [\"xformOp:scale\"]\n";
    } else {
        m_out << samplesText(in, "token visibility", shownSamples({time}, *m_sceneTime, false), "\"inherited\"",
                             "\"invisible\"");
    }
}

std::string UsdaWriter::stateText(const StageEntry& entry, int depth, Taken taken) const {
    const bool zeroScale = m_options.visibilityAsZeroScale;
    const bool light = entry.type() == StageEntryTypeLight;
    const bool camera = entry.type() == StageEntryTypeCamera;
    // Cameras show always, lights while they are on, everything else by
    // its visibility; a prim the animation takes over is hidden (what lies
    // below it goes with it).
    bool hidden = taken == Taken::Prim || (!light && !camera && !entry.visibility());
    const std::string in = indent(depth);
    G3D::Matrix4 local = entry.matrix();
    if (hidden && zeroScale)
        local = local * G3D::Matrix4::scale(0.0f);
    std::string text = in + "matrix4d xformOp:transform = " + matrix(local) + "\n";
    text += in + "uniform token[] xformOpOrder = [\"xformOp:transform\"]\n";
    if (light) {
        const StageEntryLight& lamp = static_cast<const StageEntryLight&>(entry);
        // A light lights through a zero scale: in that mode its intensity
        // goes out wherever its set or an entry above it is hidden.
        const bool underHidden = std::find(m_hiddenAbove.begin(), m_hiddenAbove.end(), true) != m_hiddenAbove.end();
        if (zeroScale && (taken != Taken::No || underHidden))
            text += in + "float inputs:intensity = 0\n";
        else if (zeroScale && m_panelTime)
            text += samplesText(in, "float inputs:intensity", shownSamples({*m_panelTime}, *m_sceneTime, true),
                                number(lamp.lightIntensity), "0");
        else
            text += in + "float inputs:intensity = " + number(lamp.lightIntensity) + "\n";
        hidden = !lamp.lightActive || (taken == Taken::Prim && !zeroScale);
        if (hidden)
            text += in + "token visibility = \"invisible\"\n";
    } else if (hidden && !zeroScale) {
        text += in + "token visibility = \"invisible\"\n";
    }
    return text;
}

void UsdaWriter::writeState(const StageEntry& entry, int depth, const PoseKey* key) {
    if (key) {
        m_slots.push_back({*key, size_t(m_out.tellp()), stateText(entry, depth, Taken::No),
                           stateText(entry, depth, Taken::Prim)});
        return;
    }
    // A light inside a top-level object: a zero scale on the object does
    // not put it out, so its intensity depends on the animation too.
    if (m_owner && entry.type() == StageEntryTypeLight) {
        const StageEntryLight& light = static_cast<const StageEntryLight&>(entry);
        m_slots.push_back({*m_owner, size_t(m_out.tellp()), stateText(entry, depth, Taken::No),
                           stateText(entry, depth, Taken::Owner)});
        NestedLight nested{std::vector<std::string>(m_nesting.begin() + 1, m_nesting.end()), light.lightIntensity,
                           light.lightActive};
        for (size_t i = 1; i < m_hiddenAbove.size(); ++i)
            nested.lit = nested.lit && !m_hiddenAbove[i];
        m_nestedLights.push_back(std::move(nested));
        return;
    }
    m_out << stateText(entry, depth, Taken::No);
}

void UsdaWriter::flush() {
    const std::string_view text = m_out.view();
    size_t from = 0;
    for (const Slot& slot : m_slots) {
        m_file.write(text.data() + from, std::streamsize(slot.at - from));
        m_file << (m_taken.count(slot.key) ? slot.taken : slot.still);
        from = slot.at;
    }
    m_file.write(text.data() + from, std::streamsize(text.size() - from));
    m_slots.clear();
    m_out.str(std::string());
}

void UsdaWriter::writeStage(const std::string& panelName, Stage& stage, const UsdaWriteOptions& options,
                            const UsdaPanelTime& time) {
    m_panelName = panelName;
    m_options = options;
    m_panelTime.reset();
    if (m_sceneTime)
        m_panelTime = time;
    const std::string name = primName(panelName, m_takenPanelNames);
    const std::string path = std::string("/") + kRootName + "/" + name;
    m_out << indent(1) << "def Xform \"" << name << "\"\n" << indent(1) << "{\n";
    if (m_sceneTime)
        writeShownDuring(time);
    // Each top-level object's pose joins its track; its state goes into a
    // slot, as the animation may take the prim over.
    auto track = [&](const StageEntry& entry, const std::string& label, const std::string& childName) {
        Pose pose;
        pose.time = time;
        pose.local = entry.matrix();
        pose.path = path + "/" + childName;
        pose.panelPrim = name;
        pose.kind = kindOf(entry);
        if (entry.type() == StageEntryTypeLight) {
            const StageEntryLight& light = static_cast<const StageEntryLight&>(entry);
            pose.light = true;
            pose.shown = light.lightActive;
            pose.intensity = light.lightIntensity;
            pose.values = lightValues(light);
        } else if (entry.type() == StageEntryTypeCamera) {
            pose.values = cameraValues(static_cast<const StageEntryCamera&>(entry));
        } else {
            pose.shown = entry.visibility();
            pose.nestedLights = std::move(m_nestedLights);
            m_nestedLights.clear();
        }
        m_tracks[label].push_back(std::move(pose));
    };
    std::set<std::string> siblings;
    if (options.panelCamera && stage.panelCamera()) {
        siblings.insert(kPanelCameraName);
        const std::string label = std::string("\n") + kPanelCameraName;
        const PoseKey key{label, m_tracks[label].size()};
        writeCamera(*stage.panelCamera(), kPanelCameraName, 2, &key);
        track(*stage.panelCamera(), label, kPanelCameraName);
    }
    if (options.stageObjects && stage.root())
        for (const std::shared_ptr<StageEntry>& child : stage.root()->children())
            if (child) {
                const PoseKey key{child->label(), m_tracks[child->label()].size()};
                track(*child, child->label(), writeEntry(*child, &stage, 2, siblings, &key));
            }
    m_out << indent(1) << "}\n\n";
}

void UsdaWriter::writeAnimation(bool stepKeys) {
    std::set<std::string> names;
    bool opened = false;
    for (const auto& [label, poses] : m_tracks) {
        // Samples rise in time; a panel that starts before the last sample
        // (panels exported out of order) is left out and keeps its own
        // prim, and so is one that lasts no frames, whose pose is never
        // seen, and one whose object is of another kind than the first
        // keyed one (a light where the others have a camera).
        std::vector<const Pose*> keyed;
        std::vector<size_t> keyedAt;
        int last = -1;
        for (size_t i = 0; i < poses.size(); ++i) {
            const UsdaPanelTime& time = poses[i].time;
            if (time.start <= last || time.end <= time.start)
                continue;
            if (!keyed.empty() && poses[i].kind != keyed.front()->kind)
                continue;
            keyed.push_back(&poses[i]);
            keyedAt.push_back(i);
            last = stepKeys && time.end - 1 > time.start ? time.end - 1 : time.start;
        }
        // Only a top matrix that moves needs a copy: what differs below it
        // or in its values is shown by each panel's own prim otherwise.
        bool moves = false;
        for (const Pose* pose : keyed)
            for (int r = 0; r < 4 && !moves; ++r)
                for (int c = 0; c < 4 && !moves; ++c)
                    moves = pose->local[r][c] != keyed.front()->local[r][c];
        if (keyed.size() < 2 || !moves)
            continue;
        // Without a scene time the sets always show; the copy's range is
        // then the panels it keys.
        UsdaPanelTime scene{keyed.front()->time.start, keyed.front()->time.end};
        for (size_t n = 0; n < keyed.size(); ++n) {
            m_taken.insert({label, keyedAt[n]});
            scene.end = std::max(scene.end, keyed[n]->time.end);
        }
        if (m_sceneTime)
            scene = *m_sceneTime;
        if (!opened) {
            m_out << indent(1) << "def Xform \"" << kAnimationName << "\"\n" << indent(1) << "{\n";
            opened = true;
        }
        const std::string name = primName(label.empty() || label[0] != '\n' ? label : label.substr(1), names);
        const std::string in = indent(2);
        if (keyed.front()->kind == "Xform")
            m_out << in << "def Xform \"" << name << "\"\n";
        else
            m_out << in << "def \"" << name << "\" (\n"
                  << in << "    references = <" << keyed.front()->path << ">\n"
                  << in << ")\n";
        m_out << in << "{\n";
        m_out << in << "    matrix4d xformOp:transform.timeSamples = {\n";
        for (const Pose* pose : keyed) {
            m_out << in << "        " << pose->time.start << ": " << matrix(pose->local) << ",\n";
            if (stepKeys && pose->time.end - 1 > pose->time.start)
                m_out << in << "        " << pose->time.end - 1 << ": " << matrix(pose->local) << ",\n";
        }
        m_out << in << "    }\n";
        if (keyed.front()->kind == "Xform")
            writeMovingXform(keyed, scene, 3);
        else
            writeMovingLeaf(keyed, scene, 3);
        m_out << in << "}\n";
    }
    if (opened)
        m_out << indent(1) << "}\n\n";
}

void UsdaWriter::writeMovingLeaf(const std::vector<const Pose*>& keyed, const UsdaPanelTime& scene, int depth) {
    // Shown over the frames of the panels it keys, where those panels'
    // own prims are hidden; its own opinions outweigh what the reference
    // brings from the first panel, so each value that differs steps from
    // panel to panel.
    const std::string inner = indent(depth);
    std::vector<UsdaPanelTime> shown;
    for (const Pose* pose : keyed)
        if (pose->shown)
            shown.push_back(pose->time);
    if (m_options.visibilityAsZeroScale) {
        m_out << samplesText(inner, "float3 xformOp:scale", shownSamples(shown, scene, true), "(1, 1, 1)",
                             "(0, 0, 0)");
        m_out << inner << "uniform token[] xformOpOrder = [\"xformOp:transform\", \"xformOp:scale\"]\n";
    } else {
        m_out << inner << "uniform token[] xformOpOrder = [\"xformOp:transform\"]\n";
        m_out << samplesText(inner, "token visibility", shownSamples(shown, scene, false), "\"inherited\"",
                             "\"invisible\"");
    }
    const Pose& first = *keyed.front();
    for (size_t v = 0; v < first.values.size(); ++v) {
        std::vector<Segment> segments;
        bool differs = false;
        for (const Pose* pose : keyed) {
            const std::string& value = v < pose->values.size() ? pose->values[v].second : first.values[v].second;
            differs = differs || value != first.values[v].second;
            segments.emplace_back(pose->time, value);
        }
        if (differs)
            m_out << stepsText(inner, first.values[v].first, stepSamples(segments, scene, std::nullopt));
    }
    if (!first.light)
        return;
    std::vector<Segment> intensities;
    bool differs = false;
    for (const Pose* pose : keyed) {
        // A zero scale does not put a light out: there it is lit only
        // while it shows.
        const bool lit = pose->shown || !m_options.visibilityAsZeroScale;
        intensities.emplace_back(pose->time, lit ? number(pose->intensity) : "0");
        differs = differs || pose->intensity != first.intensity;
    }
    if (m_options.visibilityAsZeroScale) {
        m_out << stepsText(inner, "float inputs:intensity", stepSamples(intensities, scene, std::string("0")));
        // The first panel's prim is invisible where its light is off.
        if (!first.shown)
            m_out << inner << "token visibility = \"inherited\"\n";
    } else if (differs) {
        m_out << stepsText(inner, "float inputs:intensity", stepSamples(intensities, scene, std::nullopt));
    }
}

void UsdaWriter::writeMovingXform(const std::vector<const Pose*>& keyed, const UsdaPanelTime& scene, int depth) {
    // The copy moves; its content is each panel's own prim of the object,
    // in a child shown only during that panel's frames, so every child
    // entry, mesh, light and camera below is as that panel has it.
    const std::string inner = indent(depth);
    m_out << inner << "uniform token[] xformOpOrder = [\"xformOp:transform\"]\n";
    const std::string content = indent(depth + 1);
    for (const Pose* pose : keyed) {
        if (!pose->shown)
            continue;
        m_out << inner << "def \"" << pose->panelPrim << "\" (\n";
        m_out << inner << "    references = <" << pose->path << ">\n";
        m_out << inner << ")\n" << inner << "{\n";
        // In place of the panel prim's own transform, which the copy has.
        m_out << content << "matrix4d xformOp:transform = " << matrix(G3D::Matrix4()) << "\n";
        if (m_options.visibilityAsZeroScale) {
            const auto samples = shownSamples({pose->time}, scene, true);
            m_out << samplesText(content, "float3 xformOp:scale", samples, "(1, 1, 1)", "(0, 0, 0)");
            m_out << content << "uniform token[] xformOpOrder = [\"xformOp:transform\", \"xformOp:scale\"]\n";
            if (!pose->nestedLights.empty())
                writeNestedLights(pose->nestedLights, samples, depth + 1);
        } else {
            m_out << content << "uniform token[] xformOpOrder = [\"xformOp:transform\"]\n";
            m_out << samplesText(content, "token visibility", shownSamples({pose->time}, scene, false),
                                 "\"inherited\"", "\"invisible\"");
        }
        m_out << inner << "}\n";
    }
}

void UsdaWriter::writeNestedLights(const std::vector<NestedLight>& lights,
                                   const std::vector<std::pair<double, bool>>& samples, int depth) {
    // The lights the reference brings are put out in their panel prims;
    // the copy lights them while it shows, through overs along their
    // paths (one over per prim, however many lights lie below it).
    struct Over {
        std::map<std::string, Over> children;
        const NestedLight* light = nullptr;
    };
    Over root;
    for (const NestedLight& light : lights) {
        Over* over = &root;
        for (const std::string& name : light.path)
            over = &over->children[name];
        over->light = &light;
    }
    std::function<void(const Over&, int)> write = [&](const Over& over, int at) {
        const std::string in = indent(at);
        for (const auto& [name, child] : over.children) {
            m_out << in << "over \"" << name << "\"\n" << in << "{\n";
            if (child.light && child.light->lit)
                m_out << samplesText(indent(at + 1), "float inputs:intensity", samples,
                                     number(child.light->intensity), "0");
            else if (child.light)
                m_out << indent(at + 1) << "float inputs:intensity = 0\n";
            write(child, at + 1);
            m_out << in << "}\n";
        }
    };
    write(root, depth);
}

void UsdaWriter::writeEntries(const std::string& groupName, const std::vector<std::shared_ptr<StageEntry>>& entries,
                              const UsdaWriteOptions& options) {
    m_panelName = groupName;
    m_options = options;
    m_panelTime.reset();
    m_out << indent(1) << "def Xform \"" << primName(groupName, m_takenPanelNames) << "\"\n" << indent(1) << "{\n";
    std::set<std::string> siblings;
    for (const std::shared_ptr<StageEntry>& entry : entries)
        if (entry)
            writeEntry(*entry, nullptr, 2, siblings);
    m_out << indent(1) << "}\n\n";
}

std::string UsdaWriter::writeEntry(const StageEntry& entry, Stage* stage, int depth, std::set<std::string>& siblings,
                                   const PoseKey* key) {
    const std::string name = primName(entry.label(), siblings);
    if (depth > 256)
        return name;
    if (key) {
        m_owner = *key;
        m_nesting.clear();
        m_hiddenAbove.clear();
        m_nestedLights.clear();
    }
    m_nesting.push_back(name);
    if (entry.type() == StageEntryTypeCamera)
        writeCamera(entry, name, depth, key);
    else if (entry.type() == StageEntryTypeLight)
        writeLight(entry, name, depth, key);
    else
        writeXform(entry, name, stage, depth, key);
    m_nesting.pop_back();
    if (key)
        m_owner.reset();
    return name;
}

void UsdaWriter::writeXform(const StageEntry& entry, const std::string& name, Stage* stage, int depth,
                            const PoseKey* key) {
    std::string binding;
    if (entry.type() == StageEntryTypeModel)
        binding = materialPath(stage, static_cast<const StageEntryModel&>(entry).material);
    const std::string& in = indent(depth);
    m_out << in << "def Xform \"" << name << "\" (\n";
    m_out << in << "    customData = { string quarvelLabel = \"" << escaped(entry.label()) << "\" }\n";
    if (!binding.empty())
        m_out << in << "    prepend apiSchemas = [\"MaterialBindingAPI\"]\n";
    m_out << in << ")\n" << in << "{\n";
    writeState(entry, depth + 1, key);
    if (!binding.empty())
        m_out << in << "    rel material:binding = <" << binding << ">\n";
    if (entry.type() == StageEntryTypeModel)
        writeModelGeometry(entry, depth + 1);
    std::set<std::string> childNames;
    m_hiddenAbove.push_back(!entry.visibility());
    for (const std::shared_ptr<StageEntry>& child : entry.children())
        if (child)
            writeEntry(*child, stage, depth + 1, childNames);
    m_hiddenAbove.pop_back();
    m_out << in << "}\n";
}

std::string UsdaWriter::materialPath(Stage* stage, const std::string& uuid) {
    if (!stage)
        return std::string();
    std::shared_ptr<StageMaterial> material = stage->stageMaterial(uuid);
    if (!material)
        material = stage->stageMaterial(Stage::defaultMaterialUuid);
    if (!material)
        return std::string();
    const std::string key = m_panelName + "\n" + material->uuid();
    auto found = m_materialNames.find(key);
    if (found == m_materialNames.end()) {
        Material written;
        written.name = primName(material->label(), m_takenMaterialNames);
        written.diffuse = material->diffuseColor() * material->diffuseAmount();
        written.roughness = material->specularRoughness();
        if (m_placer && !material->diffuseFilename().empty())
            written.texture = m_placer(material->diffuseLibrary(), material->diffuseFilename());
        m_materials.push_back(written);
        found = m_materialNames.emplace(key, written.name).first;
    }
    return std::string("/") + kMaterialsScope + "/" + found->second;
}

void UsdaWriter::finish() {
    m_out << "}\n\n";
    // The materials stay beside the root: readers that take a binding's
    // material by the second name of its path (three's loader) find them.
    writeMaterials();
    flush();
}

void UsdaWriter::writeMaterials() {
    if (m_materials.empty())
        return;
    m_out << "def Scope \"" << kMaterialsScope << "\"\n{\n";
    for (const Material& material : m_materials) {
        const std::string path = std::string("/") + kMaterialsScope + "/" + material.name;
        m_out << "    def Material \"" << material.name << "\"\n    {\n";
        m_out << "        token outputs:surface.connect = <" << path << "/PreviewSurface.outputs:surface>\n";
        m_out << "        def Shader \"PreviewSurface\"\n        {\n";
        m_out << "            uniform token info:id = \"UsdPreviewSurface\"\n";
        m_out << "            color3f inputs:diffuseColor = (" << number(material.diffuse.r) << ", "
              << number(material.diffuse.g) << ", " << number(material.diffuse.b) << ")\n";
        if (!material.texture.empty())
            m_out << "            color3f inputs:diffuseColor.connect = <" << path << "/DiffuseTexture.outputs:rgb>\n";
        m_out << "            float inputs:opacity = 1\n";
        m_out << "            float inputs:roughness = " << number(material.roughness) << "\n";
        m_out << "            token outputs:surface\n";
        m_out << "        }\n";
        if (!material.texture.empty()) {
            m_out << "        def Shader \"TextureCoordinates\"\n        {\n";
            m_out << "            uniform token info:id = \"UsdPrimvarReader_float2\"\n";
            m_out << "            string inputs:varname = \"st\"\n";
            m_out << "            float2 outputs:result\n";
            m_out << "        }\n";
            m_out << "        def Shader \"DiffuseTexture\"\n        {\n";
            m_out << "            uniform token info:id = \"UsdUVTexture\"\n";
            m_out << "            asset inputs:file = @" << material.texture << "@\n";
            m_out << "            float2 inputs:st.connect = <" << path << "/TextureCoordinates.outputs:result>\n";
            m_out << "            float3 outputs:rgb\n";
            m_out << "        }\n";
        }
        m_out << "    }\n";
    }
    m_out << "}\n";
}

void UsdaWriter::writeModelGeometry(const StageEntry& entry, int depth) {
    std::shared_ptr<G3D::ArticulatedModel> model = static_cast<const StageEntryModel&>(entry).articulatedModel();
    if (!model)
        return;
    std::set<std::string> names;
    const std::string& in = indent(depth);
    for (const std::unique_ptr<G3D::ArticulatedModel::Mesh>& mesh : model->meshArray()) {
        if (!mesh || !mesh->geometry || mesh->primitive != G3D::ArticulatedModel::PrimitiveTriangles)
            continue;
        const G3D::Array<G3D::ArticulatedModel::Vertex>& vertices = mesh->geometry->vertexArray;
        const G3D::Array<int>& indices = mesh->indexArray;
        const int triangles = indices.size() / 3;
        if (triangles == 0)
            continue;
        const G3D::Matrix4 part = partMatrix(mesh->logicalPart);
        m_out << in << "def Mesh \"" << primName(std::string(kMeshPrefix) + "_" + mesh->name, names) << "\"\n";
        m_out << in << "{\n";
        m_out << in << "    uniform token subdivisionScheme = \"none\"\n";
        m_out << in << "    uniform token orientation = \"rightHanded\"\n";
        if (mesh->twoSided)
            m_out << in << "    uniform bool doubleSided = 1\n";
        m_out << in << "    int[] faceVertexCounts = [";
        for (int t = 0; t < triangles; ++t)
            m_out << (t ? ", 3" : "3");
        m_out << "]\n";
        m_out << in << "    int[] faceVertexIndices = [";
        for (int i = 0; i < triangles * 3; ++i) {
            const int index = indices[i];
            m_out << (i ? ", " : "") << ((index >= 0 && index < vertices.size()) ? index : 0);
        }
        m_out << "]\n";
        std::vector<G3D::Vector3> points;
        points.reserve(size_t(vertices.size()));
        for (int v = 0; v < vertices.size(); ++v)
            points.push_back(transformPoint(part, vertices[v].position));
        // The bounds of the points as written (no transform of the mesh's
        // own), which viewers use to frame and cull without reading them.
        if (!points.empty()) {
            G3D::Vector3 low = points.front(), high = points.front();
            for (const G3D::Vector3& p : points)
                for (int axis = 0; axis < 3; ++axis) {
                    low[axis] = std::min(low[axis], finite(p[axis]));
                    high[axis] = std::max(high[axis], finite(p[axis]));
                }
            m_out << in << "    float3[] extent = [(" << number(low.x) << ", " << number(low.y) << ", " << number(low.z)
                  << "), (" << number(high.x) << ", " << number(high.y) << ", " << number(high.z) << ")]\n";
        }
        m_out << in << "    point3f[] points = [";
        for (size_t v = 0; v < points.size(); ++v) {
            const G3D::Vector3& p = points[v];
            m_out << (v ? ", (" : "(") << number(p.x) << ", " << number(p.y) << ", " << number(p.z) << ")";
        }
        m_out << "]\n";
        m_out << in << "    normal3f[] normals = [";
        for (int v = 0; v < vertices.size(); ++v) {
            const G3D::Vector3 n = transformNormal(part, vertices[v].normal);
            m_out << (v ? ", (" : "(") << number(n.x) << ", " << number(n.y) << ", " << number(n.z) << ")";
        }
        // The metadata's closing bracket shares its line, which line-based
        // readers need to keep their nesting.
        m_out << "] (\n" << in << "        interpolation = \"vertex\" )\n";
        m_out << in << "    texCoord2f[] primvars:st = [";
        for (int v = 0; v < vertices.size(); ++v) {
            const G3D::Vector2& st = vertices[v].texCoord0;
            // Our images run top down, USD's texture space bottom up.
            m_out << (v ? ", (" : "(") << number(st.x) << ", " << number(1.0f - st.y) << ")";
        }
        m_out << "] (\n" << in << "        interpolation = \"vertex\" )\n";
        m_out << in << "}\n";
    }
}

void UsdaWriter::writeCamera(const StageEntry& entry, const std::string& name, int depth, const PoseKey* key) {
    const StageEntryCamera& camera = static_cast<const StageEntryCamera&>(entry);
    const std::string& in = indent(depth);
    m_out << in << "def Camera \"" << name << "\"\n" << in << "{\n";
    writeState(entry, depth + 1, key);
    for (const auto& [declaration, value] : cameraValues(camera))
        m_out << in << "    " << declaration << " = " << value << "\n";
    m_out << in << "}\n";
}

void UsdaWriter::writeLight(const StageEntry& entry, const std::string& name, int depth, const PoseKey* key) {
    const StageEntryLight& light = static_cast<const StageEntryLight&>(entry);
    const std::string& in = indent(depth);
    m_out << in << "def " << (isDirectional(light) ? "DistantLight" : "SphereLight") << " \"" << name << "\"";
    if (isSpot(light))
        m_out << " (\n" << in << "    prepend apiSchemas = [\"ShapingAPI\"]\n" << in << ")";
    m_out << "\n" << in << "{\n";
    writeState(entry, depth + 1, key);
    for (const auto& [declaration, value] : lightValues(light))
        m_out << in << "    " << declaration << " = " << value << "\n";
    m_out << in << "}\n";
}
