// The Edit XML imports' dialogs: the clip mapping dialog's rows and
// write-back, and the clip import locations dialog's library boxes.

#include "UI/Dialogs/QClipImportLocationsDialog.h"
#include "UI/Dialogs/QManageFinalCutPro7Dialog.h"

#include "../PanelProjectFixture.h"
#include "../../Support/Contrast.h"

#include "Core/AssetsDirectory.h"
#include "UI/FinalCutPro7Utils.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace QEditXMLDialogsTestCases {

namespace {

// Checks two dialogs of the XML import against a test project. The mapping dialog takes a deque of
// clips, shows the non-null ones as tree rows with a combo box, and writes the choices back to the
// clips in updateClips(). A box shows at most its current match until updateUI() fills it, which
// stands here for the user opening it. The locations dialog builds its check boxes from the open
// project's library list and ticks them afresh in updateUI().
std::shared_ptr<FinalCut7XMLClip> clip(const char* name, int type, const std::string& panel = {},
                                       const std::string& media = {}) {
    auto c = std::make_shared<FinalCut7XMLClip>();
    c->name = name;
    c->pathurl = QString("/m/") + name + ".png";
    c->targetType = type;
    c->targetPanelUuid = panel;
    c->targetMediaPath = media;
    return c;
}

// Flattens a box to its item texts in order, so that a whole list can be compared in one check.
QStringList items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

// Gives the tests their own suite name; project(), uuid(), folder and makeProject() come from the
// base.
class QEditXMLDialogsTest : public PanelProjectFixture {};

// The null clip at position 1 gets no row but keeps a null slot among the boxes, so five rows
// stand against six boxes. The number column counts rows, not deque positions: clip "b" is at
// position 2 and shows "1".
TEST_F(QEditXMLDialogsTest, mappingRowsShowEachClipInTheColourOfItsMatch) {
    makeProject(2);
    std::deque<std::shared_ptr<FinalCut7XMLClip>> clips = {clip("a", 0, uuid(0)),        nullptr,
                                                           clip("b", 4, {}, "/m/b.png"), clip("c", 5),
                                                           clip("d", 2, "{gone}"),       clip("e", 3, uuid(1))};
    QManageFinalCutPro7Dialog dialog(nullptr, clips);
    EXPECT_FALSE(dialog.reincrementPanelNames());
    EXPECT_FALSE(dialog.findUnkownMedia());
    QTreeWidget* tree = dialog.treeWidget();
    EXPECT_EQ(tree->headerItem()->text(1), "Clip Name");
    EXPECT_EQ(tree->headerItem()->text(3), "Sync Panel");
    ASSERT_EQ(tree->topLevelItemCount(), 5);
    ASSERT_EQ(dialog.targetComboBoxes().size(), 6u);
    EXPECT_EQ(dialog.targetComboBoxes()[1], nullptr);
    struct Row {
        const char* number;
        const char* name;
        QColor colour;
        QStringList shown;
    };
    // The last column is what a box holds before it is opened: one item, or none for "d", whose
    // panel uuid is not in the project. Clips "c" and "e" both show Blank Panel and share its
    // colour, although "e" carries the uuid of an existing panel.
    const Row rows[] = {{"0", "a", QColor(114, 255, 109), {QString::fromStdString(project()->panel(0)->name())}},
                        {"1", "b", QColor(254, 178, 109), {"Import Clip Image"}},
                        {"2", "c", QColor(253, 104, 109), {"Blank Panel"}},
                        {"3", "d", QColor(205, 255, 109), {}},
                        {"4", "e", QColor(253, 104, 109), {"Blank Panel"}}};
    // Leads from row to box slot past the null one: row 0 uses slot 0, row 1 uses slot 2.
    const size_t boxSlot[] = {0, 2, 3, 4, 5};
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        QTreeWidgetItem* item = tree->topLevelItem(r);
        EXPECT_EQ(item->text(0), rows[r].number);
        EXPECT_EQ(item->text(1), rows[r].name);
        EXPECT_EQ(item->text(2), QString(rows[r].name) + ".png");
        EXPECT_TRUE(item->font(1).bold());
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(item->background(column).color(), rows[r].colour);
            // Dark text on the bright match colour, at 4.5:1 or better.
            EXPECT_GE(Contrast::ratio(item->foreground(column).color(), rows[r].colour), 4.5) << column;
        }
        EXPECT_EQ(items(dialog.targetComboBoxes()[boxSlot[r]]), rows[r].shown);
    }

    // Untouched rows keep their clips on acceptance.
    dialog.updateClips();
    // The box of "d" is empty, yet the clip keeps its uuid: a box that was not opened must not
    // overwrite the clip with its own empty state.
    EXPECT_EQ(clips[0]->targetType, 0);
    EXPECT_EQ(clips[2]->targetType, 4);
    EXPECT_EQ(clips[4]->targetPanelUuid, "{gone}");
}

