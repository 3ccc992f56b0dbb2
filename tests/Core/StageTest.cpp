/*
 * Exercises Stage as a tree of entries with five fixed cameras, a material list and an engine
 * scene, and as a binary block that must survive being written and read. Hand-written blocks in
 * several versions go through readStage, covering old layouts, damaged data, parent loops and
 * oversized counts. Blocks made by streamOut are read back and compared with their source. The
 * order of a block is fixed: version, current camera, cameras, materials from version 5 on, root,
 * entries, selection. The writers must follow it exactly, as the fields carry no tags and one
 * wrong width shifts everything behind it.
 */
#include "Core/Stage.h"

#include "Core/Log.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryModel.h"
#include "Core/StageEntryNull.h"
#include "Core/StageMaterial.h"

#include <gtest/gtest.h>

#include <sstream>

namespace StageTestCases {

using G3D::BinaryInput;
using G3D::BinaryOutput;
using G3D::Vector3;

namespace {

// The tolerance applies to each component, not to the distance, and a failing component does not
// stop the other two from being reported.
void expectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// An ASSERT cannot be used in a function that returns a value, so a failed write is recorded and
// the bytes written so far are still returned.
std::vector<G3D::uint8> bytesOf(const Stage& stage) {
    BinaryOutput out;
    std::string errors;
    EXPECT_TRUE(stage.streamOut(out, errors));
    return out.buffer();
}

bool readStage(Stage& stage, const std::vector<G3D::uint8>& bytes, std::string& errors) {
    BinaryInput in(bytes.data(), static_cast<G3D::int64>(bytes.size()), G3D::G3D_LITTLE_ENDIAN);
    return stage.streamIn(in, errors);
}

// Writers of old record layouts, field by field as those versions stored them.
struct Header {
    std::string label = "entry";
    std::string uuid = "{00000000-0000-0000-0000-000000000001}";
    // Empty means that the entry names no parent, as for the root and the cameras.
    std::string parent;
    std::vector<std::string> children;
    Vector3 translation = Vector3(1, 2, 3);
    Vector3 rotation = Vector3(0, 0, 0);
    Vector3 scale = Vector3(2, 2, 2);
};

// v selects the layout of the common header only. The version of the entry kind is a separate
// number, which the caller writes after the header.
void writeHeader(BinaryOutput& o, G3D::uint32 v, const Header& h) {
    o.writeUInt32(v);
    o.writeString(h.label);
    o.writeString(h.uuid);
    o.writeBool8(true);
    // Version 7 has two flag bytes here, version 6 has one, and older headers have none.
    if (v >= 7) {
        o.writeBool8(true);  // locked
        o.writeBool8(false); // receiveDecal
    } else if (v == 6) {
        o.writeBool8(false);
    }
    // From version 3 on, scale comes early and translation last. Before that, translation comes
    // ahead of rotation and scale ends the group. The vectors have equal sizes, so a reader using
    // the wrong order would swap values without running out of bytes.
    if (v >= 3) {
        o.writeVector3(Vector3());
        o.writeVector3(h.scale);
        o.writeVector3(Vector3());
        o.writeVector3(Vector3());
        o.writeUInt32(0);
        o.writeVector3(h.rotation);
        o.writeVector3(Vector3());
        o.writeVector3(h.translation);
    } else {
        o.writeVector3(Vector3(9, 9, 9));
        o.writeVector3(h.translation);
        o.writeUInt32(0);
        o.writeVector3(h.rotation);
        o.writeVector3(h.scale);
    }
    o.writeColor3(G3D::Color3(1, 1, 1));
    o.writeUInt8(0);
    o.writeColor3(G3D::Color3(1, 1, 1));
    o.writeString(h.parent);
    // The count precedes the uuids, so a reader has to check it against the bytes left before it
    // makes room. HugeCountsAreRefusedBeforeAllocating overwrites these four bytes.
    o.writeUInt32(static_cast<G3D::uint32>(h.children.size()));
    for (const auto& c : h.children)
        o.writeString(c);
    if (v >= 5)
        o.writeBool8(false); // displayChildren
}

void writeCamera(BinaryOutput& o, G3D::uint32 v, const Header& h, G3D::uint32 type = 0) {
    // The header stays at layout 7 whatever v is, so v varies the camera fields alone.
    writeHeader(o, 7, h);
    o.writeUInt32(v);
    if (v >= 7)
        o.writeFloat32(3.0f);
    else if (v == 6)
        o.writeUInt8(0x7f);
    o.writeUInt32(type);
    if (v >= 2) {
        o.writeUInt32(1);
        o.writeFloat32(30.0f);
    }
    o.writeVector3(Vector3(1, 1, 1));
    // The size pair arrived with version 4 and the flag behind it with version 5, so a version 4
    // record is one byte shorter at this point.
    if (v >= 4) {
        o.writeFloat32(50.0f);
        o.writeVector2(G3D::Vector2(36, 24));
        if (v != 4)
            o.writeBool8(false);
    }
    if (v >= 3) {
        o.writeFloat32(2.0f);
        o.writeFloat32(500.0f);
    }
}

void writeNull(BinaryOutput& o, G3D::uint32 v, const Header& h, G3D::int32 type = 0, float size = 1.0f) {
    writeHeader(o, 7, h);
    o.writeUInt32(v);
    // Each version appends one field: version 1 ends after its number, version 2 adds the type and
    // version 3 the size.
    if (v >= 2)
        o.writeInt32(type);
    if (v >= 3)
        o.writeFloat32(size);
}

// The cameras and the root of a block of stage version v, up to the entry count.
void writeStagePrefix(BinaryOutput& o, G3D::uint32 v, G3D::uint32 currentCamera, const std::string& rootUuid) {
    o.writeUInt32(v);
    // Versions 1 and 2 carry an extra word between the version and the current camera. A reader
    // that did not skip it would take it for the camera index.
    if (v <= 2)
        o.writeUInt32(0xdeadbeef);
    o.writeUInt32(currentCamera);
    Header cam;
    cam.label = "panelCamera";
    cam.uuid = "{cam-panel}";
    // The five cameras are written for every stage version in the order panel, edit, left, top,
    // front. That is also the order of the camera indices, so index 3 is the top camera.
    writeCamera(o, 7, cam);
    cam.label = "editCamera";
    cam.uuid = "{cam-edit}";
    writeCamera(o, 7, cam);
    for (const char* name : {"left", "top", "front"}) {
        cam.label = name;
        cam.uuid = std::string("{cam-") + name + "}";
        writeCamera(o, 7, cam);
    }
    // The material section is a count followed by the uuid of the selected material. Here it holds
    // no records and no selection; blocks before version 5 go straight on to the root.
    if (v >= 5) {
        o.writeUInt32(0);
        o.writeString("");
    }
    // The root is preceded by its type, as the other entries are, which lets a reader refuse it
    // before touching its record.
    o.writeUInt32(StageEntryTypeNull);
    Header root;
    root.label = "root";
    root.uuid = rootUuid;
    writeNull(o, 3, root);
}

std::vector<G3D::uint8> blockWithEntries(const std::function<void(BinaryOutput&)>& entries, G3D::uint32 count,
                                         G3D::uint32 version = 6) {
    // The count is passed apart from the writer of the entries, so a test can claim more entries
    // than the block holds. The closing zero is the count of selected entries.
    BinaryOutput o;
    writeStagePrefix(o, version, 0, "{root}");
    o.writeUInt32(count);
    entries(o);
    o.writeUInt32(0);
    return o.buffer();
}

} // namespace

TEST(StageTest, NewStageHasCamerasDefaultMaterialAndRoot) {
    Stage stage(nullptr);
    EXPECT_EQ(stage.entryCount(false), 0);
    // The flag adds the five cameras to the count. The root is in neither figure: a new stage
    // gives 0 without the flag and 5 with it.
    EXPECT_EQ(stage.entryCount(true), 5);
    ASSERT_EQ(stage.materialCount(), 1);
    EXPECT_EQ(stage.stageMaterial(0)->uuid(), "default");
    EXPECT_EQ(stage.stageMaterial(0)->label(), "Default Material");
    EXPECT_TRUE(stage.panelCamera()->visibility());
    for (const auto& c : {stage.editCamera(), stage.leftCamera(), stage.topCamera(), stage.frontCamera()})
        EXPECT_FALSE(c->visibility());
    EXPECT_EQ(stage.activeCamera(), stage.panelCamera());
    EXPECT_EQ(stage.root()->label(), "root");
    EXPECT_EQ(stage.root()->type(), StageEntryTypeNull);
    EXPECT_EQ(stage.panelCamera()->cameraRenderMode, StageEntryCameraRenderModeHigh);
    EXPECT_EQ(stage.editCamera()->cameraRenderMode, StageEntryCameraRenderModeFast);
    // Without defaults the orthographic cameras keep the constructed lens.
    EXPECT_EQ(stage.leftCamera()->cameraType, StageEntryCameraTypeOrthographic);
    EXPECT_EQ(stage.leftCamera()->cameraOrthographicWidth, 20.0f);
    EXPECT_EQ(stage.leftCamera()->cameraNearClip, 1.0f);
    EXPECT_EQ(stage.leftCamera()->cameraFarClip, 10000.0f);
    expectNear(stage.leftCamera()->translation(), Vector3(-1, 0, 0));
    expectNear(stage.topCamera()->translation(), Vector3(0, 1, 0));
    // The top camera looks down, the left camera along +x, the front camera along -z.
    G3D::Matrix3 r;
    stage.topCamera()->rotation(r);
    // A camera looks along its negative z axis, so the negated third column of its rotation is the
    // viewing direction.
    expectNear(-r.column(2), Vector3(0, -1, 0));
    stage.leftCamera()->rotation(r);
    expectNear(-r.column(2), Vector3(1, 0, 0));
    stage.frontCamera()->rotation(r);
    expectNear(-r.column(2), Vector3(0, 0, -1));
}

TEST(StageTest, CameraDefaultsPlacePerspectiveAndSizeOrthographicCameras) {
    // Two offsets show that the values are derived from the setting: the orthographic width is
    // twice the offset, so 20 gives 40 and 200 gives 400.
    for (float offset : {20.0f, 200.0f}) {
        Stage stage(nullptr);
        StageCameraDefaults defaults;
        defaults.cameraPositionOffset = offset;
        defaults.cameraFocalLength = 50.0f;
        stage.applyCameraDefaults(defaults);
        for (const auto& c : {stage.panelCamera(), stage.editCamera()}) {
            expectNear(c->translation(), Vector3(offset, offset, offset), 1e-3f);
            G3D::Matrix3 r;
            c->rotation(r);
            // From (offset, offset, offset) this direction runs through the origin, so both
            // perspective cameras face the centre of the stage.
            expectNear(-r.column(2), Vector3(-1, -1, -1).direction());
            EXPECT_EQ(c->cameraFocalLength, 50.0f);
        }
        for (const auto& c : {stage.leftCamera(), stage.topCamera(), stage.frontCamera()}) {
            EXPECT_EQ(c->cameraOrthographicWidth, 2 * offset);
            // The negative near plane lets an orthographic camera also show what lies behind its
            // own position, which matters as it stands close to the origin.
            EXPECT_EQ(c->cameraNearClip, -100000.0f);
            EXPECT_EQ(c->cameraFarClip, 100000.0f);
        }
    }
}

TEST(StageTest, OutOfRangeCurrentCameraHasNoActiveCamera) {
    Stage stage(nullptr);
    // The index is stored as given, not clamped. activeCamera() then returns null, so a caller has
    // to test it before use.
    stage.setCurrentStageCamera(static_cast<StageCamera>(7));
    EXPECT_EQ(stage.currentStageCamera(), 7);
    EXPECT_FALSE(stage.activeCamera());
    stage.setCurrentStageCamera(StageCameraTop);
    EXPECT_EQ(stage.activeCamera(), stage.topCamera());
}

TEST(StageTest, ParentingRefusesCyclesAndAppends) {
    Stage stage(nullptr);
    auto a = Stage::newEntry(StageEntryTypeNull);
    auto child = Stage::newEntry(StageEntryTypeNull);
    auto b = Stage::newEntry(StageEntryTypeNull);
    stage.addEntryToRoot(a);
    ASSERT_TRUE(stage.addEntryToParent(a, child));
    stage.addEntryToRoot(b);
    // An entry may be placed neither under itself nor under its own descendant, as either would
    // close a loop in the tree. The refusal must leave the links as they were, which the next
    // checks confirm.
    EXPECT_FALSE(stage.addEntryToParent(a, a));
    EXPECT_FALSE(stage.addEntryToParent(child, a));
    EXPECT_EQ(a->parent(), stage.root());
    EXPECT_EQ(child->children().size(), 0u);
    // Reparenting is a removal followed by an attach.
    stage.removeEntry(child, false, false);
    EXPECT_TRUE(stage.addEntryToParent(b, child));
    EXPECT_EQ(a->children().size(), 0u);
    ASSERT_EQ(b->children().size(), 1u);
    EXPECT_EQ(child->parent(), b);
    // The three are a, b and child; moving child neither lost it nor counted it twice.
    EXPECT_EQ(stage.entryCount(false), 3);
    // Every known kind is made with its own type; unknown numbers make nothing.
    for (StageEntryType type : {StageEntryTypeModel, StageEntryTypeNull, StageEntryTypeCamera, StageEntryTypeLight,
                                StageEntryTypeDecal, StageEntryTypePrimitive, StageEntryTypePrimitivePoints}) {
        auto made = Stage::newEntry(type);
        ASSERT_TRUE(made) << type;
        EXPECT_EQ(made->type(), type);
    }
    // The number comes from a block when a stage is read, so a value outside the enum has to give
    // null and not an entry of some default kind.
    EXPECT_FALSE(Stage::newEntry(static_cast<StageEntryType>(0)));
    EXPECT_FALSE(Stage::newEntry(static_cast<StageEntryType>(99)));
}

TEST(StageTest, RemovingAGroupAndUndoingRestoresMapAndScene) {
    Stage stage(nullptr);
    // The stage is put into its scene first, so that the later adds and removals have to keep the
    // scene's entities and lights up to date themselves.
    stage.addStagetoLumbrelScene();
    auto group = Stage::newEntry(StageEntryTypeNull);
    auto light = Stage::newEntry(StageEntryTypeLight);
    auto camera = Stage::newEntry(StageEntryTypeCamera);
    stage.addEntryToRoot(group);
    stage.addEntryToParent(group, light);
    stage.addEntryToParent(light, camera);
    stage.stageEntriesSelected().push_back(group->uuid());
    EXPECT_EQ(stage.scene()->lights().size(), 1);
    // The whole branch goes: group, light and camera leave the entry map and the scene, and the
    // selected group leaves the selection.
    stage.removeEntry(group, true, true);
    EXPECT_EQ(stage.entryCount(false), 0);
    EXPECT_FALSE(stage.scene()->contains(light->entity()));
    EXPECT_FALSE(stage.scene()->contains(camera->entity()));
    EXPECT_EQ(stage.scene()->lights().size(), 0);
    EXPECT_TRUE(stage.stageEntriesSelected().empty());
    // A removed entry still remembers its parent. Undo relies on this to know where to attach the
    // branch again.
    EXPECT_EQ(group->parent(), stage.root());
    // Attaching the group alone brings its descendants back too, so the count returns to 3 and the
    // light is in the scene once more.
    stage.addEntryToParent(group->parent(), group);
    EXPECT_EQ(stage.entryCount(false), 3);
    EXPECT_TRUE(stage.scene()->contains(camera->entity()));
    EXPECT_EQ(stage.scene()->lights().size(), 1);

    // With both flags false only the group itself is taken out, so light and camera remain: 3 - 1
    // = 2.
    stage.removeEntry(group, false, false);
    EXPECT_EQ(stage.entryCount(false), 2);
}

TEST(StageTest, LookupsByIndexUuidAndLabel) {
    Stage stage(nullptr);
    auto a = Stage::newEntry(StageEntryTypeNull);
    a->setLabel("same");
    stage.addEntryToRoot(a);
    EXPECT_EQ(stage.stageEntry(0, false), a);
    // With the flag set, the cameras follow the entries. There is one entry, so index 1 is the
    // panel camera and 1 + 2 the left one. The last valid index is 5, which makes 1 + 5 the first
    // one past the end.
    EXPECT_EQ(stage.stageEntry(1 + 2, true), stage.leftCamera());
    EXPECT_FALSE(stage.stageEntry(-1, true));
    EXPECT_FALSE(stage.stageEntry(1 + 5, true));
    EXPECT_EQ(stage.stageEntry(stage.topCamera()->uuid(), true), stage.topCamera());
    EXPECT_FALSE(stage.stageEntry(stage.topCamera()->uuid(), false));
    // The root is reached through root() only; a lookup by its uuid finds nothing, even with the
    // cameras included.
    EXPECT_FALSE(stage.stageEntry(stage.root()->uuid(), true));
    EXPECT_EQ(stage.stageEntryFromlabel("same", false), a);
    EXPECT_EQ(stage.stageEntryFromlabel("frontCamera", true), stage.frontCamera());
    EXPECT_FALSE(stage.stageMaterial(1));
    EXPECT_FALSE(stage.stageMaterial(-1));
    EXPECT_EQ(stage.stageMaterialFromlabel("Default Material"), stage.stageMaterial("default"));
    // The default material can be removed like another one. The second call finds nothing and says
    // so by returning false.
    EXPECT_TRUE(stage.removeStageMaterial("default"));
    EXPECT_FALSE(stage.removeStageMaterial("default"));
}

namespace {
// A stage with every kind that a stage block holds, nested, with materials and a selection.
std::unique_ptr<Stage> makeFullStage() {
    auto stage = std::make_unique<Stage>(nullptr);
    // As for a new panel; orthographic cameras then carry their wide clip planes.
    stage->applyCameraDefaults(StageCameraDefaults());
    auto material = std::make_shared<StageMaterial>("Red");
    material->setDiffuseColor(G3D::Color3(1, 0, 0));
    material->setSpecularAmount(0.25f);
    material->setNormalFilename("normal.png");
    stage->addStageMaterial(material);
    stage->setStageMaterialSelected(material->uuid());

    auto group = std::static_pointer_cast<StageEntryNull>(Stage::newEntry(StageEntryTypeNull));
    group->setLabel("group");
    group->setTranslation(Vector3(1, 2, 3));
    group->setRotationOrder(TransformRotationOrderYZX, false);
    group->setRotation(Vector3(0.1f, 0.2f, 0.3f));
    // The tree is root over group and decal, group over locator and camera, and camera over light.
    // That makes five entries, three levels deep below the root.
    auto locator = std::static_pointer_cast<StageEntryNull>(Stage::newEntry(StageEntryTypeNull));
    locator->nullType = StageEntryNullTypeLocator;
    locator->nullDisplaySize = 4.0f;
    auto camera = std::static_pointer_cast<StageEntryCamera>(Stage::newEntry(StageEntryTypeCamera));
    camera->cameraFocalLength = 85.0f;
    camera->cameraType = StageEntryCameraTypeOrthographic;
    camera->cameraNearClip = 5.0f;
    auto light = std::static_pointer_cast<StageEntryLight>(Stage::newEntry(StageEntryTypeLight));
    light->lightType = 1;
    light->lightColor = G3D::Color3(0.5f, 0.25f, 1);
    light->lightShadowResolution = 2048;
    light->setLocked(true);
    auto decal = std::static_pointer_cast<StageEntryDecal>(Stage::newEntry(StageEntryTypeDecal));
    decal->decalMaterial = material->uuid();
    decal->setUvOffsetStart(G3D::Vector2(0.25f, 0.25f));
    decal->setUvOffsetEnd(G3D::Vector2(0.75f, 0.5f));
    decal->setScale(Vector3(2, 3, 4));

    // Root children in uuid order, the order a block gives them back in.
    if (decal->uuid() < group->uuid())
        stage->addEntryToRoot(decal);
    stage->addEntryToRoot(group);
    stage->addEntryToParent(group, locator);
    stage->addEntryToParent(group, camera);
    stage->addEntryToParent(camera, light);
    // This is the exact opposite of the test above, so the decal is added once, either before or
    // after the group. Uuids are made afresh for each entry, so the order is known only at run
    // time.
    if (!(decal->uuid() < group->uuid()))
        stage->addEntryToRoot(decal);
    // The light is selected before the group, against their order in the tree, so the round trip
    // also shows that the order of the selection is kept.
    stage->stageEntriesSelected().push_back(light->uuid());
    stage->stageEntriesSelected().push_back(group->uuid());
    // The current camera and the edit camera's visibility are set away from what a new stage has.
    // Otherwise a reader that ignored them would go unnoticed.
    stage->setCurrentStageCamera(StageCameraFront);
    stage->editCamera()->setVisibility(true);
    return stage;
}
} // namespace

TEST(StageTest, BlockRoundTripsEveryEntryKind) {
    auto source = makeFullStage();
    const auto bytes = bytesOf(*source);
    Stage read(nullptr);
    std::string errors;
    ASSERT_TRUE(readStage(read, bytes, errors)) << errors;
    EXPECT_EQ(errors, "");
    // Writing what was read gives the same bytes: every field came back.
    const auto again = bytesOf(read);
    // The sizes have to match before std::mismatch runs, as it walks the second range for as long
    // as the first one lasts.
    ASSERT_EQ(again.size(), bytes.size());
    const auto diff = std::mismatch(again.begin(), again.end(), bytes.begin());
    // Comparing offsets and not the vectors makes a failure name the first byte that differs,
    // which points to the field that was lost.
    EXPECT_EQ(diff.first - again.begin(), again.end() - again.begin()) << "first differing byte";

    EXPECT_EQ(read.currentStageCamera(), StageCameraFront);
    EXPECT_TRUE(read.editCamera()->visibility());
    EXPECT_EQ(read.entryCount(false), 5);
    // The two are the default material and Red. The default comes from the block as well and must
    // not appear a second time beside the constructed one.
    EXPECT_EQ(read.materialCount(), 2);
    EXPECT_EQ(read.stageMaterialSelected(), source->stageMaterialSelected());
    EXPECT_EQ(read.stageEntriesSelected(), source->stageEntriesSelected());
    EXPECT_EQ(read.root()->uuid(), source->root()->uuid());
    for (const auto& [uuid, entry] : source->stageEntries()) {
        auto copy = read.stageEntry(uuid, false);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->type(), entry->type());
        EXPECT_EQ(copy->label(), entry->label());
        ASSERT_EQ(copy->parent() != nullptr, entry->parent() != nullptr);
        EXPECT_EQ(copy->parent()->uuid(), entry->parent()->uuid());
        ASSERT_EQ(copy->children().size(), entry->children().size());
        for (size_t i = 0; i < copy->children().size(); ++i)
            EXPECT_EQ(copy->children()[i]->uuid(), entry->children()[i]->uuid());
    }
    auto decal = std::dynamic_pointer_cast<StageEntryDecal>(read.stageEntryFromlabel("Untitled Decal", false));
    ASSERT_TRUE(decal);
    // The offset is read from the engine decal, not from the entry, so reading a block must also
    // pass the values on to the engine object.
    EXPECT_EQ(decal->decal()->uvOffsetEnd(), G3D::Vector2(0.75f, 0.5f));
    // Root children come back in uuid order.
    const auto& rootChildren = read.root()->children();
    ASSERT_EQ(rootChildren.size(), 2u);
    EXPECT_LT(rootChildren[0]->uuid(), rootChildren[1]->uuid());
}

