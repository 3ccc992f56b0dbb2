/*
 * Finds the world point under the mouse, and the surface normal when rotation is on, and derives
 * new placements for the selected entries from them. performMagicTransformLookup renders the
 * candidate surfaces into a 1 x 1 float buffer and reads one pixel per quantity; generateWorldData
 * turns the pixels into a target point and three axes. From these, updateEntryDrawFrames moves the
 * drawn entities, placementFrames computes frames for the entries and drawLine shows the axes. The
 * lookup must therefore come first.
 */
#include "UI/Stage/MagicTransformUtils.h"

#include "UI/Stage/StageLumbrelApp.h"

#include "App/App/Application.h"
#include "Base/AABox.h"
#include "Base/Camera.h"
#include "Base/Color4.h"
#include "Base/GL/StageArgs.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/GL/StageShader.h"
#include "Base/GL/StageSurface.h"
#include "Base/GL/StageTexture.h"
#include "Base/Matrix4.h"
#include "Base/Ray.h"
#include "Base/Scene.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageToolsSettings.h"
#include "UI/Stage/SelectionManipulator.h"
#include "Viewport/DrawGL2FastLine.h"
#include "Viewport/OpenGLOffscreenBuffer.h"

#include <QOpenGLFunctions_2_1>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Starts null and is returned by reference, so that the lookup can fill it on first use and all
// instances share one shader.
std::shared_ptr<G3D::Shader>& normalsShader() {
    static std::shared_ptr<G3D::Shader> shader;
    return shader;
}
std::shared_ptr<G3D::Shader>& positionShader() {
    static std::shared_ptr<G3D::Shader> shader;
    return shader;
}

// Null as soon as one link of the chain is absent. A stage that is returned has a scene, so
// callers need not test for it.
Stage* currentStage() {
    Application* app = Application::current();
    Project* project = app ? app->project() : nullptr;
    std::shared_ptr<Panel> panel = project ? project->currentPanel() : nullptr;
    Stage* stage = panel && panel->stageLoaded() ? panel->stage(false) : nullptr;
    return stage && stage->scene() ? stage : nullptr;
}

// Whether the ray meets the box (slab test, forward from the origin).
bool rayMeetsBox(const G3D::Ray& ray, const G3D::AABox& box) {
    if (box.isEmpty())
        return false;
    // Starting at 0 leaves out whatever lies behind the origin.
    float t0 = 0.0f, t1 = INFINITY;
    for (int k = 0; k < 3; ++k) {
        const float o = ray.origin()[k], d = ray.direction()[k];
        const float lo = box.low()[k], hi = box.high()[k];
        // A ray parallel to this pair of planes never crosses them, so the origin must already lie
        // between them. Dividing could give 0 / 0 here.
        if (d == 0.0f) {
            if (o < lo || o > hi)
                return false;
            continue;
        }
        // For o = 5, d = -1 and a slab from 0 to 2, a = 5 and b = 3; the swap puts the entry at 3
        // before the exit at 5.
        float a = (lo - o) / d, b = (hi - o) / d;
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        // Equal values still count as a meeting, so a flat box with no thickness can be hit.
        if (t0 > t1)
            return false;
    }
    return true;
}

G3D::AABox worldBox(const G3D::AABox& box, const G3D::Matrix4& toWorld) {
    G3D::AABox world;
    if (box.isEmpty())
        return world;
    // The bits of i choose low or high for x, y and z: i = 5 is high x, low y, high z. All eight
    // corners are needed, since after a rotation any of them can be the outermost.
    for (int i = 0; i < 8; ++i) {
        const G3D::Vector3 corner((i & 1) ? box.high().x : box.low().x, (i & 2) ? box.high().y : box.low().y,
                                  (i & 4) ? box.high().z : box.low().z);
        world.merge(toWorld.transformPoint(corner));
    }
    return world;
}

// Takes the matrix by value because the extraction changes it.
G3D::Vector3 scaleOf(G3D::Matrix4 m) {
    G3D::Vector3 scale, shear;
    m.extractAndRemoveScalingAndShear(scale, shear);
    return scale;
}

} // namespace

MagicTransformUtils::MagicTransformUtils() = default;
MagicTransformUtils::~MagicTransformUtils() = default;

