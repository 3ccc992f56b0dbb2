#include "UI/Dialogs/QProjectDefaultsDialog.h"

#include "../TestFileAccessUtils.h"
#include "../TestWorkspaceWidget.h"
#include "Base/BinaryOutput.h"
#include "Core/Project.h"
#include "Core/ProjectDefaults.h"
#include "Core/ProjectSettings.h"
#include "UI/Dialogs/ProjectDefaultsFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <iterator>
#include <vector>

namespace QProjectDefaultsDialogTestCases {

namespace {

// Finds a child by type and object name. A fatal assertion cannot be used in a function that
// returns a value, so a missing child is reported by name and null goes back to the caller.
template <class T>
T* child(QObject& owner, const char* name) {
    T* found = owner.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

using Bytes = std::vector<uint8_t>;

// The metre preset's stream, byte for byte.
const Bytes kMetreFile = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x04, 0x00, 0x00,
                          0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x7a, 0x44, 0x00, 0x00, 0x80, 0x3f, 0x00,
                          0x00, 0x80, 0x3f, 0x00, 0x00, 0x0c, 0x42, 0x9b, 0xf7, 0x0f, 0x42, 0x4d, 0xf3,
                          0xa1, 0x41, 0x01, 0x00, 0x00, 0x80, 0x3f, 0x00, 0x40, 0x1c, 0x46};

// Turns a record into the bytes a file would hold, so one comparison covers every streamed field.
// The bytes are copied because the output buffer ends with this function.
Bytes streamOf(const ProjectDefaults& defaults) {
    G3D::BinaryOutput out;
    std::string errors;
    defaults.streamOut(out, errors);
    return Bytes(out.getCArray(), out.getCArray() + out.size());
}

// A file that cannot be opened gives an empty vector, which then fails the comparison with the
// expected bytes.
Bytes fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The stream is closed on return, so the content is on disk before the code under test opens the
// file.
void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class ProjectDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        access = std::make_shared<TestFileAccessUtils>();
        g_customApplication->setFileAccess(access);
        // Cleared so that a test can tell whether the dialog itself marks the project as changed.
        project.setChangedSinceSave(false);
    }
    void TearDown() override { g_customApplication->setFileAccess(nullptr); }

    std::string path(const char* name) const { return folder.path().toStdString() + "/" + name; }

    QTemporaryDir folder;
    std::shared_ptr<TestFileAccessUtils> access;
    Project project{1920, 1080};
    QWorkspaceWindow window;
    // Declared after the window because it takes its address, and thus destroyed before it.
    TestWorkspaceWidget workspace{&window};
};

} // namespace

TEST_F(ProjectDefaultsTest, MetrePresetFileIsItsFiftyBytes) {
    // A newly made record already holds the metre preset, so no preset call is needed before
    // writing.
    ProjectDefaults defaults(nullptr);
    std::string errors;
    ASSERT_TRUE(ProjectDefaultsFile::write(defaults, path("metre.zqd"), errors)) << errors;
    EXPECT_EQ(fileBytes(path("metre.zqd")), kMetreFile);
}

TEST_F(ProjectDefaultsTest, FilesRoundTripEveryFieldButThePositionOffset) {
    ProjectDefaults written(nullptr);
    // The preset comes first; the single fields set after it then stay as given and differ from
    // what a plain preset would write.
    written.setCentimeterScale();
    written.lightShadow = true;
    written.lightShadowResolution = 2048;
    written.presetFlag = false;
    written.cameraFocalLength = 50.0f;
    std::string errors;
    ASSERT_TRUE(ProjectDefaultsFile::write(written, path("cm.zqd"), errors));

    ProjectDefaults read(nullptr);
    // The file has no place for this value, so it must still be 200 after the read.
    read.cameraPositionOffset = 200.0f;
    ASSERT_TRUE(ProjectDefaultsFile::read(read, path("cm.zqd"), errors)) << errors;
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(streamOf(read), streamOf(written));
    // The centimetre preset's far clip is ten times the metre one's 10000.
    EXPECT_EQ(read.cameraFarClip, 100000.0f);
    EXPECT_EQ(read.cameraPositionOffset, 200.0f);
}

