#include "UI/Palettes/QAssetsPaletteWidget.h"

#include "../PanelProjectFixture.h"
#include "../StalledFile.h"
#include "Base/FileSystem.h"
#include "Commands/Command.h"
#include "Core/AssetsDirectory.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Stage.h"
#include "Core/SimpleImage.h"
#include "Core/StageEntryModel.h"
#include "Core/StageMaterial.h"
#include "UI/Palettes/LayersDragPayload.h"
#include "UI/Palettes/PanelDragPayload.h"
#include "UI/Palettes/QAssetsTreeWidget.h"
#include "UI/Palettes/QTreeDropOverlay.h"
#include "Core/ClipData.h"
#include "UI/AssetEntryPreview.h"
#include "UI/AudioPreview.h"
#include "UI/QPreviewImageLabel.h"
#include "UI/QUpdateAssetThumbnailsThread.h"
#include "UI/Workspaces/CanvasAssetsPayload.h"
#include "Commands-Qt/Stage/ImportGeometryCommand.h"
#include "Plugins/USD/UsdaReader.h"
#include "tests/Support/BoundedChild.h"
#include "tests/Support/HostilePsds.h"
#include "tests/Support/HostileModelFiles.h"
#include "tests/Support/ThreeDsFile.h"

#include <QAction>
#include <QDrag>
#include <QMouseEvent>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace QAssetsPaletteWidgetTestCases {

namespace {

class QAssetsPaletteWidgetTest : public PanelProjectFixture {
protected:
    void SetUp() override
    {
        PanelProjectFixture::SetUp();
        ApplicationPreferences* prefs = g_customApplication->preferences();
        savedGrouped = prefs->viewAssetLibrariesGroupedSettings();
        savedDaz = prefs->dazLibraryDirectory();
        prefs->setViewAssetLibrariesGroupedSettings(true);
        prefs->setDazLibraryDirectory(std::string());
        g_customApplication->assets().clear();
    }
    void TearDown() override
    {
        ApplicationPreferences* prefs = g_customApplication->preferences();
        prefs->setViewAssetLibrariesGroupedSettings(savedGrouped);
        prefs->setDazLibraryDirectory(savedDaz);
        PanelProjectFixture::TearDown();
        g_customApplication->assets().clear();
    }

    // The project's own library folder, without a trailing "/".
    std::string library() const
    {
        return G3D::FilePath::parent(project()->currentFilePath()) + project()->localAssetsFilePath();
    }
    void touch(const std::string& relative, int bytes = 0)
    {
        const std::string path = library() + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    }
    bool exists(const std::string& relative) const
    {
        return std::filesystem::exists(std::filesystem::symlink_status(library() + "/" + relative));
    }
    void open()
    {
        makeProject(1);
        palette.show();
        palette.updateUI();
    }
    QTreeWidgetItem* item(const std::string& relative) const { return palette.itemOf(library() + "/" + relative); }
    QTreeWidgetItem* libraryItem() const { return palette.itemOf(library()); }
    void select(QTreeWidgetItem* target) { palette.assetTree()->setCurrentItem(target); }
    // Answers the next name dialog with the text.
    void answerName(const QString& text)
    {
        workspace.setDialogRunner([text, this](QDialog& dialog) {
            auto& input = dynamic_cast<QInputDialog&>(dialog);
            asked.push_back({input.labelText(), input.textValue()});
            input.setTextValue(text);
            return int(QDialog::Accepted);
        });
    }
    QToolButton* button(const char* name) const
    {
        auto* found = palette.findChild<QToolButton*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QStringList values() const
    {
        QStringList out;
        for (int row = 0; row < 9; ++row)
            out << palette.valueLabel(row)->text();
        return out;
    }

    // An image made with ImageMagick in the library.
    void makeImage(const std::string& relative, const char* size)
    {
        const std::string target = library() + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(target).parent_path());
        QProcess convert;
        convert.start("convert", {"-size", size, "xc:#ff0000", QString::fromStdString(target)});
        ASSERT_TRUE(convert.waitForFinished(60000));
        ASSERT_EQ(convert.exitCode(), 0);
    }
    bool waitForThumbnails(QAssetsPaletteWidget& target)
    {
        return QTest::qWaitFor([&] { return target.thumbnailsThread() == nullptr; }, 60000);
    }

    QAssetsPaletteWidget palette;
    std::vector<std::pair<QString, QString>> asked;
    bool savedGrouped = true;
    std::string savedDaz;

    struct HostileModel {
        const char* file;
        const char* reason; // null: read as a model
        int triangles;      // of the model read
    };

    // Adds each file of the library in stage mode as the user does, and
    // expects its reason in the one box the Add shows, kept short, or the
    // model read. The same command first runs in a child bounded to `bytes`
    // more than the test holds and to `seconds`, which must do the same.
    template <size_t N>
    void addHostileModels(const HostileModel (&rows)[N], size_t bytes, int seconds) {
        workspace.setViewportMode(ViewportModeStage);
        palette.updateUI();
        // The child keeps only this thread: nothing may be half done in another.
        ASSERT_TRUE(waitForThumbnails(palette));
        for (const HostileModel& row : rows) {
            SCOPED_TRACE(row.file);
            ASSERT_TRUE(item(row.file));
            const std::shared_ptr<AssetEntry> entry = palette.entryOf(item(row.file));
            ASSERT_TRUE(entry);
            const std::string panelUuid = project()->currentPanelUuid();
            {
                const BoundedChild::Outcome outcome = BoundedChild::run(bytes, seconds, [&] {
                    ImportGeometryCommand command(panelUuid, {{entry->libraryId, entry->relativePath, ""}},
                                                  G3D::Vector3::zero(), G3D::Matrix3::identity(), G3D::Vector3::one(),
                                                  true);
                    command.exec();
                    std::string message;
                    command.msgExec(message);
                    if (!row.reason)
                        return command.successExec() && command.createdModelUuids().size() == 1 ? 0 : 1;
                    return !command.successExec() && message.find(row.reason) != std::string::npos ? 0 : 1;
                });
                EXPECT_TRUE(outcome.exited) << "stopped by signal " << outcome.signal;
                EXPECT_EQ(outcome.code, 0);
            }

            boxes.clear();
            palette.assetTree()->clearSelection();
            select(item(row.file));
            item(row.file)->setSelected(true);
            button("addToolButton")->click();
            Stage* stage = workspace.panel() ? workspace.panel()->stage() : nullptr;
            ASSERT_NE(stage, nullptr);
            const std::string label = G3D::FilePath::base(row.file);
            auto model = std::dynamic_pointer_cast<StageEntryModel>(stage->stageEntryFromlabel(label, false));
            if (row.reason) {
                EXPECT_FALSE(model);
                ASSERT_EQ(boxes.size(), 1u);
                const QString& message = boxes[0].informativeText;
                EXPECT_TRUE(message.contains(QString::fromStdString(library() + "/" + row.file)))
                    << message.toStdString();
                EXPECT_TRUE(message.contains(row.reason)) << message.toStdString();
                // A box the user reads: however many faults, a few lines.
                EXPECT_LT(message.size(), 2000) << message.toStdString();
            } else {
                EXPECT_TRUE(boxes.empty());
                ASSERT_TRUE(model && model->articulatedModel());
                EXPECT_EQ(model->articulatedModel()->triangleCount(), row.triangles);
            }
        }
    }
};

} // namespace

TEST(QAssetsPaletteTexts, SizesDurationsAndTypes)
{
    struct SizeCase {
        AssetEntryType type;
        int64_t size;
        const char* text;
    };
    const SizeCase sizes[] = {{AssetEntryTypeImage, 1048576, "1024.0 KB"}, {AssetEntryTypeImage, 1048577, "1.0 MB"},
                              {AssetEntryTypeAudio, 1024, "1024.0 Bytes"}, {AssetEntryTypeImage, 512, "512.0 Bytes"},
                              {AssetEntryTypeGroup, 5, "5 Items"},         {AssetEntryTypeLibrary, 0, "0 Items"}};
    for (const SizeCase& c : sizes)
        EXPECT_EQ(QAssetsPaletteWidget::sizeText(c.type, c.size).toStdString(), c.text) << c.size;

    // 1 h 2 min 5.25 s in microseconds; the hour is dropped.
    EXPECT_EQ(QAssetsPaletteWidget::durationText(3725250000LL).toStdString(), "02:05:250");
    EXPECT_EQ(QAssetsPaletteWidget::durationText(185250000LL).toStdString(), "03:05:250");

    struct TypeCase {
        AssetEntryType type;
        const char* extension;
        const char* codec;
        const char* text;
    };
    const TypeCase types[] = {{AssetEntryTypeImage, "jpg", "", "JPEG Image"},
                              {AssetEntryTypeImage, "png", "", "PNG Image"},
                              {AssetEntryTypeLayeredImage, "psd", "", "PSD Layered Image"},
                              {AssetEntryTypeGeometry, "abc", "", "Alembic Geometry"},
                              {AssetEntryTypeGeometry, "zqe", "", "Quarvel Geometry"},
                              {AssetEntryTypeGeometry, "obj", "", "OBJ Geometry"},
                              {AssetEntryTypeAudio, "mp3", "mp3", "MP3 Audio"},
                              {AssetEntryTypeAudio, "wav", "", "Audio"},
                              {AssetEntryTypeGroup, "", "", "Group"}};
    for (const TypeCase& c : types)
        EXPECT_EQ(QAssetsPaletteWidget::typeText(c.type, c.extension, c.codec).toStdString(), c.text) << c.text;
}

