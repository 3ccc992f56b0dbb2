// Copy Special in stage mode: the record each of the three entries writes
// for each kind of entry, read back by the attribute reader and applied to
// another entry of the same kind, and the sub-menu with nothing selected.

#include "UI/Workspaces/QWorkspaceEditMenu.h"

#include "MenuTestSupport.h"

#include "Commands-Qt/Stage/PasteStageEntryAttributesCommand.h"
#include "Commands-Qt/Stage/StageAttributesRecord.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryModel.h"
#include "Core/StageEntryPrimitive.h"
#include "Core/StageMaterial.h"
#include "UI/Workspaces/QWorkspaceEditMenu_helpers.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QWorkspaceEditMenuStageAttributesTestCases {

namespace {

// Stage-mode fixture with one project panel and one material, Red, registered in its stage. The
// clipboard is cleared first because it belongs to the system and outlives a single test. A fatal
// assertion in SetUp keeps the test body from running, so the bodies can use panel and stage
// without checking them again.
class QWorkspaceEditMenuStageAttributesTest : public ::testing::Test, protected menutest::MenuFixture {
protected:
    void SetUp() override {
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(newProject());
        panel = workspace.panel();
        ASSERT_NE(panel, nullptr);
        stage = panel->stage(true);
        ASSERT_NE(stage, nullptr);
        workspace.setViewportMode(ViewportModeStage);
        bar()->setViewportMode(ViewportModeStage);
        // Red is added to the stage so that entries can refer to it by uuid; a uuid the stage
        // doesn't know counts as no custom material.
        red = std::make_shared<StageMaterial>("Red");
        red->setDiffuseColor(G3D::Color3(1, 0, 0));
        stage->addStageMaterial(red);
    }
    QWorkspaceEditMenu* menu() { return bar()->editMenu(); }
    template <class T>
    std::shared_ptr<T> add(const std::string& label) {
        auto entry = std::make_shared<T>(label);
        stage->addEntryToRoot(entry);
        return entry;
    }
    // The record on the clipboard, read for an entry of that kind.
    bool readClipboard(StageEntryType kind, StageAttributesRecord::Contents& contents, std::vector<uint8_t>& bytes) {
        // Missing data, another format or a missing owner mark just return false and leave the
        // failure to the caller. A record that is present but can't be read also reports the
        // reader's own error text.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->hasFormat(StageAttributesRecord::kMime) || !EditMenuClipboard::isOwnData(data))
            return false;
        const QByteArray raw = data->data(StageAttributesRecord::kMime);
        // The raw bytes are handed back beside the parsed contents because the paste command takes
        // bytes, not contents.
        bytes.assign(raw.begin(), raw.end());
        std::string error;
        const bool read = StageAttributesRecord::read(bytes.data(), bytes.size(), kind, contents, error);
        EXPECT_TRUE(read) << error;
        return read;
    }

    std::shared_ptr<Panel> panel;
    Stage* stage = nullptr;
    std::shared_ptr<StageMaterial> red;
};

// Keeps the record's order, since the test checks attributes by their position.
std::vector<std::string> keys(const StageAttributesRecord::Contents& contents) {
    std::vector<std::string> out;
    for (const auto& attribute : contents.attributes)
        out.push_back(attribute.key);
    return out;
}

} // namespace

