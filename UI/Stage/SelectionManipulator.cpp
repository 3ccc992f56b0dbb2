/*
 * Picks entries by drawing and reading back: renderSelectionQuery scales the area under the mouse
 * up to a small viewport in the corner of the target and numbers whatever can be picked there.
 * selectionQuery must follow while that same target is still bound, because it relies on the area
 * size, the click flag and the number maps that the drawing left in the members. pickedNumbers
 * does the pure counting between the two. performSelection then compares the picked uuids with the
 * present selection and runs an undoable command if there is something to change. The two
 * generateSelectedEntriesMap functions stand apart from a pick and use no instance state.
 */
#include "UI/Stage/SelectionManipulator.h"

#include "Base/Camera.h"
#include "Base/GL/StageArgs.h"
#include "Base/GL/StageShader.h"
#include "Base/GL/StageSurface.h"
#include "Base/Matrix4.h"
#include "Commands-Qt/Stage/SelectStageEntryCommand.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "UI/QCustomApplication.h"
#include "UI/Stage/StageLumbrelApp.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QOpenGLFunctions_2_1>

#include <algorithm>
#include <cmath>

// Both points are in view pixels with the origin at the top left; renderSelectionQuery flips them.
// The project and stage pointers are kept without ownership, so they must outlive the pick.
SelectionManipulator::SelectionManipulator(Project* project, Stage* stage,
                                           const G3D::Array<std::shared_ptr<G3D::Surface>>& surfaces,
                                           G3D::RenderDevice::RenderMode renderMode, const G3D::Vector2& pressPoint,
                                           const G3D::Vector2& currentPoint)
    : m_shader(G3D::Shader::getShaderFromPattern("unlit2.*", false)), m_project(project), m_stage(stage),
      m_surfaces(surfaces), m_renderMode(renderMode), m_pressPoint(pressPoint), m_currentPoint(currentPoint) {}

// Dividing by 255 makes each channel land on a whole byte in an 8-bit target. For example 70000
// becomes the bytes 112, 17, 1, and idFromPixel gives 112 + 17 * 256 + 65536 = 70000 again.
G3D::Color4 SelectionManipulator::idColour(int n) {
    return G3D::Color4(float(n & 255) / 255.0f, float((n >> 8) & 255) / 255.0f, float((n >> 16) & 255) / 255.0f,
                       1.0f);
}

std::vector<int> SelectionManipulator::pickedNumbers(const std::vector<uint8_t>& rgba, int width, int height,
                                                     bool click, int idCount) {
    // The map is ordered by number, which gives the ascending result and the tie rule for clicks.
    std::map<int, int> counts;
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4)
        return {};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (click && (x < kClickFirstCounted || x > kClickLastCounted || y < kClickFirstCounted ||
                          y > kClickLastCounted))
                continue;
            const int n = idFromPixel(&rgba[(size_t(y) * width + x) * 4]);
            // Background pixels read back as 16777215, far above the count, and drop out here.
            if (n < idCount)
                ++counts[n];
        }
    std::vector<int> picked;
    if (click) {
        int best = -1, bestCount = 0;
        // Ascending order, so a tie keeps the lower number.
        for (const auto& [n, count] : counts)
            if (count > bestCount) {
                best = n;
                bestCount = count;
            }
        // best stays -1 when the central square shows only background, and the result is then
        // empty.
        if (best >= 0)
            picked.push_back(best);
    } else {
        for (const auto& [n, count] : counts)
            if (count > 0)
                picked.push_back(n);
    }
    return picked;
}