TEST_F(QAssetsPaletteWidgetTest, WithoutAProjectThePaletteIsDisabledAndRebuildGreyed)
{
    palette.show();
    palette.updateUI();
    EXPECT_FALSE(palette.isEnabled());
    palette.moreMenu()->aboutToShow();
    EXPECT_FALSE(palette.rebuildAction()->isEnabled());
    // Add Folder has no folder to fall back on: nothing is asked.
    answerName("New");
    palette.setAddGroupToolButton();
    EXPECT_TRUE(asked.empty());

    open();
    palette.moreMenu()->aboutToShow();
    EXPECT_TRUE(palette.rebuildAction()->isEnabled());
    EXPECT_TRUE(palette.groupLibrariesAction()->isChecked());
}

TEST_F(QAssetsPaletteWidgetTest, TreeAndPaneShowTheProjectLibrary)
{
    makeProject(1);
    touch("Props/chair.obj", 1048577);
    touch("Props/photo.JPG", 1024);
    touch("Props/notes.txt");
    palette.show();
    palette.updateUI();
    ASSERT_TRUE(palette.isEnabled());
    ASSERT_TRUE(libraryItem());
    EXPECT_EQ(libraryItem()->text(0), "Current Project's Asset Library");
    QTreeWidgetItem* props = item("Props");
    ASSERT_TRUE(props);
    EXPECT_EQ(props->parent(), libraryItem());
    EXPECT_EQ(props->text(4), "5 Items");
    // Unknown files are in the map but get no item.
    EXPECT_TRUE(g_customApplication->assets().count(library() + "/Props/notes.txt"));
    EXPECT_FALSE(item("Props/notes.txt"));
    QTreeWidgetItem* chair = item("Props/chair.obj");
    ASSERT_TRUE(chair);
    EXPECT_EQ(chair->data(0, Qt::UserRole).toString().toStdString(), library() + "/Props/chair.obj");
    EXPECT_EQ(chair->text(0), "chair.obj");
    EXPECT_EQ(chair->text(2), "Geometry");

    EXPECT_EQ(values(), QStringList(9, "---"));
    select(item("Props/photo.JPG"));
    const QStringList shown = values();
    EXPECT_EQ(shown[0], "photo");
    EXPECT_EQ(shown[1], "photo.jpg");
    EXPECT_EQ(shown[2], "Local");
    EXPECT_EQ(shown[3], "JPEG Image");
    EXPECT_EQ(shown[7], "1024.0 Bytes");
    EXPECT_EQ(shown[8].toStdString(), library() + "/Props/photo.JPG");
    EXPECT_TRUE(button("renameToolButton")->isEnabled());
    EXPECT_TRUE(button("showInFinderToolButton")->isEnabled());

    // A library enables Show in File Manager but not rename and delete.
    select(libraryItem());
    EXPECT_FALSE(button("renameToolButton")->isEnabled());
    EXPECT_FALSE(button("deleteToolButton")->isEnabled());
    EXPECT_TRUE(button("showInFinderToolButton")->isEnabled());
}

// A project without a file has no library of its own (its folder would be
// the process's current folder); once it has its file and its library's
// folder, as an import's new project has, the project change lists the
// library with that folder's count and time, not an empty row from 1970.
TEST_F(QAssetsPaletteWidgetTest, AProjectGivenItsFileListsItsLibraryFromItsFolder)
{
    makeProject(1);
    const std::string file = project()->currentFilePath();
    const std::string folder = library();
    std::filesystem::remove_all(folder);
    project()->setCurrentFilePath(std::string());
    palette.show();
    palette.updateUI();
    ASSERT_TRUE(palette.isEnabled());
    for (int i = 0; i < palette.assetTree()->topLevelItemCount(); ++i)
        EXPECT_NE(palette.assetTree()->topLevelItem(i)->text(0), "Current Project's Asset Library");

    project()->setCurrentFilePath(file);
    touch("a.png", 10);
    touch("b.png", 10);
    // What the application tells each of its palettes at a project change.
    palette.updateUI_projectChanged();
    ASSERT_TRUE(libraryItem());
    EXPECT_EQ(libraryItem()->text(4), "4 Items");
    EXPECT_FALSE(libraryItem()->text(3).contains("1970")) << libraryItem()->text(3).toStdString();
    EXPECT_TRUE(item("a.png"));
}

TEST_F(QAssetsPaletteWidgetTest, AddButtonFollowsTheViewportMode)
{
    open();
    touch("chair.obj");
    touch("photo.png");
    palette.updateUI();
    struct Case {
        const char* file;
        ViewportMode mode;
        bool enabled;
    };
    const Case cases[] = {{"chair.obj", ViewportModeCanvas, false},
                          {"chair.obj", ViewportModeStage, true},
                          {"photo.png", ViewportModeCanvas, true},
                          {"photo.png", ViewportModeStage, false}};
    for (const Case& c : cases) {
        workspace.setViewportMode(c.mode);
        select(nullptr);
        select(item(c.file));
        EXPECT_EQ(button("addToolButton")->isEnabled(), c.enabled) << c.file << " " << c.mode;
        // No stage entry is selected: no placing in place.
        EXPECT_FALSE(button("addInPlaceToolButton")->isEnabled());
    }
}

TEST_F(QAssetsPaletteWidgetTest, ColumnTogglesRebuildTheList)
{
    open();
    touch("chair.obj");
    palette.updateUI();
    EXPECT_TRUE(palette.assetTree()->isColumnHidden(5));
    EXPECT_FALSE(palette.assetTree()->isColumnHidden(2));
    palette.showColumnAction(5)->trigger();
    EXPECT_FALSE(palette.assetTree()->isColumnHidden(5));
    ASSERT_TRUE(item("chair.obj"));
    EXPECT_EQ(item("chair.obj")->text(5).toStdString(), library() + "/chair.obj");
    palette.moreMenu()->aboutToShow();
    EXPECT_TRUE(palette.showColumnAction(5)->isChecked());
    palette.showColumnAction(2)->trigger();
    EXPECT_TRUE(palette.assetTree()->isColumnHidden(2));

    // Ungrouped: no library items, the library's contents at the top.
    palette.groupLibrariesAction()->setChecked(false);
    palette.groupLibrariesAction()->triggered(false);
    EXPECT_FALSE(g_customApplication->preferences()->viewAssetLibrariesGroupedSettings());
    EXPECT_FALSE(libraryItem());
    ASSERT_TRUE(item("chair.obj"));
    EXPECT_EQ(item("chair.obj")->parent(), nullptr);
}

TEST_F(QAssetsPaletteWidgetTest, AddFolderMakesTheFolderWhereTheCurrentItemIs)
{
    open();
    touch("Props/photo.png");
    palette.updateUI();
    select(libraryItem());
    answerName("Sets");
    palette.setAddGroupToolButton();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, "New Group Name: ");
    EXPECT_EQ(asked[0].second, "Untitled Group");
    EXPECT_TRUE(std::filesystem::is_directory(library() + "/Sets"));
    EXPECT_TRUE(item("Sets"));

    // Beside a file: a sibling of it.
    select(item("Props/photo.png"));
    answerName("Chairs");
    palette.setAddGroupToolButton();
    EXPECT_TRUE(std::filesystem::is_directory(library() + "/Props/Chairs"));

    // Names that would leave the folder or name no file are refused aloud;
    // an empty one silently.
    for (const char* bad : {".", "..", "a/b", "../escape"}) {
        boxes.clear();
        select(libraryItem());
        answerName(bad);
        palette.setAddGroupToolButton();
        ASSERT_EQ(boxes.size(), 1u) << bad;
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    }
    EXPECT_FALSE(exists("a"));
    EXPECT_FALSE(std::filesystem::exists(G3D::FilePath::parent(library()) + "escape"));
    boxes.clear();
    answerName("");
    palette.setAddGroupToolButton();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(QAssetsPaletteWidgetTest, RenameMovesOnDiskAndNeverOverAnotherFile)
{
    open();
    touch("chair.obj", 3);
    touch("table.obj", 5);
    palette.updateUI();
    select(item("chair.obj"));
    answerName("table.obj");
    palette.setRenameToolButton();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, "New File/Group Name:  ");
    EXPECT_EQ(asked[0].second, "chair.obj");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(library() + "/table.obj"), 5u);
    EXPECT_TRUE(exists("chair.obj"));

    boxes.clear();
    select(item("chair.obj"));
    answerName("stool.obj");
    palette.setRenameToolButton();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(exists("chair.obj"));
    EXPECT_EQ(std::filesystem::file_size(library() + "/stool.obj"), 3u);
    EXPECT_FALSE(item("chair.obj"));
    EXPECT_TRUE(item("stool.obj"));

    // While the dialog is up the entry stays free: the dialog's event loop may
    // run the pane's refresh when the thumbnails thread ends.
    const auto stool = palette.entryOf(item("stool.obj"));
    ASSERT_TRUE(stool);
    select(item("stool.obj"));
    bool lockFree = false;
    workspace.setDialogRunner([&](QDialog&) {
        lockFree = stool->mutex.try_lock();
        if (lockFree)
            stool->mutex.unlock();
        return int(QDialog::Rejected);
    });
    palette.setRenameToolButton();
    EXPECT_TRUE(lockFree);
    EXPECT_TRUE(exists("stool.obj"));

    // A folder rename rebuilds the list.
    touch("Props/lamp.obj");
    palette.updateUI();
    select(item("Props"));
    answerName("Furniture");
    palette.setRenameToolButton();
    EXPECT_TRUE(item("Furniture/lamp.obj"));
    EXPECT_FALSE(item("Props"));
}