void MagicTransformUtils::performMagicTransformLookup(G3D::RenderDevice* rd, const G3D::Vector2& mouse,
                                                      const Stage* stage,
                                                      const std::shared_ptr<StageEntryCamera>& camera) {
    // The results are cleared before the first check, so a lookup that stops early leaves zero
    // vectors, which generateWorldData reads as no hit.
    m_worldPosition = G3D::Vector4(0, 0, 0, 0);
    m_worldNormal = G3D::Vector4(0, 0, 0, 0);
    m_candidates.clear();
    Application* app = Application::current();
    StageToolsSettings* tools = app ? app->stageToolsSettings().get() : nullptr;
    QOpenGLFunctions_2_1* gl = rd ? rd->gl() : nullptr;
    if (!gl || !stage || !stage->scene() || !camera || !camera->camera() || !tools)
        return;
    // A float colour target holds world positions exactly enough.
    if (!G3D::GLCaps::supportsTexture(G3D::ImageFormat::RGB32F)) {
        logStream() << "MagicTransformUtils: no floating-point target\n";
        return;
    }
    if (!m_buffer)
        m_buffer = std::make_unique<OpenGLOffscreenRenderBuffer>();
    // Created again only when it is not already 1 x 1, so later lookups reuse it.
    if (m_buffer->empty() || m_buffer->width() != 1 || m_buffer->height() != 1)
        m_buffer->create(1, 1, OpenGLOffscreenBuffer::RGBA32F);
    m_buffer->bind(OpenGLOffscreenBuffer::ReadDraw);

    G3D::Array<std::shared_ptr<G3D::Surface>> surfaces;
    G3D::Surface::getSurfaces(*stage->scene(), surfaces);
    std::shared_ptr<G3D::Camera> engine = camera->camera();
    G3D::Surface::sortFrontToBack(surfaces, engine->frame().lookVector());
    // With the object shown at the target, its own surfaces could lie under the mouse and be hit
    // instead of what is behind them. The names gathered here keep them out of the candidates.
    std::map<std::string, bool> moved;
    if (tools->magicTransformShowObject())
        SelectionManipulator::generateSelectedEntriesMap(*stage, moved);
    const G3D::Ray ray = engine->worldRay(mouse.x, mouse.y, rd->viewport());
    for (const auto& s : surfaces) {
        auto u = std::dynamic_pointer_cast<G3D::UniversalSurface>(s);
        if (!u || moved.count(u->name()))
            continue;
        // The box test merely saves drawing; the depth test decides what is hit. The ray comes
        // from the engine camera, whose projection is used below in the perspective case alone, so
        // for other camera types surfaces are kept without this test.
        if (camera->cameraType == StageEntryCameraTypePerspective &&
            !rayMeetsBox(ray, worldBox(u->objectSpaceBounds(), u->objectToWorldMatrix())))
            continue;
        // Each candidate has passed the dynamic cast above, which the static cast in the pass
        // relies on.
        m_candidates.append(s);
    }

    const int W = rd->width(), H = rd->height();
    rd->pushState();
    gl->glViewport(0, 0, 1, 1);
    // The pixel under the mouse fills the one-pixel viewport.
    const G3D::Matrix4 narrow = G3D::Matrix4::translation(float(W) - 2.0f * mouse.x, 2.0f * mouse.y - float(H), 0) *
                                G3D::Matrix4::scale(G3D::Vector3(float(W), float(H), 1));
    G3D::Matrix4 projection;
    if (camera->cameraType == StageEntryCameraTypePerspective) {
        projection = engine->projection().getProjectUnitMatrix(rd->viewport());
    } else if (camera->cameraType == StageEntryCameraTypeOrthographic) {
        projection = StageLumbrelApp::orthographicProjection(*camera, float(W), float(H));
    }
    // Worked example: with W = 800 and mouse.x = 200 the pixel lies at x = -0.5; scaling gives
    // -400 and the shift of 800 - 400 brings it to 0, the centre. A pixel is 2 / W wide, so the
    // scale by W stretches it over the full range of 2. Mouse y counts downwards, hence its
    // opposite sign: with H = 600 and mouse.y = 150, 0.5 * 600 + 300 - 600 = 0.
    rd->setProjectionMatrix(narrow * projection);
    rd->setCameraToWorldMatrix(engine->frame());
    rd->setTexture(0, nullptr);
    rd->setCullFace(G3D::RenderDevice::CULL_NONE);
    // The colours are data, so each fragment must replace the stored value instead of mixing with
    // it.
    rd->setBlendFunc(G3D::RenderDevice::BLEND_ONE, G3D::RenderDevice::BLEND_ZERO);
    rd->setRenderMode(G3D::RenderDevice::RENDER_SOLID);
    rd->setDepthTest(G3D::RenderDevice::DEPTH_LEQUAL);
    rd->setDepthWrite(true);
    // A pixel that no surface covers must read back as four zeros, the mark of no hit.
    rd->setColorClearValue(G3D::Color4(0, 0, 0, 0));

    // Draws the candidates with one shader and reads the pixel back. Both passes share the buffer,
    // so each clears colour and depth first. Without a usable shader, pixel keeps the zeros it was
    // given at the start of the lookup.
    auto pass = [&](const std::shared_ptr<G3D::Shader>& shader, bool normals, G3D::Vector4& pixel) {
        rd->clear(true, true, true);
        G3D::Args passArgs;
        if (!shader || !shader->compileAndBindProgram(passArgs, true))
            return;
        rd->beginIndexedPrimitives();
        for (const auto& s : m_candidates) {
            auto u = std::static_pointer_cast<G3D::UniversalSurface>(s);
            const G3D::Matrix4 toWorld = u->objectToWorldMatrix();
            rd->setObjectToWorldMatrix(toWorld);
            G3D::Args args;
            args.setAttributeArray("positions", u->positions());
            if (normals) {
                // Normals need their own matrix: under a non-uniform scale the model matrix would
                // tilt them away from the surface.
                args.setUniform("modelNormalMat", toWorld.normalMatrix());
                args.setAttributeArray("normals", u->normals());
            } else {
                args.setUniform("modelMat", toWorld);
            }
            shader->bindStandardArgs(rd);
            shader->bindUniformArgs(args);
            shader->bindStreamArgs(args);
            rd->sendIndices(u->primitive(), u->indices());
            shader->unbindStreamArgs(args);
        }
        rd->endIndexedPrimitives();
        gl->glUseProgram(0);
        float rgba[4] = {0, 0, 0, 0};
        // Must run while the buffer is still bound and before the next pass clears it.
        gl->glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, rgba);
        pixel = G3D::Vector4(rgba[0], rgba[1], rgba[2], rgba[3]);
    };
    // With rotation off the normal stays zero and generateWorldData uses the entry's own axes.
    if (tools->magicTransformRotate()) {
        if (!normalsShader())
            normalsShader() = G3D::Shader::getShaderFromPattern("simpleNormals.*", true);
        pass(normalsShader(), true, m_worldNormal);
    }
    if (!positionShader())
        positionShader() = G3D::Shader::getShaderFromPattern("simplePosition.*", true);
    pass(positionShader(), false, m_worldPosition);
    rd->popState();
    m_buffer->unbind();
    generateWorldData(*stage, *tools);
}