void SelectionManipulator::renderSelectionQuery(G3D::RenderDevice* rd, const std::shared_ptr<StageEntryCamera>& camera) {
    if (!rd || !rd->gl() || !camera || !camera->camera())
        return;
    QOpenGLFunctions_2_1* gl = rd->gl();
    const int W = rd->width();
    const int H = rd->height();
    // Mouse rows count from the top and GL rows from the bottom: with H = 600, row 0 becomes 599.
    const G3D::Vector2 p0(m_pressPoint.x, float(H) - m_pressPoint.y - 1.0f);
    const G3D::Vector2 p1(m_currentPoint.x, float(H) - m_currentPoint.y - 1.0f);
    logStream() << "SelectionManipulator::renderSelectionQuery " << p0.toString() << " " << p1.toString() << " | " << W
                << " " << H << "\n";

    m_pickExtras.clear();
    m_extrasById.clear();
    m_surfacesById.clear();
    if (m_stage) {
        const ProjectSettings* S = m_project ? m_project->settings().get() : nullptr;
        for (const auto& [uuid, entry] : m_stage->stageEntries()) {
            if (!entry || !S)
                continue;
            const int type = entry->type();
            if ((type == StageEntryTypeCamera && S->showStageCameras()) ||
                (type == StageEntryTypeLight && S->showStageLights()) ||
                (type == StageEntryTypeNull && S->showStageLocators()) ||
                (type == StageEntryTypeDecal && S->showStageDecals()))
                m_pickExtras.push_back(entry);
        }
        // These view cameras are added whatever the settings say. A null one still takes a number;
        // it is skipped when drawing and when looking up.
        for (const auto& c : {m_stage->panelCamera(), m_stage->editCamera(), m_stage->topCamera(),
                              m_stage->leftCamera(), m_stage->frontCamera()})
            m_pickExtras.push_back(c);
    }

    m_queryWidth = int(std::fabs(p1.x - p0.x));
    m_queryHeight = int(std::fabs(p1.y - p0.y));
    // One short side is enough: a drag of 50 x 1 pixels counts as a click, at the smaller x and y
    // of its two ends.
    m_click = m_queryWidth < 2 || m_queryHeight < 2;
    // The narrowing in clip space: the query area fills the whole viewport.
    G3D::Matrix4 narrow;
    const double dW = W, dH = H;
    if (m_click) {
        m_queryWidth = m_queryHeight = kClickArea;
        const double c = std::trunc(std::min(p0.x, p1.x));
        const double d = std::trunc(std::min(p0.y, p1.y));
        // Maps pixel edge c to clip 0, the middle of the area. With W = 800 and c = 300 the scale
        // is 40 and the shift 10; the edge lies at -0.25, and -0.25 * 40 + 10 = 0. Pixel c
        // therefore fills column 10 of 20, and the counted columns 7 to 12 cover pixels c - 3 to c
        // + 2.
        narrow = G3D::Matrix4::translation(float((dW - 2 * c) / m_queryWidth), float((dH - 2 * d) / m_queryHeight), 0) *
                 G3D::Matrix4::scale(G3D::Vector3(float(dW / m_queryWidth), float(dH / m_queryHeight), 1));
    } else {
        // The band is kept inside the view, so the area read back lies
        // inside the target.
        double x0 = std::clamp(std::trunc(double(std::min(p0.x, p1.x))), 0.0, dW);
        double x1 = std::clamp(std::trunc(double(std::max(p0.x, p1.x))), 0.0, dW);
        double y0 = std::clamp(std::trunc(double(std::min(p0.y, p1.y))), 0.0, dH);
        double y1 = std::clamp(std::trunc(double(std::max(p0.y, p1.y))), 0.0, dH);
        // The sides differ by at least 2 before clamping, so equal edges mean a band wholly
        // outside the view on this axis. One pixel of width avoids a division by zero below.
        if (x1 == x0)
            x1 += 1;
        if (y1 == y0)
            y1 += 1;
        m_queryWidth = int(x1 - x0);
        m_queryHeight = int(y1 - y0);
        // Maps the band's edges to -1 and 1. With W = 800 and a band from 100 to 300 the scale is
        // 4 and the shift 2: -0.75 * 4 + 2 = -1 and -0.25 * 4 + 2 = 1.
        narrow = G3D::Matrix4::translation(float((dW - (x0 + x1)) / (x1 - x0)), float((dH - (y0 + y1)) / (y1 - y0)),
                                           0) *
                 G3D::Matrix4::scale(G3D::Vector3(float(dW / (x1 - x0)), float(dH / (y1 - y0)), 1));
    }

    rd->pushState();
    // The projection is built for the full view, not the small query viewport, so that the image
    // keeps the proportions the user sees before it is narrowed.
    const G3D::Rect2D deviceViewport = G3D::Rect2D::xywh(0, 0, float(W), float(H));
    // The viewport rectangle counts rows from the top: (0, 0) of the window
    // is its bottom-left corner.
    rd->setViewport(G3D::Rect2D::xywh(0, float(H - m_queryHeight), float(m_queryWidth), float(m_queryHeight)));
    G3D::Matrix4 projection;
    std::shared_ptr<G3D::Camera> engine = camera->camera();
    if (camera->cameraType == StageEntryCameraTypePerspective) {
        projection = engine->projection().getProjectUnitMatrix(deviceViewport);
    } else if (camera->cameraType == StageEntryCameraTypeOrthographic) {
        projection = StageLumbrelApp::orthographicProjection(*camera, float(W), float(H));
    }
    // The narrowing stands on the left, so it acts on clip coordinates after the projection; its
    // shift is multiplied by w and so also holds for perspective.
    rd->setProjectionMatrix(narrow * projection);
    rd->setCameraToWorldMatrix(engine->frame());
    rd->setObjectToWorldMatrix(G3D::Matrix4::identity());
    m_idCount = 0;

    // Every byte must read back as drawn.
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DITHER);
    gl->glDisable(GL_MULTISAMPLE);
    gl->glDisable(GL_LINE_SMOOTH);
    gl->glDisable(GL_POLYGON_SMOOTH);
    rd->setColorClearValue(G3D::Color4(1, 1, 1, 1));
    rd->clear(true, true, true);
    rd->setRenderMode(m_renderMode);
    rd->setTexture(0, nullptr);
    rd->setCullFace(G3D::RenderDevice::CULL_NONE);
    // With the depth test the nearest surface owns a pixel, so a drag over solid surfaces leaves
    // out those that are fully hidden.
    rd->setDepthTest(G3D::RenderDevice::DEPTH_LEQUAL);
    rd->setDepthWrite(true);

    for (const auto& entry : m_pickExtras) {
        // The number is taken before any skip, so it equals the index in m_pickExtras.
        // selectionQuery depends on this to tell glyphs from surfaces.
        const int n = m_idCount++;
        m_extrasById[n] = entry;
        if (!entry || !m_renderer)
            continue;
        const G3D::Color4 c = idColour(n);
        const G3D::Color3 colour(c.r, c.g, c.b);
        m_renderer->renderExtra(rd, m_project, m_stage, entry, colour, colour);
        gl->glDisable(GL_BLEND);
    }
    // Solid surfaces cover their area, wireframe ones only their edges,
    // as each view draws them.
    rd->setRenderMode(G3D::RenderDevice::RENDER_SOLID);
    G3D::Args passArgs;
    passArgs.setMacro("HAS_TEXTURE", 0);
    if (m_shader && m_shader->compileAndBindProgram(passArgs, true)) {
        rd->beginIndexedPrimitives();
        for (const auto& surface : m_surfaces) {
            // Surface numbers continue after the glyphs. A surface of another type uses up its
            // number but is neither drawn nor mapped.
            const int n = m_idCount++;
            auto u = std::dynamic_pointer_cast<G3D::UniversalSurface>(surface);
            if (!u)
                continue;
            m_surfacesById[n] = u;
            rd->setObjectToWorldMatrix(u->objectToWorldMatrix());
            G3D::Args args;
            args.setUniform("color", idColour(n));
            args.setAttributeArray("positions", u->positions());
            m_shader->bindStandardArgs(rd);
            m_shader->bindUniformArgs(args);
            m_shader->bindStreamArgs(args);
            if (m_renderMode == G3D::RenderDevice::RENDER_WIREFRAME)
                rd->sendIndices(GL_LINES, u->edges());
            else
                rd->sendIndices(u->primitive(), u->indices());
            m_shader->unbindStreamArgs(args);
        }
        rd->endIndexedPrimitives();
        gl->glUseProgram(0);
    } else {
        // Without a usable program no surface is drawn, yet the count ends up the same as if they
        // had been.
        m_idCount += m_surfaces.size();
    }
    rd->popState();
}

