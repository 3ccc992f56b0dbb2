// The preferences dialog (offscreen): what updateUI shows and setResults
// writes back, the rows whose stored values have no row, the gated
// development rows, the slider and spin box pairs, the colour swatches, and
// the Edit menu's entry that opens it, stores only after OK and resets.

#include "UI/Dialogs/QPreferencesDialog.h"

#include "../../Support/Contrast.h"
#include "../Workspaces/MenuTestSupport.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "App/App/Preferences/StagePreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "Base/System.h"
#include "Base/UsageStatistics.h"
#include "Core/Log.h"
#include "UI/Dialogs/QShortcutEditorWidget.h"
#include "UI/QApplicationPreferences.h"
#include "UI/Workspaces/QWorkspaceEditMenu.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <sstream>

namespace QPreferencesDialogTestCases {

namespace {

// Finds a widget by its object name. A failed lookup is reported with the name and still returns
// null, so tests that want to stop there add their own ASSERT_NE.
template <class T>
T* child(QObject& owner, const char* name) {
    T* found = owner.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QComboBox* combo(QObject& owner, const char* name) { return child<QComboBox>(owner, name); }

// Every value the dialog shows, set away from its default and inside every
// control's range and decimals.
void customise(ApplicationPreferences& p) {
    // Values shown in a combo box must be ones that have a row. A limit of 7, for instance, would
    // come back as 1 and break the round trip.
    p.setMaximumOpenPanels(50);
    p.setUndoLimit(30);
    p.setTooltipsDisplay(false);
    p.setTouchGestures(true);
    p.setTabletDriverSupport(TabletDriverSupportNone);
    p.setTabletDriverMode(TabletDriverModeAlternative);
    p.setTabletDriverSampleBuffing(TabletDriverSampleBuffingOff);
    // Both parts are exact in binary, which lets expectSame compare the offset without a
    // tolerance.
    p.setTabletDriverOffset(G3D::Vector2(1.5f, -2.25f));
    p.setPrivacyShareUsage(false);
    p.setAssetsUseAlembic(false);
    p.setAssetsImagePreviews(false);
    p.setAssetsObjUnitScale(2.5f);
    // This needs four decimals, so a spin box with fewer would return a different scale.
    p.setAssets3dsUnitScale(0.0125f);
    p.setAssetsMergeGeometry(true);
    // This has to be on for the comparison to mean anything: while it is off, strict finish, file
    // validation and auto save read as off whatever was stored.
    p.setShowDevelopmentFeatures(true);
    p.setValidateSavedFiles(true);
    p.setAutoSaveSeconds(2700);
    p.setAutoSaveConfirm(true);
    p.setAutoSaveOnPanelChange(true);
    p.setPythonInitScript("init.py");
    // The two escaped bytes are one UTF-8 letter, so a conversion through Latin-1 on the way to or
    // from the line edit would show as a difference. The escape ends at the "t", which is no hex
    // digit.
    p.setPythonCustomPythonPath("/opt/sk\xc3\xa4tch");
    p.setPythonLoadBonusTools(false);
    p.setDazLibraryDirectory("/daz/");
    p.setStrictGLFinish(true);
    p.setDebugTextOuputActive(true);
    p.setDebugTextOuputDirectory("/tmp/debug");
    CanvasPreferences& c = *p.canvas();
    c.setAntialiasing(CanvasAntialiasing8x);
    c.setExteriorColor(G3D::Color3(0.2f, 0.4f, 0.6f));
    c.setExteriorOpacity(0.25f);
    c.setToolHandleScale(2.5f);
    c.setBrushOverlayMode(CanvasBrushOverlayAlways);
    c.setSingleScrollWheelMode(CanvasScrollWheelPan);
    c.setSplitScrollWheelMode(CanvasScrollWheelDisable);
    c.setTouchMode(TouchModeDisabled);
    c.setDoubleBuffer(DoubleBufferOn);
    c.setVSync(true);
    StagePreferences& s = *p.stage();
    // 0.1 x 255 is 25.5, which no 8-bit colour can hold. Since colours are compared exactly, the
    // dialog has to hand back the stored colour, not one read from its swatch.
    s.setExteriorColor(G3D::Color3(0.1f, 0.2f, 0.3f));
    s.setExteriorOpacity(0.5f);
    s.setScrollWheelMode(StageScrollWheelMode(0));
    s.setTouchMode(TouchModeDisabled);
    s.setCameraMovementOverlayMult(2.5f);
    s.setCameraMovementCursorMult(0.125f);
    s.setPixelDoubling(PixelDoublingOn);
    s.setHighQualityRenderingOverride(true);
    s.setPersistentStageLayerBuffer(true);
    s.setVSync(true);
}

// Compares through the getters, one line for each value. A preference added to the dialog needs a
// line here and a value in customise, or the round trip test will not notice that it is lost.
// Scales and opacities use the float tolerance, because passing through a spin box, often as a
// percent, can change the last bits.
void expectSame(const ApplicationPreferences& a, const ApplicationPreferences& b) {
    EXPECT_EQ(a.maximumOpenPanels(), b.maximumOpenPanels());
    EXPECT_EQ(a.undoLimit(), b.undoLimit());
    EXPECT_EQ(a.tooltipsDisplay(), b.tooltipsDisplay());
    EXPECT_EQ(a.touchGestures(), b.touchGestures());
    EXPECT_EQ(a.tabletDriverSupport(), b.tabletDriverSupport());
    EXPECT_EQ(a.tabletDriverMode(), b.tabletDriverMode());
    EXPECT_EQ(a.tabletDriverSampleBuffing(), b.tabletDriverSampleBuffing());
    EXPECT_EQ(a.tabletDriverOffset().x, b.tabletDriverOffset().x);
    EXPECT_EQ(a.tabletDriverOffset().y, b.tabletDriverOffset().y);
    EXPECT_EQ(a.privacyShareUsage(), b.privacyShareUsage());
    EXPECT_EQ(a.assetsUseAlembic(), b.assetsUseAlembic());
    EXPECT_EQ(a.assetsImagePreviews(), b.assetsImagePreviews());
    EXPECT_FLOAT_EQ(a.assetsObjUnitScale(), b.assetsObjUnitScale());
    EXPECT_FLOAT_EQ(a.assets3dsUnitScale(), b.assets3dsUnitScale());
    EXPECT_EQ(a.assetsMergeGeometry(), b.assetsMergeGeometry());
    EXPECT_EQ(a.showDevelopmentFeatures(), b.showDevelopmentFeatures());
    EXPECT_EQ(a.validateSavedFiles(), b.validateSavedFiles());
    EXPECT_EQ(a.autoSaveSeconds(), b.autoSaveSeconds());
    EXPECT_EQ(a.autoSaveConfirm(), b.autoSaveConfirm());
    EXPECT_EQ(a.autoSaveOnPanelChange(), b.autoSaveOnPanelChange());
    EXPECT_EQ(a.pythonInitScript(), b.pythonInitScript());
    EXPECT_EQ(a.pythonCustomPythonPath(), b.pythonCustomPythonPath());
    EXPECT_EQ(a.pythonLoadBonusTools(), b.pythonLoadBonusTools());
    EXPECT_EQ(a.dazLibraryDirectory(), b.dazLibraryDirectory());
    EXPECT_EQ(a.strictGLFinish(), b.strictGLFinish());
    EXPECT_EQ(a.debugTextOuputActive(), b.debugTextOuputActive());
    EXPECT_EQ(a.debugTextOuputDirectory(), b.debugTextOuputDirectory());
    const CanvasPreferences& ca = *a.canvas();
    const CanvasPreferences& cb = *b.canvas();
    EXPECT_EQ(ca.antialiasing(), cb.antialiasing());
    EXPECT_EQ(ca.exteriorColor(), cb.exteriorColor());
    EXPECT_FLOAT_EQ(ca.exteriorOpacity(), cb.exteriorOpacity());
    EXPECT_FLOAT_EQ(ca.toolHandleScale(), cb.toolHandleScale());
    EXPECT_EQ(ca.brushOverlayMode(), cb.brushOverlayMode());
    EXPECT_EQ(ca.singleScrollWheelMode(), cb.singleScrollWheelMode());
    EXPECT_EQ(ca.splitScrollWheelMode(), cb.splitScrollWheelMode());
    EXPECT_EQ(ca.touchMode(), cb.touchMode());
    EXPECT_EQ(ca.doubleBuffer(), cb.doubleBuffer());
    EXPECT_EQ(ca.VSync(), cb.VSync());
    const StagePreferences& sa = *a.stage();
    const StagePreferences& sb = *b.stage();
    EXPECT_EQ(sa.exteriorColor(), sb.exteriorColor());
    EXPECT_FLOAT_EQ(sa.exteriorOpacity(), sb.exteriorOpacity());
    EXPECT_EQ(sa.scrollWheelMode(), sb.scrollWheelMode());
    EXPECT_EQ(sa.touchMode(), sb.touchMode());
    EXPECT_FLOAT_EQ(sa.cameraMovementOverlayMult(), sb.cameraMovementOverlayMult());
    EXPECT_FLOAT_EQ(sa.cameraMovementCursorMult(), sb.cameraMovementCursorMult());
    EXPECT_EQ(sa.pixelDoubling(), sb.pixelDoubling());
    EXPECT_EQ(sa.highQualityRenderingOverride(), sb.highQualityRenderingOverride());
    EXPECT_EQ(sa.persistentStageLayerBuffer(), sb.persistentStageLayerBuffer());
    EXPECT_EQ(sa.vSync(), sb.vSync());
}

// The application's preferences and their settings, put back afterwards,
// and a usage-statistics session whose events are written into a string.
class PreferencesFixture {
public:
    // Takes over the shared preferences, their stored group, the G3D error stream and the
    // statistics kit. The destructor gives all four back, so tests may change, save and load
    // preferences freely.
    PreferencesFixture() {
        prefs = g_customApplication->preferences();
        QSettings settings;
        // Must be read before save(), which writes the group and would make it look as if it had
        // been there all along.
        hadGroup = settings.childGroups().contains("Preferences");
        // Saving first means the copy below holds the values now in memory, including ones never
        // stored. The destructor's load() can then bring back exactly that state.
        prefs->save();
        settings.beginGroup("Preferences");
        for (const QString& key : settings.allKeys())
            stored[key] = settings.value(key);
        settings.endGroup();
        previousErr = G3D::err;
        G3D::err = &usage;
        auto& kit = cly::Countly::getInstance();
        // The kit is shared by the whole process and may already be running, so it is stopped
        // before its logger and limit change and started again afterwards.
        kit.stop();
        kit.setLogger([](cly::LogLevel, const std::string&) {});
        kit.setMaxEvents(1);
        // The host name ends in a domain reserved never to resolve, so no event can reach a
        // server.
        kit.start("test-key", "https://stats.invalid", -1, false);
        // Drops whatever the start itself wrote, so a test sees only the events it causes.
        usage.str("");
    }
    ~PreferencesFixture() {
        auto& kit = cly::Countly::getInstance();
        // Stopped while the string stream still exists and before the old error stream returns, so
        // closing output does not land in the real one.
        kit.stop();
        kit.setLogger(nullptr);
        G3D::err = previousErr;
        QSettings settings;
        // Clears the group before writing the copy back, since keys a test added would otherwise
        // survive.
        settings.remove("Preferences");
        settings.beginGroup("Preferences");
        for (const auto& [key, value] : stored)
            settings.setValue(key, value);
        settings.endGroup();
        // Has to come before the group is removed below, because it reads the restored values from
        // there.
        prefs->load();
        if (!hadGroup)
            settings.remove("Preferences");
    }

    ApplicationPreferences* prefs = nullptr;
    // Whether the settings had a Preferences group before the fixture saved one. If not, the
    // destructor removes it again at the end.
    bool hadGroup = false;
    std::map<QString, QVariant> stored;
    std::ostream* previousErr = nullptr;
    // G3D::err points here during a test. As a member it dies right after the destructor's body,
    // which is why that body must reset the pointer.
    std::ostringstream usage;
};

// With the fixture as a base class, saving and restoring happen in its constructor and destructor,
// around SetUp, the test body and TearDown.
class QPreferencesDialogTest : public ::testing::Test, protected PreferencesFixture {};

// The order of the bases matters: the preferences are saved before the menu fixture is built and
// restored only after it is gone, so nothing the menus do while closing can change the restored
// values.
class QPreferencesOpenerTest : public ::testing::Test, protected PreferencesFixture, protected menutest::MenuFixture {
protected:
    QAction* entry() { return bar()->editMenu()->preferencesAction(); }
    // Runs the Edit menu's entry with a runner that gets the dialog.
    void open(const std::function<int(QPreferencesDialog&)>& answer) {
        // The runner decides how the dialog ends: its return value is what the menu entry gets as
        // the dialog's result. It holds references to the caller's function, so it is taken away
        // again after the trigger.
        bar()->editMenu()->setDialogRunner([&](QDialog& dialog) {
            auto* preferences = qobject_cast<QPreferencesDialog*>(&dialog);
            EXPECT_NE(preferences, nullptr);
            return preferences ? answer(*preferences) : int(QDialog::Rejected);
        });
        entry()->trigger();
        bar()->editMenu()->setDialogRunner(nullptr);
    }
    // Reads the settings instead of the preferences object, to tell a stored value from one
    // changed only in memory. A missing key gives 0, which no test expects.
    static int storedMaximumOpenPanels() {
        return QSettings().value("Preferences/General/maximumOpenPanels").toInt();
    }
};

} // namespace

TEST_F(QPreferencesDialogTest, AcceptingUntouchedWritesBackEveryValueItShows) {
    // Each written over the other, so that a value the dialog does not write
    // back shows as a difference.
    for (const bool fromDefaults : {true, false}) {
        SCOPED_TRACE(fromDefaults ? "defaults" : "customised");
        QApplicationPreferences source;
        QApplicationPreferences target;
        // In the first pass the target is customised and must end up with the defaults; in the
        // second the roles change. Either way the two records differ before the dialog writes, so
        // a forgotten field cannot match by chance.
        customise(fromDefaults ? target : source);
        QPreferencesDialog dialog;
        dialog.updateUI(source);
        dialog.setResults(target);
        expectSame(source, target);
    }
    // The form's tabs and buttons.
    QPreferencesDialog dialog;
    auto* tabs = child<QTabWidget>(dialog, "tabWidget");
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    // The doubled ampersand is how Qt writes a literal "&" in a tab title; a single one would mark
    // a keyboard shortcut.
    EXPECT_EQ(titles, QStringList({"General", "Canvas", "Stage", "Files && Assets", "Keyboard Shortcuts", "Development"}));
    EXPECT_EQ(tabs->currentIndex(), 0);
    auto* buttons = child<QDialogButtonBox>(dialog, "buttonBox");
    // The comparison is exact, so any further standard button fails it. The reset button is a
    // custom one and is not part of these flags.
    EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    EXPECT_EQ(combo(dialog, "canvasBufferComboBox")->count(), 3);
    EXPECT_FALSE(child<QWidget>(dialog, "canvasVSyncWidget")->isEnabled());
    // The dialog is never shown here, so isVisible() would be false for every child. isHidden()
    // tells that this widget itself was hidden.
    EXPECT_TRUE(child<QWidget>(dialog, "tabletDriverSupportModeWidget")->isHidden());
    // This build sends nothing: the privacy note says so and links nowhere.
    const QString note = child<QLabel>(dialog, "label_3")->text();
    EXPECT_TRUE(note.contains("sends nothing")) << note.toStdString();
    EXPECT_FALSE(note.contains("href")) << note.toStdString();
}

// Two fallbacks are pinned here. A panel limit without a row falls back to the row "1", and OK
// then stores 1. A tablet source without a row leaves the combo box with no selection, and OK
// keeps the stored source.
TEST_F(QPreferencesDialogTest, StoredValuesWithoutARowKeepTheInitialRowOrTheStoredSource) {
    // The dialog opens on the application's preferences.
    ApplicationPreferences& record = *prefs;
    // Set before the dialog is built, because its constructor already fills the controls from
    // these preferences.
    record.setMaximumOpenPanels(7);
    QPreferencesDialog dialog;
    EXPECT_EQ(combo(dialog, "generalMaximumOpenPanelsComboBox")->currentText(), "1");
    dialog.setResults(record);
    EXPECT_EQ(record.maximumOpenPanels(), 1);

    struct Source {
        TabletDriverSupport stored;
        // The expected combo box index, with -1 for no selection.
        int row;
        const char* status;
        const char* style;
    };
    const Source sources[] = {{TabletDriverSupportNone, 0, "Inactive.", "color: #a0a0a0;"},
                              {TabletDriverSupportCocoa, 1, "Driver Supported.", "color: #33cc33;"},
                              {TabletDriverSupportWinTab, -1, "Driver Not Supported.", "color: #ff7777;"},
                              {TabletDriverSupportQt, -1, "Driver Not Supported.", "color: #ff7777;"}};
    auto* driver = combo(dialog, "generalTabletDriverSupportComboBox");
    auto* status = child<QLabel>(dialog, "generalTabletDriverActiveLabel");
    // One dialog serves all four passes, so updateUI must also clear the row left by the pass
    // before: after row 1, the next source has to bring the index to -1.
    for (const Source& s : sources) {
        SCOPED_TRACE(int(s.stored));
        record.setTabletDriverSupport(s.stored);
        dialog.updateUI(record);
        EXPECT_EQ(driver->currentIndex(), s.row);
        EXPECT_EQ(status->text(), s.status);
        EXPECT_EQ(status->styleSheet(), s.style);
        dialog.setResults(record);
        EXPECT_EQ(record.tabletDriverSupport(), s.stored);
    }
    // Choosing a row shows that row's status and stores its source.
    driver->setCurrentIndex(1);
    // The last pass left no row selected, so choosing row 1 is a real change and fires the signal
    // that updates the label.
    EXPECT_EQ(status->text(), "Driver Supported.");
    dialog.setResults(record);
    EXPECT_EQ(record.tabletDriverSupport(), TabletDriverSupportCocoa);
}

TEST_F(QPreferencesDialogTest, TabletStatusTextsReadOnTheDarkDialog) {
    QPreferencesDialog dialog;
    auto* status = child<QLabel>(dialog, "generalTabletDriverActiveLabel");
    ASSERT_NE(status, nullptr);
    // The workspace's window colour, which the dialog shows.
    const QColor ground(0x34, 0x34, 0x34);
    // Goes through the status codes directly, so each colour is checked whatever driver the
    // machine has.
    for (int code = 0; code < 4; ++code) {
        dialog.setTabletActiveDisplay(code);
        const QString style = status->styleSheet();
        // Takes the colour out of a style such as "color: #a0a0a0;": the part after the colon,
        // without the semicolon and spaces, is "#a0a0a0". The check below stops the test if the
        // style takes another form, since a ratio for an invalid colour would mean nothing.
        const QColor text(style.section(QLatin1Char(':'), 1).remove(QLatin1Char(';')).trimmed());
        ASSERT_TRUE(text.isValid()) << style.toStdString();
        // 4.5 to 1 is the WCAG minimum contrast for text of normal size.
        EXPECT_GE(Contrast::ratio(text, ground), 4.5) << code;
    }
}

// The canvas exterior's light default is the colour the canvas view paints
// around the canvas, so the swatch shows it as it is; a ring of the dialog's
// own background inside a frame makes it read as a swatch on the dark
// dialog, not as an empty white field.
TEST_F(QPreferencesDialogTest, TheLightDefaultExteriorShowsAsAFramedSwatch) {
    QApplicationPreferences record;
    // The pixel values below are worked out from this default, so the test stops here if it
    // changes.
    ASSERT_EQ(record.canvas()->exteriorColor(), G3D::Color3(0.85f, 0.85f, 0.85f));
    QPreferencesDialog dialog;
    dialog.updateUI(record);
    auto* tabs = dialog.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    auto* swatch = child<QToolButton>(dialog, "canvasExteriorColourToolButton");
    ASSERT_NE(swatch, nullptr);
    // Only the current tab page is painted, so the page holding the swatch has to be chosen before
    // the dialog is grabbed.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(swatch))
            tabs->setCurrentIndex(i);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QImage shown = dialog.grab().toImage();
    // The swatch's top left corner in the dialog's coordinates. Using them as pixel positions in
    // the image requires a device pixel ratio of 1.
    const QPoint corner = swatch->mapTo(&dialog, QPoint(0, 0));
    const int middle = corner.y() + swatch->height() / 2;
    // Four samples on one horizontal line through the swatch's middle: its centre, its outermost
    // pixel, two pixels further in, and three pixels outside the button. A change to the frame's
    // or ring's width in the style must be matched here.
    const QColor chip = shown.pixelColor(corner.x() + swatch->width() / 2, middle);
    const QColor frame = shown.pixelColor(corner.x(), middle);
    const QColor ring = shown.pixelColor(corner.x() + 2, middle);
    const QColor beside = shown.pixelColor(corner.x() - 3, middle);
    // 0.85 x 255 is 216.75, and the fraction is cut to 216.
    EXPECT_EQ(chip, QColor(216, 216, 216)) << "the colour itself, 0.85 x 255";
    EXPECT_EQ(ring, beside) << "the dialog's background between the frame and the colour";
    EXPECT_GE(Contrast::ratio(chip, ring), 3.0) << "the colour's edge stands out";
    EXPECT_NE(frame, ring);
    dialog.hide();
}

TEST_F(QPreferencesDialogTest, DevelopmentRowsReadGatedAndFollowTheirSwitches) {
    QApplicationPreferences record;
    record.setShowDevelopmentFeatures(false);
    record.setStrictGLFinish(true);
    record.setValidateSavedFiles(true);
    record.setAutoSaveSeconds(600);
    record.setDebugTextOuputActive(false);
    QPreferencesDialog dialog;
    dialog.updateUI(record);
    // Strict finish was stored as true above, yet the row says "No", because the development
    // features are off and the preferences then read as if it were not set.
    EXPECT_EQ(combo(dialog, "strictGLFinishComboBox")->currentText(), "No");
    EXPECT_EQ(combo(dialog, "fileValidateSavedFilesComboBox")->currentText(), "No");
    EXPECT_EQ(combo(dialog, "fileAutoSaveComboBox")->currentText(), "Off");
    auto* features = child<QWidget>(dialog, "developmentFeaturesWidget");
    auto* directory = child<QWidget>(dialog, "debugTextOuputDirectoryWidget");
    EXPECT_FALSE(features->isEnabled());
    // This row depends on the debug output switch, which the record has off, not on the
    // development features.
    EXPECT_FALSE(directory->isEnabled());

    dialog.setResults(record);
    // Turned on only after setResults, which writes the dialog's "Off" back into the record. With
    // the features off the getters would read as off anyway; now they show that the old true and
    // 600 were really overwritten.
    record.setShowDevelopmentFeatures(true);
    EXPECT_FALSE(record.strictGLFinish());
    EXPECT_FALSE(record.validateSavedFiles());
    EXPECT_EQ(record.autoSaveSeconds(), 0);

    combo(dialog, "developmentFeaturesComboBox")->setCurrentText("On");
    EXPECT_TRUE(features->isEnabled());
    // In a combo box that cannot be edited, setCurrentText changes nothing when no row has that
    // text, so a renamed row shows up as a failure in the next check.
    combo(dialog, "debugTextOuputComboBox")->setCurrentText("Yes");
    EXPECT_TRUE(directory->isEnabled());
    combo(dialog, "developmentFeaturesComboBox")->setCurrentText("Off");
    EXPECT_FALSE(features->isEnabled());
}

TEST_F(QPreferencesDialogTest, SliderAndSpinBoxPairsShowAndStoreTheFraction) {
    QApplicationPreferences record;
    record.canvas()->setExteriorOpacity(0.66f);
    record.canvas()->setToolHandleScale(1.0f);
    QPreferencesDialog dialog;
    dialog.updateUI(record);
    auto* opacitySlider = child<QSlider>(dialog, "canvasExteriorOpacityHorizontalSlider");
    auto* opacitySpin = child<QDoubleSpinBox>(dialog, "canvasExteriorOpacityDoubleSpinBox");
    auto* handleSlider = child<QSlider>(dialog, "canvasToolHandleScaleHorizontalSlider");
    auto* handleSpin = child<QDoubleSpinBox>(dialog, "canvasToolHandleScaleDoubleSpinBox");
    // The two sliders use different steps: one step is 1 percent of opacity but 10 percent of
    // handle scale, so 0.66 sits at 66 and a scale of 1.0 at 10.
    EXPECT_EQ(opacitySlider->value(), 66);
    EXPECT_EQ(opacitySpin->text(), "66.0%");
    EXPECT_EQ(handleSlider->value(), 10);
    EXPECT_DOUBLE_EQ(handleSpin->value(), 100.0);
    QApplicationPreferences written;
    dialog.setResults(written);
    EXPECT_FLOAT_EQ(written.canvas()->exteriorOpacity(), 0.66f);

    handleSlider->setValue(25);
    EXPECT_DOUBLE_EQ(handleSpin->value(), 250.0);
    // 123 percent lies between two slider steps. The slider drops to 12, but the spin box keeps
    // 123 and 1.23 is stored below.
    handleSpin->setValue(123.0);
    EXPECT_EQ(handleSlider->value(), 12);
    // The fraction is cut, so 47.9 gives 47 and not 48. The slider moves here from 66, yet the
    // spin box is not set back to a whole percent as in the onion skin dialog, and 0.479 is
    // stored.
    opacitySpin->setValue(47.9);
    EXPECT_EQ(opacitySlider->value(), 47);
    auto* stageSlider = child<QSlider>(dialog, "stageExteriorOpacityHorizontalSlider");
    stageSlider->setValue(30);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(dialog, "stageExteriorOpacityDoubleSpinBox")->value(), 30.0);
    dialog.setResults(written);
    EXPECT_FLOAT_EQ(written.canvas()->toolHandleScale(), 1.23f);
    EXPECT_FLOAT_EQ(written.canvas()->exteriorOpacity(), 0.479f);
    EXPECT_FLOAT_EQ(written.stage()->exteriorOpacity(), 0.3f);
    // A slider move still replaces the typed value: 25 sets the spin box to 250 percent, stored as
    // 2.5.
    handleSlider->setValue(25);
    dialog.setResults(written);
    EXPECT_FLOAT_EQ(written.canvas()->toolHandleScale(), 2.5f);
}

TEST_F(QPreferencesDialogTest, HandEditedValuesOutsideTheControlsOpenClamped) {
    // Written past the preferences' setters, the way a person editing the settings would. The
    // fixture puts the group back afterwards.
    QSettings settings;
    settings.setValue("Preferences/Canvas/exteriorOpacity", 7.5);
    settings.setValue("Preferences/Canvas/toolHandleScale", -3.0);
    settings.setValue("Preferences/Stage/stageCameraMovementCursorMult", 1e9);
    settings.setValue("Preferences/General/maximumOpenPanels", "lots");
    settings.setValue("Preferences/Canvas/antialiasing", 99);
    ApplicationPreferences& record = *prefs;
    // Must come before the dialog is built, as that is when the controls are filled from these
    // preferences.
    record.load();
    QPreferencesDialog dialog;
    EXPECT_EQ(child<QSlider>(dialog, "canvasExteriorOpacityHorizontalSlider")->value(), 100);
    EXPECT_EQ(combo(dialog, "canvasAntialiasingComboBox")->currentText(), "2x MSAA");
    dialog.setResults(record);
    EXPECT_FLOAT_EQ(record.canvas()->exteriorOpacity(), 1.0f);
    // A negative scale ends at the smallest one the dialog allows, 10 percent. The huge cursor
    // multiplier below likewise ends at its upper limit of 100.
    EXPECT_FLOAT_EQ(record.canvas()->toolHandleScale(), 0.1f);
    EXPECT_FLOAT_EQ(record.stage()->cameraMovementCursorMult(), 100.0f);
    // A text where a number belongs ends like a number without a row, on "1".
    EXPECT_EQ(record.maximumOpenPanels(), 1);
    EXPECT_EQ(record.canvas()->antialiasing(), CanvasAntialiasing2x);
}

TEST_F(QPreferencesDialogTest, ExteriorColoursChangeOnlyWhenAColourIsPicked) {
    QApplicationPreferences record;
    // A component of 2.0 cannot be shown as a normal colour, so the swatch turns black. The stored
    // colour must still pass through unchanged until somebody picks another.
    record.canvas()->setExteriorColor(G3D::Color3(2.0f, 0.0f, 0.0f));
    QPreferencesDialog dialog;
    dialog.updateUI(record);
    auto* swatch = child<QToolButton>(dialog, "canvasExteriorColourToolButton");
    EXPECT_TRUE(swatch->styleSheet().contains("background-color : #000000;")) << swatch->styleSheet().toStdString();
    QApplicationPreferences written;
    dialog.setResults(written);
    EXPECT_EQ(written.canvas()->exteriorColor(), G3D::Color3(2.0f, 0.0f, 0.0f));

    QWorkspaceWindow window;
    // This test's fixture has no menus or workspace, so it makes its own to have somewhere to set
    // the runner that answers for the colour picker.
    TestWorkspaceWidget workspace(&window);
    // Cancel goes first, while the unusual colour is still there to be kept. After an accepted
    // pick it could no longer be compared.
    for (const bool accept : {false, true}) {
        workspace.setDialogRunner([accept](QDialog& shown) {
            auto* picker = qobject_cast<QColorDialog*>(&shown);
            // An EXPECT with an early return, since a fatal ASSERT does not compile in a lambda
            // that returns int.
            EXPECT_NE(picker, nullptr);
            if (!picker)
                return int(QDialog::Rejected);
            // The colour is set in both passes, so the cancelled one has a real choice to throw
            // away.
            picker->setCurrentColor(QColor(255, 128, 0));
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        swatch->click();
        dialog.setResults(written);
        EXPECT_EQ(written.canvas()->exteriorColor(),
                  accept ? G3D::Color3(1.0f, 128 / 255.0f, 0.0f) : G3D::Color3(2.0f, 0.0f, 0.0f));
    }
    EXPECT_TRUE(swatch->styleSheet().contains("#ff8000"));
    // The two exterior colours have separate swatches, so picking the canvas one must leave the
    // stage's alone.
    EXPECT_EQ(written.stage()->exteriorColor(), record.stage()->exteriorColor());
}

TEST_F(QPreferencesOpenerTest, EditEntryOpensTheDialogAndStoresOnlyAfterOk) {
    ASSERT_NE(entry(), nullptr);
    EXPECT_EQ(entry()->text(), "Preferences...");
    bar()->refreshEnabled();
    EXPECT_TRUE(entry()->isEnabled());
    prefs->setMaximumOpenPanels(20);
    // Saved as well as set, so memory and settings both start at 20 and a rejected dialog can be
    // checked against either.
    prefs->save();

    for (const int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        // Both records are emptied for each pass, so the exact comparisons below count only what
        // this opening causes.
        usage.str("");
        workspace.heard.clear();
        open([answer](QPreferencesDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Quarvel: Preferences");
            EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
            EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
            // Changed in both passes: after Cancel the edit must reach neither the preferences nor
            // the settings.
            combo(dialog, "generalMaximumOpenPanelsComboBox")->setCurrentText("50");
            return answer;
        });
        // Opening the dialog is what counts as the event, so it appears once whether the answer is
        // OK or Cancel.
        EXPECT_EQ(usage.str(), "Usage event: MenuEdit {Special=Preferences} x1\n");
        const bool accepted = answer == QDialog::Accepted;
        EXPECT_EQ(prefs->maximumOpenPanels(), accepted ? 50 : 20);
        EXPECT_EQ(storedMaximumOpenPanels(), accepted ? 50 : 20);
        // The workspace hears of the change only after OK, and exactly once.
        EXPECT_EQ(workspace.heard, accepted ? std::vector<std::string>{"workspace project"} : std::vector<std::string>{});
    }
}

TEST_F(QPreferencesOpenerTest, AcceptingWithAProjectOpenReachesItsPanelManagerAndAutoSaveTimer) {
    ASSERT_TRUE(newProject());
    ProjectPanelManager* manager = g_customApplication->projectPanelManager();
    ASSERT_NE(manager, nullptr);
    std::ostringstream log;
    std::ostream* previous = out;
    // Redirected only around the dialog, so messages from creating the project stay out of the
    // log. The stream is put back before the checks, because the log is a local variable.
    out = &log;
    open([](QPreferencesDialog& dialog) {
        combo(dialog, "generalMaximumOpenPanelsComboBox")->setCurrentText("5");
        return int(QDialog::Accepted);
    });
    out = previous;
    // The open project's manager takes the new limit at once, without the project being opened
    // again.
    EXPECT_EQ(manager->maximumLoadedPanels(), 5);
    // The timer is recognised only by its log line, so the test depends on the wording of that
    // message.
    EXPECT_NE(log.str().find("QWorkspaceWidget::startAutoSaveTimer"), std::string::npos) << log.str();
}

TEST_F(QPreferencesOpenerTest, ShortcutEditsAreStoredOnlyWhenTheDialogIsAccepted) {
    QAction* copy = bar()->editMenu()->copyAction();
    // Kept from before the first pass, since a rejected edit must leave the action with exactly
    // this shortcut.
    const QKeySequence original = copy->shortcut();
    const QKeySequence chosen("Ctrl+Alt+Shift+F12");
    for (const int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        open([&](QPreferencesDialog& dialog) {
            QShortcutEditorWidget* editor = dialog.shortcutEditor();
            EXPECT_NE(editor, nullptr);
            if (!editor)
                return int(QDialog::Rejected);
            auto* tabs = editor->findChild<QTabWidget*>();
            tabs->setCurrentIndex(1);
            auto* tree = tabs->currentWidget()->findChild<QTreeWidget*>();
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if ((*it)->text(0) == "Copy")
                    tree->setCurrentItem(*it);
            // The user presses the keys into the edit dialog and takes OK.
            workspace.setDialogRunner([&](QDialog& edit) {
                auto* keys = edit.findChild<QKeySequenceEdit*>();
                // Emptied first, so that the pressed keys become the whole sequence and are not
                // added to the existing shortcut.
                keys->clear();
                QTest::keyClick(keys, Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
                EXPECT_EQ(keys->keySequence(), chosen);
                QTest::mouseClick(edit.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
                // Clicking OK has already closed the edit dialog with its own result, so passing
                // that on also tests its button.
                return edit.result();
            });
            editor->editShortcut();
            // The runner refers to local variables of this test, so it is removed as soon as the
            // edit is done.
            workspace.setDialogRunner(nullptr);
            // The edit is pending in both passes. Only the outer dialog's answer decides whether
            // it is stored, and both checks after the dialog depend on that.
            EXPECT_EQ(editor->pendingEdits().size(), 1u);
            return answer;
        });
        const bool accepted = answer == QDialog::Accepted;
        QSettings settings;
        EXPECT_EQ(settings.contains("UI/KeyboardShortcuts/Edit/Copy"), accepted);
        EXPECT_EQ(copy->shortcut(), accepted ? chosen : original);
    }
    EXPECT_EQ(QSettings().value("UI/KeyboardShortcuts/Edit/Copy").toString(), "Ctrl+Alt+Shift+F12");
}

TEST_F(QPreferencesOpenerTest, ResetReturnsEveryPreferenceToItsDefaultAndEndsUnaccepted) {
    prefs->setMaximumOpenPanels(50);
    prefs->canvas()->setExteriorOpacity(0.1f);
    prefs->save();
    bool hiddenAfterReset = false;
    // No dialog result is -1, so the check at the end fails if the runner never gets as far as the
    // reset.
    int result = -1;
    open([&](QPreferencesDialog& dialog) {
        // A dialog that was never shown already counts as hidden. Showing it first makes
        // isHidden() below prove that the reset closed it.
        dialog.show();
        // An edit made before the reset must not be stored.
        combo(dialog, "generalUndoLimitComboBox_2")->setCurrentText("100");
        QPushButton* reset = nullptr;
        // The button has no standard role to ask for, so it is found by its text among all buttons
        // of the box.
        for (QAbstractButton* button : child<QDialogButtonBox>(dialog, "buttonBox")->buttons())
            if (button->text() == "Reset Application Preferences")
                reset = qobject_cast<QPushButton*>(button);
        EXPECT_NE(reset, nullptr);
        if (!reset)
            return int(QDialog::Rejected);
        reset->click();
        hiddenAfterReset = dialog.isHidden();
        // The controls show the defaults again.
        EXPECT_EQ(combo(dialog, "generalMaximumOpenPanelsComboBox")->currentText(), "20");
        // The dialog's own result goes back to the opener, which therefore takes its path for a
        // dialog that was not accepted. The defaults checked below must come from the reset itself
        // and not from OK.
        result = dialog.result();
        return result;
    });
    EXPECT_TRUE(hiddenAfterReset);
    EXPECT_EQ(result, int(QDialog::Rejected));
    EXPECT_EQ(prefs->maximumOpenPanels(), 20);
    // Neither the old limit nor the 100 chosen before the reset is left.
    EXPECT_EQ(prefs->undoLimit(), 20);
    EXPECT_FLOAT_EQ(prefs->canvas()->exteriorOpacity(), 0.66f);
    // The default has also reached the settings, so the old 50 does not return on the next load.
    EXPECT_EQ(storedMaximumOpenPanels(), 20);
}

} // namespace QPreferencesDialogTestCases
