// The stage material attributes palette driven through its real controls on
// a small stage made here: what a refresh shows, the edits and their undo
// steps, the map source combos, and when the palette refreshes itself.

#include "UI/Palettes/QStageMaterialAttributesPaletteWidget.h"

#include "tests/Commands-Qt/Stage/StageCommandFixture.h"
#include "StageObjectPagesFixture.h"

#include "Commands/Command.h"
#include "Core/AssetsDirectory.h"
#include "UI/Palettes/StageColorName.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "tests/UI/Stage/StageCubeScene.h"
#include "Core/Layer.h"
#include "Core/ProjectSettings.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryModel.h"

#include <QGuiApplication>
#include <QOpenGLContext>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <array>

namespace QStageMaterialAttributesPaletteWidgetTestCases {

namespace {

class QStageMaterialAttributesPaletteWidgetTest : public StageCommandFixture {
protected:
    void SetUp() override {
        StageCommandFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before its members are used.
        ASSERT_FALSE(HasFatalFailure());
        workspace.setPanel(project()->panel(size_t(0)), true, false, false, false);
        workspace.setViewportMode(ViewportModeStage);
        // The palette edits the stage the workspace shows; the tests look at the fixture's, so the
        // two must be the same object.
        ASSERT_EQ(workspace.stage(), stage);
        // A known start value: the typing test expects undo to return to exactly 1.
        red->setDiffuseAmount(1.0f);
        stage->setStageMaterialSelected(red->uuid());
        palette = std::make_unique<QStageMaterialAttributesPaletteWidget>(nullptr);
        g_customApplication->addPaletteWidget(palette.get());
        palette->show();
        palette->updateUI();
        // The tests count undo steps from zero, so what the setup recorded is dropped.
        workspace.undoQueue().clear();
    }
    void TearDown() override {
        // The accessor returns a const map of raw pointers, hence the cast. The entry goes before
        // the palette is reset, both because its name is the key and because the map would
        // otherwise keep a dangling pointer.
        auto& registry = const_cast<std::map<QString, QPaletteWidget*>&>(g_customApplication->paletteWidgets());
        registry.erase(palette->paletteName());
        palette.reset();
        StageColorName::setColorChooser({});
        StageCommandFixture::TearDown();
    }
    // Spin boxes are the default type, so field("name") without a template argument means a
    // QDoubleSpinBox.
    template <class T = QDoubleSpinBox>
    T* field(const char* name) const {
        return control<T>(palette.get(), name);
    }
    // Replaces the field's text by typing, as the user does.
    void type(QWidget* widget, const QString& text) {
        widget->setFocus();
        // Selecting everything first makes the first typed character replace the old text. The
        // rest arrive one key at a time, so the field passes through each partial value.
        QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(widget, text);
    }
    void typeLine(const char* name, const QString& text) {
        QLineEdit* line = field<QLineEdit>(name);
        type(line, text);
        // Return ends the edit of the line, which typing alone does not.
        QTest::keyClick(line, Qt::Key_Return);
    }
    // Labels run from the oldest step to the newest.
    std::vector<std::string> labels() {
        std::vector<std::string> out;
        for (const auto& command : workspace.undoQueue()) {
            std::string label;
            command->label(label);
            out.push_back(label);
        }
        return out;
    }
    // Turns each row into "text=data", as in "Local=local", and a separator into "-". Qt marks
    // combo box separators with the word "separator" under the accessible description role.
    QStringList comboTexts(const char* name) const {
        QStringList texts;
        QComboBox* combo = field<QComboBox>(name);
        for (int i = 0; i < combo->count(); ++i)
            texts << (combo->itemData(i, Qt::AccessibleDescriptionRole).toString() == "separator"
                          ? QStringLiteral("-")
                          : combo->itemText(i) + "=" + combo->itemData(i).toString());
        return texts;
    }