TEST(StageTest, EmptyStageWritesZeroCountsAndReadsBackRootOnly) {
    Stage source(nullptr);
    const auto bytes = bytesOf(source);
    // The block ends with entry count 0 and selection count 0.
    ASSERT_GE(bytes.size(), 8u);
    // Both counts are 32 bits wide, so together they are the last 4 + 4 = 8 bytes.
    EXPECT_TRUE(std::all_of(bytes.end() - 8, bytes.end(), [](G3D::uint8 b) { return b == 0; }));
    Stage read(nullptr);
    std::string errors;
    ASSERT_TRUE(readStage(read, bytes, errors));
    EXPECT_EQ(read.entryCount(false), 0);
    EXPECT_TRUE(read.root()->children().empty());
}

TEST(StageTest, CopyGivesIndependentEntriesWithNewUuids) {
    auto source = makeFullStage();
    // Cameras, root and default material keep their uuids in the copy but become new objects.
    // Entries and other materials get new uuids, so each reference between them has to be
    // translated, not just copied.
    Stage copy(*source);
    EXPECT_EQ(copy.entryCount(false), source->entryCount(false));
    EXPECT_EQ(copy.panelCamera()->uuid(), source->panelCamera()->uuid());
    EXPECT_NE(copy.panelCamera(), source->panelCamera());
    EXPECT_EQ(copy.root()->uuid(), source->root()->uuid());
    EXPECT_NE(copy.root(), source->root());
    // The selection names uuids of the source, which the copy does not have, so it starts out
    // empty. The current camera is an index and carries over.
    EXPECT_TRUE(copy.stageEntriesSelected().empty());
    EXPECT_EQ(copy.currentStageCamera(), StageCameraFront);
    for (const auto& [uuid, entry] : copy.stageEntries()) {
        EXPECT_FALSE(source->stageEntry(uuid, true)) << "uuid reused: " << uuid;
        // The uuids no longer match, so copy and original are paired by label. This needs labels
        // that are distinct within makeFullStage.
        auto original = source->stageEntryFromlabel(entry->label(), false);
        ASSERT_TRUE(original);
        // The tree is mirrored with the new objects.
        if (original->parent() == source->root())
            EXPECT_EQ(entry->parent(), copy.root());
        else
            EXPECT_EQ(entry->parent()->label(), original->parent()->label());
        for (const auto& c : entry->children())
            EXPECT_TRUE(copy.stageEntry(c->uuid(), false));
    }
    ASSERT_TRUE(copy.stageMaterial("default"));
    auto red = copy.stageMaterialFromlabel("Red");
    ASSERT_TRUE(red);
    EXPECT_NE(red->uuid(), source->stageMaterialFromlabel("Red")->uuid());
    auto decal = std::dynamic_pointer_cast<StageEntryDecal>(copy.stageEntryFromlabel("Untitled Decal", false));
    ASSERT_TRUE(decal);
    // The decal's link has three ends that must agree: the uuid in the entry, the engine material
    // of the engine decal, and the material's own list of mapped objects.
    EXPECT_EQ(decal->decalMaterial, red->uuid());
    EXPECT_EQ(decal->decal()->material(), red->universalMaterial());
    EXPECT_EQ(red->mappedOjects().count(decal->uuid()), 1u);
    ASSERT_TRUE(copy.scene());
    EXPECT_EQ(copy.scene()->decalCollections().size(), 1u);

    // Editing the copy leaves the source alone.
    copy.stageEntryFromlabel("group", false)->setTranslation(Vector3(9, 9, 9));
    EXPECT_EQ(source->stageEntryFromlabel("group", false)->translation(), Vector3(1, 2, 3));
}

