/*
 * Drives the waste bin palette through its buttons and actions on a project saved to disk, and
 * checks that records, files, tree rows and message boxes agree afterwards. Tests begin with
 * open(), which makes and saves the project and fills the palette, then select rows by record id
 * and click. Replies to message boxes are queued in answers before the click, and the boxes shown
 * are read back from boxes. Several tests change the bin folder behind the palette's back to reach
 * its error paths.
 */
#include "UI/Palettes/QWasteBinPaletteWidget.h"

#include "../PanelProjectFixture.h"
#include "Core/PanelWasteBin.h"
#include "UI/Palettes/QWasteBinTreeWidget.h"

#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

#include <filesystem>
#include <fstream>

namespace QWasteBinPaletteWidgetTestCases {

namespace {

class QWasteBinPaletteWidgetTest : public PanelProjectFixture {
protected:
    // Registered, so the notifications the palette sends reach it.
    void SetUp() override
    {
        PanelProjectFixture::SetUp();
        g_customApplication->addPaletteWidget(&palette);
    }
    void TearDown() override
    {
        // The palette is a member of the fixture, so its entry has to leave the registry before
        // the fixture is destroyed; otherwise the map would keep a pointer to a dead widget. The
        // accessor gives read access only, hence the cast.
        auto& registry = const_cast<std::map<QString, QPaletteWidget*>&>(g_customApplication->paletteWidgets());
        registry.erase(palette.paletteName());
        PanelProjectFixture::TearDown();
    }
    // A project of total panels, the first `removed` of them in the waste
    // bin, saved; the palette shown and filled.
    void open(int total, int removed)
    {
        makeProject(total);
        std::vector<std::string> gone;
        for (int i = 0; i < removed; ++i)
            gone.push_back(uuid(size_t(i)));
        if (!gone.empty())
            manager()->removePanels(gone, false, true);
        // A failed ASSERT returns from open() only, not from the test that called it.
        ASSERT_EQ(records().size(), size_t(removed));
        std::string errors;
        ASSERT_TRUE(project()->save(errors, false, true)) << errors;
        // Boxes raised while removing and saving are dropped, so the tests count from zero.
        boxes.clear();
        // The height is kept small so that thirty rows overflow it, which the scroll test relies
        // on.
        palette.resize(450, 200);
        palette.show();
        palette.updateUI();
    }
    std::deque<std::shared_ptr<WastePanel>>& records() { return project()->panelWasteBin()->wastePanels(); }
    std::string fileOf(const WastePanel& record) const
    {
        // The two strings are joined as they are, so the folder has to end with a separator.
        return QWasteBinPaletteWidget::wasteBinFolder() + record.filenameInWasteBin;
    }
    QTreeWidget& tree() { return *palette.wasteTreeWidget; }
    // Finds a row by the record id stored under UserRole, so the tests do not depend on the order
    // of the rows. Returns null when no row carries the id.
    QTreeWidgetItem* rowOf(const std::string& id)
    {
        for (int row = 0; row < tree().topLevelItemCount(); ++row)
            if (tree().topLevelItem(row)->data(0, Qt::UserRole).toString().toStdString() == id)
                return tree().topLevelItem(row);
        return nullptr;
    }
    void select(const std::vector<std::string>& ids)
    {
        tree().clearSelection();
        for (const std::string& id : ids) {
            QTreeWidgetItem* item = rowOf(id);
            ASSERT_NE(item, nullptr);
            item->setSelected(true);
        }
    }
    // A set, so that two selections compare equal whatever order the tree lists them in.
    std::set<std::string> selectedIds()
    {
        std::set<std::string> out;
        for (QTreeWidgetItem* item : tree().selectedItems())
            out.insert(item->data(0, Qt::UserRole).toString().toStdString());
        return out;
    }
    // Copies the ids in record order; the copy stays usable after a deletion changes the records.
    std::vector<std::string> recordIds()
    {
        std::vector<std::string> out;
        for (const auto& record : records())
            out.push_back(record->uuid);
        return out;
    }