// Tries every length from 0 to 49 bytes, so a file cut inside any field is covered. A read must be
// all or nothing: after each refusal the millimetre record still streams to the same bytes.
TEST_F(ProjectDefaultsTest, ATruncatedFileIsRefusedWithoutChangingTheRecord) {
    ProjectDefaults target(nullptr);
    target.setMillimeterScale();
    const Bytes before = streamOf(target);
    for (size_t length = 0; length < kMetreFile.size(); ++length) {
        writeBytes(path("short.zqd"), Bytes(kMetreFile.begin(), kMetreFile.begin() + long(length)));
        std::string errors;
        EXPECT_FALSE(ProjectDefaultsFile::read(target, path("short.zqd"), errors)) << length;
        EXPECT_FALSE(errors.empty()) << length;
        EXPECT_EQ(streamOf(target), before) << length;
    }
    std::string errors;
    EXPECT_FALSE(ProjectDefaultsFile::read(target, path("missing.zqd"), errors));
    EXPECT_EQ(streamOf(target), before);
}

TEST_F(ProjectDefaultsTest, VersionIsIgnoredAndAnyShadowByteReadsAsTrue) {
    Bytes bytes = kMetreFile;
    bytes[0] = 2;
    // Any value but zero counts as true. It is not kept as 7: streaming the record again writes 1,
    // and the first byte returns to 1 as well.
    bytes[8] = 7;
    bytes.push_back(0xee); // ignored
    writeBytes(path("v2.zqd"), bytes);
    ProjectDefaults read(nullptr);
    read.setMillimeterScale();
    std::string errors;
    ASSERT_TRUE(ProjectDefaultsFile::read(read, path("v2.zqd"), errors)) << errors;
    EXPECT_TRUE(read.lightShadow);
    EXPECT_EQ(read.lightFarClip, 1000.0f);
    Bytes again = streamOf(read);
    EXPECT_EQ(again[8], 1);
    EXPECT_EQ(again[0], 1);
}

// Choosing a preset writes to the project straight away, so rejecting the dialog afterwards takes
// nothing back. The centimetre values are ten times the metre ones, for example a stage grid of
// 100 instead of 10.
TEST_F(ProjectDefaultsTest, PresetsApplyAtOnceAndStayAfterCancel) {
    {
        QProjectDefaultsDialog dialog(nullptr, &project);
        EXPECT_EQ(child<QComboBox>(dialog, "presetComboBox")->currentIndex(), QProjectDefaultsDialog::PresetMeter);
        EXPECT_FALSE(project.changedSinceSave()) << "opening applies no preset";
        child<QComboBox>(dialog, "presetComboBox")->setCurrentIndex(QProjectDefaultsDialog::PresetCentimeter);
        EXPECT_EQ(child<QDoubleSpinBox>(dialog, "cameraDisplayScaleDoubleSpinBox")->value(), 10.0);
        EXPECT_EQ(child<QDoubleSpinBox>(dialog, "lightFarClipDoubleSpinBox")->value(), 10000.0);
        EXPECT_EQ(child<QDoubleSpinBox>(dialog, "stageGridSizeSpinBox")->value(), 100.0);
        // The spin box holds a decimal-rounded double, not the preset's float, hence the
        // tolerance.
        EXPECT_NEAR(child<QDoubleSpinBox>(dialog, "cameraApertureInchXDoubleSpinBox")->value(), 1.417, 1e-9);
        EXPECT_EQ(child<QComboBox>(dialog, "lightShadowResolutionComboBox")->currentText(), "1024");
        dialog.reject();
    }
    EXPECT_EQ(project.defaults()->cameraDisplayScale, 10.0f);
    EXPECT_EQ(project.settings()->stageGridSize(), 100.0f);
    EXPECT_EQ(project.settings()->stageAmbientOcclusionRadius(), 15.0f);
    EXPECT_TRUE(project.changedSinceSave());
}