// Derives the target again from the pixels of the last lookup, with the present selection and
// settings and without rendering.
void MagicTransformUtils::generateWorldData() {
    Application* app = Application::current();
    Stage* stage = currentStage();
    if (stage && app && app->stageToolsSettings())
        generateWorldData(*stage, *app->stageToolsSettings());
}

void MagicTransformUtils::generateWorldData(const Stage& stage, const StageToolsSettings& tools) {
    const G3D::Vector4& p = m_worldPosition;
    // The fourth component counts in the length, so a point at the world origin is still a hit
    // when its w is not zero.
    m_hit = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z + p.w * p.w) > 0.001f;
    if (!m_hit)
        return;
    // Stays false until the target is complete, so the returns below leave no hit behind.
    m_hit = false;
    if (stage.stageEntriesSelected().empty())
        return;
    // The last entry of the selection supplies the axes for the whole selection.
    auto entry = stage.stageEntry(stage.stageEntriesSelected().back(), false);
    if (!entry)
        return;
    const G3D::Matrix4 W = entry->worldMatrix();
    const G3D::Vector3 c0 = W.column(0).xyz(), c1 = W.column(1).xyz(), c2 = W.column(2).xyz();
    if (tools.magicTransformRotate() && m_worldNormal.w != 0.5f) {
        m_targetUp = m_worldNormal.xyz().direction();
        // For an up of (0, 1, 0) and a Z column of (0, 0, 1) the cross product gives X = (1, 0,
        // 0), and X cross up then gives Z = (0, 0, 1) again. The entry thus keeps its heading as
        // far as the new up allows.
        m_targetX = m_targetUp.cross(c2).direction();
        // A normal along the entry's Z axis leaves no cross product: the X
        // axis then comes from the entry's own X, kept square to the normal.
        if (m_targetX.isZero())
            m_targetX = (c0 - m_targetUp * c0.dot(m_targetUp)).direction();
        m_targetZ = m_targetX.cross(m_targetUp).direction();
    } else {
        // direction() takes the scale out of the columns.
        m_targetX = c0.direction();
        m_targetUp = c1.direction();
        m_targetZ = c2.direction();
    }
    m_targetPoint = p.xyz();
    m_hit = true;
}