TEST(StageTest, CopyBindsDecalWithMissingMaterialToDefault) {
    Stage source(nullptr);
    auto decal = std::static_pointer_cast<StageEntryDecal>(Stage::newEntry(StageEntryTypeDecal));
    // No material has this uuid, so the copy has nothing to translate it to and falls back to the
    // default instead of keeping a dangling name.
    decal->decalMaterial = "{no-such-material}";
    source.addEntryToRoot(decal);
    Stage copy(source);
    auto copied = std::dynamic_pointer_cast<StageEntryDecal>(copy.stageEntry(0, false));
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->decalMaterial, "default");
}

TEST(StageTest, CopyBindsModelsToTheCopiesOfTheirMaterials) {
    Stage source(nullptr);
    auto red = std::make_shared<StageMaterial>("Red");
    red->setDiffuseColor(G3D::Color3(1, 0, 0));
    source.addStageMaterial(red);
    auto model = std::static_pointer_cast<StageEntryModel>(Stage::newEntry(StageEntryTypeModel));
    model->setLabel("box");
    model->material = red->uuid();
    source.addEntryToRoot(model);
    auto plain = std::static_pointer_cast<StageEntryModel>(Stage::newEntry(StageEntryTypeModel));
    plain->setLabel("plain");
    source.addEntryToRoot(plain);

    Stage copy(source);
    auto copiedRed = copy.stageMaterialFromlabel("Red");
    ASSERT_TRUE(copiedRed);
    ASSERT_NE(copiedRed->uuid(), red->uuid());
    auto copied = std::dynamic_pointer_cast<StageEntryModel>(copy.stageEntryFromlabel("box", false));
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->material, copiedRed->uuid());
    EXPECT_EQ(copiedRed->mappedOjects().count(copied->uuid()), 1u);
    // The copied model must register with the copied material only. An entry in the source's list
    // would tie the two stages together.
    EXPECT_EQ(red->mappedOjects().count(copied->uuid()), 0u);
    auto copiedPlain = std::dynamic_pointer_cast<StageEntryModel>(copy.stageEntryFromlabel("plain", false));
    ASSERT_TRUE(copiedPlain);
    EXPECT_EQ(copiedPlain->material, "default");

    // The copy's block names only materials the copy holds, and reads back
    // with the model on its red material.
    Stage read(nullptr);
    std::string errors;
    ASSERT_TRUE(readStage(read, bytesOf(copy), errors)) << errors;
    auto reread = std::dynamic_pointer_cast<StageEntryModel>(read.stageEntryFromlabel("box", false));
    ASSERT_TRUE(reread);
    auto material = read.stageMaterial(reread->material);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->label(), "Red");
}