TEST_F(QAssetsPaletteWidgetTest, DeleteAsksByNameAndRemovesALinkNotItsTarget)
{
    open();
    touch("chair.obj");
    touch("Deep/Inner/model.obj");
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const std::string kept = outside.path().toStdString() + "/kept.obj";
    QFile(QString::fromStdString(kept)).open(QIODevice::WriteOnly);
    std::filesystem::create_symlink(kept, library() + "/Linked.obj");
    // A folder link out of the library is never entered.
    std::filesystem::create_directory_symlink(outside.path().toStdString(), library() + "/Away");
    palette.updateUI();
    ASSERT_TRUE(item("Linked.obj"));
    EXPECT_FALSE(item("Away/kept.obj"));

    select(item("chair.obj"));
    answers = {QMessageBox::No};
    palette.setDeleteToolButton();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Delete File/Group");
    EXPECT_EQ(boxes[0].text, "Are you sure you wish to permently delete \"chair\"?");
    EXPECT_TRUE(exists("chair.obj"));

    answers = {QMessageBox::Yes};
    palette.setDeleteToolButton();
    EXPECT_FALSE(exists("chair.obj"));
    EXPECT_FALSE(item("chair.obj"));

    select(item("Linked.obj"));
    answers = {QMessageBox::Yes};
    palette.setDeleteToolButton();
    EXPECT_FALSE(exists("Linked.obj"));
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_FALSE(item("Linked.obj"));

    // A folder goes with everything below it, items deepest first.
    select(item("Deep"));
    answers = {QMessageBox::Yes};
    palette.setDeleteToolButton();
    EXPECT_FALSE(exists("Deep"));
    EXPECT_FALSE(item("Deep"));
    EXPECT_FALSE(item("Deep/Inner/model.obj"));
    EXPECT_FALSE(g_customApplication->assets().count(library() + "/Deep/Inner"));

    // A library is never deleted.
    boxes.clear();
    select(libraryItem());
    palette.setDeleteToolButton();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(QAssetsPaletteWidgetTest, ExpansionIsRememberedPerLibrary)
{
    makeProject(1);
    touch("Props/chair.obj");
    QTemporaryDir external;
    ASSERT_TRUE(external.isValid());
    std::filesystem::create_directories(external.path().toStdString() + "/Trees");
    auto directory = std::make_shared<AssetsDirectory>();
    directory->uuid = "{ext}";
    directory->label = "Forest";
    directory->path = external.path().toStdString();
    project()->externalAssetsFilePaths().push_back(directory);
    QTemporaryDir daz;
    ASSERT_TRUE(daz.isValid());
    std::filesystem::create_directories(daz.path().toStdString() + "/People");
    g_customApplication->preferences()->setDazLibraryDirectory(daz.path().toStdString() + "/");
    project()->setChangedSinceSave(false);
    palette.show();
    palette.updateUI();

    ASSERT_TRUE(item("Props"));
    item("Props")->setExpanded(true);
    EXPECT_TRUE(project()->localAssetsExpandedDirectories()["Props"]);
    EXPECT_FALSE(project()->changedSinceSave());

    QTreeWidgetItem* trees = palette.itemOf(external.path().toStdString() + "/Trees");
    ASSERT_TRUE(trees);
    trees->setExpanded(true);
    EXPECT_TRUE(directory->expandedFolders["Trees"]);
    EXPECT_TRUE(project()->changedSinceSave());

    QTreeWidgetItem* people = palette.itemOf(daz.path().toStdString() + "/People");
    ASSERT_TRUE(people);
    people->setExpanded(true);
    // Kept on the entry for this session, never saved.
    EXPECT_TRUE(palette.entryOf(people)->expanded);

    // A rebuild opens the saved folders again.
    palette.setRebuildAction();
    ASSERT_TRUE(item("Props"));
    EXPECT_TRUE(item("Props")->isExpanded());
    EXPECT_FALSE(palette.itemOf(daz.path().toStdString() + "/People")->isExpanded());
}

TEST_F(QAssetsPaletteWidgetTest, DragsCarryTheKeys)
{
    open();
    touch("chair.obj");
    touch("photo.png");
    palette.updateUI();
    item("chair.obj")->setSelected(true);
    std::unique_ptr<QMimeData> one(palette.assetTree()->selectionMimeData());
    ASSERT_TRUE(one);
    EXPECT_EQ(one->data("application/x-quarvel-asset-geometry").toStdString(), library() + "/chair.obj");

    item("photo.png")->setSelected(true);
    std::unique_ptr<QMimeData> both(palette.assetTree()->selectionMimeData());
    ASSERT_TRUE(both);
    std::vector<CanvasAssetsPayload::Entry> entries;
    ASSERT_TRUE(CanvasAssetsPayload::read(both->data(CanvasAssetsPayload::kMimeType), entries));
    ASSERT_EQ(entries.size(), 2u);
    std::set<std::string> names{entries[0].typeName, entries[1].typeName};
    EXPECT_EQ(names, (std::set<std::string>{"Geometry", "Image"}));

    // A library alone is never dragged.
    palette.assetTree()->clearSelection();
    libraryItem()->setSelected(true);
    EXPECT_EQ(palette.assetTree()->selectionMimeData(), nullptr);
}

TEST_F(QAssetsPaletteWidgetTest, PreviewsAppearOnceTheThreadHasMadeThem)
{
    makeProject(1);
    makeImage("Pictures/red.png", "400x100");
    // The project's own panel file, as a library panel.
    const std::string panelFile = project()->panel(0)->currentFilePath();
    ASSERT_TRUE(std::filesystem::exists(panelFile));
    std::filesystem::copy_file(panelFile, library() + "/Pictures/shot.zqn");
    palette.show();
    palette.updateUI();
    ASSERT_TRUE(waitForThumbnails(palette));
    EXPECT_FALSE(button("refreshToolButton")->window()->findChild<QProgressBar*>("progressBar")->isVisible());

    select(item("Pictures/red.png"));
    EXPECT_TRUE(palette.previewImageLabel()->isVisible());
    EXPECT_EQ(palette.previewImageLabel()->assetKey(), library() + "/Pictures/red.png");
    ASSERT_FALSE(palette.previewImageLabel()->pixmap().isNull());
    EXPECT_EQ(palette.previewImageLabel()->pixmap().width(), 180);
    EXPECT_EQ(palette.previewImageLabel()->pixmap().height(), 45);
    EXPECT_EQ(palette.valueLabel(6)->text(), "400 x 100 pixels");
    EXPECT_EQ(palette.previewImageLabel()->pixmap().toImage().pixelColor(5, 5), QColor(255, 0, 0));

    ASSERT_TRUE(item("Pictures/shot.zqn"));
    ASSERT_TRUE(palette.entryOf(item("Pictures/shot.zqn")));
    select(item("Pictures/shot.zqn"));
    EXPECT_EQ(palette.valueLabel(3)->text(), "Panel");
    // The header gives the canvas size; the test workspace renders no JPEG
    // preview into the file, so there is no picture and the placeholder shows.
    const auto panelEntry = palette.entryOf(item("Pictures/shot.zqn"));
    ASSERT_TRUE(panelEntry && panelEntry->preview);
    EXPECT_EQ(panelEntry->preview->width, 32u);
    EXPECT_EQ(panelEntry->preview->height, 16u);
    EXPECT_EQ(palette.valueLabel(6)->text(), "---");
    EXPECT_FALSE(palette.previewImageLabel()->isVisible());
}

// A folder holding a JPEG whose file is 3 GiB (an 8 x 8 picture, then a
// hole) and a pipe no one writes, named as a picture, previews with the
// program alive and its memory as it was: the pipe is refused without
// waiting on it, and the other pictures show.
TEST_F(QAssetsPaletteWidgetTest, AHugeSparsePictureAndAPipePreviewWithTheProgramAlive)
{
    makeProject(1);
    makeImage("Pictures/red.png", "400x100");
    makeImage("Pictures/sparse.jpg", "8x8");
    const std::string sparse = library() + "/Pictures/sparse.jpg";
    std::filesystem::resize_file(sparse, uint64_t(3) << 30);
    const std::string pipe = library() + "/Pictures/waiting.png";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The layered forms: a FIFO named ".psd" and a 64 x 64 PSD before a hole to 3 GiB.
    ASSERT_TRUE(HostilePsds::makeFifo(library() + "/Pictures/waiting.psd"));
    ASSERT_TRUE(HostilePsds::makeSparse(library() + "/Pictures/sparse.psd"));
    const auto resident = [] {
        std::ifstream statm("/proc/self/statm");
        unsigned long size = 0, pages = 0;
        statm >> size >> pages;
        return uint64_t(pages) * uint64_t(sysconf(_SC_PAGESIZE));
    };
    const uint64_t before = resident();
    palette.show();
    palette.updateUI();
    ASSERT_TRUE(waitForThumbnails(palette));
    // The program holds no copy of the file.
    EXPECT_LT(resident(), before + (uint64_t(512) << 20));

    select(item("Pictures/red.png"));
    ASSERT_FALSE(palette.previewImageLabel()->pixmap().isNull());
    EXPECT_EQ(palette.previewImageLabel()->pixmap().toImage().pixelColor(5, 5), QColor(255, 0, 0));
    if (item("Pictures/waiting.png")) {
        const auto entry = palette.entryOf(item("Pictures/waiting.png"));
        ASSERT_TRUE(entry && entry->preview);
        EXPECT_FALSE(entry->preview->image);
    }
    ASSERT_TRUE(item("Pictures/sparse.jpg"));
    const auto entry = palette.entryOf(item("Pictures/sparse.jpg"));
    ASSERT_TRUE(entry && entry->preview);
    // Read small, or refused: never more than its 8 x 8.
    if (entry->preview->image) {
        EXPECT_LE(entry->preview->image->width, 8 * 3);
    }
    if (item("Pictures/waiting.psd")) {
        const auto piped = palette.entryOf(item("Pictures/waiting.psd"));
        ASSERT_TRUE(piped && piped->preview);
        EXPECT_FALSE(piped->preview->image);
    }
    ASSERT_TRUE(item("Pictures/sparse.psd"));
    const auto layered = palette.entryOf(item("Pictures/sparse.psd"));
    ASSERT_TRUE(layered && layered->preview && layered->preview->image);
    EXPECT_EQ(layered->preview->width, uint32_t(HostilePsds::kSparseSide));
}

TEST_F(QAssetsPaletteWidgetTest, APaletteDestroyedWhileItsThreadRunsStopsIt)
{
    makeProject(1);
    makeImage("one.png", "64x64");
    for (int index = 0; index < 300; ++index)
        std::filesystem::copy_file(library() + "/one.png", library() + "/copy" + std::to_string(index) + ".png");
    auto doomed = std::make_unique<QAssetsPaletteWidget>();
    doomed->show();
    doomed->updateUI();
    QUpdateAssetThumbnailsThread* thread = doomed->thumbnailsThread();
    ASSERT_TRUE(thread);
    // Every entry waits 2 ms after its preview: 300 of them outlast this check.
    ASSERT_TRUE(thread->isRunning());
    doomed.reset();
    // The palette waited for its thread: no entry is being made any more, and
    // at least one was left without a preview.
    int without = 0;
    for (const auto& [path, entry] : g_customApplication->assets()) {
        std::lock_guard<std::mutex> lock(entry->mutex);
        if (entry->type == AssetEntryTypeImage && !entry->preview)
            ++without;
    }
    EXPECT_GT(without, 0);
}

// ---------------------------------------------------------------- placing and dragging

namespace {

std::shared_ptr<AssetEntry> assetEntry(AssetEntryType type, const std::string& relative,
                                       const std::shared_ptr<AssetEntry>& parent = nullptr)
{
    auto entry = std::make_shared<AssetEntry>();
    entry->type = type;
    entry->libraryId = "local";
    entry->relativePath = relative;
    entry->name = std::filesystem::path(relative).filename().string();
    entry->filePath = "/L/" + relative;
    if (parent)
        parent->children.push_back(entry);
    return entry;
}

std::vector<std::string> relativePaths(const std::vector<std::shared_ptr<AssetEntry>>& entries)
{
    std::vector<std::string> out;
    for (const auto& entry : entries)
        out.push_back(entry->relativePath);
    return out;
}

using Model = std::tuple<std::string, std::string, std::string>;

} // namespace

TEST(QAssetsPalettePlacement, FoldersAreWalkedBreadthFirstAndSortedByTheViewportMode)
{
    // Shots/ holds a.png, b.psd, m.obj and sub/c.png.
    auto shots = assetEntry(AssetEntryTypeGroup, "Shots");
    auto sub = assetEntry(AssetEntryTypeGroup, "Shots/sub", shots);
    assetEntry(AssetEntryTypeImage, "Shots/sub/c.png", sub);
    assetEntry(AssetEntryTypeImage, "Shots/a.png", shots);
    assetEntry(AssetEntryTypeLayeredImage, "Shots/b.psd", shots);
    assetEntry(AssetEntryTypeGeometry, "Shots/m.obj", shots);
    const auto canvas = QAssetsPaletteWidget::sortForPlacement({shots}, ViewportModeCanvas);
    EXPECT_EQ(relativePaths(canvas.images), (std::vector<std::string>{"Shots/a.png", "Shots/sub/c.png"}));
    EXPECT_EQ(relativePaths(canvas.layeredImages), (std::vector<std::string>{"Shots/b.psd"}));
    EXPECT_TRUE(canvas.geometry.empty());
    EXPECT_TRUE(canvas.skipped.empty());

    // Furniture/ holds chair.obj and Chairs/stool.obj, and an image.
    auto furniture = assetEntry(AssetEntryTypeGroup, "Furniture");
    auto chairs = assetEntry(AssetEntryTypeGroup, "Furniture/Chairs", furniture);
    assetEntry(AssetEntryTypeGeometry, "Furniture/Chairs/stool.obj", chairs);
    assetEntry(AssetEntryTypeGeometry, "Furniture/chair.obj", furniture);
    assetEntry(AssetEntryTypeImage, "Furniture/look.png", furniture);
    const auto stage = QAssetsPaletteWidget::sortForPlacement({furniture}, ViewportModeStage);
    EXPECT_EQ(stage.geometry, (std::vector<Model>{{"local", "Furniture/chair.obj", "Furniture"},
                                                  {"local", "Furniture/Chairs/stool.obj", "Furniture/Chairs"}}));
    EXPECT_TRUE(stage.images.empty());
    EXPECT_TRUE(stage.skipped.empty());

    // Selected assets the mode cannot place are named; panels go in any mode.
    struct Case {
        AssetEntryType type;
        int mode;
        bool skipped;
    } cases[] = {
        {AssetEntryTypeImage, ViewportModeStage, true},     {AssetEntryTypeLayeredImage, ViewportModeNone, true},
        {AssetEntryTypeGeometry, ViewportModeCanvas, true}, {AssetEntryTypeAudio, ViewportModeCanvas, true},
        {AssetEntryTypeLibrary, ViewportModeStage, true},   {AssetEntryTypePanel, ViewportModeStage, false},
        {AssetEntryTypePanel, ViewportModeNone, false},     {AssetEntryTypeGeometry, ViewportModeStage, false},
    };
    for (const Case& c : cases) {
        const auto placed = QAssetsPaletteWidget::sortForPlacement({assetEntry(c.type, "x/y.z")}, c.mode);
        EXPECT_EQ(placed.skipped, c.skipped ? std::vector<std::string>{"x/y.z"} : std::vector<std::string>{})
            << int(c.type) << " " << c.mode;
    }
}

TEST(QAssetsPalettePayload, OneAssetIsItsPathAndAListIsCountThenTypeAndPathPairs)
{
    auto image = assetEntry(AssetEntryTypeImage, "a.png");
    std::unique_ptr<QMimeData> one(QAssetsPaletteWidget::assetMimeData(*image, image->filePath));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->formats(), QStringList{"application/x-quarvel-asset-image"});
    EXPECT_EQ(one->data("application/x-quarvel-asset-image"), QByteArray("/L/a.png"));
    EXPECT_EQ(QAssetsPaletteWidget::assetMimeData(*assetEntry(AssetEntryTypeLibrary, "L"), "/L"), nullptr);

    std::unique_ptr<QMimeData> list(
        QAssetsPaletteWidget::assetsMimeData({image, assetEntry(AssetEntryTypeGeometry, "m.obj"), nullptr}));
    EXPECT_EQ(list->formats(), QStringList{CanvasAssetsPayload::kMimeType});
    const QByteArray expected("\x03\x00\x00\x00Image\x00/L/a.png\x00Geometry\x00/L/m.obj\x00\x00\x00", 39);
    EXPECT_EQ(list->data(CanvasAssetsPayload::kMimeType), expected);
    std::unique_ptr<QMimeData> none(QAssetsPaletteWidget::assetsMimeData({}));
    EXPECT_EQ(none->data(CanvasAssetsPayload::kMimeType), QByteArray("\x00\x00\x00\x00", 4));
}