void MagicTransformUtils::updateEntryDrawFrames() {
    Application* app = Application::current();
    Stage* stage = currentStage();
    if (stage && app && app->stageToolsSettings())
        updateEntryDrawFrames(*stage, *app->stageToolsSettings());
}

// Writes to the drawn entities alone, not to the entries' own matrices. Each call starts from
// entry->worldMatrix(), not from the placement set by the call before.
void MagicTransformUtils::updateEntryDrawFrames(const Stage& stage, const StageToolsSettings& tools) {
    const G3D::Matrix3 TR = targetRotation();
    for (const std::string& uuid : stage.stageEntriesSelected()) {
        auto entry = stage.stageEntry(uuid, false);
        if (!entry || entry->worldLocked())
            continue;
        const G3D::Vector3 pl = entry->rotationPivotPoint() + entry->rotationPivotTranslation();
        const G3D::Matrix4 W = entry->worldMatrix();
        const G3D::CoordinateFrame F0 = W.approxCoordinateFrame();
        const G3D::Vector3 P = W.column(3).xyz();
        // The pivot ends at target + TR * pl. With translation on that is the target point: for pl
        // = (0, 1, 0), no rotation and a target point of (5, 0, 0), the origin goes to (5, -1, 0).
        // With translation off the pivot stays where it is and the entry turns about it.
        const G3D::Vector3 target =
            tools.magicTransformTranslate() ? m_targetPoint - TR * pl : P + F0.rotation * pl - TR * pl;
        // Rebuilt from rotation, position and scale; a shear in the old matrix is not carried
        // over.
        const G3D::Matrix4 M = G3D::Matrix4(TR, target) * G3D::Matrix4::scale(scaleOf(W));
        if (entry->entity())
            entry->entity()->setObjectToWorldMatrix(M);
        // Walks the descendants level by level, so each gets its parent's new placement times its
        // own local matrix. A child without an entity is still walked through for the sake of its
        // children.
        std::deque<std::pair<std::shared_ptr<StageEntry>, G3D::Matrix4>> queue{{entry, M}};
        while (!queue.empty()) {
            // Copies the pair, since pop_front destroys the element it came from.
            auto [e, placement] = queue.front();
            queue.pop_front();
            for (const auto& child : e->children()) {
                if (!child)
                    continue;
                const G3D::Matrix4 world = placement * child->matrix();
                if (child->entity())
                    child->entity()->setObjectToWorldMatrix(world);
                if (!child->children().empty())
                    queue.push_back({child, world});
            }
        }
    }
}