TEST(StageTest, Version4BlockKeepsDefaultMaterialIgnoresCameraAndHidesOthers) {
    BinaryOutput o;
    // Camera index 3 is the top camera. Version 4 has no material section, so the default material
    // made by the constructor has to stay.
    writeStagePrefix(o, 4, 3, "{root}");
    o.writeUInt32(0);
    o.writeUInt32(0);
    Stage stage(nullptr);
    std::string errors;
    ASSERT_TRUE(readStage(stage, o.buffer(), errors)) << errors;
    EXPECT_EQ(stage.currentStageCamera(), StageCameraTop);
    ASSERT_EQ(stage.materialCount(), 1);
    EXPECT_EQ(stage.stageMaterial(0)->uuid(), "default");
    // A current block brings back the edit camera's visibility, as BlockRoundTripsEveryEntryKind
    // shows. After a version 4 block only the panel camera may be visible.
    for (const auto& c : {stage.editCamera(), stage.leftCamera(), stage.topCamera(), stage.frontCamera()})
        EXPECT_FALSE(c->visibility());
    EXPECT_EQ(stage.panelCamera()->uuid(), "{cam-panel}");

    BinaryOutput o3;
    // The same index 3 is not taken over from a version 3 block: the stage stays on the panel
    // camera.
    writeStagePrefix(o3, 3, 3, "{root}");
    o3.writeUInt32(0);
    o3.writeUInt32(0);
    Stage stage3(nullptr);
    ASSERT_TRUE(readStage(stage3, o3.buffer(), errors)) << errors;
    EXPECT_EQ(stage3.currentStageCamera(), StageCameraPanel);
}