// Each box is opened with updateUI() first, since the full list to choose from is there only after
// that. The clips are compared after one updateClips() at the end.
TEST_F(QEditXMLDialogsTest, choicesInTheDropDownsAreWrittenBack) {
    makeProject(2);
    std::deque<std::shared_ptr<FinalCut7XMLClip>> clips = {clip("a", 0, uuid(0)), clip("b", 2, "{gone}"), clip("c", 5),
                                                           clip("d", 4, {}, "/m/d.png")};
    QManageFinalCutPro7Dialog dialog(nullptr, clips);
    dialog.show();
    const auto& boxes = dialog.targetComboBoxes();

    // Opened and closed on its own panel: a user's choice of that panel.
    boxes[0]->updateUI();
    // In an opened list the panels start at index 3, so panel 0 is at 3 and panel 1 at 4.
    EXPECT_EQ(boxes[0]->currentIndex(), 3);
    EXPECT_EQ(items(boxes[0]).mid(3), QStringList({QString::fromStdString(project()->panel(0)->name()),
                                                   QString::fromStdString(project()->panel(1)->name())}));
    // A panel no longer in the project opens on Blank Panel.
    boxes[1]->updateUI();
    EXPECT_EQ(boxes[1]->currentIndex(), 0);
    // The keyboard picks the next item: Import Clip Image for a clip
    // without media.
    boxes[2]->updateUI();
    boxes[2]->setFocus();
    QTest::keyClick(boxes[2], Qt::Key_Down);
    EXPECT_EQ(boxes[2]->currentIndex(), 1);
    // The row takes a colour that none of the untouched rows has, at once and before updateClips()
    // runs.
    EXPECT_EQ(dialog.treeWidget()->topLevelItem(2)->background(0).color(), QColor(111, 203, 255));
    // And Blank Panel, from the import row.
    boxes[3]->updateUI();
    boxes[3]->setFocus();
    QTest::keyClick(boxes[3], Qt::Key_Up);
    EXPECT_EQ(boxes[3]->currentIndex(), 0);

    dialog.updateClips();
    // The type goes from 0 to 3 although the panel stays the same, which tells a chosen panel from
    // a matched one.
    EXPECT_EQ(clips[0]->targetType, 3);
    EXPECT_EQ(clips[0]->targetPanelUuid, uuid(0));
    // Blank Panel is written as type 5, and the stale uuid goes with it.
    EXPECT_EQ(clips[1]->targetType, 5);
    EXPECT_TRUE(clips[1]->targetPanelUuid.empty());
    // The import choice is written as type 4 even with no media path. Clip "d" goes the other way,
    // from 4 to 5, and loses its path.
    EXPECT_EQ(clips[2]->targetType, 4);
    EXPECT_TRUE(clips[2]->targetMediaPath.empty());
    EXPECT_EQ(clips[3]->targetType, 5);
    EXPECT_TRUE(clips[3]->targetMediaPath.empty());
}

TEST_F(QEditXMLDialogsTest, locationsListTheProjectsLibrariesThenLocalAndPrimitive) {
    {
        // Without a project only the two switches are there.
        QClipImportLocationsDialog dialog(nullptr);
        EXPECT_TRUE(dialog.libraryCheckBoxes().empty());
        EXPECT_TRUE(dialog.assetsCheckBox()->isChecked());
        EXPECT_TRUE(dialog.enternalCheckBox()->isChecked());
        EXPECT_EQ(dialog.assetLibraryManagerButton()->text(), "Asset Library Manager...");
    }
    makeProject(1);
    auto library = std::make_shared<AssetsDirectory>();
    library->uuid = "{lib}";
    library->label = "Sounds";
    library->path = folder.path().toStdString();
    project()->externalAssetsFilePaths().push_back(library);
    // Adding the library by hand belongs to the set-up, so the flag is cleared here; what it says
    // later is then due to the dialog alone.
    project()->setChangedSinceSave(false);

    QClipImportLocationsDialog dialog(nullptr);
    const auto& boxes = dialog.libraryCheckBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes.at("{lib}")->text(), "Library \"Sounds\"");
    EXPECT_EQ(boxes.at("local")->text(), "Library \"Local\"");
    EXPECT_EQ(boxes.at("primitive")->text(), "Library \"Primitive\"");
    QStringList order;
    // Lookup by key says nothing of the order on screen, so the order is read from the widget
    // tree. The two switches are left out, as is a check box that sits directly on the dialog.
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>(QString(), Qt::FindChildrenRecursively))
        if (box->parent() != &dialog && box != dialog.assetsCheckBox() && box != dialog.enternalCheckBox())
            order << box->text();
    EXPECT_EQ(order, QStringList({"Library \"Sounds\"", "Library \"Local\"", "Library \"Primitive\""}));
    for (const auto& [key, box] : boxes)
        EXPECT_TRUE(box->isChecked()) << key;
    // Listing the libraries is no change to the project.
    EXPECT_FALSE(project()->changedSinceSave());

    // A rebuild ticks every box again.
    boxes.at("local")->setChecked(false);
    dialog.updateUI();
    // The boxes are fetched again after the rebuild, so the check does not lean on a pointer taken
    // before it.
    EXPECT_TRUE(dialog.libraryCheckBoxes().at("local")->isChecked());
    EXPECT_EQ(dialog.libraryCheckBoxes().size(), 3u);
}

} // namespace QEditXMLDialogsTestCases