    std::unique_ptr<QStageMaterialAttributesPaletteWidget> palette;
};

} // namespace

TEST_F(QStageMaterialAttributesPaletteWidgetTest, ShowsTheSelectedMaterialOrTheEmptyPage) {
    red->setDiffuseColor(G3D::Color3(1, 0.5f, 0));
    red->setSpecularRoughness(0.125f);
    red->setDiffuseFilename("wood.png");
    palette->updateUI();
    EXPECT_TRUE(palette->isEnabled());
    EXPECT_TRUE(field<QWidget>("materialWidget")->isVisible());
    EXPECT_FALSE(field<QWidget>("emptyWidget")->isVisible());
    EXPECT_EQ(field<QLineEdit>("labelLineEdit")->text(), "Red");
    EXPECT_TRUE(field<QLineEdit>("labelLineEdit")->isEnabled());
    EXPECT_DOUBLE_EQ(field("specularRoughnessDoubleSpinBox")->value(), 0.125);
    EXPECT_EQ(field<QLineEdit>("diffusePathLineEdit")->text(), "wood.png");
    // The half green channel becomes 7f: 0.5 * 255 = 127.5 is cut to 127, where rounding would
    // give 80.
    EXPECT_TRUE(field<QToolButton>("diffuseColorToolButton")->styleSheet().contains("#ff7f00"));
    // Minimum and maximum height are both 355, so only the width can change, from 220 to 500.
    EXPECT_EQ(palette->minSize(), QSize(220, 355));
    EXPECT_EQ(palette->maxSize(), QSize(500, 355));

    // The stage's own material cannot be renamed.
    stage->setStageMaterialSelected(Stage::defaultMaterialUuid);
    palette->updateUI();
    EXPECT_TRUE(palette->isEnabled());
    EXPECT_FALSE(field<QLineEdit>("labelLineEdit")->isEnabled());

    // No selection and a uuid that matches no material must look the same: the palette disabled,
    // with the empty page and a smaller minimum height.
    for (const char* selected : {"", "{no-such-material}"}) {
        stage->setStageMaterialSelected(selected);
        palette->updateUI();
        EXPECT_FALSE(palette->isEnabled()) << selected;
        EXPECT_TRUE(field<QWidget>("emptyWidget")->isVisible()) << selected;
        EXPECT_FALSE(field<QWidget>("materialWidget")->isVisible()) << selected;
        EXPECT_EQ(palette->minSize(), QSize(220, 80)) << selected;
    }
}

TEST_F(QStageMaterialAttributesPaletteWidgetTest, TypingIntoAnAmountIsOneStepAndTheFieldIsNotRewritten) {
    QDoubleSpinBox* amount = field("diffuseAmountDoubleSpinBox");
    std::vector<float> seen;
    // Qt calls slots in the order they were connected. This one comes after the palette's own, so
    // it reads the model as the palette has just written it.
    QObject::connect(amount, &QDoubleSpinBox::valueChanged, [&](double) { seen.push_back(red->diffuseAmount()); });
    // A change behind the palette's back: a refresh would show it.
    red->setLabel("Behind");
    type(amount, "0.75");
    // Four keys give three changes: "0" sets 0, "0." is still 0 and sends no signal, then follow
    // 0.7 and 0.75. The model takes each value at once, yet all three writes form one undo step.
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.7f, 0.75f}));
    EXPECT_EQ(labels(), std::vector<std::string>{"Set Stage Material Value"});
    // The old label proves that typing did not refresh the palette, which could rewrite the field
    // under the user's cursor.
    EXPECT_EQ(field<QLineEdit>("labelLineEdit")->text(), "Red");

    // One undo goes from 0.75 straight back to the value before the first key, skipping 0 and 0.7.
    workspace.undoCommand();
    EXPECT_FLOAT_EQ(red->diffuseAmount(), 1.0f);
    // An undo from elsewhere refreshes the palette.
    EXPECT_DOUBLE_EQ(amount->value(), 1.0);
    EXPECT_EQ(field<QLineEdit>("labelLineEdit")->text(), "Behind");
    workspace.redoCommand();
    EXPECT_FLOAT_EQ(red->diffuseAmount(), 0.75f);
    EXPECT_DOUBLE_EQ(amount->value(), 0.75);
}