TEST_F(QAssetsPaletteWidgetTest, AddInCanvasModePlacesTheFolderAsOneUndoStep)
{
    open();
    makeImage("Shots/a.png", "4x4");
    makeImage("Shots/sub/c.png", "2x2");
    std::filesystem::copy_file(std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/psd/imagemagick-layers.psd",
                               library() + "/Shots/b.psd");
    touch("Shots/m.obj");
    workspace.setViewportMode(ViewportModeCanvas);
    palette.updateUI();
    ASSERT_TRUE(item("Shots"));
    select(item("Shots"));
    item("Shots")->setSelected(true);
    Canvas* canvas = workspace.canvas();
    ASSERT_NE(canvas, nullptr);
    const int before = canvas->layerCount();
    const size_t steps = workspace.undoQueue().size();
    ASSERT_TRUE(button("addToolButton")->isVisible());
    palette.setAddToolButton();
    // Two images and the PSD's two layers.
    EXPECT_EQ(canvas->layerCount(), before + 4);
    ASSERT_EQ(workspace.undoQueue().size(), steps + 1);
    std::string label;
    workspace.undoQueue().back()->label(label);
    EXPECT_EQ(label, "Add Assets");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(QAssetsPaletteWidgetTest, AddInStageModePlacesAUsdTextModelReadByTheUsdPlugin)
{
    open();
    {
        std::ofstream file(library() + "/quad.usda");
        file << "#usda 1.0\ndef Mesh \"Quad\" {\n"
                "    int[] faceVertexCounts = [4]\n"
                "    int[] faceVertexIndices = [0, 1, 2, 3]\n"
                "    point3f[] points = [(0, 0, 0), (2, 0, 0), (2, 1, 0), (0, 1, 0)]\n"
                "}\n";
    }
    workspace.setViewportMode(ViewportModeStage);
    palette.updateUI();
    ASSERT_TRUE(item("quad.usda"));
    select(item("quad.usda"));
    item("quad.usda")->setSelected(true);
    ASSERT_TRUE(button("addToolButton")->isEnabled());
    const size_t steps = workspace.undoQueue().size();
    // The Add button as the user presses it.
    button("addToolButton")->click();
    Stage* stage = workspace.panel() ? workspace.panel()->stage() : nullptr;
    ASSERT_NE(stage, nullptr);
    auto quad = std::dynamic_pointer_cast<StageEntryModel>(stage->stageEntryFromlabel("quad", false));
    ASSERT_TRUE(quad);
    ASSERT_TRUE(quad->articulatedModel());
    EXPECT_EQ(quad->articulatedModel()->triangleCount(), 2);
    EXPECT_EQ(quad->referenceFilename, "quad.usda");
    ASSERT_EQ(workspace.undoQueue().size(), steps + 1);
    std::string label;
    workspace.undoQueue().back()->label(label);
    EXPECT_EQ(label, "Add Assets");
    EXPECT_TRUE(boxes.empty());
}

// Damaged and hostile USD text files added in stage mode: each is refused
// with its reason in the message the Add shows, kept short, or read. The
// same command, run in a child bounded to 64 MB more than the test holds
// and to one second, reads each within those bounds.
TEST_F(QAssetsPaletteWidgetTest, AddInStageModeRefusesHostileUsdFilesWithTheirReasonOrReadsThemWithinBounds)
{
    open();
    const HostileModel rows[] = {
        {"crash-negative-face-count-161b.usda", "has face counts or indices that do not match its points", 0},
        {"crash-face-count-past-indices-160b.usda", "has face counts or indices that do not match its points", 0},
        {"crash-xformop-short-name-87b.usda", "holds no mesh this reader can take", 0},
        // Each prim names its target four times and takes it in once.
        {"hang-references-of-references-974b.usda", "holds no mesh this reader can take", 0},
        {"slow-repeated-property-196kb.usda", "holds no mesh this reader can take", 0},
        {"wrong-nested-18-refused-507b.usda", nullptr, 1},
        // One triangle in 87,381 places: the meshes the model may hold.
        {"usda-mesh-clean-quadratic-1374b.usda", nullptr, int(UsdaReader::kMaxMeshes)},
        {"usda-references-copied-130kb.usda", "holds no mesh this reader can take", 0},
        {"usda-instance-work-21kb.usda", "holds no mesh this reader can take", 0},
        {"usda-error-per-instance-1377b.usda",
         "has face counts or indices that do not match its points; it was left out in all 87381 places", 0},
        {"usda-double-points-1e300-142b.usda", "beyond the range of a float", 0},
        // Built once, left out in every place after.
        {"usda-left-out-mesh-per-instance-9kb.usda",
         "beyond the range of a float once moved into place; it was left out in all 87381 places", 0},
        {"usda-self-child-refs-278kb.usda", "holds no mesh this reader can take", 0},
        // The texture climbs out of the folder: the mesh and its 100 places
        // read without it.
        {"usda-texture-climb-15kb.usda", nullptr, 101},
        {"usda-nonfinite-diffuse-1e39.usda",
         "the prim /Mat/S has a number that is infinite, not a number or beyond the range of a float in "
         "inputs:diffuseColor",
         0},
        {"usda-nonfinite-indices-nan-token.usda",
         "the prim /m has a number that is infinite, not a number or beyond "
         "the range of a float in faceVertexIndices",
         0},
        {"usda-nonfinite-normals-1e39.usda",
         "the prim /m has a number that is infinite, not a number or beyond the range of a float in normals", 0},
        {"usda-nonfinite-opacity-nan-token.usda",
         "the prim /Mat/S has a number that is infinite, not a number or beyond the range of a float in inputs:opacity",
         0},
        {"usda-nonfinite-points-inf-token.usda",
         "The mesh /m has points that are infinite, not numbers or beyond the "
         "range of a float once moved into place; it was left out.",
         0},
        {"usda-nonfinite-scale-nan-token.usda",
         "the prim /x has a number that is infinite, not a number or beyond the range of a float in xformOp:scale", 0},
        {"usda-nonfinite-opacity-Inf-capital.usda",
         "the prim /Mat/S has a number that is infinite, not a number or beyond the range of a float in inputs:opacity",
         0},
        // Every place walks the mesh's 100,001 faces: the work passes what
        // the file's size allows.
        {"usda-face-loop-per-instance-759kb.usda", "the file asks for more work than its size allows", 0},
        {"usda-fraction-index-1.5.usda",
         "The mesh /m has a number that is not a whole number within the range of an int in faceVertexIndices; it "
         "was left out.",
         0},
        {"usda-fraction-count-3.5.usda",
         "The mesh /m has a number that is not a whole number within the range of an int in faceVertexCounts; it "
         "was left out.",
         0},
        {"usda-fraction-index-1e-400.usda",
         "The mesh /m has a number that is not a whole number within the range of an int in faceVertexIndices; it "
         "was left out.",
         0},
    };
    for (const auto& row : rows)
        std::filesystem::copy_file(std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/hostile/" + row.file,
                                   library() + "/" + row.file);
    addHostileModels(rows, 64u << 20, 1);
}

// Hostile OBJ and 3DS files added in stage mode: each is refused before the
// importer reads it, with its reason in the message the Add shows, or read
// by the reader within its limits. The same command, run in a child bounded
// to 256 MB more than the test holds and to two seconds, does the same
// within those bounds, and the test's own process goes on after each.
TEST_F(QAssetsPaletteWidgetTest, AddInStageModeRefusesHostileObjAnd3dsFilesBeforeTheImporter)
{
    open();
    const char* damaged = "is damaged (a chunk runs past the file or is cut short), where the 3DS reader stops; it was "
                          "not read.";
    const char* nodes = "makes more than 40000 objects, nodes, lights and cameras, more than a model may hold; it was "
                        "not read.";
    const char* polygons = "has polygons of so many corners that cutting them into triangles would take more than "
                           "250000000 steps (a polygon is cut ear by ear: up to the cube of its corners over 32); it "
                           "was not read.";
    const char* placed = " MB of geometry (its meshes as often as its nodes place them), more than a file of its size "
                         "may build; it was not read.";
    const char* notFinite = " has points that are infinite, not numbers or beyond the range of a float once moved "
                            "into place; it was left out.";
    const HostileModel rows[] = {
        // Statements the importer takes by their first letter.
        {"obj-prefix-ox-objects-20000-349kb.obj",
         "names more than 10000 objects (\"o\" lines), more than the OBJ reader takes in; it was not read.", 0},
        {"obj-prefix-fx-faces-20000-449kb.obj",
         "names more than 4000 materials, more than a model may hold; it was not read.", 0},
        {"obj-distinct-materials-20000-429kb.obj",
         "names more than 4000 materials, more than a model may hold; it was not read.", 0},
        // One-triangle objects, made below, as are the files after the two
        // kept ones.
        {"objects-40001.3ds",
         "makes more than 40000 meshes (one a material of each object), more than a model may hold; it was not read.",
         0},
        // The importer's line reader would look for the line feed past its
        // 16 MB block: the program ended.
        {"backslash-cr-32mb.obj",
         "joins a line with a backslash before a carriage return, NUL or form feed whose line feed is not within the "
         "same 16 MB, where the OBJ reader cannot follow it; it was not read.",
         0},
        // Lights the importer made and never freed.
        {"3ds-damaged-lights-986b.3ds", damaged, 0},
        {"leak-1000000.3ds", damaged, 0},
        // A polygon of 400,001 corners to the importer, whose atoi skips the
        // tabs left from each corner again; one corner to a count that took
        // the tabs for spaces.
        {"vertical-tabs-400000.obj",
         "has face indices whose reading would scan more than 250000000 characters again (a run of digits is read "
         "anew from each number taken out of it); it was not read.",
         0},
        // Steps past the line's end into the long line before.
        {"obj-index-past-line-end-43kb.obj", polygons, 0},
        {"stale-line-20000-10000.obj",
         "makes more than 44739242 vertices (one a corner of each face), more than a model may hold; it was not read.",
         0},
        {"stale-line-tex-3000-2000.obj", polygons, 0},
        {"lights-1000000.3ds", nodes, 0},
        {"cameras-1000000.3ds", nodes, 0},
        {"mtllib-1000000.obj",
         "names more than 1000 material files (\"mtllib\" lines), more than the OBJ reader takes in; it was not read.",
         0},
        // A log line a face group: the reader sends back a hundred and the
        // count of the rest, and the triangle.
        {"face-materials-100000.3ds", nullptr, 1},
        // Polygons of few ears, which the importer cuts in about the cube
        // of their corners over 32: 20 s and 1,000 s.
        {"obj-polygon-band-4000-corners-60kb.obj", polygons, 0},
        {"polygon-band-15000.obj", polygons, 0},
        // One mesh placed by 180 nodes: 35 million vertices built.
        {"node-instances-180.3ds", placed, 0},
        // An infinite or not-a-number point: its mesh, the only one, is left
        // out.
        {"obj-infinite-position-35b.obj", notFinite, 0},
        {"obj-nan-position-34b.obj", notFinite, 0},
        // The importer's stand-in material, no material of the file's.
        {"3ds-without-material-98b.3ds", nullptr, 1},
    };
    const std::map<std::string, std::function<std::string()>> made = {
        {"objects-40001.3ds", [] { return ThreeDsFile::objects(40001); }},
        {"backslash-cr-32mb.obj", [] { return HostileModelFiles::objBackslashCr(32); }},
        {"leak-1000000.3ds", [] { return HostileModelFiles::threeDsLeak(1000000); }},
        {"vertical-tabs-400000.obj", [] { return HostileModelFiles::objVerticalTabs(400000, 1); }},
        {"stale-line-20000-10000.obj", [] { return HostileModelFiles::objStaleLine(20000, 10000, false); }},
        {"stale-line-tex-3000-2000.obj", [] { return HostileModelFiles::objStaleLine(3000, 2000, true); }},
        {"lights-1000000.3ds", [] { return HostileModelFiles::threeDsLightsOrCameras(false, 1000000); }},
        {"cameras-1000000.3ds", [] { return HostileModelFiles::threeDsLightsOrCameras(true, 1000000); }},
        {"mtllib-1000000.obj", [] { return HostileModelFiles::objMissingMaterialFiles(1000000); }},
        {"face-materials-100000.3ds", [] { return HostileModelFiles::threeDsFaceMaterials(100000); }},
        {"polygon-band-15000.obj", [] { return HostileModelFiles::objPolygonBand(15000); }},
        {"node-instances-180.3ds", [] { return HostileModelFiles::threeDsNodeInstances(180, 65535); }},
    };
    for (const auto& row : rows) {
        const std::string target = library() + "/" + row.file;
        if (const auto maker = made.find(row.file); maker != made.end())
            std::ofstream(target, std::ios::binary) << maker->second();
        else
            std::filesystem::copy_file(std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/hostile/" + row.file, target);
    }
    addHostileModels(rows, 256u << 20, 2);
    // The stand-in made no material of the stage.
    Stage* stage = workspace.panel() ? workspace.panel()->stage() : nullptr;
    ASSERT_NE(stage, nullptr);
    for (const auto& [uuid, material] : stage->stageMaterials())
        EXPECT_NE(material->label(), "%%%DEFAULT");
}

// A folder of thirty model files refused for the one reason, added in
// stage mode: the box says the reason once with the count, the files
// sorted in its details.
TEST_F(QAssetsPaletteWidgetTest, AddOfManyFilesRefusedForOneReasonSaysItOnceWithTheirCount)
{
    open();
    std::vector<std::string> files;
    for (int i = 0; i < 30; ++i) {
        const std::string relative = "Set/shot-" + std::to_string(100 + (i * 7) % 30) + ".abc";
        touch(relative, 8);
        files.push_back(library() + "/" + relative);
    }
    std::sort(files.begin(), files.end());
    workspace.setViewportMode(ViewportModeStage);
    palette.updateUI();
    ASSERT_TRUE(waitForThumbnails(palette));
    ASSERT_TRUE(item("Set"));
    boxes.clear();
    palette.assetTree()->clearSelection();
    select(item("Set"));
    item("Set")->setSelected(true);
    ASSERT_TRUE(button("addToolButton")->isVisible());
    palette.setAddToolButton();
    ASSERT_EQ(boxes.size(), 1u);
    const QString& lines = boxes[0].informativeText;
    EXPECT_EQ(lines.count('\n'), 1) << lines.toStdString();
    EXPECT_TRUE(lines.startsWith("30 model files: The model parser plug-in QuarvelPluginAlembic is not available; "
                                 "\u2026 was not read."))
        << lines.toStdString();
    const QString& details = boxes[0].detailedText;
    qsizetype at = 0;
    for (const std::string& file : files) {
        const qsizetype next = details.indexOf("    " + QString::fromStdString(file) + "\n", at);
        EXPECT_GE(next, at) << file << "\n" << details.toStdString();
        at = std::max(at, next);
    }
}

TEST_F(QAssetsPaletteWidgetTest, AddNamesWhatTheModeCannotPlaceAndAddsAPanelFileTwiceAsTwoPanels)
{
    open();
    makeImage("photo.png", "4x4");
    // A panel file of the project copied into the library.
    std::filesystem::copy_file(project()->panel(size_t(0))->currentFilePath(), library() + "/Kept.zqn");
    palette.updateUI();
    workspace.setViewportMode(ViewportModeStage);
    item("photo.png")->setSelected(true);
    palette.setAddToolButton();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Asset Import Error");
    EXPECT_EQ(boxes[0].text, "Unkown Supported Assets Skipped:\n\n\"photo.png\"\n");

    palette.assetTree()->clearSelection();
    item("Kept.zqn")->setSelected(true);
    palette.setAddToolButton();
    palette.setAddToolButton();
    ASSERT_EQ(project()->panelCount(), 3u);
    EXPECT_NE(uuid(1), uuid(2));
    EXPECT_NE(uuid(0), uuid(1));
    // Each placement goes after the current panel and becomes current.
    EXPECT_EQ(project()->currentPanel(), project()->panel(size_t(2)));
}

TEST_F(QAssetsPaletteWidgetTest, ADamagedPanelFileAddsNoPanelOfThePlacement)
{
    open();
    std::filesystem::copy_file(project()->panel(size_t(0))->currentFilePath(), library() + "/Good.zqn");
    touch("Worse.zqn", 30);
    palette.updateUI();
    item("Good.zqn")->setSelected(true);
    item("Worse.zqn")->setSelected(true);
    palette.setAddToolButton();
    EXPECT_EQ(project()->panelCount(), 1u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_TRUE(boxes[0].text.startsWith("Panel failed to load:\n  ")) << boxes[0].text.toStdString();
}

TEST_F(QAssetsPaletteWidgetTest, ThePreviewStartsADragOnlyBeyondEightPixels)
{
    open();
    makeImage("photo.png", "4x4");
    palette.updateUI();
    std::vector<QByteArray> dragged;
    palette.setDragRunner([&](QDrag& drag) {
        dragged.push_back(drag.mimeData()->data("application/x-quarvel-asset-image"));
    });
    QPreviewImageLabel* label = palette.previewImageLabel();
    const std::shared_ptr<AssetEntry> entry = palette.entryOf(item("photo.png"));
    ASSERT_TRUE(entry);
    label->setAsset(entry, entry->filePath);
    label->show();
    auto send = [&](QEvent::Type type, QPoint global) {
        QMouseEvent event(type, QPointF(5, 5), QPointF(global), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &event);
    };
    send(QEvent::MouseButtonPress, {100, 100});
    send(QEvent::MouseMove, {108, 100});
    EXPECT_TRUE(dragged.empty());
    send(QEvent::MouseMove, {109, 100});
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_EQ(dragged[0].toStdString(), library() + "/photo.png");
    send(QEvent::MouseButtonRelease, {109, 100});
    EXPECT_FALSE(label->pressed());
    // Once released, moving starts nothing.
    send(QEvent::MouseMove, {140, 100});
    EXPECT_EQ(dragged.size(), 1u);
}

// A drag carries the selected rows. The drag itself takes the button's
// release (here the drag runner returns at once and no release follows, as
// after a drop): a press after it on a row outside the selection makes that
// row the selection, and the drag it starts carries that row alone, not the
// selection of the drag before.
TEST_F(QAssetsPaletteWidgetTest, ADragAfterADropFromAnUnselectedRowCarriesThatRow)
{
    open();
    touch("a.obj");
    touch("b.obj");
    touch("photo.png");
    palette.updateUI();
    libraryItem()->setExpanded(true);
    std::vector<std::unique_ptr<QMimeData>> dragged;
    palette.setDragRunner([&](QDrag& drag) {
        auto* copy = new QMimeData;
        for (const QString& format : drag.mimeData()->formats())
            copy->setData(format, drag.mimeData()->data(format));
        dragged.emplace_back(copy);
    });
    QAssetsTreeWidget* tree = palette.assetTree();
    const auto send = [&](QEvent::Type type, QTreeWidgetItem* row, int offset, Qt::MouseButtons held) {
        const QPoint at = tree->visualItemRect(row).center() + QPoint(offset, 0);
        QMouseEvent event(type, QPointF(at), QPointF(tree->viewport()->mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    };
    const auto dragFrom = [&](QTreeWidgetItem* row) {
        send(QEvent::MouseButtonPress, row, 0, Qt::LeftButton);
        send(QEvent::MouseMove, row, 12, Qt::LeftButton);
    };
    tree->clearSelection();
    item("a.obj")->setSelected(true);
    item("b.obj")->setSelected(true);
    tree->setCurrentItem(item("a.obj"), 0, QItemSelectionModel::NoUpdate);

    dragFrom(item("a.obj"));
    ASSERT_EQ(dragged.size(), 1u);
    std::vector<CanvasAssetsPayload::Entry> entries;
    ASSERT_TRUE(CanvasAssetsPayload::read(dragged[0]->data(CanvasAssetsPayload::kMimeType), entries));
    std::set<std::string> names;
    for (const CanvasAssetsPayload::Entry& entry : entries)
        names.insert(entry.typeName);
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(names, (std::set<std::string>{"Geometry"}));

    dragFrom(item("photo.png"));
    ASSERT_EQ(dragged.size(), 2u);
    EXPECT_EQ(dragged[1]->data("application/x-quarvel-asset-image").toStdString(), library() + "/photo.png");
    EXPECT_FALSE(dragged[1]->hasFormat(CanvasAssetsPayload::kMimeType));
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{item("photo.png")});
}

// ---------------------------------------------------------------- drops onto the tree

namespace {

// A bitmap layer of the canvas with one opaque colour over a rectangle and
// a half-transparent pixel at its top-left corner.
std::shared_ptr<Layer> paintedLayer(Canvas& canvas, const std::string& label, int x, int y, int w, int h)
{
    auto layer = std::make_shared<Layer>(label, LayerType::Bitmap);
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column) {
            uint8_t* pixel = layer->getPixel(column, row, true, true);
            pixel[0] = 200;
            pixel[1] = 40;
            pixel[2] = 10;
            pixel[3] = row == y && column == x ? 128 : 255;
        }
    layer->generateBoundingBox();
    canvas.addLayer(layer, std::string(), false, false);
    return layer;
}

} // namespace

TEST_F(QAssetsPaletteWidgetTest, PanelsDroppedOnEmptySpaceAreWrittenIntoTheProjectLibraryWithoutADialog)
{
    makeProject(4);
    palette.show();
    palette.updateUI();
    project()->panel(size_t(2))->setName(project()->panel(size_t(0))->name());
    project()->panel(size_t(3))->setName("../x");
    const std::string firstPath = project()->panel(size_t(0))->currentFilePath();
    QMimeData data;
    data.setData(PanelDragPayload::kPanelsMimeType, PanelDragPayload::write(uuids({0, 1, 2, 3})));
    QObject source;
    QAssetsTreeWidget* tree = palette.assetTree();
    ASSERT_TRUE(tree->dragEnterWith(&data, &source));
    // Below the last row: the whole list is framed and the project's library is the target.
    ASSERT_TRUE(tree->dragMoveAt(&data, &source, QPoint(5, tree->viewport()->height() - 3)));
    ASSERT_TRUE(tree->overlay());
    EXPECT_TRUE(tree->overlay()->frameMode);
    EXPECT_EQ(tree->overlay()->geometry(), tree->viewport()->rect());
    EXPECT_TRUE(tree->targetKey().empty());
    tree->dropWith(&data, &source);
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(tree->overlay()->isVisible());
    const std::string name0 = project()->panel(size_t(0))->name();
    const std::string name1 = project()->panel(size_t(1))->name();
    EXPECT_TRUE(exists(name0 + ".zqn"));
    EXPECT_TRUE(exists(name1 + ".zqn"));
    // The panel whose name would leave the folder stays inside it.
    EXPECT_TRUE(exists(".._x.zqn"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(library()).parent_path() / "x.zqn"));
    // The panels keep their own files.
    EXPECT_EQ(project()->panel(size_t(0))->currentFilePath(), firstPath);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Quarvel: Exporting Panels");
    EXPECT_EQ(boxes[0].detailedText.toStdString(), "File already exists: \"" + name0 + "\"\n");
    // The new files are listed.
    EXPECT_TRUE(item(name0 + ".zqn"));

    // Data from outside this application is not taken.
    EXPECT_FALSE(tree->dragEnterWith(&data, nullptr));
}

TEST_F(QAssetsPaletteWidgetTest, HoveringAFileMarksItsFolderAndALayerIsWrittenAsAPngWithItsAlpha)
{
    open();
    makeImage("Sky/far.png", "2x2");
    palette.updateUI();
    ASSERT_TRUE(item("Sky"));
    palette.resize(600, 900);
    libraryItem()->setExpanded(true);
    item("Sky")->setExpanded(true);
    QCoreApplication::processEvents();
    Canvas* canvas = workspace.canvas();
    ASSERT_NE(canvas, nullptr);
    const std::shared_ptr<Layer> sky = paintedLayer(*canvas, "Sky", 3, 2, 4, 3);
    QMimeData data;
    data.setData(LayersDragPayload::kMimeType,
                 LayersDragPayload::write({{project()->currentPanelUuid(), sky->uuid(), true}}));
    QObject source;
    QAssetsTreeWidget* tree = palette.assetTree();
    ASSERT_TRUE(tree->dragEnterWith(&data, &source));
    const QRect folderRow = tree->visualItemRect(item("Sky"));
    const QRect fileRow = tree->visualItemRect(item("Sky/far.png"));
    ASSERT_TRUE(fileRow.isValid());
    ASSERT_TRUE(tree->dragMoveAt(&data, &source, fileRow.center()));
    EXPECT_FALSE(tree->overlay()->frameMode);
    EXPECT_EQ(tree->overlay()->geometry(), folderRow.adjusted(2, 2, -2, 0));
    EXPECT_EQ(tree->targetKey(), library() + "/Sky");
    ASSERT_TRUE(tree->dragMoveAt(&data, &source, folderRow.center()));
    EXPECT_EQ(tree->overlay()->geometry(), folderRow.adjusted(2, 2, -2, -2));
    EXPECT_EQ(tree->targetKey(), library() + "/Sky");

    // A cancelled name writes nothing.
    int cancelled = 0;
    workspace.setDialogRunner([&](QDialog&) {
        ++cancelled;
        return int(QDialog::Rejected);
    });
    tree->dropWith(&data, &source);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(exists("Sky/Sky.png"));
    answerName("Sky");
    ASSERT_TRUE(tree->dragMoveAt(&data, &source, folderRow.center()));
    tree->dropWith(&data, &source);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, "New Image file name:  ");
    EXPECT_EQ(asked[0].second, "Sky");
    EXPECT_TRUE(boxes.empty());
    const QImage written(QString::fromStdString(library() + "/Sky/Sky.png"));
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.size(), QSize(4, 3));
    EXPECT_EQ(qAlpha(written.pixel(0, 0)), 128);
    EXPECT_EQ(written.pixel(1, 1), qRgba(200, 40, 10, 255));
    EXPECT_FALSE(exists("Sky/Sky.png.temp"));

    // The same name again is refused and nothing is written.
    ASSERT_TRUE(tree->dragMoveAt(&data, &source, folderRow.center()));
    tree->dropWith(&data, &source);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith("Filename alread exists ")) << boxes[0].text.toStdString();
}