TEST_F(ProjectDefaultsTest, ResultsLeaveHiddenStageSettingsAlone) {
    QProjectDefaultsDialog dialog(nullptr, &project);
    // The dialog itself is never shown, so only this widget's own hidden state differs between the
    // two setResults calls. While it is hidden, the 25 typed for the grid must not reach the
    // project.
    child<QWidget>(dialog, "stageSettingsWidget")->hide();
    child<QDoubleSpinBox>(dialog, "stageGridSizeSpinBox")->setValue(25.0);
    child<QDoubleSpinBox>(dialog, "nullDisplaySizeDoubleSpinBox")->setValue(3.0);
    child<QComboBox>(dialog, "lightShadowResolutionComboBox")->setCurrentIndex(0);
    dialog.setResults(project.defaults());
    EXPECT_EQ(project.settings()->stageGridSize(), 10.0f);
    EXPECT_EQ(project.defaults()->nullDisplaySize, 3.0f);
    EXPECT_EQ(project.defaults()->lightShadowResolution, 128);
    // setResults writes into the record without marking the project as changed.
    EXPECT_FALSE(project.changedSinceSave());

    child<QWidget>(dialog, "stageSettingsWidget")->show();
    dialog.setResults(project.defaults());
    EXPECT_EQ(project.settings()->stageGridSize(), 25.0f);
}

TEST_F(ProjectDefaultsTest, ExportWritesTheShownValuesAndImportReadsThemBack) {
    access->answers.push_back(path("out.zqd"));
    {
        QProjectDefaultsDialog dialog(nullptr, &project);
        QTest::mouseClick(child<QPushButton>(dialog, "exportPushButton"), Qt::LeftButton);
    }
    // The shown aperture width of 1.417 inches is stored back in double
    // precision, one unit in the last place below the preset's value.
    Bytes expected = kMetreFile;
    // All other bytes must equal the preset's, so the trip through the spin boxes may alter this
    // one alone.
    expected[33] = 0x9a;
    EXPECT_EQ(fileBytes(path("out.zqd")), expected);
    ASSERT_EQ(access->requests.size(), 1u);
    EXPECT_EQ(access->requests[0].kind, "saveFile");

    // Moves the project away from the exported values, so the metre values seen after the import
    // can only come from the file.
    project.defaults()->setMillimeterScale();
    project.defaults()->cameraPositionOffset = 7.0f;
    access->answers.push_back(path("out.zqd"));
    QProjectDefaultsDialog dialog(nullptr, &project);
    QTest::mouseClick(child<QPushButton>(dialog, "importPushButton"), Qt::LeftButton);
    EXPECT_EQ(project.defaults()->cameraDisplayScale, 1.0f);
    EXPECT_EQ(project.defaults()->cameraPositionOffset, 7.0f);
    // The import has to refresh the open dialog as well as the record.
    EXPECT_EQ(child<QDoubleSpinBox>(dialog, "cameraFarClipDoubleSpinBox")->value(), 10000.0);
    EXPECT_TRUE(workspace.boxes.empty());
}

TEST_F(ProjectDefaultsTest, ImportOfATruncatedFileKeepsTheProjectsDefaultsAndSaysSo) {
    // Keeps 30 of the 50 bytes, so the leading fields are complete and a reader that stored them
    // as it went would alter the project's record.
    writeBytes(path("short.zqd"), Bytes(kMetreFile.begin(), kMetreFile.begin() + 30));
    project.defaults()->setCentimeterScale();
    const Bytes before = streamOf(*project.defaults());
    access->answers.push_back(path("short.zqd"));
    QProjectDefaultsDialog dialog(nullptr, &project);
    QTest::mouseClick(child<QPushButton>(dialog, "importPushButton"), Qt::LeftButton);
    EXPECT_EQ(streamOf(*project.defaults()), before);
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_NE(workspace.boxes[0].text.indexOf("too short"), -1);
}

} // namespace QProjectDefaultsDialogTestCases