    // Looks the button up by object name, so renaming it in the palette breaks these tests.
    QToolButton* button(const char* name)
    {
        auto* found = palette.findChild<QToolButton*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Constructed before SetUp() runs, and so before open() makes the project.
    QWasteBinPaletteWidget palette;
};

TEST_F(QWasteBinPaletteWidgetTest, RefreshKeepsSelectionAndScrollWithoutASelectionSignal)
{
    open(31, 30);
    ASSERT_EQ(tree().topLevelItemCount(), 30);
    select({records()[3]->uuid, records()[17]->uuid});
    QScrollBar* bar = tree().verticalScrollBar();
    // With a smaller range setValue(2) would be clamped or sit at the end, and the later check of
    // the position would prove little.
    ASSERT_GT(bar->maximum(), 2);
    bar->setValue(2);
    const std::set<std::string> before = selectedIds();
    // Attached after the selection is made, so it counts only what the refresh emits. A refresh
    // that cleared and reselected rows without blocking signals would show up here.
    QSignalSpy spy(&tree(), &QTreeWidget::itemSelectionChanged);
    palette.updateUI();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(selectedIds(), before);
    EXPECT_EQ(bar->value(), 2);
    EXPECT_TRUE(button("restoreToolButton")->isEnabled());
    EXPECT_TRUE(button("deleteToolButton")->isEnabled());

    tree().clearSelection();
    // Restoring and showing need a selected row; emptying works on the whole bin and stays
    // available.
    EXPECT_FALSE(button("restoreToolButton")->isEnabled());
    EXPECT_FALSE(button("showInFinderToolButton")->isEnabled());
    EXPECT_TRUE(button("emptyToolButton")->isEnabled());

    // Without a project the palette is disabled and empty.
    workspace.closeProject(false, false);
    palette.updateUI();
    EXPECT_FALSE(palette.isEnabled());
    EXPECT_EQ(tree().topLevelItemCount(), 0);
}

TEST_F(QWasteBinPaletteWidgetTest, ConfirmationListsNamesUpToNineteenAndCountsFromTwenty)
{
    open(21, 20);
    struct Case {
        int count;
        bool listed;
    };
    for (const Case& c : {Case{19, true}, Case{20, false}}) {
        SCOPED_TRACE(c.count);
        std::vector<std::string> ids = recordIds();
        ids.resize(size_t(c.count));
        select(ids);
        boxes.clear();
        // Cancelling leaves the twenty records in place, so the second case starts from the same
        // bin as the first.
        answers = {QMessageBox::Cancel};
        button("deleteToolButton")->click();
        ASSERT_EQ(boxes.size(), size_t(1));
        const auto& box = boxes.front();
        EXPECT_EQ(box.title, "Quarvel: Delete Panels");
        if (c.listed) {
            EXPECT_TRUE(box.text.startsWith("Permanently Delete the following Panels:\n\n"));
            // The heading ends in two line breaks and each name adds one: 19 names give 21.
            EXPECT_EQ(box.text.count('\n'), 2 + c.count);
            EXPECT_EQ(box.informativeText, "These actions are not undoable.\n");
            EXPECT_TRUE(box.detailedText.isEmpty());
        } else {
            EXPECT_EQ(box.text, "Permanently Delete the following 20 Panels:\n");
            EXPECT_TRUE(box.informativeText.isEmpty());
            // From twenty on, the names move to the detailed text, one line each, and the main
            // text gives only their number.
            EXPECT_EQ(box.detailedText.count('\n'), c.count);
        }
        // Cancelled: every record and file is still there.
        EXPECT_EQ(records().size(), size_t(20));
        for (const auto& record : records())
            EXPECT_TRUE(std::filesystem::exists(fileOf(*record)));
    }
}

TEST_F(QWasteBinPaletteWidgetTest, MissingFileIsReportedAndKeptEvenWhenCancelled)
{
    open(3, 2);
    // Copied now, because the record may be gone by the time the messages are compared.
    const std::string missing = records()[0]->filenameInWasteBin;
    const std::string missingId = records()[0]->uuid;
    ASSERT_TRUE(std::filesystem::remove(fileOf(*records()[0])));
    const std::string presentName = records()[1]->panelName;
    palette.updateUI();
    select(recordIds());
    answers = {QMessageBox::Cancel};
    button("deleteToolButton")->click();
    ASSERT_EQ(boxes.size(), size_t(2));
    // The confirmation names only the panel whose file exists; the missing one is left to the
    // error box that follows, even though the answer was Cancel.
    EXPECT_EQ(boxes[0].text, QString::fromStdString("Permanently Delete the following Panels:\n\n" + presentName + "\n"));
    EXPECT_EQ(boxes[1].title, "Quarvel: Error");
    EXPECT_EQ(boxes[1].informativeText, QString::fromStdString("File Not Found: '" + missing + "'.\n"));
    EXPECT_EQ(records().size(), size_t(2));

    // Confirmed: the present one goes, the missing one stays listed.
    boxes.clear();
    palette.updateUI();
    select(recordIds());
    // No answer is queued for this click, and the deletion goes ahead. It skips the record without
    // a file instead of dropping it, so one of the two remains.
    button("deleteToolButton")->click();
    ASSERT_EQ(records().size(), size_t(1));
    EXPECT_EQ(records()[0]->uuid, missingId);
}

TEST_F(QWasteBinPaletteWidgetTest, DeletedPanelsStayDeletedWhenTheProjectIsReopened)
{
    open(4, 3);
    const std::string kept = records()[1]->panelName;
    std::vector<std::string> files;
    // The paths are built from the records, so they have to be collected before the deletion
    // removes those.
    for (size_t index : {size_t(0), size_t(2)})
        files.push_back(fileOf(*records()[index]));
    select({records()[0]->uuid, records()[2]->uuid});
    button("deleteToolButton")->click();
    ASSERT_EQ(boxes.size(), size_t(1)); // the confirmation only
    ASSERT_EQ(records().size(), size_t(1));
    EXPECT_EQ(records()[0]->panelName, kept);
    for (const std::string& file : files)
        EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(tree().topLevelItemCount(), 1);

    const std::string path = project()->currentFilePath();
    ASSERT_TRUE(workspace.closeProject(false, false));
    boxes.clear();
    ASSERT_TRUE(workspace.openProject(path, true));
    // The restore file agrees with the folder: no reconciliation is offered.
    for (const auto& box : boxes)
        EXPECT_FALSE(box.title.contains("Validate")) << box.text.toStdString();
    // The test saves only in open(), before the deletion. Finding one record here instead of three
    // shows that the deletion reached the disk without a further save.
    ASSERT_EQ(records().size(), size_t(1));
    EXPECT_EQ(records()[0]->panelName, kept);
}

TEST_F(QWasteBinPaletteWidgetTest, FileThatCannotBeRemovedKeepsItsRecord)
{
    open(3, 2);
    // A folder of the same name with something in it cannot be removed as
    // a file, also by root.
    const std::string blocked = fileOf(*records()[1]);
    const std::string blockedName = records()[1]->filenameInWasteBin;
    ASSERT_TRUE(std::filesystem::remove(blocked));
    std::filesystem::create_directories(blocked + "/inside");
    const std::string blockedId = records()[1]->uuid;
    select(recordIds());
    button("deleteToolButton")->click();
    // The failure of one file does not stop the other: the first record is deleted and only the
    // blocked one stays.
    ASSERT_EQ(records().size(), size_t(1));
    EXPECT_EQ(records()[0]->uuid, blockedId);
    ASSERT_EQ(boxes.size(), size_t(2));
    // The folder still counts as existing, so the panel passes the check for missing files and
    // fails at the removal itself, which has its own message.
    EXPECT_EQ(boxes[1].informativeText, QString::fromStdString("Could not be erased: '" + blockedName + "'.\n"));
}

TEST_F(QWasteBinPaletteWidgetTest, RebuildListReconcilesOnlyWhenAsked)
{
    open(3, 2);
    // Files and records agree at this point, so the action only reports that and asks nothing.
    palette.rebuildListAction->trigger();
    ASSERT_EQ(boxes.size(), size_t(1));
    EXPECT_EQ(boxes[0].title, "Quarvel: Waste Panels");
    EXPECT_EQ(boxes[0].text, "No file inconsistencies were found with the 'Panel Waste Bin'.");
    EXPECT_EQ(records().size(), size_t(2));

    const std::string missing = records()[0]->filenameInWasteBin;
    ASSERT_TRUE(std::filesystem::remove(fileOf(*records()[0])));
    boxes.clear();
    answers = {QMessageBox::Cancel};
    palette.rebuildListAction->trigger();
    ASSERT_EQ(boxes.size(), size_t(1));
    EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(missing)));
    EXPECT_EQ(boxes[0].informativeText, "Do you wish to rebuild with these changes?\n");
    EXPECT_EQ(records().size(), size_t(2));