TEST_F(QAssetsPaletteWidgetTest, SeveralLayersAreOnePsdOverTheUnionOfTheirBoxes)
{
    open();
    Canvas* canvas = workspace.canvas();
    ASSERT_NE(canvas, nullptr);
    const auto a = paintedLayer(*canvas, "A", 2, 3, 4, 2);  // x 2..5, y 3..4
    const auto b = paintedLayer(*canvas, "B", 10, 1, 3, 3); // x 10..12, y 1..3
    const auto c = paintedLayer(*canvas, "C", 5, 6, 2, 5);  // x 5..6, y 6..10
    const std::string panel = project()->currentPanelUuid();
    QMimeData data;
    data.setData(LayersDragPayload::kMimeType,
                 LayersDragPayload::write({{panel, a->uuid(), true}, {panel, b->uuid(), true}, {panel, c->uuid(), true}}));
    QObject source;
    QAssetsTreeWidget* tree = palette.assetTree();
    ASSERT_TRUE(tree->dragEnterWith(&data, &source));
    ASSERT_TRUE(tree->dragMoveAt(&data, &source, QPoint(5, tree->viewport()->height() - 3)));
    answerName("Exported Layers");
    tree->dropWith(&data, &source);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].second, "Exported Layers");
    EXPECT_TRUE(boxes.empty());
    const std::string psd = library() + "/Exported Layers.psd";
    ASSERT_TRUE(exists("Exported Layers.psd"));
    // The canvas spans x 2..12 and y 1..10; each layer keeps its place in it.
    QProcess reader;
    reader.start("/usr/bin/python3",
                 {"-c",
                  "import sys\n"
                  "from psd_tools import PSDImage\n"
                  "p = PSDImage.open(sys.argv[1])\n"
                  "print(p.width, p.height)\n"
                  "for l in p:\n"
                  "    print(l.name, l.left, l.top, l.width, l.height)\n",
                  QString::fromStdString(psd)});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], "11 10");
    QStringList layers = lines.mid(1);
    layers.sort();
    EXPECT_EQ(layers, (QStringList{"A 0 2 4 2", "B 8 0 3 3", "C 3 5 2 5"}));
    // The panel's own layers did not move.
    EXPECT_EQ(a->boundingBox().x0(), 2.0f);

    // Layer data whose every flag is off exports nothing.
    QMimeData none;
    none.setData(LayersDragPayload::kMimeType, LayersDragPayload::write({{panel, a->uuid(), false}}));
    tree->dropWith(&none, &source);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No Valid Layers to Export.");
}

