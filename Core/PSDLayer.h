#pragma once
// One layer record of a PSD file together with the system Layer it stands
// for, for writing: the record of a layer, of a group's end marker or of the
// solid background colour layer, and the PackBits channel data. (Files are
// read in the picture reader, Base/PsdLayerRecords.h.)
// Records are owned by the PSD operation that makes them and used on its
// thread only.

#include "Base/Platform.h"
#include "Core/BlendModes.h"
#include "Core/PSD.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class Layer;

namespace G3D {
class BinaryOutput;
} // namespace G3D

class PSDLayer {
public:
    // A byte plane of a channel, width x height bytes, rows top to bottom.
    using Plane = std::unique_ptr<std::vector<G3D::uint8>>;

    static constexpr int kMaxChannels = 10;
    // Section divider types of the 'lsct' block.
    static constexpr G3D::int32 kSectionNone = 0;
    static constexpr G3D::int32 kSectionOpenFolder = 1;
    static constexpr G3D::int32 kSectionClosedFolder = 2;
    static constexpr G3D::int32 kSectionBoundingDivider = 3;
    // Channel ids.
    static constexpr G3D::int16 kChannelUserMask = -2;
    static constexpr G3D::int16 kChannelAlpha = -1;
    static constexpr G3D::int16 kChannelRed = 0;
    static constexpr G3D::int16 kChannelGreen = 1;
    static constexpr G3D::int16 kChannelBlue = 2;
    // Name of a group's end marker record.
    static constexpr const char* kGroupMarkerName = "</Layer group>";

    PSDLayer();
    virtual ~PSDLayer();
    PSDLayer(const PSDLayer&) = delete;
    PSDLayer& operator=(const PSDLayer&) = delete;

    // Blend keys both ways: unknown types write 'norm', unknown keys read Normal.
    static G3D::uint32 blendMode(LayerBlendType type);
    static LayerBlendType blendMode(G3D::uint32 key);

    // Writing; none of them adds to errors.
    void saveHeader(G3D::BinaryOutput& output, std::string& errors);
    void saveGroupMarker(G3D::BinaryOutput& output, std::string& errors);
    void saveBackgroundHeader(G3D::BinaryOutput& output, std::string& errors, const PSD::Settings& settings);
    void saveImageData(G3D::BinaryOutput& output, std::string& errors, bool raw);
    // Makes the packed A, R, G, B channels once.
    void packBitmapDataForWriting();
    // One PackBits channel: code 1, the row byte counts, the rows. A row
    // whose encoding would not fit a 16-bit count makes the whole channel raw
    // (code 0) instead.
    static void encodedPackBits(G3D::BinaryOutput& output, const G3D::uint8* data, size_t rowStride, size_t rows,
                                size_t width);
    // PackBits encoding of one row, appended to out.
    static void packBitsRow(std::vector<G3D::uint8>& out, const G3D::uint8* row, size_t width);
    static void appendUncompressedRun(std::vector<G3D::uint8>& out, const G3D::uint8* bytes, size_t count);

    const std::shared_ptr<Layer>& getLayer() const;
    void setLayer(std::shared_ptr<Layer> layer);

    // What the PSD operation reads back from a record.
    const std::string& name() const { return m_name; }
    G3D::int32 sectionDividerType() const { return m_sectionDividerType; }
    bool isFill() const { return m_fill; }
    bool isGroup() const { return m_group; }
    void setGroup(bool group) { m_group = group; }
    void setFill(bool fill) { m_fill = fill; }
    bool visible() const { return m_visible; }
    bool transparencyProtected() const { return m_transparencyProtected; }
    G3D::uint8 opacity() const { return m_opacity; }
    G3D::uint32 blendKey() const { return m_blendKey; }
    G3D::int32 top() const { return m_top; }
    G3D::int32 left() const { return m_left; }
    G3D::int32 width() const { return m_width; }
    G3D::int32 height() const { return m_height; }
    G3D::uint16 channelCount() const { return m_channelCount; }
    G3D::uint32 layerId() const { return m_layerId; }
    std::deque<std::shared_ptr<PSDLayer>>& children() { return m_children; }
    std::shared_ptr<PSDLayer> parent() const { return m_parent.lock(); }
    void setParent(std::shared_ptr<PSDLayer> parent) { m_parent = std::move(parent); }

private:
    // Rectangle, width and height from the layer's bounding box (zeros when empty).
    void takeRectangleFromLayer();
    // The layer's pixels over the rectangle split into planes (missing pixels 0).
    void splitPlanes(std::vector<G3D::uint8>& red, std::vector<G3D::uint8>& green, std::vector<G3D::uint8>& blue,
                     std::vector<G3D::uint8>& alpha) const;
    void writeRecordStart(G3D::BinaryOutput& output, bool packed) const;
    static void writeEmptyChannels(G3D::BinaryOutput& output);
    static void writeUnicodeName(G3D::BinaryOutput& output, const std::string& name);
    static void writeExtraData(G3D::BinaryOutput& output, const G3D::BinaryOutput& extra);
    // The label cut to what a Pascal string holds, at a character boundary.
    static std::string pascalName(const std::string& label);

    std::shared_ptr<Layer> m_layer;
    G3D::int32 m_maskTop = 0, m_maskLeft = 0, m_maskBottom = 0, m_maskRight = 0;
    G3D::int32 m_maskWidth = 0, m_maskHeight = 0;
    G3D::int32 m_realMaskTop = 0, m_realMaskLeft = 0, m_realMaskBottom = 0, m_realMaskRight = 0;
    G3D::uint8 m_maskDefaultColor = 0;
    G3D::uint32 m_layerId = 0;
    G3D::int16 m_channelIds[kMaxChannels] = {};
    G3D::uint32 m_channelLengths[kMaxChannels] = {};
    G3D::int32 m_top = 0, m_left = 0, m_bottom = 0, m_right = 0;
    G3D::uint16 m_channelCount = 0;
    std::string m_name;
    G3D::int32 m_width = 0, m_height = 0;
    bool m_group = false;
    bool m_fill = false;
    G3D::int32 m_sectionDividerType = kSectionNone;
    std::deque<std::shared_ptr<PSDLayer>> m_children;
    // Weak: a group's record owns its children's records, not the reverse.
    std::weak_ptr<PSDLayer> m_parent;
    bool m_visible = false;
    bool m_transparencyProtected = false;
    G3D::uint8 m_opacity = 0;
    G3D::uint32 m_blendKey = 0;
    std::vector<std::shared_ptr<G3D::BinaryOutput>> m_packedChannels;
};