TEST(StageTest, Version1BlockSkipsSpareWordAndRetiredCameras) {
    BinaryOutput o;
    writeStagePrefix(o, 1, 0, "{root}");
    o.writeUInt32(0);
    o.writeUInt32(0);
    Stage stage(nullptr);
    // Saved before the read, because the block carries its own left camera and the old uuid is the
    // proof that it was not used.
    const std::string leftUuid = stage.leftCamera()->uuid();
    std::string errors;
    // The block still holds five camera records. The last three must be read to get past them and
    // then dropped; skipping none of them would make the reader look for the root inside a camera.
    ASSERT_TRUE(readStage(stage, o.buffer(), errors)) << errors;
    EXPECT_EQ(stage.editCamera()->uuid(), "{cam-edit}");
    // The orthographic cameras keep their constructed state.
    EXPECT_EQ(stage.leftCamera()->uuid(), leftUuid);
    expectNear(stage.leftCamera()->translation(), Vector3(-1, 0, 0));
}

TEST(StageTest, TreeLinksToMissingParentLeaveEntryDetached) {
    Header h;
    h.parent = "{missing}";
    const auto bytes = blockWithEntries(
        [&](BinaryOutput& o) {
            o.writeUInt32(StageEntryTypeNull);
            writeNull(o, 3, h);
        },
        1);
    Stage stage(nullptr);
    std::string errors;
    ASSERT_TRUE(readStage(stage, bytes, errors)) << errors;
    // The entry is kept and counted but hangs nowhere: its parent is null and the root does not
    // adopt it. Code that walks up from an entry has to expect this.
    ASSERT_EQ(stage.entryCount(false), 1);
    EXPECT_FALSE(stage.stageEntry(0, false)->parent());
    EXPECT_TRUE(stage.root()->children().empty());
}

