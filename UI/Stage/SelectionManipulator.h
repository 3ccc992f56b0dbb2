#pragma once
// Turns one click or one rubber-band drag in a stage view into a change of
// the stage selection: draws every pickable thing (the glyphs of cameras,
// lights, decals and locators, then the surfaces) into the bound offscreen
// target, each in a flat colour that encodes its identification number,
// reads the pixels back, maps the numbers to entry uuids and issues one
// undoable selection command whose mode follows the keyboard modifiers.
// One lives for one pick, on the main thread, with the stage context
// current. The target must be RGBA8; blending, dithering, multisampling and
// line smoothing are switched off while drawing so every byte reads back
// exact.

#include "Base/Array.h"
#include "Base/Color4.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/Vector2.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Project;
class Stage;
class StageEntry;
class StageEntryCamera;
class StageLumbrelApp;

namespace G3D {
class Shader;
class Surface;
class UniversalSurface;
} // namespace G3D

class SelectionManipulator {
public:
    // A click reads a 20 x 20 area centred on the pixel and counts its
    // central 6 x 6 (7 to 12 on both axes).
    static constexpr int kClickArea = 20;
    static constexpr int kClickFirstCounted = 7;
    static constexpr int kClickLastCounted = 12;

    SelectionManipulator(Project* project, Stage* stage, const G3D::Array<std::shared_ptr<G3D::Surface>>& surfaces,
                         G3D::RenderDevice::RenderMode renderMode, const G3D::Vector2& pressPoint,
                         const G3D::Vector2& currentPoint);

    // The renderer whose glyph drawing the query uses; without one the
    // glyphs take their numbers but are not drawn.
    void setRenderer(StageLumbrelApp* renderer) { m_renderer = renderer; }

    // Draws the identification image into the bound target.
    void renderSelectionQuery(G3D::RenderDevice* rd, const std::shared_ptr<StageEntryCamera>& camera);
    // Reads the bound target back and appends the picked uuids.
    void selectionQuery(unsigned textureId, std::deque<std::string>& uuids);
    // Issues the selection command for the picked uuids, unless it would
    // change nothing.
    void performSelection(const std::deque<std::string>& uuids, Stage* stage);

    // The selected entries of the current workspace panel's stage (true) and
    // their descendants that are not selected themselves (false).
    static void generateSelectedEntriesMap(std::map<std::string, bool>& map);
    static void generateSelectedEntriesMap(const Stage& stage, std::map<std::string, bool>& map);

    // Number n as (n & 255, n >> 8 & 255, n >> 16 & 255) / 255, alpha 1.
    static G3D::Color4 idColour(int n);
    static int idFromPixel(const uint8_t* rgba) { return rgba[0] | rgba[1] << 8 | rgba[2] << 16; }
    // The numbers below idCount found in an RGBA8 area of width x height
    // (rows bottom up, as read back): for a click the most frequent in the
    // central square (the lowest on ties), else every one, ascending.
    static std::vector<int> pickedNumbers(const std::vector<uint8_t>& rgba, int width, int height, bool click,
                                          int idCount);

    bool click() const { return m_click; }
    int queryWidth() const { return m_queryWidth; }
    int queryHeight() const { return m_queryHeight; }
    int idCount() const { return m_idCount; }

private:
    std::shared_ptr<G3D::Shader> m_shader;
    std::deque<std::shared_ptr<StageEntry>> m_pickExtras;
    int m_idCount = 0;
    std::map<int, std::shared_ptr<StageEntry>> m_extrasById;
    std::map<int, std::shared_ptr<G3D::UniversalSurface>> m_surfacesById;
    Project* m_project; // not owned
    Stage* m_stage;     // not owned
    G3D::Array<std::shared_ptr<G3D::Surface>> m_surfaces;
    G3D::RenderDevice::RenderMode m_renderMode;
    bool m_click = false;
    G3D::Vector2 m_pressPoint;
    G3D::Vector2 m_currentPoint;
    int m_queryWidth = 0;
    int m_queryHeight = 0;
    StageLumbrelApp* m_renderer = nullptr; // not owned
};