void SelectionManipulator::selectionQuery(unsigned textureId, std::deque<std::string>& uuids) {
    logStream() << "SelectionManipulator::selectionQuery " << textureId << " : " << m_queryWidth << " "
                << m_queryHeight << "\n";
    QOpenGLFunctions_2_1* gl = G3D::gl2Functions();
    // The size is zero until renderSelectionQuery has got past its own checks, so nothing is read
    // before that.
    if (!gl || m_queryWidth <= 0 || m_queryHeight <= 0)
        return;
    std::vector<uint8_t> rgba(size_t(m_queryWidth) * size_t(m_queryHeight) * 4);
    // pickedNumbers expects rows without padding. An alignment of 8 would pad rows of odd width
    // and write past the buffer.
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->glReadPixels(0, 0, m_queryWidth, m_queryHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int n : pickedNumbers(rgba, m_queryWidth, m_queryHeight, m_click, m_idCount)) {
        // With 8 glyphs and 3 surfaces, numbers 0 to 7 are glyphs and 8 to 10 surfaces.
        if (n < int(m_pickExtras.size())) {
            auto it = m_extrasById.find(n);
            if (it != m_extrasById.end() && it->second)
                uuids.push_back(it->second->uuid());
        } else {
            auto it = m_surfacesById.find(n);
            // The surface's name is used as the entry uuid, so surfaces sharing a name add it once
            // each.
            if (it != m_surfacesById.end() && it->second)
                uuids.push_back(it->second->name());
        }
    }
}