TEST(StageTest, HostileParentLoopIsCutInsteadOfHanging) {
    Header a, b;
    a.uuid = "{a}";
    b.uuid = "{b}";
    a.parent = "{b}";
    b.parent = "{a}";
    // Besides the loop through the parents, a lists itself as a child, so the child links have to
    // be checked as well as the parent links.
    a.children = {"{b}", "{a}"};
    b.children = {"{a}"};
    const auto bytes = blockWithEntries(
        [&](BinaryOutput& o) {
            o.writeUInt32(StageEntryTypeNull);
            writeNull(o, 3, a);
            o.writeUInt32(StageEntryTypeNull);
            writeNull(o, 3, b);
        },
        2);
    Stage stage(nullptr);
    std::string errors;
    ASSERT_TRUE(readStage(stage, bytes, errors)) << errors;
    auto ea = stage.stageEntry("{a}", false);
    auto eb = stage.stageEntry("{b}", false);
    // Exactly one link of the loop is cut; walks over the tree terminate.
    EXPECT_TRUE(!ea->parent() || !eb->parent());
    // These calls need no check on their results. They walk up or down the tree and would not
    // return if a loop were left.
    ea->worldMatrix();
    eb->worldMatrix();
    G3D::AABox box;
    ea->boundingBox(box, true, false, true);
    eb->boundingBox(box, true, false, true);
    ea->updateChildrenDisplayVisibility();
    // Two entries joined by at most one link have at most one child between them, so the self link
    // and the loop are both gone from the child lists.
    EXPECT_LE(ea->children().size() + eb->children().size(), 1u);
}