TEST_F(QStageMaterialAttributesPaletteWidgetTest, EachAmountFieldEditsItsOwnValueAsItsOwnStep) {
    // Pairs each control with the getter of the value it should edit, so two fields wired to each
    // other's value would fail. The lambdas capture nothing and therefore convert to plain
    // function pointers.
    const struct {
        const char* field;
        float (*read)(const StageMaterial&);
    } rows[] = {
        {"diffuseAmountDoubleSpinBox", [](const StageMaterial& m) { return m.diffuseAmount(); }},
        {"specularAmountDoubleSpinBox", [](const StageMaterial& m) { return m.specularAmount(); }},
        {"specularRoughnessDoubleSpinBox", [](const StageMaterial& m) { return m.specularRoughness(); }},
        {"specularSharpnessDoubleSpinBox", [](const StageMaterial& m) { return m.specularSharpness(); }},
        {"reflectAmountDoubleSpinBox", [](const StageMaterial& m) { return m.reflectAmount(); }},
        {"normalAmountDoubleSpinBox", [](const StageMaterial& m) { return m.normalAmount(); }},
    };
    size_t steps = 0;
    for (const auto& row : rows) {
        // A spin box signals only a real change, so this yields a step only where the field did
        // not already show 0.5.
        field(row.field)->setValue(0.5);
        EXPECT_FLOAT_EQ(row.read(*red), 0.5f) << row.field;
        EXPECT_EQ(workspace.undoQueue().size(), ++steps) << row.field;
    }
    // Diffuse again after the others: a step of its own.
    field("diffuseAmountDoubleSpinBox")->setValue(0.25);
    // Edits merge only while they follow one another on the same value. Diffuse was the first of
    // the six rows, so coming back to it makes a seventh step.
    EXPECT_EQ(workspace.undoQueue().size(), steps + 1);
}

TEST_F(QStageMaterialAttributesPaletteWidgetTest, AnAmountAboveTheRangeShowsClampedAndStaysInTheModel) {
    // The spin box cuts 12000 down to its maximum of 10000. If the refresh passed that change on
    // as an edit, the model would drop to 10000 and an undo step would appear.
    red->setDiffuseAmount(12000.0f);
    palette->updateUI();
    EXPECT_DOUBLE_EQ(field("diffuseAmountDoubleSpinBox")->value(), 10000.0);
    EXPECT_FLOAT_EQ(red->diffuseAmount(), 12000.0f);
    EXPECT_TRUE(workspace.undoQueue().empty());
}

TEST_F(QStageMaterialAttributesPaletteWidgetTest, TheLabelRenamesAnyMaterialButTheDefault) {
    typeLine("labelLineEdit", "Crimson");
    EXPECT_EQ(red->label(), "Crimson");
    EXPECT_EQ(labels(), std::vector<std::string>{"Set Stage Material Value"});

    std::shared_ptr<StageMaterial> builtIn = stage->stageMaterial(Stage::defaultMaterialUuid);
    const std::string name = builtIn->label();
    stage->setStageMaterialSelected(Stage::defaultMaterialUuid);
    palette->updateUI();
    workspace.undoQueue().clear();
    // Even a signal from the disabled field changes nothing.
    field<QLineEdit>("labelLineEdit")->setText("Renamed");
    palette->setLabelLineEdit();
    EXPECT_EQ(builtIn->label(), name);
    EXPECT_TRUE(workspace.undoQueue().empty());
}

TEST_F(QStageMaterialAttributesPaletteWidgetTest, SourceCombosListTheLibrariesAndChooseOnlyANewOne) {
    // Builds an external library entry; its uuid becomes a row's data and its label the row's
    // text.
    auto library = [](const char* uuid, const char* label) {
        auto directory = std::make_shared<AssetsDirectory>();
        directory->uuid = uuid;
        directory->label = label;
        return directory;
    };
    project()->externalAssetsFilePaths().push_back(library("{lib-a}", "Props"));
    project()->externalAssetsFilePaths().push_back(library("{lib-b}", "Sets"));
    red->setDiffuseLibrary("{lib-b}");
    red->setDiffuseFilename("wood.png");
    // No listed library has this uuid, so the specular combo falls back to its first row,
    // "Absolute Path", and the refresh records no step.
    red->setSpecularLibrary("{removed}");
    red->setNormalLibrary("local");
    palette->updateUI();
    // Separators take up indices too: Absolute Path is 0, Primitive 2, Local 4, Props 5 and Sets
    // 6. The calls below use these numbers.
    const QStringList expected = {"Absolute Path=", "-",           "Primitive=primitive", "-", "Local=local",
                                  "Props={lib-a}",  "Sets={lib-b}"};
    for (const char* name : {"diffuseSourceComboBox", "specularSourceComboBox", "normalSourceComboBox"})
        EXPECT_EQ(comboTexts(name), expected) << name;
    EXPECT_EQ(field<QComboBox>("diffuseSourceComboBox")->currentText(), "Sets");
    EXPECT_EQ(field<QComboBox>("specularSourceComboBox")->currentText(), "Absolute Path");
    EXPECT_EQ(field<QComboBox>("normalSourceComboBox")->currentText(), "Local");
    EXPECT_TRUE(workspace.undoQueue().empty());

    // The row already current records nothing; another keeps the file name.
    QComboBox* diffuse = field<QComboBox>("diffuseSourceComboBox");
    // Row 6 is "Sets", the current one. The slot is called directly because setCurrentIndex sends
    // no change signal for the row already shown.
    palette->setDiffuseSourceComboBox(6);
    EXPECT_TRUE(workspace.undoQueue().empty());
    // Row 4 is "Local". Only the library changes; the file name stays, and one undo brings the
    // library and the combo back together.
    diffuse->setCurrentIndex(4);
    EXPECT_EQ(red->diffuseLibrary(), "local");
    EXPECT_EQ(red->diffuseFilename(), "wood.png");
    EXPECT_EQ(labels(), std::vector<std::string>{"Set Stage Material Value"});
    workspace.undoCommand();
    EXPECT_EQ(red->diffuseLibrary(), "{lib-b}");
    EXPECT_EQ(diffuse->currentText(), "Sets");
}

