// Pasting stage attribute records onto one entry: the values by kind, the
// cameras' look-at point, materials, unknown keys and types, undo in the
// record's order, and records the reader refuses whole.

#include "StageCommandFixture.h"

#include "Base/BinaryOutput.h"
#include "Commands-Qt/Stage/PasteStageEntryAttributesCommand.h"
#include "Commands-Qt/Stage/StageAttributesRecord.h"
#include "Core/Log.h"
#include "Core/Panel.h"

#include <sstream>

namespace PasteStageEntryAttributesCommandTestCases {

namespace {

using StageAttributesRecord::Value;
using StageAttributesRecord::ValueType;

// Builds a record one attribute at a time; the count is what was added
// unless one is forced.
class Record {
public:
    // Fills only the v3 field of the value; the type passed along with it tells writeValue which
    // field to store. real() does the same with f.
    Record& vec3(const std::string& key, const G3D::Vector3& v)
    {
        Value value;
        value.v3 = v;
        return add(key, ValueType::Vector3, value);
    }
    Record& real(const std::string& key, float f)
    {
        Value value;
        value.f = f;
        return add(key, ValueType::Float, value);
    }
    // Returns the record itself so that calls can be chained, and attributes land in the bytes in
    // call order. The tests about order and about stopping part-way depend on that.
    Record& add(const std::string& key, ValueType type, const Value& value)
    {
        StageAttributesRecord::writeValue(body_, key, type, value);
        ++count_;
        return *this;
    }
    // Raw bytes as they are, counted as one attribute.
    Record& raw(const std::vector<uint8_t>& bytes)
    {
        body_.writeBytes(bytes.data(), G3D::int64(bytes.size()));
        ++count_;
        return *this;
    }
    // A material attribute is the key, the type name "string" and the uuid, followed directly by
    // the streamed material. All of it counts as one attribute.
    Record& material(const StageMaterial& m)
    {
        body_.writeString(StageAttributesRecord::kMaterialStreamKey);
        body_.writeString("string");
        body_.writeString(m.uuid());
        std::string errors;
        m.streamOut(body_, errors);
        ++count_;
        return *this;
    }
    // Puts the 32-bit count in front of the collected attributes. A negative forcedCount means the
    // true count; any other value is written as given, so bytes(3) after a single vec3() claims
    // three attributes but holds one.
    std::vector<uint8_t> bytes(int forcedCount = -1) const
    {
        G3D::BinaryOutput whole;
        whole.writeUInt32(G3D::uint32(forcedCount < 0 ? count_ : forcedCount));
        whole.writeBytes(body_.getCArray(), body_.size());
        return std::vector<uint8_t>(whole.getCArray(), whole.getCArray() + whole.size());
    }

private:
    G3D::BinaryOutput body_;
    int count_ = 0;
};

// The characters alone, without a closing NUL; callers append one where the record needs it.
std::vector<uint8_t> text(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

class PasteStageEntryAttributesCommandTest : public StageCommandFixture {
protected:
    void SetUp() override
    {
        StageCommandFixture::SetUp();
        previousOut = out;
        // The global log stream now points into this fixture, so TearDown has to put the old one
        // back before the member log is destroyed.
        out = &log;
    }
    void TearDown() override
    {
        out = previousOut;
        StageCommandFixture::TearDown();
    }
    // The entry is named by uuid, so the same helper serves models, cameras and lights. The caller
    // takes the new command and passes it on to the workspace or to runRoundTrip.
    PasteStageEntryAttributesCommand* paste(const std::string& entryUuid, const std::vector<uint8_t>& bytes)
    {
        return new PasteStageEntryAttributesCommand(panelUuid, entryUuid, bytes.data(), bytes.size());
    }

    std::ostringstream log;
    std::ostream* previousOut = nullptr;
};

} // namespace

TEST_F(PasteStageEntryAttributesCommandTest, ACameraCarriesItsLookAtPointAModelOnlyMoves)
{
    auto camera = stage->panelCamera();
    const G3D::Vector3 lookAt = camera->cameraLookAtPos();
    const G3D::Vector3 offset = G3D::Vector3(1, 2, 3);
    const std::vector<uint8_t> record = Record().vec3("translation", camera->translation() + offset).bytes();
    // While the paste is in force, the look-at point must have moved by the same (1, 2, 3) as the
    // camera. A small tolerance absorbs float rounding in the sums; after undo the old point is
    // expected back exactly.
    runRoundTrip(paste(camera->uuid(), record),
                 [&] { EXPECT_LT((camera->cameraLookAtPos() - (lookAt + offset)).length(), 1e-4f); });
    EXPECT_EQ(camera->cameraLookAtPos(), lookAt);

    // The focal length shown for the panel follows whichever camera takes it.
    const std::vector<uint8_t> lens = Record().real("cameraFocalLength", 50.0f).bytes();
    // This pastes to the edit camera, where the first part used the panel camera, yet the focal
    // length of panel 0 must still change to 50.
    workspace.execAndAddUndoPoint(paste(stage->editCamera()->uuid(), lens), "");
    EXPECT_EQ(stage->editCamera()->cameraFocalLength, 50.0f);
    EXPECT_EQ(project()->panel(size_t(0))->stageCameraFocalLength(), 50.0f);
    workspace.undoCommand();

    // Taken before the paste, because the model is moved and turned at once and its look-at point
    // must stay the same through both.
    const G3D::Vector3 modelLookAt = A->lookAtPoint();
    const std::vector<uint8_t> move =
        Record().vec3("translation", G3D::Vector3(9, 9, 9)).vec3("rotation", G3D::Vector3(0, 0.5f, 0)).bytes();
    runRoundTrip(paste(A->uuid(), move), [&] {
        EXPECT_EQ(A->translation(), G3D::Vector3(9, 9, 9));
        EXPECT_EQ(A->rotation(), G3D::Vector3(0, 0.5f, 0));
        EXPECT_EQ(A->lookAtPoint(), modelLookAt);
    });
}

TEST_F(PasteStageEntryAttributesCommandTest, UndoGivesEveryValueBackInTheRecordsOrder)
{
    // A Value has a separate field for each kind, so each one sets just the field that its
    // ValueType names. The rotation order travels as an Int holding the enum value.
    Value visible;
    visible.b = false;
    Value order;
    order.i = TransformRotationOrderZXY;
    const std::vector<uint8_t> record = Record()
                                            .add("visibility", ValueType::Bool, visible)
                                            .vec3("scale", G3D::Vector3(4, 5, 6))
                                            .add("rotationOrder", ValueType::Int, order)
                                            .real("lightIntensity", 3.0f)
                                            .vec3("lightColor", G3D::Vector3(0.5f, 0.25f, 0))
                                            .bytes();
    runRoundTrip(paste(C->uuid(), record), [&] {
        EXPECT_FALSE(C->visibility());
        EXPECT_EQ(C->scale(), G3D::Vector3(4, 5, 6));
        EXPECT_EQ(C->rotationOrder(), TransformRotationOrderZXY);
        EXPECT_EQ(C->lightIntensity, 3.0f);
        EXPECT_EQ(C->lightColor, G3D::Color3(0.5f, 0.25f, 0));
    });
}

TEST_F(PasteStageEntryAttributesCommandTest, AKeyOfAnotherKindIsRecordedAsUnknown)
{
    // The target is a model, which does not take lightIntensity. That attribute is skipped with a
    // log line and the scale after it is still applied.
    const std::vector<uint8_t> record = Record().real("lightIntensity", 3.0f).vec3("scale", G3D::Vector3(2, 2, 2)).bytes();
    // The local variable hides the fixture's method of the same name, hence the this->.
    PasteStageEntryAttributesCommand* paste = this->paste(A->uuid(), record);
    workspace.execAndAddUndoPoint(paste, "");
    EXPECT_NE(log.str().find("Unknown Attribute: lightIntensity Type: float Value: 3"), std::string::npos) << log.str();
    StageAttributesRecord::Contents undo;
    std::string error;
    ASSERT_TRUE(StageAttributesRecord::read(paste->undoRecord().data(), paste->undoRecord().size(),
                                            StageEntryTypeModel, undo, error))
        << error;
    ASSERT_EQ(undo.attributes.size(), 2u);
    // The skipped attribute keeps its place in the undo record under the unknown key, with 0 and
    // not the pasted 3. The undo record thus has two attributes, like the record pasted.
    EXPECT_EQ(undo.attributes[0].key, StageAttributesRecord::kUnknownKey);
    EXPECT_EQ(undo.attributes[0].value.f, 0.0f);
    EXPECT_EQ(undo.attributes[1].key, "scale");
    workspace.undoCommand();
    EXPECT_EQ(A->scale(), G3D::Vector3::one());
}

TEST_F(PasteStageEntryAttributesCommandTest, AnUnknownTypeStopsThePasteAndUndoRestoresWhatWasApplied)
{
    const G3D::Vector3 translation = A->translation();
    // Builds an attribute by hand: the key, a NUL, a type name the reader does not know, and a
    // NUL, with no value after it. That makes 16 + 7 = 23 bytes.
    std::vector<uint8_t> matrix = text("transformMatrix");
    matrix.push_back(0);
    const std::vector<uint8_t> type = text("matrix");
    matrix.insert(matrix.end(), type.begin(), type.end());
    matrix.push_back(0);
    // The unknown type sits between two good attributes, so the test can tell what was applied
    // before it from what comes after.
    const std::vector<uint8_t> record =
        Record().vec3("translation", G3D::Vector3(7, 7, 7)).raw(matrix).vec3("scale", G3D::Vector3(3, 3, 3)).bytes();
    PasteStageEntryAttributesCommand* paste = this->paste(A->uuid(), record);
    workspace.execAndAddUndoPoint(paste, "");
    EXPECT_NE(log.str().find("UNKNOWN!!"), std::string::npos);
    EXPECT_EQ(A->translation(), G3D::Vector3(7, 7, 7));
    // Still the starting scale: the paste ended at the unknown type and never reached the third
    // attribute.
    EXPECT_EQ(A->scale(), G3D::Vector3::one());
    // The undo record counts the one value it holds, so it reads whole.
    StageAttributesRecord::Contents undo;
    std::string error;
    ASSERT_TRUE(StageAttributesRecord::read(paste->undoRecord().data(), paste->undoRecord().size(),
                                            StageEntryTypeModel, undo, error))
        << error;
    // One, although the pasted record claims three: only the translation was applied, so only its
    // old value needs restoring.
    EXPECT_EQ(undo.count, 1u);
    workspace.undoCommand();
    EXPECT_EQ(A->translation(), translation);
    EXPECT_EQ(A->scale(), G3D::Vector3::one());
}

TEST_F(PasteStageEntryAttributesCommandTest, AMaterialIsSharedWhenEqualAndAddedUnderANewLabelWhenNot)
{
    // A copy of the red material under another uuid, so a match can only come from its contents.
    // The paste must then use the stage's own red and leave the material count alone.
    auto equal = std::make_shared<StageMaterial>(*red, false);
    equal->setUuid("{clip-equal}");
    const int materialsBefore = stage->materialCount();
    const std::vector<uint8_t> sameRecord = Record().material(*equal).bytes();
    workspace.execAndAddUndoPoint(paste(A->uuid(), sameRecord), "");
    EXPECT_EQ(A->material, red->uuid());
    EXPECT_EQ(stage->materialCount(), materialsBefore);
    workspace.undoCommand();
    EXPECT_EQ(A->material, Stage::defaultMaterialUuid);

    auto differs = std::make_shared<StageMaterial>(*red, false);
    differs->setUuid("{clip-differs}");
    // The colour now differs while the label is still that of the stage's red, so the material
    // cannot be shared and its label is already taken.
    differs->setDiffuseColor(G3D::Color3(0, 0, 1));
    const std::vector<uint8_t> newRecord = Record().material(*differs).bytes();
    runRoundTrip(paste(A->uuid(), newRecord), [&] {
        ASSERT_EQ(stage->materialCount(), materialsBefore + 1);
        auto added = stage->stageMaterial(A->material);
        ASSERT_TRUE(added);
        // The label gets a number to keep it apart from the existing one, and the uuid is not the
        // one carried in the record.
        EXPECT_EQ(added->label(), "Red 1");
        EXPECT_NE(added->uuid(), "{clip-differs}");
    });
    // Undo must also take the added material out of the stage, not just point the entry back at
    // the default.
    EXPECT_EQ(stage->materialCount(), materialsBefore);
    EXPECT_EQ(A->material, Stage::defaultMaterialUuid);
}

TEST_F(PasteStageEntryAttributesCommandTest, DamagedRecordsChangeNothing)
{
    const std::vector<uint8_t> good = Record().vec3("translation", G3D::Vector3(7, 7, 7)).vec3("scale", G3D::Vector3(2, 2, 2)).bytes();
    // The forced count promises one attribute, but the bytes stop at the end of its key, so a
    // search for the closing NUL would run off the end.
    std::vector<uint8_t> noNul = Record().bytes(1);
    const std::vector<uint8_t> key = text("translation");
    noNul.insert(noNul.end(), key.begin(), key.end());
    // A complete record with one byte too many: the count is met and the value is valid, yet the
    // reader must refuse it.
    std::vector<uint8_t> trailing = Record().vec3("translation", G3D::Vector3(7, 7, 7)).bytes();
    trailing.push_back(1);
    // Each case breaks one rule of the format. Two bytes cannot hold the four-byte count, and the
    // truncated value loses the last two bytes of the scale, so its translation is still whole.
    // That translation must not be applied either, which means the record is checked to its end
    // before anything changes.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"two bytes", {1, 0}},
        {"truncated value", std::vector<uint8_t>(good.begin(), good.end() - 2)},
        {"count beyond the bytes", Record().vec3("translation", G3D::Vector3(7, 7, 7)).bytes(3)},
        {"huge count", Record().bytes(0x7fffffff)},
        {"key without its NUL", noNul},
        {"bytes after the last attribute", trailing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = describe();
        PasteStageEntryAttributesCommand command(panelUuid, A->uuid(), c.bytes.data(), c.bytes.size());
        // Run directly and not through the workspace, so the result can be read from the command
        // itself and no undo step is involved.
        command.exec();
        EXPECT_FALSE(command.successExec());
        EXPECT_TRUE(command.undoRecord().empty());
        EXPECT_EQ(describe(), before);
        // Undo after a refused paste has an empty undo record to work from and must leave the
        // stage as it is.
        command.undo();
        EXPECT_EQ(describe(), before);
    }
}

} // namespace PasteStageEntryAttributesCommandTestCases
