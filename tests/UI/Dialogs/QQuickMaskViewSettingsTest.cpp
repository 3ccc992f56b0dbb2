// The quick mask view settings dialog (offscreen): the working values it
// keeps, what it writes back, and its two openers, the canvas view menu and
// the canvas view toolbar, with their usage events.

#include "UI/Dialogs/QQuickMaskViewSettings.h"

#include "../TestWorkspaceWidget.h"
#include "../Workspaces/MenuTestSupport.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "Base/System.h"
#include "Base/UsageStatistics.h"
#include "UI/QApplicationPreferences.h"
#include "UI/Workspaces/QCanvasViewToolbarWidget.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/QWorkspaceViewportCanvasMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QToolButton>

#include <sstream>

namespace QQuickMaskViewSettingsTestCases {

namespace {

// Looks a widget up by object name and type. A miss fails the test by name but still returns null,
// because the ASSERT macros cannot be used in a function that returns a value, so callers use the
// pointer unchecked.
template <class T>
T* child(QObject& owner, const char* name) {
    T* found = owner.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The canvas preferences' quick mask values, saved and put back, and a
// usage-statistics session whose events are written into a string.
class QuickMaskFixture {
public:
    // The order matters. The live values are read before a test can change them, and G3D::err is
    // pointed at usage before the statistics session starts. Clearing usage last drops whatever
    // start-up wrote, so tests compare their own events alone.
    QuickMaskFixture() {
        canvas = g_customApplication->preferences()->canvas().get();
        colour = canvas->quickMaskColor();
        opacity = canvas->quickMaskOpacity();
        showAsMask = canvas->quickMaskShowAsMask();
        previousErr = G3D::err;
        G3D::err = &usage;
        auto& kit = cly::Countly::getInstance();
        kit.stop();
        kit.setLogger([](cly::LogLevel, const std::string&) {});
        kit.setMaxEvents(1);
        kit.start("test-key", "https://stats.invalid", -1, false);
        usage.str("");
    }
    // Undoes the constructor. The session is stopped while G3D::err still points at usage, and the
    // old stream is put back before usage is destroyed with the fixture; otherwise G3D::err would
    // be left pointing at a dead stream.
    ~QuickMaskFixture() {
        auto& kit = cly::Countly::getInstance();
        kit.stop();
        kit.setLogger(nullptr);
        G3D::err = previousErr;
        canvas->setQuickMaskColor(colour);
        canvas->setQuickMaskOpacity(opacity);
        canvas->setQuickMaskShowAsMask(showAsMask);
    }
    void setLive(const G3D::Color3& c, float o, bool mask) {
        canvas->setQuickMaskColor(c);
        canvas->setQuickMaskOpacity(o);
        canvas->setQuickMaskShowAsMask(mask);
    }
    // A runner that changes every value and answers with result.
    static int editAll(QDialog& dialog, int result) {
        // The runner receives a plain QDialog, so the cast also proves that the opener showed the
        // right dialog. Any other dialog fails the test and is answered as cancelled.
        auto* settings = qobject_cast<QQuickMaskViewSettings*>(&dialog);
        EXPECT_NE(settings, nullptr);
        if (!settings)
            return int(QDialog::Rejected);
        // Index 1 is the entry that stands for showAsMask = true, and 80.0 is a percentage, stored
        // as 0.8. The colour is left alone, so callers expect the same colour before and after.
        child<QComboBox>(*settings, "comboBox")->setCurrentIndex(1);
        child<QDoubleSpinBox>(*settings, "doubleSpinBox")->setValue(80.0);
        return result;
    }
    void expectLive(const G3D::Color3& c, float o, bool mask) const {
        EXPECT_EQ(canvas->quickMaskColor(), c);
        EXPECT_FLOAT_EQ(canvas->quickMaskOpacity(), o);
        EXPECT_EQ(canvas->quickMaskShowAsMask(), mask);
    }

    CanvasPreferences* canvas = nullptr;
    G3D::Color3 colour;
    float opacity = 0.0f;
    bool showAsMask = false;
    std::ostream* previousErr = nullptr;
    std::ostringstream usage;
};

class QQuickMaskViewSettingsTest : public ::testing::Test, protected QuickMaskFixture {};

// Bases are built left to right and destroyed in reverse, so the menu fixture goes away before the
// usage stream and the saved preferences are put back.
class QQuickMaskOpenersTest : public ::testing::Test, protected QuickMaskFixture, protected menutest::MenuFixture {};

} // namespace

TEST_F(QQuickMaskViewSettingsTest, OpacityIsWrittenBackAsTheTenthOfAPercentItShows) {
    struct Row {
        float stored;
        const char* shown;
        float written;
    };
    // Covers rounding and both ends of the range. 0.12345 is 12.345 percent, shown as 12.3% and
    // written back as 0.123; 1.5 is held to 100% and -0.2 to 0%.
    const Row rows[] = {{0.5f, "50.0%", 0.5f}, {0.12345f, "12.3%", 0.123f}, {1.5f, "100.0%", 1.0f},
                        {-0.2f, "0.0%", 0.0f}, {0.0f, "0.0%", 0.0f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        QCanvasPreferences record;
        record.setQuickMaskOpacity(r.stored);
        QQuickMaskViewSettings dialog(nullptr);
        EXPECT_EQ(dialog.windowTitle(), "Quick Mask View Settings:");
        dialog.setValues(record);
        EXPECT_EQ(child<QDoubleSpinBox>(dialog, "doubleSpinBox")->text(), r.shown);
        // A second record receives the result, so the stored input cannot pass for the written
        // value.
        QCanvasPreferences written;
        dialog.updatePrefs(written);
        EXPECT_FLOAT_EQ(written.quickMaskOpacity(), r.written);
    }
}

TEST_F(QQuickMaskViewSettingsTest, IndicatedAreaAndColourAreWorkingValues) {
    QCanvasPreferences record;
    // Green 2.0 lies outside the 0 to 1 range of a colour channel. The swatch falls back to black
    // for it, yet the record gets the exact values back, which shows that an unpicked colour is
    // not rebuilt from the swatch.
    record.setQuickMaskColor(G3D::Color3(0.3f, 2.0f, 0.1f));
    record.setQuickMaskShowAsMask(true);
    QQuickMaskViewSettings dialog(nullptr);
    dialog.setValues(record);
    auto* area = child<QComboBox>(dialog, "comboBox");
    EXPECT_EQ(area->currentText(), "Masked Area");
    auto* swatch = child<QToolButton>(dialog, "toolButton");
    EXPECT_TRUE(swatch->styleSheet().contains("border-radius: 0px;")) << swatch->styleSheet().toStdString();
    EXPECT_TRUE(swatch->styleSheet().contains("background-color : #000000;")) << swatch->styleSheet().toStdString();

    QCanvasPreferences written;
    dialog.updatePrefs(written);
    EXPECT_EQ(written.quickMaskColor(), G3D::Color3(0.3f, 2.0f, 0.1f)) << "not picked: written back unchanged";
    EXPECT_TRUE(written.quickMaskShowAsMask());
    // The same record is written again, so the true left by the first write has to be overwritten
    // with false.
    area->setCurrentIndex(0);
    dialog.updatePrefs(written);
    EXPECT_FALSE(written.quickMaskShowAsMask());

    // The colour dialog runs through the current workspace's seam.
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    QColor opened;
    // The refused round comes first. The second round must open on black again, which shows that
    // the orange set in the cancelled picker was not kept.
    for (const bool accept : {false, true}) {
        workspace.setDialogRunner([&](QDialog& shown) {
            auto* picker = qobject_cast<QColorDialog*>(&shown);
            EXPECT_NE(picker, nullptr);
            if (!picker)
                return int(QDialog::Rejected);
            opened = picker->currentColor();
            picker->setCurrentColor(QColor(255, 128, 0));
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        // Emitting the signal runs the picker through the runner before the call returns, so
        // opened is already set on the next line.
        Q_EMIT swatch->released();
        EXPECT_EQ(opened, QColor(0, 0, 0));
        dialog.updatePrefs(written);
    }
    // The picked 255, 128, 0 becomes 1.0, 128/255 and 0.0 in the record, and #ff8000 on the
    // swatch.
    EXPECT_EQ(written.quickMaskColor(), G3D::Color3(1.0f, 128 / 255.0f, 0.0f));
    EXPECT_TRUE(swatch->styleSheet().contains("#ff8000"));
    auto* box = child<QDialogButtonBox>(dialog, "buttonBox");
    EXPECT_EQ(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

TEST_F(QQuickMaskOpenersTest, CanvasViewMenuEntryRecordsItsEventAndWritesOnlyAfterOk) {
    QWorkspaceViewportCanvasMenu* menu = bar()->viewportCanvasMenu();
    ASSERT_NE(menu, nullptr);
    QAction* entry = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == "Quick Mask View Settings...")
            entry = action;
    ASSERT_NE(entry, nullptr);
    const G3D::Color3 red(1.0f, 0.0f, 0.0f);
    // These start values differ from the ones editAll sets, in opacity and in area, so a write
    // after Cancel would show in either.
    setLive(red, 0.5f, false);

    // Cancel goes first because it must leave the live values as they were; the accepted round
    // then starts from the same state.
    for (const int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        menu->setDialogRunner([answer](QDialog& dialog) { return editAll(dialog, answer); });
        workspace.viewportUpdates.clear();
        usage.str("");
        entry->trigger();
        // The event is expected in both rounds: it counts the opening of the dialog, not its
        // result.
        EXPECT_EQ(usage.str(), "Usage event: MenuViewportCanvas {CanvasSelect=QuickMaskViewSettings} x1\n");
        const bool accepted = answer == QDialog::Accepted;
        expectLive(red, accepted ? 0.8f : 0.5f, accepted);
        // An accepted edit asks for one viewport update, with the flag false, and a cancelled one
        // asks for none.
        EXPECT_EQ(workspace.viewportUpdates, accepted ? std::vector<bool>{false} : std::vector<bool>{});
    }
}

TEST_F(QQuickMaskOpenersTest, CanvasToolbarEntryRecordsItsEventAndWritesOnlyAfterOk) {
    QCanvasViewToolbarWidget toolbar(nullptr);
    QMenu* mask = toolbar.findChild<QToolButton*>("maskMoreToolButton")->menu();
    ASSERT_NE(mask, nullptr);
    // The entry is taken by position, so the text check on the next line catches an entry added
    // after it.
    QAction* entry = mask->actions().back();
    ASSERT_EQ(entry->text(), "Quick Mask Settings...");
    EXPECT_TRUE(entry->isEnabled());
    EXPECT_NE(entry->toolTip(), QString::fromLatin1(QCanvasViewToolbarWidget::kNotAvailable));
    const G3D::Color3 green(0.0f, 1.0f, 0.0f);
    // The area is already true here and editAll sets it to true, so opacity alone tells the rounds
    // apart: 0.25 after Cancel, 0.8 after OK.
    setLive(green, 0.25f, true);

    for (const int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        // The runner is set on the workspace here, while the menu test sets it on the menu itself.
        workspace.setDialogRunner([answer](QDialog& dialog) { return editAll(dialog, answer); });
        workspace.viewportUpdates.clear();
        usage.str("");
        entry->trigger();
        EXPECT_EQ(usage.str(), "Usage event: Toolbar {CanvasView=MaskSettings} x1\n");
        const bool accepted = answer == QDialog::Accepted;
        expectLive(green, accepted ? 0.8f : 0.25f, true);
        EXPECT_EQ(workspace.viewportUpdates, accepted ? std::vector<bool>{false} : std::vector<bool>{});
    }
}

} // namespace QQuickMaskViewSettingsTestCases