TEST_F(QStageMaterialAttributesPaletteWidgetTest, APathIsTakenAsTypedAndTheSameNameRecordsNothing) {
    red->setNormalFilename("bump.png");
    palette->updateUI();
    // Return on an unchanged name must not leave an empty step in the undo queue.
    typeLine("normalPathLineEdit", "bump.png");
    EXPECT_TRUE(workspace.undoQueue().empty());
    // The name is stored without asking whether the file exists; a missing one only means that
    // there is no texture.
    typeLine("normalPathLineEdit", "no/such/file.png");
    EXPECT_EQ(red->normalFilename(), "no/such/file.png");
    EXPECT_EQ(labels(), std::vector<std::string>{"Set Stage Material Value"});
    EXPECT_EQ(red->normalTexture(), nullptr);
}

TEST_F(QStageMaterialAttributesPaletteWidgetTest, TheColourComesFromTheChooserAndACancelChangesNothing) {
    red->setDiffuseColor(G3D::Color3(1, 0.5f, 0));
    palette->updateUI();
    QToolButton* button = field<QToolButton>("diffuseColorToolButton");
    const QString before = button->styleSheet();
    QColor offered;
    // A chooser receives the colour to start from and returns whether the user accepted; false
    // stands for Cancel.
    StageColorName::setColorChooser([&](const QColor& initial, QColor&) {
        offered = initial;
        return false;
    });
    button->click();
    // The offered colour has the same cut as the button: 0.5 becomes 127, not 128.
    EXPECT_EQ(offered, QColor(255, 127, 0));
    EXPECT_EQ(button->styleSheet(), before);
    EXPECT_TRUE(workspace.undoQueue().empty());

    StageColorName::setColorChooser([](const QColor&, QColor& chosen) {
        // These channels are exact fractions of 255: 51 / 255 = 0.2, 102 / 255 = 0.4 and 204 / 255
        // = 0.8. In hex they are 33, 66 and cc, as the button's style must show.
        chosen = QColor(51, 102, 204);
        return true;
    });
    button->click();
    EXPECT_TRUE(red->diffuseColor() == G3D::Color3(0.2f, 0.4f, 0.8f));
    EXPECT_TRUE(button->styleSheet().contains("#3366cc"));
    EXPECT_EQ(labels(), std::vector<std::string>{"Set Stage Material Value"});
    workspace.undoCommand();
    EXPECT_TRUE(red->diffuseColor() == G3D::Color3(1, 0.5f, 0));
    EXPECT_TRUE(button->styleSheet().contains("#ff7f00"));
}

TEST_F(QStageMaterialAttributesPaletteWidgetTest, CanvasModeDisablesAndKeepsTheValuesAndAHiddenPaletteWaitsForShow) {
    workspace.setViewportMode(ViewportModeCanvas);
    // The refresh in canvas mode only disables the palette: the material page stays visible and
    // keeps the old "Red" although the model already says "Changed".
    red->setLabel("Changed");
    palette->updateUI();
    EXPECT_FALSE(palette->isEnabled());
    EXPECT_TRUE(field<QWidget>("materialWidget")->isVisible());
    EXPECT_EQ(field<QLineEdit>("labelLineEdit")->text(), "Red");

    workspace.setViewportMode(ViewportModeStage);
    palette->hide();
    stage->setStageMaterialSelected(Stage::defaultMaterialUuid);
    // The palette is hidden, so the notification leaves its fields as they were; the show below
    // brings them up to date with the newly selected material.
    g_customApplication->updateUI_stageSelectionChanged();
    EXPECT_EQ(field<QLineEdit>("labelLineEdit")->text(), "Red");
    palette->show();
    EXPECT_TRUE(palette->isEnabled());
    EXPECT_EQ(field<QLineEdit>("labelLineEdit")->text(),
              QString::fromStdString(stage->stageMaterial(Stage::defaultMaterialUuid)->label()));
}

