// The model page: its two lists, material and library changes as undo steps,
// an unchanged choice or path doing nothing, a path that gives no model
// refused, the export texts kept by the next save without an undo step, and
// the development-only receive-decal row.

#include "UI/Palettes/QStageObjectAttributesGeometryWidget.h"

#include "StageObjectPagesFixture.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "Base/FileSystem.h"
#include "Core/AssetsDirectory.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>

namespace QStageObjectAttributesGeometryWidgetTestCases {

namespace {

// Works the model page's lists and line edits and checks the entry, the undo queue, captured
// message boxes and the panel's changed mark. SetUp selects an entry and fills the page, and tests
// that change the entry directly call updateUI again before they look at the widgets. Material,
// library and path changes are undo steps, while export texts just mark the panel as changed.
// Models come from small OBJ files that writeLocalObj puts in the project's local assets folder.
class QStageObjectAttributesGeometryWidgetTest : public StageObjectPagesFixture {
protected:
    void SetUp() override
    {
        StageObjectPagesFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        select(A);
        page = std::make_unique<QStageObjectAttributesGeometryWidget>(nullptr);
        materials = control<QComboBox>(page.get(), "materialComboBox");
        libraries = control<QComboBox>(page.get(), "referenceSourceOrderComboBox");
        referencePath = control<QLineEdit>(page.get(), "referencePathLineEdit");
        exportObject = control<QLineEdit>(page.get(), "exportObjectLineEdit");
        exportPath = control<QLineEdit>(page.get(), "exportPathLineEdit");
        page->updateUI(A);
    }

    // Qt stores a combo box separator as a real item marked through its accessible description. It
    // takes up an index of its own, so it is listed here as "--" to keep list positions equal to
    // combo box rows.
    QStringList rows(const QComboBox* combo) const
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << (combo->itemData(i, Qt::AccessibleDescriptionRole).toString() == "separator"
                          ? QString("--")
                          : combo->itemText(i));
        return texts;
    }