// Appends one frame per uuid, in the same order, and changes no entry. The frames are relative to
// each entry's parent; frames already in the deque are kept.
void MagicTransformUtils::placementFrames(const Stage& stage, const std::deque<std::string>& uuids, bool translate,
                                          std::deque<G3D::CoordinateFrame>& frames) const {
    const G3D::Matrix3 TR = targetRotation();
    for (const std::string& uuid : uuids) {
        auto entry = stage.stageEntry(uuid, false);
        if (!entry) {
            logStream() << "Magic Transform: Can't find selected object.\n";
            // A camera keeps its place: the command's frame count matches
            // the uuids and the camera is not moved.
            G3D::CoordinateFrame current;
            if (auto camera = stage.stageEntry(uuid, true)) {
                camera->rotation(current.rotation);
                current.translation = camera->translation();
            }
            // A uuid that is found as neither kind still gets a frame, the default one, so that
            // the count holds.
            frames.push_back(current);
            continue;
        }
        const G3D::Matrix4 W = entry->worldMatrix();
        const G3D::Vector3 P = W.column(3).xyz();
        const G3D::Matrix3 Wr = W.upper3x3();
        // Without translate the target is the present position, so delta is zero and the entry
        // keeps its translation.
        const G3D::Vector3 target =
            translate ? m_targetPoint - Wr * (entry->rotationPivotPoint() + entry->rotationPivotTranslation()) : P;
        G3D::Vector3 delta = target - P;
        G3D::Matrix3 R;
        entry->rotation(R);
        // F is the world-space change that satisfies F * Wr = TR. Where Wr equals R, F * R comes
        // to TR itself.
        const G3D::Matrix3 F = TR * Wr.inverse(0.000001f);
        G3D::Matrix3 newR = F * R;
        const auto& parent = entry->parent();
        if (parent && parent != stage.root()) {
            const G3D::Matrix4 PW = parent->worldMatrix();
            // Takes the world offset into the parent's space, scale included: under a parent
            // scaled by 2 and not rotated, (4, 0, 0) becomes (2, 0, 0).
            delta = PW.upper3x3().inverse(0.000001f) * delta;
            G3D::Matrix4 rigid = PW;
            G3D::Vector3 s, sh;
            rigid.extractAndRemoveScalingAndShear(s, sh);
            const G3D::Matrix3 Pr = rigid.upper3x3();
            // F acts along world axes while R is relative to the parent, so F is first carried
            // over as inverse(Pr) * F * Pr. Scale and shear were removed from Pr so that it
            // changes the axes alone.
            newR = Pr.inverse(0.000001f) * F * Pr * R;
        }
        frames.push_back(G3D::CoordinateFrame(newR, entry->translation() + delta));
    }
}

void MagicTransformUtils::drawLine(G3D::RenderDevice* rd, std::shared_ptr<StageEntryCamera>& camera,
                                   std::shared_ptr<DrawGL2FastLine>& lines, float scale) {
    if (!rd || !rd->gl() || !camera || !camera->camera() || !lines || !currentStage())
        return;
    std::shared_ptr<G3D::Camera> engine = camera->camera();
    const G3D::Rect2D viewport = rd->viewport();
    const G3D::Vector3 c3 = engine->project(m_targetPoint, viewport);
    if (!c3.isFinite())
        return;
    const G3D::Vector2 c(c3.x, c3.y);
    // Keeps just the direction on the screen, so the lines do not shrink as the target moves away
    // from the camera.
    auto screenAxis = [&](const G3D::Vector3& a) {
        const G3D::Vector3 e = engine->project(m_targetPoint + a, viewport);
        return (G3D::Vector2(e.x, e.y) - c).direction();
    };
    const G3D::Vector2 dUp = screenAxis(m_targetUp), dX = screenAxis(m_targetX), dZ = screenAxis(m_targetZ);
    rd->push2D(G3D::Rect2D::xywh(0, 0, float(rd->width()), float(rd->height())));
    // With the depth test off the lines also show in front of geometry that would hide them.
    rd->gl()->glDisable(GL_DEPTH_TEST);
    rd->gl()->glDisable(GL_CULL_FACE);
    auto line = [&](const G3D::Vector2& d, float length, const G3D::Color4& colour) {
        G3D::Array<G3D::Vector3> points;
        // Lengths are in pixels before scaling: at scale 2 the up line is 60 * 2 = 120 long and 2
        // * 2 = 4 wide.
        const G3D::Vector2 end = c + d * (length * scale);
        points.append(G3D::Vector3(c.x, c.y, 0), G3D::Vector3(end.x, end.y, 0));
        lines->draw(rd, points, DrawGL2FastLine::Segments, colour, 2.0f * scale, -1);
    };
    // Blue marks the up axis here and green the Z axis; up is also three times as long as the
    // others.
    line(dX, 20.0f, G3D::Color4(1, 0, 0, 1));
    line(dZ, 20.0f, G3D::Color4(0, 1, 0, 1));
    line(dUp, 60.0f, G3D::Color4(0, 0, 1, 1));
    rd->pop2D();
}
