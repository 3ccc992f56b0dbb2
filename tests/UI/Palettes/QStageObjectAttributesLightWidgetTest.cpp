// The light page: what a default light shows, a run of edits in one field as
// one undo step, equal values doing nothing, the resolution entries, and
// which edits refresh the page at once.

#include "UI/Palettes/QStageObjectAttributesLightWidget.h"

#include "StageObjectPagesFixture.h"

#include "Core/Log.h"
#include "UI/Palettes/StageColorName.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QCheckBox>
#include <QOpenGLContext>
#include <QToolButton>

namespace QStageObjectAttributesLightWidgetTestCases {

namespace {

// Exercises the light page's fields and checks the light, the text shown, the undo queue and the
// number of notifications. SetUp selects the light, fills the page and installs a refresh that
// fills it again on a notification. A run of edits in one field merges into one step, and edits in
// different fields stay apart. Colours come from a replaceable chooser function, so no dialog
// opens, and TearDown has to remove that function again.
class QStageObjectAttributesLightWidgetTest : public StageObjectPagesFixture {
protected:
    // The chooser is shared state outside the fixture, and the lambdas installed by tests capture
    // their locals by reference. It is removed here because TearDown also runs after a failed
    // ASSERT, when the end of the test body is not reached.
    void TearDown() override
    {
        StageColorName::setColorChooser(nullptr);
        StageObjectPagesFixture::TearDown();
    }

    void SetUp() override
    {
        StageObjectPagesFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        select(C);
        page = std::make_unique<QStageObjectAttributesLightWidget>(nullptr);
        page->updateUI(C);
        listener.refresh = [this] { page->updateUI(C); };
    }

    // Spin boxes are the default type, so a call without a template argument suits most number
    // fields; check boxes, combo boxes and buttons have to name their type.
    template <class T = QDoubleSpinBox> T* field(const char* name) const { return control<T>(page.get(), name); }
    QString shown(const char* name) const { return field(name)->cleanText(); }