TEST_F(QAssetsPaletteWidgetTest, AFailedPngWriteIsReportedAndLeavesNoFile)
{
    open();
    Canvas* canvas = workspace.canvas();
    ASSERT_NE(canvas, nullptr);
    const auto sky = paintedLayer(*canvas, "Sky", 0, 0, 2, 2);
    // A folder where the image is first written makes the write fail.
    std::filesystem::create_directories(library() + "/Sky.png.temp");
    QMimeData data;
    data.setData(LayersDragPayload::kMimeType,
                 LayersDragPayload::write({{project()->currentPanelUuid(), sky->uuid(), true}}));
    QObject source;
    QAssetsTreeWidget* tree = palette.assetTree();
    ASSERT_TRUE(tree->dragEnterWith(&data, &source));
    ASSERT_TRUE(tree->dragMoveAt(&data, &source, QPoint(5, tree->viewport()->height() - 3)));
    answerName("Sky");
    tree->dropWith(&data, &source);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_TRUE(boxes[0].text.startsWith("PNG file save error: ")) << boxes[0].text.toStdString();
    EXPECT_FALSE(exists("Sky.png"));
}

TEST_F(QAssetsPaletteWidgetTest, TheTreeTakesKeysWithoutMovingTheCurrentRow)
{
    open();
    touch("a.obj");
    touch("b.obj");
    palette.updateUI();
    libraryItem()->setExpanded(true);
    select(item("a.obj"));
    QTreeWidgetItem* before = palette.assetTree()->currentItem();
    ASSERT_EQ(before, item("a.obj"));
    for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_B})
        QTest::keyClick(palette.assetTree(), Qt::Key(key));
    EXPECT_EQ(palette.assetTree()->currentItem(), before);
    // Its own item dragging is off: every drag starts from the pointer.
    EXPECT_EQ(palette.assetTree()->model()->mimeData({palette.assetTree()->currentIndex()}), nullptr);
}