    // Writes a file into the project's local assets folder; that folder.
    std::string writeLocalObj(const char* name, const char* content)
    {
        const std::string folder =
            G3D::FilePath::parent(project()->currentFilePath()) + project()->localAssetsFilePath();
        // The helper returns a value, so it has to use EXPECT; an ASSERT would not compile in it.
        EXPECT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        // The file object closes and flushes when the helper returns, so the content is on disk
        // before a test asks for the model to be loaded.
        QFile file(QString::fromStdString(folder + "/" + name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return folder;
    }

    std::unique_ptr<QStageObjectAttributesGeometryWidget> page;
    QComboBox* materials = nullptr;
    QComboBox* libraries = nullptr;
    QLineEdit* referencePath = nullptr;
    QLineEdit* exportObject = nullptr;
    QLineEdit* exportPath = nullptr;
};

} // namespace

TEST_F(QStageObjectAttributesGeometryWidgetTest, ListsMaterialsByUuidAndLibrariesInTheirOrder)
{
    // The extra directory is registered after SetUp has already filled the page, so finding it at
    // row 5 shows that updateUI rebuilds the list. With separators at rows 1 and 3, "Primitive" is
    // row 2 and "Local" row 4.
    auto far = std::make_shared<AssetsDirectory>();
    far->uuid = "{far}";
    far->label = "Props";
    project()->externalAssetsFilePaths().push_back(far);
    struct Case {
        std::string library;
        int row;
    } cases[] = {{"", 0}, {"primitive", 2}, {"local", 4}, {"{far}", 5}, {"{gone}", 0}};
    // The order of the cases matters at the end: "{gone}" follows "{far}", so the combo box must
    // actually go back from row 5 to row 0 for an unknown library and cannot pass by merely
    // staying where it was.
    for (const Case& c : cases) {
        A->referenceLibrary = c.library;
        page->updateUI(A);
        EXPECT_EQ(libraries->currentIndex(), c.row) << c.library;
        // The stored library stays until the user picks a row.
        EXPECT_EQ(A->referenceLibrary, c.library);
    }
    EXPECT_EQ(rows(libraries),
              (QStringList{"Absolute Path", "--", "Primitive", "--", "Local", "Props"}));
    EXPECT_EQ(libraries->itemData(5).toString(), "{far}");

    EXPECT_EQ(rows(materials), (QStringList{"Default Material", "Red"}));
    EXPECT_EQ(materials->currentIndex(), 0);
    A->material = red->uuid();
    page->updateUI(A);
    EXPECT_EQ(materials->currentIndex(), 1);
    // An unknown material shows as the default row, coming from row 1, but the stored uuid must
    // not be replaced. Otherwise just looking at the page would lose the reference.
    A->material = "{no such material}";
    page->updateUI(A);
    EXPECT_EQ(materials->currentIndex(), 0);
    EXPECT_EQ(A->material, "{no such material}");
    EXPECT_TRUE(workspace.undoQueue().empty());
}

TEST_F(QStageObjectAttributesGeometryWidgetTest, AnotherMaterialIsOneStepAndTheCurrentOneNothing)
{
    // Setting the current row again emits no signal in Qt, so this line checks the widget path and
    // the direct call after it checks the page's own comparison.
    materials->setCurrentIndex(0);
    page->setMaterialComboBox(0);
    EXPECT_TRUE(workspace.undoQueue().empty());

    materials->setCurrentIndex(1);
    EXPECT_EQ(A->material, red->uuid());
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Assign Stage Material"});
    workspace.undoCommand();
    EXPECT_EQ(A->material, Stage::defaultMaterialUuid);
}

TEST_F(QStageObjectAttributesGeometryWidgetTest, LocalForAPrimitiveModelReloadsFromTheLocalFolderInOneStep)
{
    writeLocalObj("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // The file exists in the local folder but the entry points at the primitive library, and
    // writing the fields directly loads nothing. That gives the unloaded starting state the next
    // assertion insists on.
    A->referenceLibrary = "primitive";
    A->referenceFilename = "tri.obj";
    page->updateUI(A);
    ASSERT_FALSE(A->referenceLoaded());

    // Row 2 is "Primitive", the library already stored, so nothing may happen. Row 4 is "Local":
    // the choice both changes the library and loads tri.obj, and the two effects have to share one
    // undo step.
    libraries->setCurrentIndex(2);
    EXPECT_TRUE(workspace.undoQueue().empty());
    libraries->setCurrentIndex(4);
    EXPECT_EQ(A->referenceLibrary, "local");
    EXPECT_TRUE(A->referenceLoaded());
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Set Geometry Reference Library Source"});
}

TEST_F(QStageObjectAttributesGeometryWidgetTest, APathThatGivesAModelIsOneStepAndAnyOtherIsRefused)
{
    const std::string folder = writeLocalObj("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    writeLocalObj("broken.obj", "f 1 2 9\n");
    A->referenceLibrary = "local";
    A->referenceFilename = "tri.obj";
    workspace.loadStageModelReference(project(), A);
    ASSERT_TRUE(A->referenceLoaded());
    page->updateUI(A);
    // Setting a line edit's text from code does not emit editingFinished, so the tests emit it
    // themselves. Here the path is unchanged, and leaving the field must not reload the model or
    // add a step.
    emit referencePath->editingFinished();
    EXPECT_TRUE(workspace.undoQueue().empty());

    // The four paths fail in different ways: a file that does not exist, a face that refers to
    // vertices the file does not define, a name without a model extension, and no path at all. In
    // each case the old name, the loaded model and the text in the field must come back, with one
    // message shown.
    for (const char* path : {"missing.obj", "broken.obj", "notes.txt", ""}) {
        SCOPED_TRACE(path);
        // Captured messages are cleared for each path, so the count of one below belongs to the
        // current attempt alone.
        boxes.clear();
        referencePath->setText(path);
        emit referencePath->editingFinished();
        EXPECT_EQ(A->referenceFilename, "tri.obj");
        EXPECT_TRUE(A->referenceLoaded());
        EXPECT_EQ(referencePath->text(), "tri.obj");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Quarvel: Reference Path");
        EXPECT_FALSE(boxes[0].text.isEmpty());
    }
    EXPECT_TRUE(workspace.undoQueue().empty());

    writeLocalObj("quad.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n");
    referencePath->setText("quad.obj");
    emit referencePath->editingFinished();
    EXPECT_EQ(A->referenceFilename, "quad.obj");
    EXPECT_TRUE(A->referenceLoaded());
    EXPECT_EQ(A->loadedReferencePath(), folder + "/quad.obj");
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Set Stage Entry Reference Path"});
}

// Leaving an unedited field must not mark the panel. After that, one text is typed and ended with
// Return, which makes a line edit emit editingFinished, and the other is set from code. The
// accented path checks that the text stays UTF-8 from the field through the saved project and
// back.
TEST_F(QStageObjectAttributesGeometryWidgetTest, ExportTextsMarkThePanelWithoutAStepAndSurviveASave)
{
    page->show();
    emit exportObject->editingFinished();
    EXPECT_FALSE(panel->changedSinceSave());

    exportObject->setFocus();
    typeOver(exportObject, "Chair_GEO");
    QTest::keyClick(exportObject, Qt::Key_Return);
    exportPath->setText(QString::fromUtf8("/scenes/chaise é.ma"));
    emit exportPath->editingFinished();
    EXPECT_EQ(A->exportObjectLabel, "Chair_GEO");
    EXPECT_EQ(A->exportFilePath, "/scenes/chaise é.ma");
    EXPECT_TRUE(panel->changedSinceSave());
    EXPECT_TRUE(workspace.undoQueue().empty());

    const std::string uuid = A->uuid();
    page.reset();
    Stage* reopened = saveAndReopen();
    ASSERT_NE(reopened, nullptr);
    auto model = std::dynamic_pointer_cast<StageEntryModel>(reopened->stageEntry(uuid, false));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->exportObjectLabel, "Chair_GEO");
    EXPECT_EQ(model->exportFilePath, "/scenes/chaise é.ma");
}

TEST_F(QStageObjectAttributesGeometryWidgetTest, TheReceiveDecalRowShowsOnlyWithDevelopmentFeaturesAndEditsNothing)
{
    // A child widget reports itself visible only when its parents are shown, so without this call
    // the check below would pass even if the row were not hidden.
    page->show();
    EXPECT_FALSE(control<QWidget>(page.get(), "decalWidget")->isVisible());
    ApplicationPreferences* preferences = g_customApplication->preferences();
    const bool saved = preferences->showDevelopmentFeatures();
    // The preference is on just while the second page is constructed and is restored before that
    // page is shown. The row appearing anyway means the choice is made in the constructor, and
    // restoring the value keeps it from affecting other tests.
    preferences->setShowDevelopmentFeatures(true);
    QStageObjectAttributesGeometryWidget developer(nullptr);
    preferences->setShowDevelopmentFeatures(saved);
    developer.show();
    developer.updateUI(A);
    EXPECT_TRUE(control<QWidget>(&developer, "decalWidget")->isVisible());
    // Comparing a description taken before and after the click, together with the empty undo queue
    // and the unset changed mark, shows that the check box has no effect on the stage.
    const std::string before = describe();
    control<QCheckBox>(&developer, "receiveDecalCheckBox")->click();
    EXPECT_EQ(describe(), before);
    EXPECT_TRUE(workspace.undoQueue().empty());
    EXPECT_FALSE(panel->changedSinceSave());
}

} // namespace QStageObjectAttributesGeometryWidgetTestCases