// For each kind of entry, selects a source, triggers the three Copy Special actions and checks the
// record each one leaves. The record of the last action is then applied to a second entry, which
// must end up with the source's values.
TEST_F(QWorkspaceEditMenuStageAttributesTest, EachKindWritesItsCountedRecordThatAppliesToAnotherEntry) {
    const G3D::Vector3 moved(4, 5, 6);
    auto plain = add<StageEntryModel>("Plain");
    auto painted = add<StageEntryModel>("Painted");
    painted->material = red->uuid();
    painted->exportObjectLabel = "hero";
    auto decal = add<StageEntryDecal>("Sign");
    decal->decalMaterial = red->uuid();
    decal->setUvOffsetStart(G3D::Vector2(0.25f, 0.5f));
    auto box = add<StageEntryPrimitive>("Box");
    // A material reference that names nothing is no custom material.
    auto lost = add<StageEntryModel>("Lost");
    lost->material = "{no-such-material}";
    // The camera is the one the panel's stage already has, not an added entry, and its paste
    // target is the stage's edit camera.
    std::shared_ptr<StageEntryCamera> camera = stage->panelCamera();
    camera->cameraFocalLength = 85.0f;
    for (const std::shared_ptr<StageEntry>& entry : std::vector<std::shared_ptr<StageEntry>>{plain, painted, decal, box, lost})
        entry->setTranslation(moved);
    camera->setTranslation(moved, true);

    // One kind of entry with the attribute counts expected from the three actions. The full count
    // is the sum of the other two, such as 9 + 9 = 18 for the camera and 8 + 7 = 15 for the
    // painted model. The target comes from a function, so it isn't created until the copying is
    // done.
    struct Case {
        const char* name;
        std::shared_ptr<StageEntry> source;
        std::function<std::shared_ptr<StageEntry>()> makeTarget;
        uint32_t both, transform, attributes;
        // Checks the target once the full record is applied.
        std::function<void(const std::shared_ptr<StageEntry>&)> applied;
    };
    // The counts show which attributes depend on the entry. A custom material adds one to a model,
    // 7 instead of 6, while a reference to a missing material counts as the default one. A
    // primitive has no attributes beyond its transform, so its attributes record is valid and
    // empty.
    const Case cases[] = {
        {"camera", camera, [this] { return std::shared_ptr<StageEntry>(stage->editCamera()); }, 18, 9, 9,
         [](const std::shared_ptr<StageEntry>& t) {
             EXPECT_EQ(std::static_pointer_cast<StageEntryCamera>(t)->cameraFocalLength, 85.0f);
         }},
        {"model with the default material", plain, [this] { return std::shared_ptr<StageEntry>(add<StageEntryModel>("T1")); },
         14, 8, 6,
         [](const std::shared_ptr<StageEntry>& t) {
             EXPECT_EQ(std::static_pointer_cast<StageEntryModel>(t)->material, Stage::defaultMaterialUuid);
         }},
        {"model with a custom material", painted,
         [this] { return std::shared_ptr<StageEntry>(add<StageEntryModel>("T2")); }, 15, 8, 7,
         [this](const std::shared_ptr<StageEntry>& t) {
             auto model = std::static_pointer_cast<StageEntryModel>(t);
             EXPECT_EQ(model->material, red->uuid());
             EXPECT_EQ(model->exportObjectLabel, "hero");
         }},
        {"model whose material is gone", lost, [this] { return std::shared_ptr<StageEntry>(add<StageEntryModel>("T3")); },
         14, 8, 6, [](const std::shared_ptr<StageEntry>&) {}},
        {"decal with a custom material", decal,
         [this] { return std::shared_ptr<StageEntry>(add<StageEntryDecal>("T4")); }, 12, 8, 4,
         [this](const std::shared_ptr<StageEntry>& t) {
             auto target = std::static_pointer_cast<StageEntryDecal>(t);
             EXPECT_EQ(target->decalMaterial, red->uuid());
             EXPECT_EQ(target->decalUvOffsetStart(), G3D::Vector2(0.25f, 0.5f));
         }},
        {"primitive", box, [this] { return std::shared_ptr<StageEntry>(add<StageEntryPrimitive>("T5")); }, 8, 8, 0,
         [](const std::shared_ptr<StageEntry>&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stage->stageEntriesSelected() = {c.source->uuid()};
        struct Op {
            QAction* action;
            uint32_t count;
        };
        // The full copy must stay last: bytes is overwritten by each action, and what remains
        // after the loop is pasted onto the target.
        const Op ops[] = {{menu()->copySpecialTransformMenuAction(), c.transform},
                          {menu()->copySpecialAttributesMenuAction(), c.attributes},
                          {menu()->copySpecialTransformAttributesMenuAction(), c.both}};
        std::vector<uint8_t> bytes;
        for (const Op& op : ops) {
            SCOPED_TRACE(op.action->text().toStdString());
            // Whatever was there is replaced, by an empty record too.
            QGuiApplication::clipboard()->setText("before");
            // A disabled QAction ignores trigger(), so the menu is put in its closed state before
            // the action is used.
            menu()->updateMenuHide();
            op.action->trigger();
            StageAttributesRecord::Contents contents;
            ASSERT_TRUE(readClipboard(c.source->type(), contents, bytes));
            // The text placed above must be gone, which shows that the copy replaced the
            // clipboard's contents instead of adding a format to them.
            EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasText());
            EXPECT_EQ(contents.count, op.count);
            EXPECT_EQ(contents.attributes.size(), size_t(op.count));
            const std::vector<std::string> names = keys(contents);
            // Transform attributes come first in both the transform record and the full one, from
            // scalePivotPoint at index 0 to translation at index 7. The attributes record is left
            // out because it has no transform part and, for the primitive, no first element to
            // look at.
            if (op.count > 0 && op.action != menu()->copySpecialAttributesMenuAction()) {
                EXPECT_EQ(names.front(), "scalePivotPoint");
                EXPECT_EQ(names[7], "translation");
            }
            // This is the camera's ninth transform attribute; the other kinds have eight.
            if (c.source == camera && op.action == menu()->copySpecialTransformMenuAction()) {
                EXPECT_EQ(names.back(), "cameraLookAtPos");
            }
            // The lost model is not counted here, because its reference leads to no material.
            const bool custom = c.source == painted || c.source == decal;
            if (custom && op.action != menu()->copySpecialTransformMenuAction()) {
                ASSERT_FALSE(contents.attributes.empty());
                // The material is the last attribute. It carries the uuid and the material itself,
                // so the two are checked separately: the uuid as a string and the material by
                // comparing it with Red.
                const auto& last = contents.attributes.back();
                EXPECT_EQ(last.key, StageAttributesRecord::kMaterialStreamKey);
                EXPECT_EQ(last.value.s, red->uuid());
                ASSERT_NE(last.material, nullptr);
                EXPECT_TRUE(last.material->compare(*red, true, false));
            }
        }
        // The full record, applied to another entry of the kind.
        std::shared_ptr<StageEntry> target = c.makeTarget();
        ASSERT_NE(target, nullptr);
        // The command is run directly, without the menu or a change of selection, so this step
        // depends on the copied bytes alone.
        PasteStageEntryAttributesCommand paste(panel->uuid(), target->uuid(), bytes.data(), bytes.size());
        paste.exec();
        EXPECT_EQ(target->translation(), moved);
        c.applied(target);
    }
}

// Checks the sub-menu first with an empty selection, then with one entry, and last outside stage
// mode. The word on the clipboard must survive throughout, since none of the triggered copies has
// anything to take.
TEST_F(QWorkspaceEditMenuStageAttributesTest, WithNothingSelectedTheSubMenuShowsNoneAndTheClipboardStays) {
    QGuiApplication::clipboard()->setText("keep");
    stage->stageEntriesSelected().clear();
    menu()->updateMenuShow();
    EXPECT_FALSE(menu()->copySpecialMenu()->isEnabled());
    // Opening the sub-menu is a step of its own: it swaps the copy entries for a disabled
    // placeholder, or back again once something is selected.
    menu()->copySpecialMenuShowAction();
    EXPECT_TRUE(menu()->copySpecialNoneAction()->isVisible());
    EXPECT_FALSE(menu()->copySpecialNoneAction()->isEnabled());
    EXPECT_FALSE(menu()->copySpecialTransformMenuAction()->isVisible());
    menu()->updateMenuHide();
    // The actions are triggered with the menu closed, as a keyboard shortcut would do it. Copy
    // Special then has to leave the clipboard alone, whereas plain Copy with no stage entry
    // selected writes an empty record.
    for (QAction* action : {menu()->copySpecialTransformAttributesMenuAction(), menu()->copySpecialTransformMenuAction(),
                            menu()->copySpecialAttributesMenuAction()})
        action->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "keep");

    auto chair = add<StageEntryModel>("Chair");
    stage->stageEntriesSelected() = {chair->uuid()};
    menu()->updateMenuShow();
    EXPECT_TRUE(menu()->copySpecialMenu()->isEnabled());
    menu()->copySpecialMenuShowAction();
    EXPECT_FALSE(menu()->copySpecialNoneAction()->isVisible());
    EXPECT_TRUE(menu()->copySpecialTransformAttributesMenuAction()->isVisible());
    menu()->updateMenuHide();
    // Outside stage mode the entries copy nothing.
    workspace.setViewportMode(ViewportModeCanvas);
    // The chair is still selected, so the mode is the only thing that can stop this copy. The
    // workspace and the menu bar are both told about it, as in SetUp.
    bar()->setViewportMode(ViewportModeCanvas);
    menu()->copySpecialTransformMenuAction()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "keep");
}

} // namespace QWorkspaceEditMenuStageAttributesTestCases