TEST_F(QAssetsPaletteWidgetTest, PlayingAnAudioEntryDecodesOffTheInterfaceThread)
{
    open();
    const std::string tone = library() + "/tone.wav";
    QProcess sox;
    sox.start("sox", {"-D", "-n", "-r", "22050", "-c", "1", "-b", "16", QString::fromStdString(tone), "synth", "0.3",
                      "sine", "440"});
    ASSERT_TRUE(sox.waitForFinished(60000));
    ASSERT_EQ(sox.exitCode(), 0);
    palette.updateUI();
    ASSERT_TRUE(waitForThumbnails(palette));
    ASSERT_TRUE(item("tone.wav"));
    std::shared_ptr<ClipData> clip;
    {
        // While another decode holds the lock, choosing the entry and the
        // button still return at once.
        std::lock_guard<std::mutex> busy(*g_customApplication->libAVMutex());
        select(item("tone.wav"));
        QTest::mouseClick(button("generatePreviewToolButton"), Qt::LeftButton);
        ASSERT_TRUE(palette.audioPreview());
        clip = palette.audioPreview()->clipData();
        ASSERT_TRUE(clip);
        EXPECT_FALSE(clip->isLoaded());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return clip->isLoaded() || clip->isFailed(); }, 20000));
    EXPECT_TRUE(clip->isLoaded());
    // 0.3 s at 44.1 kHz stereo.
    EXPECT_NEAR(double(clip->bufferSize(false, 0)), 2.0 * 13230.0, 100.0);
    palette.audioPreview()->stopAudio();
}

