#pragma once
// Reads a layered PSD file (version 1, 8 bits per channel, RGB) into a new
// Canvas whose layer tree mirrors the file's layers, groups and text layers,
// and writes a Canvas as a PSD file with a composite image. One object per
// read or write; not shared between threads.

#include "Base/Platform.h"

#include <string>
#include <vector>

class Canvas;

class PSD {
public:
    // The options of save; the caller owns the record.
    struct Settings {
        // A solid "Background Color Layer" below all layers, and the
        // composite starts from that colour.
        bool backgroundLayer = false;
        G3D::uint8 backgroundRed = 255;
        G3D::uint8 backgroundGreen = 255;
        G3D::uint8 backgroundBlue = 255;
        // Every layer is written cropped to the canvas rectangle.
        bool cropLayers = false;
        // The layers to write; empty means every layer.
        std::vector<std::string> layerUuids;
    };

    static constexpr G3D::uint16 kVersion = 1;
    static constexpr G3D::uint16 kColorModeRGB = 3;
    static constexpr G3D::uint16 kDepth = 8;
    static constexpr G3D::uint16 kChannelsWritten = 4;
    // The largest width or height of a version 1 file.
    static constexpr G3D::uint32 kMaxDimension = 30000;
    // All layers of a file read together hold at most as many pixels as one
    // layer of the picture import (1 GiB of 32-bit pixels).
    static constexpr unsigned long long kMaxLayerPixels = 1ull << 28;

    PSD();

    // A new canvas the caller owns, or null with the reason appended to
    // errors. The file is read in the picture reader (a path that is not a
    // regular file is refused at once); its answer is taken as outside
    // input. Waits on the calling thread, which may be any.
    Canvas* load(const std::string& path, std::string& errors);
    // Writes through path + ".temp", moved over path only when every byte was
    // written. False, with a line in errors, when canvas is null (nothing is
    // written) or the file cannot be written; the canvas is never changed.
    bool save(const std::string& path, std::string& errors, const Canvas* canvas, const Settings& settings);

    // The 552-byte ICC version 2 display profile of the Apple RGB space that
    // written files embed, made once with LittleCMS.
    static const std::vector<G3D::uint8>& appleRGBProfile();

    G3D::uint16 version() const { return m_version; }
    G3D::uint16 channels() const { return m_channels; }
    G3D::uint32 width() const { return m_width; }
    G3D::uint32 height() const { return m_height; }
    G3D::uint16 depth() const { return m_depth; }
    G3D::uint32 colorMode() const { return m_colorMode; }
    float resolution() const { return m_resolution; }

private:
    G3D::uint16 m_version = 0;
    G3D::uint16 m_channels = 0;
    G3D::uint32 m_width = 0;
    G3D::uint32 m_height = 0;
    G3D::uint16 m_depth = 0;
    G3D::uint32 m_colorMode = 0;
    float m_resolution = 72.0f;
};
