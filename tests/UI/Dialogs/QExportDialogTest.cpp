#include "UI/Dialogs/QExportDialog.h"

#include "../PanelProjectFixture.h"
#include "../TestFileAccessUtils.h"
#include "Core/Track.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QVariant>

namespace QExportDialogTestCases {

namespace {

// A widget of the dialog's form by its object name.
template <class T>
T* child(QExportDialog& dialog, const char* name) {
    // A wrong object name is reported here by name, which tells more than the failure that follows
    // in the caller.
    T* found = dialog.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Starts each test from the same state: no stored export options, one panel, and a parent folder
// that exists on disk.
class QExportDialogTest : public PanelProjectFixture {
protected:
    void SetUp() override {
        PanelProjectFixture::SetUp();
        // QSettings outlives the process, so options left by an earlier test or run would replace
        // the defaults that the tests expect.
        QSettings settings;
        settings.remove("UI/Export");
        settings.remove(QExportDialog::kParentDirectoryKey);
        access = std::make_shared<TestFileAccessUtils>();
        // Installed before a dialog is made, so the folder questions go to the test's object and
        // not to the system.
        g_customApplication->setFileAccess(access);
        makeProject(1);
        parent = folder.path() + "/exports";
        ASSERT_TRUE(QDir().mkpath(parent));
        // Stored last, after the key was cleared above; a new dialog takes its parent folder from
        // here.
        QSettings().setValue(QExportDialog::kParentDirectoryKey, parent);
    }
    void TearDown() override {
        // The application's pointer is taken back before the base class tears down the rest, and
        // the settings are cleared so that nothing leaks into other suites.
        g_customApplication->setFileAccess(nullptr);
        QSettings settings;
        settings.remove("UI/Export");
        settings.remove(QExportDialog::kParentDirectoryKey);
        PanelProjectFixture::TearDown();
    }

    // Presses Export as the user does.
    static void pressExport(QExportDialog& dialog) {
        // The button is found by its role, so the test does not depend on its text. click() runs
        // the dialog's own checks, which a direct accept() might pass by.
        for (QAbstractButton* button : child<QDialogButtonBox>(dialog, "buttonBox")->buttons())
            if (child<QDialogButtonBox>(dialog, "buttonBox")->buttonRole(button) == QDialogButtonBox::AcceptRole)
                button->click();
    }

    // Records the folder requests and decides them: allow set to false refuses access, and answers
    // holds the folders a chooser returns.
    std::shared_ptr<TestFileAccessUtils> access;
    // An existing folder, "exports", in the fixture's temporary directory.
    QString parent;
};

} // namespace

// With the settings cleared, the values come from the form's defaults or from the project's name,
// "Story", as in "Story Export" and "Story_video".
TEST_F(QExportDialogTest, FirstUseStartsFromTheDefaultsAndTheProjectName) {
    QExportDialog dialog(nullptr);
    EXPECT_EQ(child<QLineEdit>(dialog, "exportDirectoryLineEdit")->text(), "Story Export");
    EXPECT_EQ(child<QLineEdit>(dialog, "exportParentDirectoryLineEdit")->text(), parent);
    // The full path lives in a hidden line edit; the button shows just its last part.
    EXPECT_TRUE(child<QLineEdit>(dialog, "exportParentDirectoryLineEdit")->isHidden());
    EXPECT_EQ(child<QPushButton>(dialog, "exportParentDirectoryPushButton")->text(), "Selected Folder: 'exports'");
    EXPECT_TRUE(child<QRadioButton>(dialog, "allPanelsRadioButton")->isChecked());
    EXPECT_EQ(child<QLineEdit>(dialog, "filenameSuffixLineEdit")->text(), "_image");
    EXPECT_TRUE(child<QCheckBox>(dialog, "exportSkipZeroPanelsCheckBox")->isChecked());
    EXPECT_EQ(child<QComboBox>(dialog, "fileTypeComboBox")->currentIndex(), 0);
    EXPECT_EQ(child<QSpinBox>(dialog, "videoBitrateSpinBox")->value(), 4096);
    EXPECT_EQ(child<QComboBox>(dialog, "videoAudioBitrateComboBox")->currentText(), "192 Kbps");
    EXPECT_EQ(child<QComboBox>(dialog, "pdfDPIComboBox")->currentText(), "300 DPI");
    EXPECT_EQ(child<QLineEdit>(dialog, "videoNameLineEdit")->text(), "Story_video");
    EXPECT_EQ(child<QLineEdit>(dialog, "projectXMLNameLineEdit")->text(), "Story_projectXML");
    EXPECT_EQ(child<QLineEdit>(dialog, "projectExportNameLineEdit")->text(), "Story_project");
    EXPECT_EQ(child<QComboBox>(dialog, "videoFileTypeComboBox")->count(), 3);
    // The movie starts at the project's canvas size (the fixture's 32 x 16).
    EXPECT_EQ(child<QLineEdit>(dialog, "videoResolutionXLineEdit")->text(), "32");
    EXPECT_EQ(child<QLineEdit>(dialog, "videoResolutionYLineEdit")->text(), "16");
    EXPECT_EQ(dialog.size(), QSize(620, 700));
    const ExportSettings s = dialog.settings();
    // No kind is ticked at the start, so pressing Export now would be refused, as a later test
    // shows.
    EXPECT_FALSE(s.anyKind());
    EXPECT_EQ(s.exportFolder(), parent.toStdString() + "/Story Export");
    EXPECT_EQ(s.videoWidth, 32);
    EXPECT_EQ(s.videoHeight, 16);
    // Every kind has its writer: none is hidden.
    EXPECT_FALSE(child<QGroupBox>(dialog, "videoGroupBox")->isHidden());
    EXPECT_FALSE(child<QGroupBox>(dialog, "exportPDFGroupBox")->isHidden());
    EXPECT_FALSE(child<QGroupBox>(dialog, "exportFinalCutProXMLGroupBox")->isHidden());
    EXPECT_TRUE(child<QTabWidget>(dialog, "tabWidget")->isTabVisible(child<QTabWidget>(dialog, "tabWidget")->indexOf(child<QWidget>(dialog, "tab_4"))));
    EXPECT_TRUE(child<QTabWidget>(dialog, "tabWidget")->isTabVisible(child<QTabWidget>(dialog, "tabWidget")->indexOf(child<QWidget>(dialog, "tab_2"))));
}

// The encoders need even sides: an odd canvas starts the movie one pixel
// smaller, so that Export does not refuse the size it offered.
TEST_F(QExportDialogTest, AnOddCanvasStartsTheMovieAtTheEvenSizeBelowIt) {
    // The fixture's canvas has even sides, so its project is closed and another is made through
    // the New Project dialog, which the runner fills in.
    workspace.closeProject(false, false);
    workspace.setDialogRunner([&](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText("Odd");
        dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(folder.path());
        dialog.findChild<QLineEdit*>("resolutionXLineEdit")->setText("33");
        dialog.findChild<QLineEdit*>("resolutionYLineEdit")->setText("17");
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(workspace.newProject());
    // Makes sure that the project really is odd; otherwise the checks below would prove nothing.
    ASSERT_EQ(project()->defaultCanvasWidth(), 33);
    QExportDialog dialog(nullptr);
    // 33 gives 32 and 17 gives 16.
    EXPECT_EQ(child<QLineEdit>(dialog, "videoResolutionXLineEdit")->text(), "32");
    EXPECT_EQ(child<QLineEdit>(dialog, "videoResolutionYLineEdit")->text(), "16");
    // The resolution is checked only for a ticked movie, so without this the press would not test
    // the offered size.
    child<QGroupBox>(dialog, "videoGroupBox")->setChecked(true);
    boxes.clear();
    pressExport(dialog);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Each row gets a new dialog, so no result or text carries over from the row before. The table
// separates sizes that are no positive number from odd ones, which have their own message.
TEST_F(QExportDialogTest, ExportChecksTheKindsAndTheMovieResolution) {
    const struct {
        const char* width;
        const char* height;
        bool video;
        const char* refusal; // empty: accepted
    } cases[] = {
        {"1920", "1080", true, ""},
        {"1921", "1080", true, QExportDialog::kOddResolution},
        {"1920", "1081", true, QExportDialog::kOddResolution},
        {"0", "1080", true, QExportDialog::kBadResolution},
        {"-2", "1080", true, QExportDialog::kBadResolution},
        {"wide", "1080", true, QExportDialog::kBadResolution},
        {"1921", "1081", false, ""}, // the movie is not exported
    };
    for (const auto& c : cases) {
        QExportDialog dialog(nullptr);
        // A name of its own, such as "new-1921x1080", keeps the warning about an existing folder
        // out of the count of boxes.
        child<QLineEdit>(dialog, "exportDirectoryLineEdit")->setText(QString("new-") + c.width + "x" + c.height);
        // Project XML is ticked in every row, so the last one, without a movie, still has a kind
        // to export and is not refused for having none.
        child<QGroupBox>(dialog, "exportProjectXMLGroupBox")->setChecked(true);
        child<QGroupBox>(dialog, "videoGroupBox")->setChecked(c.video);
        child<QLineEdit>(dialog, "videoResolutionXLineEdit")->setText(c.width);
        child<QLineEdit>(dialog, "videoResolutionYLineEdit")->setText(c.height);
        boxes.clear();
        pressExport(dialog);
        const std::string at = std::string(c.width) + " x " + c.height;
        if (*c.refusal) {
            // An ASSERT, since the lines below read boxes[0].
            ASSERT_EQ(boxes.size(), 1u) << at;
            EXPECT_EQ(boxes[0].title, "Export Error:") << at;
            EXPECT_EQ(boxes[0].text, c.refusal) << at;
            EXPECT_EQ(boxes[0].icon, QMessageBox::Critical) << at;
            EXPECT_NE(dialog.result(), QDialog::Accepted) << at;
        } else {
            EXPECT_TRUE(boxes.empty()) << at;
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << at;
        }
    }

    // Nothing is ticked in this dialog, which leads to the refusal for a missing kind.
    QExportDialog none(nullptr);
    boxes.clear();
    pressExport(none);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_EQ(boxes[0].text, QExportDialog::kNoExportType);
    EXPECT_NE(none.result(), QDialog::Accepted);
    // Every check runs again on the next press.
    child<QGroupBox>(none, "exportProjectGroupBox")->setChecked(true);
    pressExport(none);
    EXPECT_EQ(none.result(), QDialog::Accepted);
}

// Three questions can come up here: edit XML without images, then the movie's resolution, then the
// existing folder. The test moves one step further with each press, on the same dialog.
TEST_F(QExportDialogTest, WarningsComeInOrderAndCancelKeepsTheDialogOpen) {
    // This is the folder the dialog offers by default, so the last warning is certain to come up.
    ASSERT_TRUE(QDir().mkpath(parent + "/Story Export"));
    QExportDialog dialog(nullptr);
    child<QGroupBox>(dialog, "exportFinalCutProXMLGroupBox")->setChecked(true);
    child<QGroupBox>(dialog, "videoGroupBox")->setChecked(true);
    // Set wrong from the start; the first press must stop at the warning before it gets to this.
    child<QLineEdit>(dialog, "videoResolutionXLineEdit")->setText("1921");

    // Answers are used in the order in which the boxes appear, one for each box.
    answers = {QMessageBox::Cancel};
    pressExport(dialog);
    // One box only: Cancel ends the press, so the odd width is not mentioned yet.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Quarvel: Export Warning");
    EXPECT_EQ(boxes[0].text, QExportDialog::kEditXMLWithoutImages);
    EXPECT_EQ(boxes[0].informativeText, QExportDialog::kContinueQuestion);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // OK goes on to the resolution check.
    boxes.clear();
    answers = {QMessageBox::Ok};
    pressExport(dialog);
    // The first box is the same warning again, since an OK is not remembered between presses; the
    // second is the refusal.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, QExportDialog::kOddResolution);

    // The existing folder asks last; Cancel keeps the dialog, OK accepts.
    child<QLineEdit>(dialog, "videoResolutionXLineEdit")->setText("1920");
    boxes.clear();
    // OK answers the edit XML warning and Cancel the folder question. The resolution is even by
    // now and brings up no box between them.
    answers = {QMessageBox::Ok, QMessageBox::Cancel};
    pressExport(dialog);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, QExportDialog::kFolderExists);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    boxes.clear();
    answers = {QMessageBox::Ok, QMessageBox::Ok};
    pressExport(dialog);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Refused access ends the press silently: no box and no acceptance. The dialog must have asked,
// though, and for the parent folder.
TEST_F(QExportDialogTest, RefusedFolderAccessStopsWithoutAMessage) {
    QExportDialog dialog(nullptr);
    child<QGroupBox>(dialog, "imageGroupBox")->setChecked(true);
    access->allow = false;
    pressExport(dialog);
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // Guards the calls to back() below, which need at least one request.
    ASSERT_FALSE(access->requests.empty());
    EXPECT_EQ(access->requests.back().kind, "allowFolder");
    EXPECT_EQ(access->requests.back().startPath, parent.toStdString());
}

// The same changes are made twice, first cancelled and then accepted, so the difference lies only
// in how the dialog was closed. A third dialog shows what was stored.
TEST_F(QExportDialogTest, OptionsAreRememberedOnlyWhenAccepted) {
    {
        QExportDialog dialog(nullptr);
        child<QLineEdit>(dialog, "projectNameLineEdit")->setText("Pitch");
        child<QComboBox>(dialog, "fileTypeComboBox")->setCurrentIndex(2);
        child<QComboBox>(dialog, "jpegQualityComboBox")->setCurrentIndex(3);
        child<QCheckBox>(dialog, "filenamePrefixSequenceCheckBox")->setChecked(true);
        dialog.reject();
    }
    {
        QExportDialog dialog(nullptr);
        EXPECT_EQ(child<QLineEdit>(dialog, "projectNameLineEdit")->text(), "") << "cancel writes nothing";
        EXPECT_EQ(child<QComboBox>(dialog, "fileTypeComboBox")->currentIndex(), 0);
        // The key must be absent, not merely hold the default value.
        EXPECT_FALSE(QSettings().contains("UI/Export/fileTypeComboBox"));
        child<QLineEdit>(dialog, "projectNameLineEdit")->setText("Pitch");
        child<QComboBox>(dialog, "fileTypeComboBox")->setCurrentIndex(2);
        child<QComboBox>(dialog, "jpegQualityComboBox")->setCurrentIndex(3);
        child<QCheckBox>(dialog, "filenamePrefixSequenceCheckBox")->setChecked(true);
        child<QComboBox>(dialog, "scene3DFileTypeComboBox")->setCurrentIndex(1);
        // At least one kind must be ticked, or the press is refused and nothing is stored.
        child<QGroupBox>(dialog, "imageGroupBox")->setChecked(true);
        pressExport(dialog);
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    QExportDialog again(nullptr);
    // Widgets inside an unticked group box are disabled with it, so the group is ticked for the
    // isEnabled() check further down to speak of the step box itself.
    child<QGroupBox>(again, "exportScene3DGroupBox")->setChecked(true);
    EXPECT_EQ(child<QLineEdit>(again, "projectNameLineEdit")->text(), "Pitch");
    EXPECT_EQ(child<QComboBox>(again, "fileTypeComboBox")->currentIndex(), 2);
    // The dialog is not shown in this test, so isVisible() would be false for both groups.
    // isVisibleTo() asks whether a group would appear along with the dialog: row 2 shows the PSD
    // options and hides the PNG ones.
    EXPECT_TRUE(child<QGroupBox>(again, "psdGroupBox")->isVisibleTo(&again));
    EXPECT_FALSE(child<QGroupBox>(again, "pngGroupBox")->isVisibleTo(&again));
    EXPECT_EQ(child<QComboBox>(again, "jpegQualityComboBox")->currentIndex(), 3);
    EXPECT_TRUE(child<QCheckBox>(again, "filenamePrefixSequenceCheckBox")->isChecked());
    // A restored Alembic row leaves the step box as the form made it.
    EXPECT_EQ(child<QComboBox>(again, "scene3DFileTypeComboBox")->currentIndex(), 1);
    EXPECT_TRUE(child<QCheckBox>(again, "scene3DAddStepKeyframesCheckBox")->isEnabled());
    // The kinds themselves are not remembered.
    EXPECT_FALSE(child<QGroupBox>(again, "imageGroupBox")->isChecked());
    EXPECT_EQ(QSettings().value(QExportDialog::kParentDirectoryKey).toString(), parent);
}

// Every remembered option, set away from its default: accepting writes it
// under its key and the next dialog shows it again.
TEST_F(QExportDialogTest, EveryRememberedOptionIsWrittenAndReadBack) {
    // The key mostly repeats the object name, but not for pdfLogoFilePathLineEdit, which is stored
    // under pdfCustomLogoPath. An entry added here needs a value that differs from the default.
    const struct {
        const char* objectName;
        const char* key;
        QVariant value;
    } options[] = {
        {"projectNameLineEdit", "UI/Export/projectNameLineEdit", QString("Pitch")},
        {"filenamePrefixSequenceCheckBox", "UI/Export/filenamePrefixSequenceCheckBox", true},
        {"exportSkipZeroPanelsCheckBox", "UI/Export/exportSkipZeroPanelsCheckBox", false},
        {"filenameSuffixLineEdit", "UI/Export/filenameSuffixLineEdit", QString("_frame")},
        {"fileTypeComboBox", "UI/Export/fileTypeComboBox", 1},
        {"pngSaveAlphaChannelCheckBox", "UI/Export/pngSaveAlphaChannelCheckBox", true},
        {"jpegQualityComboBox", "UI/Export/jpegQualityComboBox", 2},
        {"jpegHiQualityChromaCheckBox", "UI/Export/jpegHiQualityChromaCheckBox", true},
        {"psdSaveCropLayersCheckBox", "UI/Export/psdSaveCropLayersCheckBox", true},
        {"pngSaveBackgroundColorLayerCheckBox", "UI/Export/pngSaveBackgroundColorLayerCheckBox", false},
        {"videoFileTypeComboBox", "UI/Export/videoFileTypeComboBox", 1},
        {"videoAudioExportCheckBox", "UI/Export/videoAudioExportCheckBox", false},
        {"videoBitrateSpinBox", "UI/Export/videoBitrateSpinBox", 2500},
        {"videoAudioBitrateComboBox", "UI/Export/videoAudioBitrateComboBox", 1},
        {"pdfLogoFilePathLineEdit", "UI/Export/pdfCustomLogoPath", QString("/logos/studio.png")},
        {"pdfDPIComboBox", "UI/Export/pdfDPIComboBox", 0},
        {"scene3DFileTypeComboBox", "UI/Export/scene3DFileTypeComboBox", 2},
    };
    // Reads a widget in the same form as the table: a check as bool, a text as string, a combo box
    // as its row and a spin box as its number. Another kind of widget gives an invalid QVariant
    // and would need its own branch.
    auto valueOf = [](QWidget* widget) -> QVariant {
        if (auto* box = qobject_cast<QCheckBox*>(widget))
            return box->isChecked();
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            return edit->text();
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            return combo->currentIndex();
        if (auto* spin = qobject_cast<QSpinBox*>(widget))
            return spin->value();
        return {};
    };
    // The audio box keeps a check only while a track holds a clip.
    ASSERT_FALSE(project()->tracks().empty());
    // Added before the dialog is made, because the audio box is already set by the tracks when the
    // dialog opens.
    project()->tracks().front()->addClip("clip");
    {
        QExportDialog dialog(nullptr);
        for (const auto& option : options) {
            QWidget* widget = child<QWidget>(dialog, option.objectName);
            ASSERT_NE(widget, nullptr);
            // Had an option started at the test's value, the round trip would pass even if nothing
            // was written.
            ASSERT_NE(valueOf(widget), option.value) << option.objectName << " starts at the value the test sets";
            if (auto* box = qobject_cast<QCheckBox*>(widget))
                box->setChecked(option.value.toBool());
            else if (auto* edit = qobject_cast<QLineEdit*>(widget))
                edit->setText(option.value.toString());
            else if (auto* combo = qobject_cast<QComboBox*>(widget))
                combo->setCurrentIndex(option.value.toInt());
            else if (auto* spin = qobject_cast<QSpinBox*>(widget))
                spin->setValue(option.value.toInt());
        }
        // Satisfies the check for a kind without bringing in the movie's resolution check or the
        // warning about images.
        child<QGroupBox>(dialog, "exportProjectXMLGroupBox")->setChecked(true);
        pressExport(dialog);
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    QSettings settings;
    // Compared as strings, because a settings file may hand back text where a bool or a number was
    // stored.
    for (const auto& option : options)
        EXPECT_EQ(settings.value(option.key).toString(), option.value.toString()) << option.key;
    QExportDialog again(nullptr);
    for (const auto& option : options)
        EXPECT_EQ(valueOf(child<QWidget>(again, option.objectName)), option.value) << option.objectName;
    // The project is left with an empty track again, as it was.
    project()->tracks().front()->removeClip("clip");
}

// Settings can hold rows that the lists do not have. With three file types, 7 becomes 2, -3
// becomes 0 and 99 becomes 2. Text that is no number ends on row 3, not on the 0 that a bare
// toInt() gives.
TEST_F(QExportDialogTest, StoredRowsBeyondTheListAreClamped) {
    QSettings settings;
    settings.setValue("UI/Export/fileTypeComboBox", 7);
    settings.setValue("UI/Export/jpegQualityComboBox", -3);
    settings.setValue("UI/Export/videoFileTypeComboBox", 99);
    settings.setValue("UI/Export/pdfDPIComboBox", "not a row");
    QExportDialog dialog(nullptr);
    EXPECT_EQ(child<QComboBox>(dialog, "fileTypeComboBox")->currentIndex(), 2);
    EXPECT_EQ(child<QComboBox>(dialog, "jpegQualityComboBox")->currentIndex(), 0);
    EXPECT_EQ(child<QComboBox>(dialog, "videoFileTypeComboBox")->currentIndex(), 2);
    EXPECT_EQ(child<QComboBox>(dialog, "pdfDPIComboBox")->currentIndex(), 3);
    // The settings handed to the exporter follow the clamped row, not the stored 7.
    EXPECT_EQ(dialog.settings().imageExtension(), "psd");
}

// First without a clip, then with one: the clip is what lets the audio boxes be ticked. The second
// half walks through the timing mode and the movie's file type, which rule over the other widgets.
TEST_F(QExportDialogTest, AudioBoxesFollowTheTracksAndTheTimingMode) {
    {
        // The new project's only track holds no clip.
        QExportDialog dialog(nullptr);
        // Both groups are ticked first; inside an unticked group the audio boxes would be disabled
        // anyway and the checks would say nothing of the clips.
        child<QGroupBox>(dialog, "videoGroupBox")->setChecked(true);
        child<QGroupBox>(dialog, "exportFinalCutProXMLGroupBox")->setChecked(true);
        EXPECT_FALSE(child<QCheckBox>(dialog, "videoAudioExportCheckBox")->isEnabled());
        EXPECT_FALSE(child<QCheckBox>(dialog, "videoAudioExportCheckBox")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(dialog, "finalCutEditAudioCheckBox")->isEnabled());
        EXPECT_FALSE(child<QCheckBox>(dialog, "finalCutEditAudioCheckBox")->isChecked());
        EXPECT_FALSE(child<QWidget>(dialog, "videoAudioBitrateWidget")->isEnabled());
    }
    ASSERT_FALSE(project()->tracks().empty());
    project()->tracks().front()->addClip("clip");
    // A new dialog, made after the clip was added, so that it opens with the track already filled.
    QExportDialog dialog(nullptr);
    // Boxes of an unticked kind are disabled with it.
    child<QGroupBox>(dialog, "videoGroupBox")->setChecked(true);
    child<QGroupBox>(dialog, "exportFinalCutProXMLGroupBox")->setChecked(true);
    EXPECT_TRUE(child<QCheckBox>(dialog, "videoAudioExportCheckBox")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(dialog, "videoAudioExportCheckBox")->isChecked());
    // Row 0 both disables and unticks the audio box. Row 1 enables it again but does not bring the
    // tick back.
    child<QComboBox>(dialog, "finalCutEditPlaybackTypeComboBox")->setCurrentIndex(0);
    EXPECT_FALSE(child<QCheckBox>(dialog, "finalCutEditAudioCheckBox")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(dialog, "finalCutEditAudioCheckBox")->isChecked());
    child<QComboBox>(dialog, "finalCutEditPlaybackTypeComboBox")->setCurrentIndex(1);
    EXPECT_TRUE(child<QCheckBox>(dialog, "finalCutEditAudioCheckBox")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(dialog, "finalCutEditAudioCheckBox")->isChecked());
    // The audio bitrate depends on the audio box, so unticking that box disables it.
    child<QCheckBox>(dialog, "videoAudioExportCheckBox")->setChecked(false);
    EXPECT_FALSE(child<QWidget>(dialog, "videoAudioBitrateWidget")->isEnabled());
    // Row 1 hides the bitrate, row 0 shows it and row 2 leaves it alone, so the order of these
    // steps matters: coming from row 0, row 2 would find it visible.
    child<QComboBox>(dialog, "videoFileTypeComboBox")->setCurrentIndex(1);
    EXPECT_TRUE(child<QWidget>(dialog, "videoBitrateWidget")->isHidden());
    child<QComboBox>(dialog, "videoFileTypeComboBox")->setCurrentIndex(2);
    EXPECT_TRUE(child<QWidget>(dialog, "videoBitrateWidget")->isHidden()) << "row 2 keeps what row 1 left";
    child<QComboBox>(dialog, "videoFileTypeComboBox")->setCurrentIndex(0);
    EXPECT_FALSE(child<QWidget>(dialog, "videoBitrateWidget")->isHidden());
    project()->tracks().front()->removeClip("clip");
}

TEST_F(QExportDialogTest, LayoutAndSceneTypeRules) {
    QExportDialog dialog(nullptr);
    // Checking one layout unchecks the others; unchecking the checked one
    // checks both others.
    child<QRadioButton>(dialog, "pdfFullPageRadioButton")->setChecked(true);
    // These radio buttons do not follow Qt's usual exclusive behaviour: two of them can be checked
    // at once, as the next steps show.
    EXPECT_FALSE(child<QRadioButton>(dialog, "pdfLanscapeGridRadioButton")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(dialog, "pdfPortraintDetailedRadioButton")->isChecked());
    child<QRadioButton>(dialog, "pdfFullPageRadioButton")->setChecked(false);
    EXPECT_TRUE(child<QRadioButton>(dialog, "pdfLanscapeGridRadioButton")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(dialog, "pdfPortraintDetailedRadioButton")->isChecked());

    child<QGroupBox>(dialog, "exportScene3DGroupBox")->setChecked(true);
    // Unticked first, so that the tick seen after row 2 can only come from the change of row.
    child<QCheckBox>(dialog, "scene3DAddStepKeyframesCheckBox")->setChecked(false);
    child<QComboBox>(dialog, "scene3DFileTypeComboBox")->setCurrentIndex(2);
    EXPECT_FALSE(child<QCheckBox>(dialog, "scene3DAddStepKeyframesCheckBox")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(dialog, "scene3DAddStepKeyframesCheckBox")->isChecked());
    // Leaving row 2 enables the box again but keeps the tick it was given; the earlier unticked
    // state is not restored.
    child<QComboBox>(dialog, "scene3DFileTypeComboBox")->setCurrentIndex(0);
    EXPECT_TRUE(child<QCheckBox>(dialog, "scene3DAddStepKeyframesCheckBox")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(dialog, "scene3DAddStepKeyframesCheckBox")->isChecked());

    // Row 0 comes last because the box already stands on it: setting it first would change nothing
    // and would not test the switch.
    for (int row : {1, 2, 0}) {
        child<QComboBox>(dialog, "fileTypeComboBox")->setCurrentIndex(row);
        // One of the three option groups is visible at a time, matching the row.
        EXPECT_EQ(child<QGroupBox>(dialog, "pngGroupBox")->isVisibleTo(&dialog), row == 0);
        EXPECT_EQ(child<QGroupBox>(dialog, "jpegGroupBox")->isVisibleTo(&dialog), row == 1);
        EXPECT_EQ(child<QGroupBox>(dialog, "psdGroupBox")->isVisibleTo(&dialog), row == 2);
    }
}

// The method behind the button is called directly, and the chooser it opens is answered by the
// file access object.
TEST_F(QExportDialogTest, ChoosingTheParentFolderRenamesTheButton) {
    QExportDialog dialog(nullptr);
    const QString other = folder.path() + "/Elsewhere";
    // One answer for two calls: the second call finds none left, which counts as a cancelled
    // chooser.
    access->answers = {other.toStdString()};
    dialog.setExportParentDirectoryPushButton();
    EXPECT_EQ(child<QLineEdit>(dialog, "exportParentDirectoryLineEdit")->text(), other);
    EXPECT_EQ(child<QPushButton>(dialog, "exportParentDirectoryPushButton")->text(), "Selected Folder: 'Elsewhere'");
    // A cancelled chooser keeps the folder.
    dialog.setExportParentDirectoryPushButton();
    EXPECT_EQ(child<QLineEdit>(dialog, "exportParentDirectoryLineEdit")->text(), other);
    // The last request is the cancelled one, so the chooser was really opened the second time as
    // well.
    EXPECT_EQ(access->requests.back().message, "Select Export Parent Directory");
}

} // namespace QExportDialogTestCases