TEST_F(QAssetsPaletteWidgetTest, AnAudioEntryShowsTheLengthOfItsDecodedSamplesNotTheOneItStates)
{
    open();
    // 56 bytes stating seven hours of sound and holding none; a quarter of
    // a second of sound that says what it holds.
    {
        const std::string bytes = hostileFixtureBytes("clip-claims-2gib.flac");
        ASSERT_FALSE(bytes.empty());
        std::ofstream(library() + "/claims.flac", std::ios::binary) << bytes;
        const std::string tone = toneWavBytes(library() + "/../tone.wav", 0.25);
        ASSERT_FALSE(tone.empty());
        std::ofstream(library() + "/tone.wav", std::ios::binary) << tone;
    }
    const struct {
        const char* name;
        int64_t statedAtLeast; // 0: no claim to check
        const char* shown;
        int64_t decoded;
    } cases[] = {
        {"claims.flac", int64_t(3600) * 1000000, "---", 0},
        {"tone.wav", 0, "00:00:250", 250000},
    };
    // The first list's previews, then the one that has the files.
    ASSERT_TRUE(waitForThumbnails(palette));
    palette.updateUI();
    ASSERT_TRUE(waitForThumbnails(palette));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(item(c.name));
        const std::shared_ptr<AssetEntry> entry = palette.entryOf(item(c.name));
        ASSERT_TRUE(entry && entry->preview);
        if (c.statedAtLeast > 0) {
            std::lock_guard<std::mutex> lock(entry->mutex);
            EXPECT_GE(entry->preview->duration, c.statedAtLeast) << "the file no longer states more than it holds";
        }
        {
            // Nothing is shown before the samples are decoded.
            std::lock_guard<std::mutex> busy(*g_customApplication->libAVMutex());
            select(item(c.name));
            EXPECT_EQ(palette.valueLabel(6)->text(), "---");
        }
        const std::shared_ptr<ClipData> clip = palette.previewClipData();
        ASSERT_TRUE(clip);
        ASSERT_TRUE(QTest::qWaitFor([&] { return clip->isLoaded() || clip->isFailed(); }, 30000));
        EXPECT_TRUE(clip->isLoaded());
        EXPECT_NEAR(double(clip->duration()), double(c.decoded), 1000.0);
        // The pane is told once decoding has ended.
        EXPECT_TRUE(QTest::qWaitFor([&] { return palette.valueLabel(6)->text() == c.shown; }, 30000))
            << palette.valueLabel(6)->text().toStdString();
        // The player plays those same samples.
        QTest::mouseClick(button("generatePreviewToolButton"), Qt::LeftButton);
        ASSERT_TRUE(palette.audioPreview());
        EXPECT_EQ(palette.audioPreview()->clipData(), clip);
        palette.audioPreview()->stopAudio();
    }
}

} // namespace QAssetsPaletteWidgetTestCases