TEST(StageTest, RootOfAnotherTypeIsRefused) {
    BinaryOutput o;
    o.writeUInt32(6);
    o.writeUInt32(0);
    Header cam;
    for (int i = 0; i < 5; ++i)
        writeCamera(o, 7, cam);
    o.writeUInt32(0);
    o.writeString("");
    // The block stops after the type. The refusal has to come before the root's record is read, or
    // the error would be about missing bytes instead.
    o.writeUInt32(StageEntryTypeModel);
    Stage stage(nullptr);
    std::string errors;
    EXPECT_FALSE(readStage(stage, o.buffer(), errors));
    EXPECT_EQ(errors, "Stage does not have Root Entry");
}

TEST(StageTest, UnknownEntryTypesAreRefusedWithoutReadingOn) {
    // An unknown type gives no clue to the length of its record, so the reader cannot skip it and
    // has to give up on the block.
    for (G3D::uint32 type : {6u, 7u, 42u}) {
        BinaryOutput o;
        writeStagePrefix(o, 6, 0, "{root}");
        o.writeUInt32(1);
        o.writeUInt32(type);
        o.writeUInt32(1); // a selection that must not be read
        o.writeString("{x}");
        Stage stage(nullptr);
        stage.stageEntriesSelected().push_back("{before}");
        std::string errors;
        EXPECT_FALSE(readStage(stage, o.buffer(), errors));
        EXPECT_EQ(errors, "Unkown Stage entry type found.");
        EXPECT_EQ(stage.stageEntriesSelected().size(), 1u);
    }
}

TEST(StageTest, DuplicateMaterialUuidsKeepTheLast) {
    Stage source(nullptr);
    BinaryOutput first, second;
    StageMaterial a("first"), b("second");
    a.setUuid("{same}");
    b.setUuid("{same}");
    std::string errors;
    BinaryOutput o;
    writeStagePrefix(o, 6, 0, "{root}");
    auto bytes = o.buffer();
    // Rebuild with a material section of two records.
    BinaryOutput m;
    m.writeUInt32(6);
    m.writeUInt32(0);
    Header cam;
    for (int i = 0; i < 5; ++i)
        writeCamera(m, 7, cam);
    // The section announces two records, and both carry the same uuid. The string after them is
    // the selected material.
    m.writeUInt32(2);
    a.streamOut(m, errors);
    b.streamOut(m, errors);
    m.writeString("{same}");
    m.writeUInt32(StageEntryTypeNull);
    Header root;
    writeNull(m, 3, root);
    m.writeUInt32(0);
    m.writeUInt32(0);
    Stage stage(nullptr);
    ASSERT_TRUE(readStage(stage, m.buffer(), errors)) << errors;
    // One material is left, not two or three: the second record replaces the first, and the
    // section replaces the default material that the constructor made.
    ASSERT_EQ(stage.materialCount(), 1);
    EXPECT_EQ(stage.stageMaterial(0)->label(), "second");
}

