// The render passes, glyphs, grid and marquee of the stage renderer.

#include "UI/Stage/StageLumbrelApp.h"

#include "App/App/Application.h"
#include "Base/Camera.h"
#include "Base/Decal.h"
#include "Base/GL/StageAmbientOcclusion.h"
#include "Base/GL/StageArgs.h"
#include "Base/GL/StageGBuffer.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/GL/StageShader.h"
#include "Base/GL/StageSurface.h"
#include "Base/Light.h"
#include "Base/Scene.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryNull.h"
#include "UI/QCustomApplication.h"
#include "UI/Stage/StageRenderView.h"
#include "Viewport/CanvasBaseSettings.h"
#include "Viewport/DrawGL2FastLine.h"
#include "Viewport/DrawGL2FastLineBox.h"
#include "Viewport/DrawGL2FastRect2D.h"
#include "Viewport/OpenGLOffscreenBuffer.h"

#include <QOpenGLFunctions_2_1>

#include <cmath>
#include <functional>
#include <map>

namespace {

// Wireframe edges, entry boxes and selection overlays use these colours as they stand; only
// renderHighQuality converts the two selection colours first, through powColour.
const G3D::Color4 kNormalColour(0.125f, 0.321f, 0.27f, 1.0f);
const G3D::Color4 kSelectedColour(0.95f, 0.7f, 0.0f, 1.0f);
const G3D::Color4 kDescendantColour(0.75f, 0.5f, 0.0f, 1.0f);

// How far behind an orthographic camera its highlights are seen from: far
// enough that the view vector varies by less than a thousandth across a
// view of a hundred units.
constexpr float kOrthographicEyeDistance = 1.0e5f;

// The 12 edges of the cube [-1, 1]^3 as 24 points.
const G3D::Vector3 kCubeEdges[24] = {{1, 1, 1},   {-1, 1, 1},   {1, 1, 1},   {1, -1, 1},   {1, 1, 1},   {1, 1, -1},
                                     {-1, 1, 1},  {-1, -1, 1},  {-1, 1, 1},  {-1, 1, -1},  {1, -1, 1},  {-1, -1, 1},
                                     {1, -1, 1},  {1, -1, -1},  {1, 1, -1},  {-1, 1, -1},  {1, 1, -1},  {1, -1, -1},
                                     {-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {-1, -1, -1}};

// Surface state of the wireframe and fast passes, one program for every
// universal surface; other surface kinds are skipped.
template <class PerSurface>
void drawSurfaces(G3D::RenderDevice* rd, G3D::Array<std::shared_ptr<G3D::Surface>>& surfaces,
                  const std::shared_ptr<G3D::Shader>& shader, const G3D::Args& passArgs, PerSurface perSurface,
                  bool edges = false) {
    // A missing shader or a failed compile returns before beginIndexedPrimitives, so the begin and
    // end calls stay paired and nothing is drawn.
    if (!shader || !rd->gl() || !shader->compileAndBindProgram(passArgs, true))
        return;
    shader->bindUniformArgs(passArgs);
    rd->beginIndexedPrimitives();
    for (const auto& surface : surfaces) {
        auto u = std::dynamic_pointer_cast<G3D::UniversalSurface>(surface);
        if (!u)
            continue;
        // The matrix goes into the device before bindStandardArgs is handed that device, so the
        // surface is drawn with its own transform and not the previous one's.
        rd->setObjectToWorldMatrix(u->objectToWorldMatrix());
        G3D::Args args;
        // The callback names the vertex arrays because the shaders differ: the unlit ones read
        // "positions", the fast one "vertex" and "normal". Args starts empty for each surface, so
        // no array or colour carries over from the last.
        perSurface(*u, args);
        shader->bindStandardArgs(rd);
        shader->bindUniformArgs(args);
        shader->bindStreamArgs(args);
        // Edge indices come in pairs for GL_LINES; otherwise the surface's own primitive type
        // decides how its indices are read.
        if (edges)
            rd->sendIndices(GL_LINES, u->edges());
        else
            rd->sendIndices(u->primitive(), u->indices());
        shader->unbindStreamArgs(args);
    }
    rd->endIndexedPrimitives();
    // Unbinding the program returns GL to the fixed pipeline, so drawing that follows does not run
    // through this shader by accident.
    rd->gl()->glUseProgram(0);
}

// Pushes the device state and leaves it pushed: the caller must end with popState. Culling is off
// so that back faces and their edges show too. Line width is not set here; the line-drawing
// callers set it afterwards, inside the same push.
void beginSurfaceState(G3D::RenderDevice* rd, G3D::RenderDevice::RenderMode mode) {
    rd->pushState();
    rd->setTexture(0, nullptr);
    rd->setDepthWrite(true);
    rd->setDepthTest(G3D::RenderDevice::DEPTH_LEQUAL);
    rd->setRenderMode(mode);
    rd->setCullFace(G3D::RenderDevice::CULL_NONE);
}

// Raises the three colour channels to the power gamma and keeps alpha. With gamma 2,
// kSelectedColour (0.95, 0.7, 0) becomes (0.9025, 0.49, 0).
G3D::Color4 powColour(const G3D::Color4& c, float gamma) {
    return G3D::Color4(std::pow(c.r, gamma), std::pow(c.g, gamma), std::pow(c.b, gamma), c.a);
}

} // namespace

// Works in two steps: it collects the entity names of the selection and its subtree, then picks
// the surfaces whose names match. Names are the only link between entries and surfaces, so a
// surface must keep its entity's name to be highlighted. Without a loaded stage, a selection or
// the offset shader it draws nothing.
void StageLumbrelApp::renderSelectionOverlay(G3D::RenderDevice* rd, G3D::Array<std::shared_ptr<G3D::Surface>>& surfaces,
                                             int renderMode, const G3D::Color4& selectedColour,
                                             const G3D::Color4& descendantColour, float width) {
    if (!rd || !m_panel || !m_unlitOffsetShader || !m_showSelection)
        return;
    Stage* stage = m_panel->stageLoaded() ? m_panel->stage(false) : nullptr;
    if (!stage || stage->stageEntriesSelected().empty())
        return;
    // The engine entity names of the selected entries and of their
    // descendants; a surface carries its entity's name.
    std::map<std::string, bool> names; // name -> selected itself
    // Walks an entry and its whole subtree. A direct selection wins over being a descendant, in
    // whichever order the two are met: if parent A and child B are both selected, visiting A first
    // stores B as false and B's own visit turns it to true, while visiting B first stores true,
    // which A's walk leaves alone. An entry without an entity adds no name, but its children are
    // still walked.
    std::function<void(const std::shared_ptr<StageEntry>&, bool)> mark = [&](const std::shared_ptr<StageEntry>& e,
                                                                             bool self) {
        if (!e)
            return;
        if (e->entity()) {
            auto it = names.find(e->entity()->name());
            if (it == names.end() || self)
                names[e->entity()->name()] = self;
        }
        for (const auto& child : e->children())
            mark(child, false);
    };
    for (const std::string& uuid : stage->stageEntriesSelected()) {
        // A selected uuid that no longer has an entry in the stage is passed over.
        auto it = stage->stageEntries().find(uuid);
        if (it != stage->stageEntries().end())
            mark(it->second, true);
    }
    beginSurfaceState(rd, G3D::RenderDevice::RenderMode(renderMode));
    rd->setLineWidth(width);
    // Pass 0 draws the descendants and pass 1 the selected entries, so where their lines meet at
    // equal depth the selected colour is drawn last and stays on top.
    for (int pass = 0; pass < 2; ++pass) {
        G3D::Array<std::shared_ptr<G3D::Surface>> chosen;
        for (const auto& s : surfaces) {
            auto it = names.find(s->name());
            if (it != names.end() && it->second == (pass == 1))
                chosen.append(s);
        }
        G3D::Args passArgs;
        passArgs.setMacro("HAS_TEXTURE", 0);
        passArgs.setUniform("color", pass == 1 ? selectedColour : descendantColour);
        // The last argument makes the wireframe mode draw model edges; in another mode the
        // surfaces' own primitives are sent.
        drawSurfaces(
            rd, chosen, m_unlitOffsetShader, passArgs,
            [](const G3D::UniversalSurface& u, G3D::Args& args) { args.setAttributeArray("positions", u.positions()); },
            renderMode == G3D::RenderDevice::RENDER_WIREFRAME);
    }
    rd->popState();
}

// The camera argument is not used: the view must already be set on the device. Edges go through
// the unlit shader in one colour, then the selection is drawn over them.
void StageLumbrelApp::renderWireframe(G3D::RenderDevice* rd, G3D::Array<std::shared_ptr<G3D::Surface>>& surfaces,
                                      std::shared_ptr<StageEntryCamera>) {
    if (!rd)
        return;
    const float w = lineWidth();
    beginSurfaceState(rd, G3D::RenderDevice::RENDER_WIREFRAME);
    rd->setLineWidth(w);
    G3D::Args passArgs;
    passArgs.setMacro("HAS_TEXTURE", 0);
    passArgs.setUniform("color", kNormalColour);
    // A wireframe draws the models' edges, not the triangles' (no quad
    // diagonals).
    drawSurfaces(
        rd, surfaces, m_unlitShader, passArgs,
        [](const G3D::UniversalSurface& u, G3D::Args& args) { args.setAttributeArray("positions", u.positions()); },
        true);
    rd->popState();
    // Called after popState because the overlay pushes and pops a surface state of its own. It
    // gets the same line width, so highlighted edges match the plain ones.
    renderSelectionOverlay(rd, surfaces, G3D::RenderDevice::RENDER_WIREFRAME, kSelectedColour, kDescendantColour, w);
}

// Solid shading in one pass, straight into the bound target, from one light colour and one ambient
// term given by the caller. Shadows, decals and occlusion belong to renderHighQuality alone.
void StageLumbrelApp::renderFastQuality(G3D::RenderDevice* rd, G3D::Array<std::shared_ptr<G3D::Surface>>& surfaces,
                                        std::shared_ptr<StageEntryCamera>, float intensity,
                                        const G3D::Color3& lightColour, float environment) {
    if (!rd)
        return;
    beginSurfaceState(rd, G3D::RenderDevice::RENDER_SOLID);
    if (rd->gl())
        rd->gl()->glEnable(GL_DEPTH_TEST);
    G3D::Args passArgs;
    // The factors 0.7 and 0.1 scale the caller's intensities. A white light at intensity 1 with an
    // environment of 1 gives a light colour of 0.7 and an ambient colour of 0.1 in each channel.
    passArgs.setUniform("lightColor", lightColour * intensity * 0.7f);
    passArgs.setUniform("ambientColor", G3D::Color3::white() * environment * 0.1f);
    drawSurfaces(rd, surfaces, m_fastShader, passArgs, [](const G3D::UniversalSurface& u, G3D::Args& args) {
        args.setUniform("color", u.materialColor());
        args.setAttributeArray("vertex", u.positions());
        args.setAttributeArray("normal", u.normals());
    });
    rd->popState();
    // The selection shows as edges over the solid faces, so the shading beneath it stays visible.
    renderSelectionOverlay(rd, surfaces, G3D::RenderDevice::RENDER_WIREFRAME, kSelectedColour, kDescendantColour,
                           lineWidth());
}

// The deferred road, where each step feeds the next: depth, G-buffer fill, decals, occlusion,
// shadow maps, shading, then the selection. Results pass through the G-buffer and through the
// scene's lighting environment E, which is held by reference, so what is stored there stays in the
// scene after the call.
void StageLumbrelApp::renderHighQuality(G3D::RenderDevice* rd, G3D::Array<std::shared_ptr<G3D::Surface>>& surfaces,
                                        std::shared_ptr<StageEntryCamera> camera, float gamma) {
    if (!rd || !rd->gl() || !m_gbuffer || !camera || !camera->camera() || !m_scene)
        return;
    std::shared_ptr<G3D::Camera> engine = camera->camera();
    G3D::LocalLightingEnvironment& E = m_scene->lightingEnvironment();
    rd->pushState();
    rd->setDepthWrite(true);
    // Equal depths must pass: surfaces are drawn once for depth and again for the fill, and a
    // strict test would reject the second drawing at the depth the first one wrote.
    rd->setDepthTest(G3D::RenderDevice::DEPTH_LEQUAL);
    rd->setColor(G3D::Color4(1, 0, 0, 1));
    rd->gl()->glEnable(GL_DEPTH_TEST);
    rd->gl()->glEnable(GL_CULL_FACE);
    rd->setBlendFunc(G3D::RenderDevice::BLEND_ONE, G3D::RenderDevice::BLEND_ZERO);
    m_gbuffer->prepare(rd, engine, 0.0f, 0.0f, G3D::Rect2D(), G3D::Rect2D());
    // Near surfaces go first so that they set the depth early and more of what lies behind them is
    // rejected by the depth test. This reorders the caller's array.
    G3D::Surface::sortFrontToBack(surfaces, engine->frame().lookVector());
    // With clamping off, geometry beyond the near and far planes is clipped instead of being
    // flattened onto them.
    rd->gl()->glDisable(GL_DEPTH_CLAMP);
    // The depth pre-pass fills the G-buffer's depth so the fill shades each
    // pixel once.
    rd->pushState(m_gbuffer->framebuffer());
    G3D::Surface::renderDepthOnly(rd, surfaces, G3D::RenderDevice::CULL_BACK, false, nullptr, 0.0f);
    rd->popState();
    G3D::Surface::renderIntoGBuffer(rd, surfaces, m_gbuffer, engine->frame(), true, gamma);
    // Uses 3 by 3 tiles, so the decals are culled into nine lists. It has to follow the fill and
    // come before deferredShade, which lights the finished surface data.
    decalShade(rd, E, 3, 3);
    if (m_ambientOcclusion) {
        // The normals are passed with the scale and bias of the G-buffer layout, so a change to
        // that encoding reaches the occlusion without an edit here.
        m_ambientOcclusion->update(rd, E.ambientOcclusionSettings, engine, m_depthTexture, nullptr,
                                   m_gbuffer->texture(G3D::GBuffer::CS_NORMAL),
                                   m_gbuffer->layout().encoding[G3D::GBuffer::CS_NORMAL].readScale,
                                   m_gbuffer->layout().encoding[G3D::GBuffer::CS_NORMAL].readBias, G3D::Rect2D());
        E.ambientOcclusion = m_ambientOcclusion;
    }
    // Shadow maps must be rendered before deferredShade, which receives the lights through E.
    // Their drawing stays inside the push, so the state is restored before the colour buffer is
    // bound.
    G3D::Surface::renderShadowMaps(rd, E.lightArray, surfaces);
    rd->popState();
    bindHighQuality();
    // An orthographic view looks along one direction everywhere: highlights
    // and reflections see it from an eye far back along that direction.
    const G3D::CoordinateFrame& view = engine->frame();
    // An orthographic camera at (0, 0, 10) looking along -Z gets its eye at (0, 0, 100010); a
    // perspective camera uses its own position.
    const G3D::Vector3 eye = camera->cameraType == StageEntryCameraTypeOrthographic
                                 ? view.translation - view.lookVector() * kOrthographicEyeDistance
                                 : view.translation;
    deferredShade(rd, E, eye);
    unbindHighQuality();
    rd->pushState();
    bindHighQuality();
    // These lines land in the colour buffer, ahead of the film exposure, so the colours are raised
    // to gamma first. With gamma 2 a channel of 0.7 is written as 0.49, which a display encoding
    // of 1/2 brings back to 0.7.
    renderSelectionOverlay(rd, surfaces, G3D::RenderDevice::RENDER_WIREFRAME, powColour(kSelectedColour, gamma),
                           powColour(kDescendantColour, gamma), lineWidth());
    unbindHighQuality();
    rd->popState();
}

// Draws one box per stage entry, then the selected entries' boxes again in the selection colour.
// The camera argument is not used.
void StageLumbrelApp::renderBoundingBox(G3D::RenderDevice* rd, std::shared_ptr<StageEntryCamera>, const Stage* stage) {
    if (!rd || !stage || !m_lineBox)
        return;
    const float w = lineWidth();
    beginSurfaceState(rd, G3D::RenderDevice::RENDER_WIREFRAME);
    rd->setLineWidth(w);
    for (const auto& [uuid, entry] : stage->stageEntries()) {
        G3D::AABox box;
        entry->boundingBox(box, false, false, true);
        // The box starts out empty, so an entry that has no extent to report is left out.
        if (!box.isEmpty())
            m_lineBox->draw(rd, box, kNormalColour, w);
    }
    // A second loop, and not a colour choice in the first, so that no plain box drawn later can
    // cover a highlighted one.
    for (const std::string& uuid : stage->stageEntriesSelected()) {
        auto it = stage->stageEntries().find(uuid);
        if (!m_showSelection || it == stage->stageEntries().end())
            continue;
        G3D::AABox box;
        it->second->boundingBox(box, false, false, true);
        if (!box.isEmpty())
            m_lineBox->draw(rd, box, kSelectedColour, w);
    }
    rd->popState();
}

// Each entry type has its own switch in the project settings, and other types get no glyph.
// Visibility, selection colour and the choice of glyph are left to renderExtra.
void StageLumbrelApp::renderExtras(G3D::RenderDevice* rd, Project* project, Stage* stage, const G3D::Color3& normal,
                                   const G3D::Color3& selected) {
    if (!rd || !stage || !project || !project->settings())
        return;
    const ProjectSettings& S = *project->settings();
    for (const auto& [uuid, entry] : stage->stageEntries()) {
        const int type = entry->type();
        if ((type == StageEntryTypeCamera && S.showStageCameras()) ||
            (type == StageEntryTypeLight && S.showStageLights()) ||
            (type == StageEntryTypeDecal && S.showStageDecals()) ||
            (type == StageEntryTypeNull && S.showStageLocators()))
            renderExtra(rd, project, stage, entry, normal, selected);
    }
    // These five cameras are not subject to the showStageCameras setting; those that are null are
    // skipped.
    for (const auto& camera :
         {stage->panelCamera(), stage->editCamera(), stage->topCamera(), stage->leftCamera(), stage->frontCamera()})
        if (camera)
            renderExtra(rd, project, stage, camera, normal, selected);
}

void StageLumbrelApp::renderExtra(G3D::RenderDevice* rd, Project*, Stage* stage, std::shared_ptr<StageEntry> entry,
                                  const G3D::Color3& normal, const G3D::Color3& selected) {
    if (!entry || !entry->worldVisibility())
        return;
    const G3D::Color3 colour = stage && stage->stageEntrySelected(entry->uuid()) ? selected : normal;
    switch (entry->type()) {
    case StageEntryTypeCamera:
        // The camera being looked through gets no glyph, since its lines would start at the eye
        // and run across the view. The test compares pointers, so setCamera must have been given
        // the same object.
        if (entry != m_camera)
            renderCamera(rd, std::static_pointer_cast<StageEntryCamera>(entry), colour);
        break;
    case StageEntryTypeLight: renderLight(rd, std::static_pointer_cast<StageEntryLight>(entry), colour); break;
    case StageEntryTypeDecal: renderDecal(rd, std::static_pointer_cast<StageEntryDecal>(entry), colour); break;
    case StageEntryTypeNull: renderNull(rd, std::static_pointer_cast<StageEntryNull>(entry), colour); break;
    default: break;
    }
}

// Builds the body box, a cross at the look-at point and, for a perspective camera, the view
// frustum. Points come in pairs, one per line: 28 for the box and cross, and 34 more for the
// frustum. Keep additions paired, or all later lines join the wrong ends.
G3D::Array<G3D::Vector3> StageLumbrelApp::cameraGlyphPoints(const StageEntryCamera& camera) {
    G3D::Array<G3D::Vector3> points;
    std::shared_ptr<G3D::Camera> engine = camera.camera();
    if (!engine)
        return points;
    const float s = camera.cameraDisplayScale;
    const G3D::CoordinateFrame& F = engine->frame();
    // The camera looks along its local -Z, and the box runs from z = 0 to z = s, so the body sits
    // behind the eye. With s = 2 it is 1 wide, 1 high and 2 deep.
    for (const G3D::Vector3& p : kCubeEdges)
        points.append(F.pointToWorldSpace(G3D::Vector3(0.25f * s * p.x, 0.25f * s * p.y, 0.5f * s * p.z + 0.5f * s)));
    const G3D::Vector3 L = engine->lookAtPoint();
    // The cross faces the camera: d runs from the look-at point to the eye, and a and b are both
    // perpendicular to it. For d = (0, 0, 1) and s = 1 they are (-0.5, 0, 0) and (0, -0.5, 0). The
    // arms shorten as the view tilts towards the vertical.
    const G3D::Vector3 d = (F.translation - L).direction();
    const G3D::Vector3 a = d.cross(G3D::Vector3(0, 1, 0)) * (0.5f * s);
    const G3D::Vector3 b = d.cross(d.cross(G3D::Vector3(0, 1, 0))) * (0.5f * s);
    points.append(L - a);
    points.append(L + a);
    points.append(L - b);
    points.append(L + b);
    if (camera.cameraType != StageEntryCameraTypePerspective)
        return points;
    // The angle is in radians and spans the width; the height follows from the aspect ratio. At 90
    // degrees t is 1, so with aspect 2 the corners at distance 10 are (±10, ±5, -10).
    const float t = std::tan(camera.cameraAngleOfView() / 2.0f);
    const float r = camera.cameraAspectRatio();
    const float N = camera.cameraNearClip;
    const float Far = camera.cameraFarClip;
    const float D = (F.translation - L).length();
    auto corner = [&](float z, float sx, float sy) {
        const float x = t * z;
        return G3D::Vector3(sx * x, sy * x / r, -z);
    };
    G3D::Array<G3D::Vector3> local;
    const G3D::Vector3 origin(0, 0, 0);
    // Four lines from the eye to the far corners; the near rectangle and the one at the look-at
    // distance then lie on these same rays.
    for (auto [sx, sy] : {std::pair{1.f, 1.f}, std::pair{-1.f, 1.f}, std::pair{1.f, -1.f}, std::pair{-1.f, -1.f}}) {
        local.append(origin);
        local.append(corner(Far, sx, sy));
    }
    auto rectangle = [&](float z) {
        // top, bottom, right, left
        local.append(corner(z, -1, 1));
        local.append(corner(z, 1, 1));
        local.append(corner(z, -1, -1));
        local.append(corner(z, 1, -1));
        local.append(corner(z, 1, 1));
        local.append(corner(z, 1, -1));
        local.append(corner(z, -1, 1));
        local.append(corner(z, -1, -1));
    };
    rectangle(Far);
    rectangle(N);
    local.append(origin);
    local.append(G3D::Vector3(0, 0, -Far));
    // The third rectangle marks the plane at the look-at distance, where the cross lies.
    rectangle(D);
    for (const auto& p : local)
        points.append(F.pointToWorldSpace(p));
    return points;
}

void StageLumbrelApp::renderCamera(G3D::RenderDevice* rd, std::shared_ptr<StageEntryCamera> camera,
                                   const G3D::Color3& colour) {
    if (!camera || !m_lines1)
        return;
    const G3D::Array<G3D::Vector3> points = cameraGlyphPoints(*camera);
    // Camera, light, decal and null glyphs share this drawer, each handing over its full point
    // list at every draw. The grid has drawers of its own.
    if (!points.empty())
        m_lines1->draw(rd, points, DrawGL2FastLine::Segments, G3D::Color4(colour, 1.0f), lineWidth(), -1);
}

// The cone's circles are returned apart from the segments because they are strips. They are filled
// only for lights drawn as a cone; in the other cases the two arrays are left untouched, so pass
// them in empty.
G3D::Array<G3D::Vector3> StageLumbrelApp::lightGlyphPoints(const StageEntryLight& entry,
                                                           G3D::Array<G3D::Vector3>* baseCircle,
                                                           G3D::Array<G3D::Vector3>* halfCircle) {
    G3D::Array<G3D::Vector3> points;
    std::shared_ptr<G3D::Light> light = entry.light();
    if (!light)
        return points;
    const float s = entry.lightDisplaySize;
    const G3D::CoordinateFrame& f = light->frame();
    const G3D::Vector3 P = f.translation;
    const G3D::Vector3 X = f.rotation.column(0);
    const G3D::Vector3 Y = f.rotation.column(1);
    const G3D::Vector3 Z = f.rotation.column(2);
    // Both types are drawn as five parallel lines along the light's Z axis, centred on its
    // position. With s = 2 each is 2 long, and the outer four stand 0.5 from the middle one.
    if (entry.lightType == 1 || entry.lightType == 2) {
        for (const G3D::Vector3& shift :
             {G3D::Vector3(), X * (0.25f * s), X * (-0.25f * s), Y * (0.25f * s), Y * (-0.25f * s)}) {
            points.append(P + Z * (0.5f * s) + shift);
            points.append(P - Z * (0.5f * s) + shift);
        }
        return points;
    }
    // The angle is the full opening of the cone in radians, hence the half. At 90 degrees t is 1,
    // so with s = 2 the base has radius 2 at distance 2 along -Z.
    const float t = std::tan(entry.lightAngle / 2.0f);
    const G3D::Vector3 base = P - Z * s;
    for (const G3D::Vector3& end :
         {base, base + Y * (t * s), base - Y * (t * s), base + X * (t * s), base - X * (t * s)}) {
        points.append(P);
        points.append(end);
    }
    // Appends 41 points, from -pi to pi in steps of a twentieth of pi. The first and last fall on
    // the same spot, which is how an open strip draws a closed circle. A null array means the
    // caller does not want the circle.
    auto circle = [&](float R, float offset, G3D::Array<G3D::Vector3>* out) {
        if (!out)
            return;
        for (int i = 0; i <= 40; ++i) {
            const float a = -1.0f + 0.05f * float(i);
            out->append(
                f.pointToWorldSpace(G3D::Vector3(std::sin(a * float(M_PI)) * R, std::cos(a * float(M_PI)) * R, 0)) -
                Z * offset);
        }
    };
    circle(t * s, s, baseCircle);
    // Half the radius at half the distance, so this circle touches the same cone lines as the
    // base.
    circle(t * s / 2.0f, s / 2.0f, halfCircle);
    return points;
}

void StageLumbrelApp::renderLight(G3D::RenderDevice* rd, std::shared_ptr<StageEntryLight> light,
                                  const G3D::Color3& colour) {
    if (!light || !m_lines1)
        return;
    G3D::Array<G3D::Vector3> base, half;
    const G3D::Array<G3D::Vector3> points = lightGlyphPoints(*light, &base, &half);
    const G3D::Color4 c(colour, 1.0f);
    if (!points.empty())
        m_lines1->draw(rd, points, DrawGL2FastLine::Segments, c, lineWidth(), -1);
    // Empty for the parallel-line types and for an entry without an engine light, so no empty
    // strip is sent to the drawer.
    if (!base.empty())
        m_lines1->draw(rd, base, DrawGL2FastLine::OpenStrip, c, lineWidth(), -1);
    if (!half.empty())
        m_lines1->draw(rd, half, DrawGL2FastLine::OpenStrip, c, lineWidth(), -1);
}

void StageLumbrelApp::renderDecal(G3D::RenderDevice* rd, std::shared_ptr<StageEntryDecal> entry,
                                  const G3D::Color3& colour) {
    std::shared_ptr<G3D::Decal> decal = entry ? entry->decal() : nullptr;
    if (!decal || !m_lines1)
        return;
    G3D::Array<G3D::Vector3> local(kCubeEdges, kCubeEdges + 24);
    // Three more lines: the two diagonals of the +Z face, which tell it apart from the -Z face,
    // and the axis through both face centres.
    for (const G3D::Vector3& p : {G3D::Vector3(-1, 1, 1), G3D::Vector3(1, -1, 1), G3D::Vector3(-1, -1, 1),
                                  G3D::Vector3(1, 1, 1), G3D::Vector3(0, 0, -1), G3D::Vector3(0, 0, 1)})
        local.append(p);
    G3D::Array<G3D::Vector3> points;
    for (const auto& p : local)
        points.append(decal->frame().pointToWorldSpace(p * 0.5f * decal->scale()));
    m_lines1->draw(rd, points, DrawGL2FastLine::Segments, G3D::Color4(colour, 1.0f), lineWidth(), -1);
}

void StageLumbrelApp::renderNull(G3D::RenderDevice* rd, std::shared_ptr<StageEntryNull> entry,
                                 const G3D::Color3& colour) {
    // Only null type 1 has a glyph; other types draw nothing.
    if (!entry || entry->nullType != 1 || !m_lines1)
        return;
    G3D::Matrix4 world = entry->worldMatrix();
    G3D::Vector3 scale, shear;
    G3D::Matrix4 rigid = world;
    // The call strips the matrix it works on, so it is given a copy and the world matrix stays
    // whole for the frame below. Only the scale is used afterwards. It stretches the arms: scale
    // (2, 1, 1) with display size 1 gives an X line from -1 to 1 and Y and Z lines from -0.5 to
    // 0.5.
    rigid.extractAndRemoveScalingAndShear(scale, shear);
    const G3D::CoordinateFrame G = world.approxCoordinateFrame();
    G3D::Array<G3D::Vector3> points;
    for (const G3D::Vector3& p : {G3D::Vector3(-1, 0, 0), G3D::Vector3(1, 0, 0), G3D::Vector3(0, -1, 0),
                                  G3D::Vector3(0, 1, 0), G3D::Vector3(0, 0, -1), G3D::Vector3(0, 0, 1)})
        points.append(G.pointToWorldSpace(p * 0.5f * scale * entry->nullDisplaySize));
    m_lines1->draw(rd, points, DrawGL2FastLine::Segments, G3D::Color4(colour, 1.0f), lineWidth(), -1);
}

// H is half the side and n the number of cells in that half, so there are 2n + 1 lines each way
// and 4(2n + 1) points. H = 10 and n = 5 give a step of 2, 11 lines each way and 44 points. An n
// below 1 gives an empty list and keeps the division from reaching zero.
G3D::Array<G3D::Vector3> StageLumbrelApp::gridPoints(float H, int n) {
    G3D::Array<G3D::Vector3> points;
    if (n < 1)
        return points;
    const float step = H / float(n);
    for (int i = 0; i <= 2 * n; ++i) {
        // Computed from i and not by adding up steps, so rounding errors do not build up towards
        // the far edge.
        const float v = -H + float(i) * step;
        points.append(G3D::Vector3(v, 0, -H));
        points.append(G3D::Vector3(v, 0, H));
        points.append(G3D::Vector3(-H, 0, v));
        points.append(G3D::Vector3(H, 0, v));
    }
    return points;
}

// The size and subdivisions come from the running application's current project, not from the one
// given to setProject.
void StageLumbrelApp::renderGrid(G3D::RenderDevice* rd, const G3D::Color4& lineColour, const G3D::Color4& axisColour) {
    Application* app = Application::current();
    Project* project = app ? app->project() : nullptr;
    if (!rd || !project || !project->settings() || !m_lines2 || !m_lines3)
        return;
    const float H = project->settings()->stageGridSize();
    const int n = project->settings()->stageGridSubdivisions();
    const float w = lineWidth();
    // The grid lies in the scene: a solid face in front of a line hides it,
    // as the pass's depth says. It writes no depth of its own, so the
    // glyphs drawn after it are not cut by its lines.
    rd->pushState();
    rd->setDepthTest(G3D::RenderDevice::DEPTH_LEQUAL);
    rd->setDepthWrite(false);
    const G3D::Array<G3D::Vector3> points = gridPoints(H, n);
    if (!points.empty())
        m_lines2->draw(rd, points, DrawGL2FastLine::Segments, lineColour, w, points.size());
    // The two axes repeat the grid's middle lines, so they are drawn after it and twice as wide to
    // cover them. They appear even when the subdivision count leaves the grid itself empty.
    G3D::Array<G3D::Vector3> axes;
    axes.append(G3D::Vector3(0, 0, -H));
    axes.append(G3D::Vector3(0, 0, H));
    axes.append(G3D::Vector3(-H, 0, 0));
    axes.append(G3D::Vector3(H, 0, 0));
    m_lines3->draw(rd, axes, DrawGL2FastLine::Segments, axisColour, 2.0f * w, 4);
    rd->popState();
}

void StageLumbrelApp::renderSelectionMarquee(G3D::RenderDevice* rd, const G3D::Vector2& p0, const G3D::Vector2& p1) {
    if (!rd || !m_rectFill || !m_rectStipple)
        return;
    rd->push2D(G3D::Rect2D::xywh(0, 0, float(rd->width()), float(rd->height())), false);
    rd->setBlendFunc(G3D::RenderDevice::BLEND_SRC_ALPHA, G3D::RenderDevice::BLEND_ONE_MINUS_SRC_ALPHA);
    // Taking the minimum and maximum lets the drag run in any direction: a press at (300, 200) and
    // a pointer at (100, 250) give the rectangle from (100, 200) to (300, 250).
    const G3D::Rect2D rect = G3D::Rect2D::xyxy(p0.min(p1), p0.max(p1));
    m_rectFill->drawFill(rd, rect, 0.0f, G3D::Color4(1, 1, 1, 0.1f), nullptr, false);
    m_rectStipple->drawPoly(rd, rect, 0.0f, G3D::Color4(1, 1, 1, 0.7f), lineWidth());
    rd->pop2D();
}

void StageLumbrelApp::renderDropHighlight(G3D::RenderDevice* rd) {
    if (!rd || !m_rectFill)
        return;
    // The canvas settings were sized to the device at the start of the frame.
    const CanvasBaseSettings* canvas = m_parentWidget ? m_parentWidget->stageCanvasSettings() : nullptr;
    const float w = canvas ? float(canvas->width()) : float(rd->width());
    const float h = canvas ? float(canvas->height()) : float(rd->height());
    // With a 10 pixel margin on both sides, a view of 20 pixels or less would leave an empty or
    // inverted rectangle.
    if (w <= 20.0f || h <= 20.0f)
        return;
    // The fixed orange stands in only while there is no application object to ask for its
    // highlight colour.
    const QColor highlight = g_customApplication ? g_customApplication->highlightColor() : QColor(255, 157, 0);
    rd->push2D(G3D::Rect2D::xywh(0, 0, float(rd->width()), float(rd->height())), true);
    // In an 800 by 600 view the fill runs from (10, 10) to (790, 590). The 0 to 255 colour
    // channels are scaled to 0 to 1, and the opacity is 0.7 whatever alpha the highlight colour
    // has.
    m_rectFill->drawFill(
        rd, G3D::Rect2D::xyxy(10.0f, 10.0f, w - 10.0f, h - 10.0f), 0.0f,
        G3D::Color4(highlight.red() / 255.0f, highlight.green() / 255.0f, highlight.blue() / 255.0f, 0.7f), nullptr,
        false);
    rd->pop2D();
}

void StageLumbrelApp::renderInformationOverlay(G3D::RenderDevice*, const float&) {}
