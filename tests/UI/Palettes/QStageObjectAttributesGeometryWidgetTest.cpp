// The model page: its two lists, material and library changes as undo steps,
// an unchanged choice or path doing nothing, and the export texts kept by
// the next save without an undo step.

#include "UI/Palettes/QStageObjectAttributesGeometryWidget.h"

#include "StageObjectPagesFixture.h"

#include "Base/FileSystem.h"
#include "Core/AssetsDirectory.h"

#include <QDir>
#include <QFile>

namespace {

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

    QStringList rows(const QComboBox* combo) const
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << (combo->itemData(i, Qt::AccessibleDescriptionRole).toString() == "separator"
                          ? QString("--")
                          : combo->itemText(i));
        return texts;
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
    auto far = std::make_shared<AssetsDirectory>();
    far->uuid = "{far}";
    far->label = "Props";
    project()->externalAssetsFilePaths().push_back(far);
    struct Case {
        std::string library;
        int row;
    } cases[] = {{"", 0}, {"primitive", 2}, {"local", 4}, {"{far}", 5}, {"{gone}", 0}};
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
    A->material = "{no such material}";
    page->updateUI(A);
    EXPECT_EQ(materials->currentIndex(), 0);
    EXPECT_EQ(A->material, "{no such material}");
    EXPECT_TRUE(workspace.undoQueue().empty());
}

TEST_F(QStageObjectAttributesGeometryWidgetTest, AnotherMaterialIsOneStepAndTheCurrentOneNothing)
{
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
    const std::string folder = G3D::FilePath::parent(project()->currentFilePath()) + project()->localAssetsFilePath();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    QFile obj(QString::fromStdString(folder + "/tri.obj"));
    ASSERT_TRUE(obj.open(QIODevice::WriteOnly));
    obj.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    obj.close();
    A->referenceLibrary = "primitive";
    A->referenceFilename = "tri.obj";
    page->updateUI(A);
    ASSERT_FALSE(A->referenceLoaded());

    libraries->setCurrentIndex(2);
    EXPECT_TRUE(workspace.undoQueue().empty());
    libraries->setCurrentIndex(4);
    EXPECT_EQ(A->referenceLibrary, "local");
    EXPECT_TRUE(A->referenceLoaded());
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Set Geometry Reference Library Source"});
}

TEST_F(QStageObjectAttributesGeometryWidgetTest, AChangedReferencePathIsOneStepAndTheSameOneNothing)
{
    A->referenceFilename = "chair.obj";
    page->updateUI(A);
    emit referencePath->editingFinished();
    EXPECT_TRUE(workspace.undoQueue().empty());

    referencePath->setText("table.obj");
    emit referencePath->editingFinished();
    EXPECT_EQ(A->referenceFilename, "table.obj");
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Set Stage Entry Reference Path"});
}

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