// A stage whose block fails to read is not a loaded stage: every damaged
// block answers false, so its owner keeps the stored block instead.
TEST(StageTest, DamagedBlocksFailCleanly) {
    auto source = makeFullStage();
    const auto good = bytesOf(*source);
    // Every truncation fails.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        std::vector<G3D::uint8> truncated(good.begin(), good.begin() + static_cast<long>(cut));
        // Each cut gets a new stage and a new error text, so that neither a half-read stage nor an
        // old message can hide a result.
        Stage stage(nullptr);
        std::string errors;
        EXPECT_FALSE(readStage(stage, truncated, errors)) << "cut at " << cut;
        EXPECT_FALSE(errors.empty());
    }
    // A newer stage version is refused.
    auto newer = good;
    // The block starts with the version as a little-endian word, so its first byte is the low one
    // and setting it to 7 makes the version 7.
    newer[0] = 7;
    Stage stage(nullptr);
    std::string errors;
    EXPECT_FALSE(readStage(stage, newer, errors));
    EXPECT_EQ(errors, "Stage version 7 is not supported\n");
}

TEST(StageTest, HugeCountsAreRefusedBeforeAllocating) {
    // The count claims 4294967295 entries while only the four bytes of the selection count follow.
    // The count must be compared with the bytes left before space is reserved for it.
    const auto bytes = blockWithEntries([](BinaryOutput&) {}, 0xffffffffu);
    Stage stage(nullptr);
    std::string errors;
    EXPECT_FALSE(readStage(stage, bytes, errors));
    EXPECT_EQ(errors, "Stage entry count exceeds the block\n");

    // A million entries' worth of bytes is a small compressed block.
    const auto many = blockWithEntries([](BinaryOutput& o) { o.writeBytes(std::vector<G3D::uint8>(1000000).data(), 1000000); },
                                       1000000);
    // Here 1000004 bytes follow the count, so a million entries of at least one byte would pass
    // the check against the block's size. Only the separate limit on entries stops it, hence the
    // other message.
    Stage crowded(nullptr);
    // Cleared so that the exact comparison below sees the text of this read alone.
    errors.clear();
    EXPECT_FALSE(readStage(crowded, many, errors));
    EXPECT_EQ(errors, "Stage entry count exceeds what a stage holds\n");

    Header h;
    const auto childBytes = blockWithEntries(
        [&](BinaryOutput& o) {
            o.writeUInt32(StageEntryTypeNull);
            BinaryOutput header;
            // The header alone is enough, as the bad child count stops the reader before it
            // reaches the fields of the null entry.
            writeHeader(o, 7, h);
        },
        1);
    // Patch the child count of the entry header (the 4 bytes before its display flag).
    auto patched = childBytes;
    // Counted back from the end: 4 bytes of selection count, 1 byte of display flag, then the 4
    // bytes of the child count itself. A field added behind the child count would move this
    // offset.
    const size_t childCountAt = patched.size() - 4 - 1 - 4;
    for (int i = 0; i < 4; ++i)
        patched[childCountAt + i] = 0xff;
    Stage stage2(nullptr);
    errors.clear();
    EXPECT_FALSE(readStage(stage2, patched, errors));
    EXPECT_EQ(errors, "Stage entry child count exceeds the block\n");
}

TEST(StageTest, EngineSceneHoldsCamerasAndGroupsDecalsByMaterial) {
    Stage stage(nullptr);
    std::ostringstream log;
    // This is the program's log stream pointer, shared by the whole process, so its old value is
    // kept for putting back.
    std::ostream* previous = out;
    out = &log;
    stage.addStagetoLumbrelScene();
    EXPECT_EQ(stage.scene()->entities().size(), 5);
    stage.rebuildDecalCollection();
    EXPECT_NE(log.str().find("Decal Collections: 0"), std::string::npos);
    // Put back before the first ASSERT, which would leave the test early. The pointer must not
    // outlive the local log it points to.
    out = previous;

    auto d1 = Stage::newEntry(StageEntryTypeDecal);
    auto d2 = Stage::newEntry(StageEntryTypeDecal);
    stage.addEntryToRoot(d1);
    stage.addEntryToRoot(d2);
    // Decals are grouped by engine material. Both use the default one, so they share a single
    // collection that holds two decals.
    ASSERT_EQ(stage.scene()->decalCollections().size(), 1u);
    EXPECT_EQ(stage.scene()->decalCollections().begin()->second->decals().size(), 2u);
    EXPECT_EQ(stage.scene()->decalCollections().begin()->first, stage.stageMaterial("default")->universalMaterial());

    stage.addStagetoLumbrelScene();
    stage.addStagetoLumbrelScene();
    // Five cameras and two decals make 7. Adding the stage twice more must not enter an entity a
    // second time.
    EXPECT_EQ(stage.scene()->entities().size(), 7);
    stage.unloadReferences(nullptr, false);
    EXPECT_EQ(stage.scene()->entities().size(), 7);
}

TEST(StageTest, HidingAGroupHidesDescendantVisibleEntities) {
    Stage stage(nullptr);
    auto group = Stage::newEntry(StageEntryTypeNull);
    auto child = Stage::newEntry(StageEntryTypeNull);
    stage.addEntryToRoot(group);
    stage.addEntryToParent(group, child);
    group->setLocked(true);
    // The world state takes in the ancestors while the entry's own flag stays as it was, so
    // unlocking the group gives the child its former state back.
    EXPECT_TRUE(child->worldLocked());
    EXPECT_FALSE(child->locked());
    group->setVisibility(false);
    EXPECT_FALSE(child->worldVisibility());
    EXPECT_EQ(child->worldLabel(), "/Untitled Null");
}

} // namespace StageTestCases