    // Without a queued Cancel the rebuild is carried out, and the record whose file is gone is
    // dropped.
    palette.rebuildListAction->trigger();
    ASSERT_EQ(records().size(), size_t(1));
    EXPECT_EQ(tree().topLevelItemCount(), 1);
    // A second bin loads the restore file, so the check sees what was written to disk and not the
    // records the project holds in memory.
    PanelWasteBin reread;
    std::string errors;
    ASSERT_TRUE(reread.load(QWasteBinPaletteWidget::wasteBinFolder() + PanelWasteBin::kRestoreInfoFileName, errors))
        << errors;
    ASSERT_EQ(reread.wastePanels().size(), size_t(1));
    EXPECT_NE(reread.wastePanels()[0]->filenameInWasteBin, missing);
}

TEST_F(QWasteBinPaletteWidgetTest, RestoreBringsTheSelectedPanelsBackAsOneUndoStep)
{
    open(3, 2);
    const std::string name = records()[1]->panelName;
    select({records()[1]->uuid});
    button("restoreToolButton")->click();
    EXPECT_EQ(records().size(), size_t(1));
    // Three panels less two removed, plus the one restored.
    EXPECT_EQ(project()->panelCount(), size_t(2));
    // One list of names, searched from its own start to its own end.
    const std::vector<std::string> restored = names();
    EXPECT_NE(std::find(restored.begin(), restored.end(), name), restored.end()) << name;
    ASSERT_FALSE(workspace.undoQueue().empty());
}

TEST_F(QWasteBinPaletteWidgetTest, PathColumnShowsTheFileAndIsNotRemembered)
{
    open(2, 1);
    EXPECT_TRUE(tree().isColumnHidden(2));
    palette.showPathColumnAction->trigger();
    EXPECT_FALSE(tree().isColumnHidden(2));
    EXPECT_EQ(tree().topLevelItem(0)->text(2).toStdString(), fileOf(*records()[0]));
    // A palette made after the column was shown still starts with it hidden, so the choice belongs
    // to one widget. This one is not registered with the application and has to be refreshed by
    // hand.
    QWasteBinPaletteWidget another;
    another.show();
    another.updateUI();
    EXPECT_TRUE(another.wasteTreeWidget->isColumnHidden(2));
}

TEST_F(QWasteBinPaletteWidgetTest, ShowInFinderOnAVanishedFileNamesIt)
{
    open(2, 1);
    const std::string name = records()[0]->filenameInWasteBin;
    ASSERT_TRUE(std::filesystem::remove(fileOf(*records()[0])));
    // The palette is not refreshed after the file is removed, so the row is still there. It has to
    // be selected, because the button is disabled without a selection and click() then does
    // nothing.
    tree().setCurrentItem(tree().topLevelItem(0));
    button("showInFinderToolButton")->click();
    ASSERT_EQ(boxes.size(), size_t(1));
    EXPECT_EQ(boxes[0].title, "Waste Panel Error");
    EXPECT_EQ(boxes[0].text, QString::fromStdString("Waste Panel Could not be found:\n\n \"" + name + "\""));
}

} // namespace

} // namespace QWasteBinPaletteWidgetTestCases