TEST_F(QStageMaterialAttributesPaletteWidgetTest, AssignAndGetRunTheSharedMaterialCommands) {
    // A (a model) is selected: Assign gives it Red.
    field<QToolButton>("assignToolButton")->click();
    EXPECT_EQ(A->material, red->uuid());
    EXPECT_EQ(labels(), std::vector<std::string>{"Assign Stage Material"});

    // Get with the decal selected picks up its material.
    stage->stageEntriesSelected() = {D->uuid()};
    field<QToolButton>("getToolButton")->click();
    EXPECT_EQ(stage->stageMaterialSelected(), D->decalMaterial);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Assign Stage Material", "Select Stage Material"}));
    EXPECT_EQ(field<QLineEdit>("labelLineEdit")->text(),
              QString::fromStdString(stage->stageMaterial(D->decalMaterial)->label()));
}

// Reflect Amount typed into the palette shows in the stage's high-quality
// picture read back from the stage renderer, with the project's stage light
// as a new project has it: a mirror-like face shows the surroundings.
TEST_F(QStageMaterialAttributesPaletteWidgetTest, ReflectAmountShowsInTheHighQualityPicture) {
    if (QGuiApplication::platformName() == "offscreen")
        GTEST_SKIP() << "the offscreen platform has no OpenGL";
    QWidget host;
    WorkspaceGL hub(5, &host, nullptr);
    // A platform can offer OpenGL and still give no usable context, in which case the test is
    // skipped rather than failed.
    if (!hub.stageGLContext() || !hub.stageGLContext()->isValid())
        GTEST_SKIP() << "no stage context";
    std::shared_ptr<Panel> panel = project()->panel(size_t(0));
    auto cube = std::make_shared<StageEntryModel>("cube");
    cube->setArticulatedModel(StageCube::cubeModel(G3D::Color3(0.2f, 0.2f, 0.2f)));
    cube->material = red->uuid();
    stage->addEntryToRoot(cube);
    stage->addStagetoLumbrelScene();
    StageCube::placeCamera(*stage->panelCamera());
    stage->panelCamera()->cameraRenderMode = StageEntryCameraRenderModeHigh;
    // Ambient occlusion darkens surfaces near each other, so it is switched off to leave the
    // reflect amount as the difference between the two pictures.
    project()->settings()->setStageAmbientOcclusionIntensity(0.0f);
    // The comparison depends on this default, so the test stops here if a new project ever starts
    // with another value.
    ASSERT_EQ(project()->settings()->stageEnvironmentLightIntensity(), 0.0f) << "a new project's";
    // A dark diffuse colour keeps the matte face dark, so that reflected surroundings stand out
    // clearly.
    red->setDiffuseColor(G3D::Color3(0.1f, 0.1f, 0.1f));

    // The middle of the picture, on the cube's front face, as the stage
    // layer holds it.
    const auto faceAt = [&](const QString& amount) {
        QDoubleSpinBox* box = field("reflectAmountDoubleSpinBox");
        type(box, amount);
        QTest::keyClick(box, Qt::Key_Return);
        auto layer = std::make_shared<Layer>("Stage");
        // ASSERT_TRUE cannot be used here: it returns without a value, and this lambda returns an
        // array.
        EXPECT_TRUE(hub.generateStageLayer(panel, layer));
        const uint8_t* p = layer->getPixel(panel->canvasWidth() / 2, panel->canvasHeight() / 2);
        return p ? std::array<int, 3>{p[0], p[1], p[2]} : std::array<int, 3>{-1, -1, -1};
    };
    const std::array<int, 3> matte = faceAt("0");
    EXPECT_FLOAT_EQ(red->reflectAmount(), 0.0f);
    const std::array<int, 3> mirror = faceAt("1");
    EXPECT_FLOAT_EQ(red->reflectAmount(), 1.0f);
    // With -1 in both pictures the comparison below would only report a misleading brightness
    // failure, so a missing picture stops the test first.
    ASSERT_GE(matte[0], 0) << "no picture";
    // The surroundings are a light sky and ground: the mirror is brighter.
    for (int c = 0; c < 3; ++c)
        EXPECT_GT(mirror[c], matte[c] + 40) << "channel " << c << ": " << matte[c] << " then " << mirror[c];
}

} // namespace QStageMaterialAttributesPaletteWidgetTestCases