void SelectionManipulator::performSelection(const std::deque<std::string>& uuids, Stage* stage) {
    logStream() << "SelectionManipulator::performSelection " << uuids.size() << "\n";
    if (!stage || !m_project || !g_customApplication)
        return;
    const std::deque<std::string>& S = stage->stageEntriesSelected();
    auto selected = [&](const std::string& uuid) { return std::find(S.begin(), S.end(), uuid) != S.end(); };
    SelectStageEntryCommand::SelectStageEntryCommandMode mode;
    // Shift wins over control and meta. An empty pick with any of these modifiers returns early,
    // since all_of and none_of are both true for an empty range.
    if (g_customApplication->shiftModifier()) {
        if (std::all_of(uuids.begin(), uuids.end(), selected))
            return;
        mode = SelectStageEntryCommand::SelectStageEntryCommandModeAdd;
    } else if (g_customApplication->controlModifier() || g_customApplication->metaModifier()) {
        if (std::none_of(uuids.begin(), uuids.end(), selected))
            return;
        mode = SelectStageEntryCommand::SelectStageEntryCommandModeRemove;
    } else {
        // This comparison includes the order. An empty pick differs from a non-empty selection, so
        // clicking the background replaces the selection with nothing.
        if (uuids == S)
            return;
        mode = SelectStageEntryCommand::SelectStageEntryCommandModeReplace;
    }
    QWorkspaceWidget* workspace = g_customApplication->currentWorkSpaceWidget();
    if (!workspace)
        return;
    workspace->execAndAddUndoPoint(
        std::make_shared<SelectStageEntryCommand>(m_project->currentPanelUuid(), uuids, mode, true), "");
}

void SelectionManipulator::generateSelectedEntriesMap(std::map<std::string, bool>& map) {
    // Cleared before the checks, so the caller gets an empty map rather than old content when
    // there is no panel or stage.
    map.clear();
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if (!workspace || !workspace->panel())
        return;
    if (Stage* stage = workspace->panel()->stage(true))
        generateSelectedEntriesMap(*stage, map);
}

void SelectionManipulator::generateSelectedEntriesMap(const Stage& stage, std::map<std::string, bool>& map) {
    map.clear();
    std::deque<std::shared_ptr<StageEntry>> queue;
    for (const std::string& uuid : stage.stageEntriesSelected()) {
        // A selected uuid is entered even if the stage has no entry for it.
        map[uuid] = true;
        auto entry = stage.stageEntry(uuid, true);
        if (entry && !entry->children().empty())
            queue.push_back(entry);
    }
    // Walks down level by level; the parent links must form no cycle, or the loop would not end.
    while (!queue.empty()) {
        auto entry = queue.front();
        queue.pop_front();
        for (const auto& child : entry->children()) {
            if (!child)
                continue;
            if (!child->children().empty())
                queue.push_back(child);
            // emplace leaves an existing key alone, so a selected descendant stays true. If A and
            // its grandchild C are selected, the child B between them gets false and C keeps true.
            map.emplace(child->uuid(), false);
        }
    }
}