    std::unique_ptr<QStageObjectAttributesLightWidget> page;
};

} // namespace

TEST_F(QStageObjectAttributesLightWidgetTest, ADefaultLightShowsItsValues)
{
    EXPECT_EQ(shown("lightDisplaySizeDoubleSpinBox"), "5.0");
    EXPECT_TRUE(field<QCheckBox>("lightVisibilityCheckBox")->isChecked());
    EXPECT_EQ(field<QComboBox>("lightTypeComboBox")->currentText(), "Spot");
    EXPECT_FALSE(field<QCheckBox>("lightSquareCheckBox")->isChecked());
    EXPECT_EQ(shown("lightIntensityDoubleSpinBox"), "1.000");
    EXPECT_TRUE(field<QToolButton>("lightColorToolButton")->styleSheet().contains("background-color : #ffffff;"));
    // These two use text() and not cleanText(), because the degree and percent suffixes are part
    // of what is checked.
    EXPECT_EQ(field("lightAngleDoubleSpinBox")->text(), "45.0°");
    EXPECT_EQ(field("lightPrenumbraDoubleSpinBox")->text(), "50.0%");
    EXPECT_EQ(shown("lightAttenuationXDoubleSpinBox"), "0.010");
    EXPECT_EQ(shown("lightAttenuationYDoubleSpinBox"), "0.000");
    EXPECT_EQ(shown("lightAttenuationZDoubleSpinBox"), "0.000");
    EXPECT_FALSE(field<QCheckBox>("lightShadowCheckBox")->isChecked());
    EXPECT_EQ(field<QComboBox>("lightShadowResolutionComboBox")->currentText(), "1024");
    EXPECT_EQ(shown("lightNearClipDoubleSpinBox"), "1.00");
    EXPECT_EQ(shown("lightFarClipDoubleSpinBox"), "1000.00");
    QStringList types;
    for (int i = 0; i < field<QComboBox>("lightTypeComboBox")->count(); ++i)
        types << field<QComboBox>("lightTypeComboBox")->itemText(i);
    EXPECT_EQ(types, (QStringList{"Spot", "Point", "Directional"}));
}

// The field works in percent and the light stores a fraction, so typing "25" passes through 2,
// stored as 0.02, and ends at 0.25. Two notifications but one undo step are expected, and undo
// returns to 0.5, not to 0.02. The text stays "25" without a decimal, so the refresh between the
// keys left it alone.
TEST_F(QStageObjectAttributesLightWidgetTest, TypingAPenumbraIsOneStepAndTheFieldKeepsWhatIsTyped)
{
    QDoubleSpinBox* penumbra = field("lightPrenumbraDoubleSpinBox");
    std::vector<float> seen;
    QObject::connect(penumbra, &QDoubleSpinBox::valueChanged, [&](double) { seen.push_back(C->lightPenumbra); });
    page->show();
    penumbra->setFocus();
    typeOver(penumbra, "25");
    EXPECT_EQ(seen, (std::vector<float>{0.02f, 0.25f}));
    EXPECT_EQ(penumbra->cleanText(), "25");
    EXPECT_EQ(listener.count, 2);
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Set Stage Light Value"});
    workspace.undoCommand();
    EXPECT_EQ(C->lightPenumbra, 0.5f);
}

// Going through the setters bypasses Qt's own check for unchanged values. The comparison has to be
// made in stored units: 50.0 percent must count as equal to a stored 0.5.
TEST_F(QStageObjectAttributesLightWidgetTest, EqualValuesDoNothingAtAll)
{
    page->setLightDisplaySizeDoubleSpinBox(5.0);
    page->setLightActiveCheckBox(true);
    page->setLightTypeComboBox(0);
    page->setLightIntensityDoubleSpinBox(1.0);
    page->setLightAngleDoubleSpinBox(45.0);
    page->setLightPrenumbraDoubleSpinBox(50.0);
    page->setLightAttenuationYDoubleSpinBox(0.0);
    page->setLightShadowCheckBox(false);
    page->setLightFarClipDoubleSpinBox(1000.0);
    EXPECT_TRUE(workspace.undoQueue().empty());
    EXPECT_EQ(listener.count, 0);
    EXPECT_FALSE(panel->changedSinceSave());
}

TEST_F(QStageObjectAttributesLightWidgetTest, TheTypeRefreshesThePageAndTwoChangesAreOneStep)
{
    // The intensity is changed behind the page's back, so its field shows whether a refresh took
    // place: still 1.000 after the attenuation edit, 2.500 after the type change.
    C->lightIntensity = 2.5f;
    field("lightAttenuationXDoubleSpinBox")->setValue(0.5);
    EXPECT_EQ(C->lightAttenuation.x, 0.5f);
    // A guarded field leaves the others as they were shown.
    EXPECT_EQ(shown("lightIntensityDoubleSpinBox"), "1.000");
    auto* type = field<QComboBox>("lightTypeComboBox");
    type->setCurrentIndex(1);
    EXPECT_EQ(C->lightType, 1);
    ASSERT_TRUE(C->light());
    EXPECT_EQ(shown("lightIntensityDoubleSpinBox"), "2.500");
    type->setCurrentIndex(2);
    EXPECT_EQ(C->lightType, 2);
    // One step is for the attenuation and one for the type, since the changes from 0 to 1 and from
    // 1 to 2 merge. Undoing once therefore returns to type 0 and skips type 1.
    EXPECT_EQ(workspace.undoQueue().size(), 2u);
    workspace.undoCommand();
    EXPECT_EQ(C->lightType, 0);
}

TEST_F(QStageObjectAttributesLightWidgetTest, ResolutionEntriesAreTheSizesAndAnOddSizeLeavesTheEntry)
{
    auto* resolution = field<QComboBox>("lightShadowResolutionComboBox");
    ASSERT_EQ(resolution->count(), 6);
    // Entry n stands for 128 shifted left by n, so the six rows run from 128 to 4096 and 1024 is
    // row 3.
    for (int entry = 0; entry < 6; ++entry) {
        EXPECT_EQ(resolution->itemText(entry), QString::number(128 << entry));
        C->lightShadowResolution = 128 << entry;
        page->updateUI(C);
        EXPECT_EQ(resolution->currentIndex(), entry);
    }
    // 300 matches no entry, so the combo box keeps row 5 from the last round of the loop, and the
    // light keeps 300. The row shown is then not the stored size.
    C->lightShadowResolution = 300;
    page->updateUI(C);
    EXPECT_EQ(resolution->currentIndex(), 5);
    EXPECT_EQ(C->lightShadowResolution, 300);
}

TEST_F(QStageObjectAttributesLightWidgetTest, ShadowEditsUpdateTheStageElements)
{
    // The shadow map needs a real OpenGL context, so the widgets are built first and the test is
    // skipped on machines where no valid context can be created.
    workspace.buildGLWidgets(nullptr);
    WorkspaceGL* hub = workspace.gl();
    if (!hub || !hub->stageGLContext() || !hub->stageGLContext()->isValid())
        GTEST_SKIP() << "no stage context";
    std::ostringstream log;
    std::ostream* previous = out;
    out = &log;
    field<QCheckBox>("lightShadowCheckBox")->setChecked(true);
    field<QComboBox>("lightShadowResolutionComboBox")->setCurrentText("4096");
    field("lightDisplaySizeDoubleSpinBox")->setValue(3.0);
    // Restored before the assertions, since the redirected pointer refers to a local stream and an
    // ASSERT can leave the function early.
    out = previous;
    EXPECT_EQ(C->lightShadowResolution, 4096);
    EXPECT_EQ(C->lightDisplaySize, 3.0f);
    const std::string text = log.str();
    int updates = 0;
    for (size_t at = text.find("QWorkspaceWidget::updateStageElements"); at != std::string::npos;
         at = text.find("QWorkspaceWidget::updateStageElements", at + 1))
        ++updates;
    // Three edits were made but two updates are expected: the shadow switch and the resolution
    // need the stage elements refreshed, the display size does not. All three are still separate
    // undo steps.
    EXPECT_EQ(updates, 2);
    ASSERT_TRUE(C->light());
    ASSERT_TRUE(C->light()->shadowMap());
    EXPECT_EQ(C->light()->shadowMap()->depthTextureWidth(), 4096);
    EXPECT_EQ(undoLabels(), std::vector<std::string>(3, "Set Stage Light Value"));
}

TEST_F(QStageObjectAttributesLightWidgetTest, AChosenColourIsStoredShownAndOneStep)
{
    std::vector<QColor> offered;
    QColor answer(255, 128, 0);
    bool accept = true;
    StageColorName::setColorChooser([&](const QColor& initial, QColor& chosen) {
        offered.push_back(initial);
        chosen = answer;
        return accept;
    });
    auto* button = field<QToolButton>("lightColorToolButton");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], QColor(255, 255, 255));
    EXPECT_FLOAT_EQ(C->lightColor.r, 1.0f);
    // The 8-bit channel is divided by 255, so 128 becomes 0.50196, and converting it back for the
    // button gives 128 again, hex 80.
    EXPECT_NEAR(C->lightColor.g, 0.50196f, 1e-5f);
    EXPECT_FLOAT_EQ(C->lightColor.b, 0.0f);
    EXPECT_TRUE(button->styleSheet().contains("background-color : #ff8000;"));
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Set Stage Light Value"});

    // A stored (1, 0.5, 0) truncates 127.5 to 127.
    C->lightColor = G3D::Color3(1.0f, 0.5f, 0.0f);
    page->updateUI(C);
    EXPECT_TRUE(button->styleSheet().contains("background-color : #ff7f00;"));

    // The answer still has a green of 128 while the light now holds 0.5, so applying it despite
    // the refusal would change the stored colour and fail the comparison.
    accept = false;
    const size_t steps = workspace.undoQueue().size();
    page->setLightColorToolButton();
    EXPECT_EQ(C->lightColor, G3D::Color3(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(workspace.undoQueue().size(), steps);
}

TEST_F(QStageObjectAttributesLightWidgetTest, AColourChosenAfterTheSelectionMovedIsDropped)
{
    // Selecting another entry inside the chooser imitates a selection that changes while the
    // colour dialog is open. The page has to check the selection again after the chooser returns,
    // and then store nothing, add no step and notify nobody.
    StageColorName::setColorChooser([&](const QColor&, QColor& chosen) {
        select(A);
        chosen = QColor(0, 0, 255);
        return true;
    });
    page->setLightColorToolButton();
    EXPECT_EQ(C->lightColor, G3D::Color3(1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(workspace.undoQueue().empty());
    EXPECT_EQ(listener.count, 0);
}

} // namespace QStageObjectAttributesLightWidgetTestCases
