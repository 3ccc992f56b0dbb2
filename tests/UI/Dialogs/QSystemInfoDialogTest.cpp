// The system information report from given OpenGL texts and screens, and
// the window that shows and copies it.

#include "UI/Dialogs/QSystemInfoDialog.h"

#include "Base/System.h"
#include "UI/MacQtUtils.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include <sstream>
#include <string>

namespace QSystemInfoDialogTestCases {

namespace {

// Runs the static generator into a string stream, so the report tests choose the OpenGL texts and
// screens themselves and need neither a dialog nor a context.
std::string report(const QSystemInfoDialog::GLInfo& gl, const std::vector<QSystemInfoDialog::ScreenInfo>& screens) {
    std::ostringstream out;
    QSystemInfoDialog::generateText(out, gl, screens);
    return out.str();
}

// Only the version varies between callers. The shading version is filled in even for versions
// whose report must not show it, so a missing shader line can only come from the generator's look
// at the version text.
QSystemInfoDialog::GLInfo glOf(const char* version) {
    QSystemInfoDialog::GLInfo gl;
    gl.available = true;
    gl.version = version;
    gl.shadingVersion = "1.20";
    gl.vendor = "Mesa";
    gl.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    return gl;
}

// Describes a 1280 pixel wide screen whose left edge is at x. With x = 0 and x = 1280 two of them
// fill the 2560 pixel virtual desktop side by side. The available area starts 24 pixels down and
// is 1024 - 24 = 1000 high, so it can't be mistaken for the full geometry in the report.
QSystemInfoDialog::ScreenInfo screenOf(const char* name, int x) {
    QSystemInfoDialog::ScreenInfo s;
    s.name = name;
    s.geometry = QRect(x, 0, 1280, 1024);
    s.devicePixelRatio = 1.25;
    s.orientation = 2;
    s.refreshRate = 59.94;
    s.virtualGeometry = QRect(0, 0, 2560, 1024);
    s.availableGeometry = QRect(x, 24, 1280, 1000);
    s.physicalDotsPerInch = 96.5;
    s.logicalDotsPerInch = 96;
    s.physicalSize = QSizeF(338.5, 270);
    return s;
}

} // namespace

TEST(QSystemInfoDialogTest, ReportHasEveryLineWithItsExactLabel) {
    std::string version;
    MacQtUtils::buildVersion(version);
    const G3D::System& system = G3D::System::instance();
    // Labels, indentation and blank lines are spelled out literally, while values that depend on
    // the build or the machine are read from the same sources at run time, so the comparison holds
    // on any host. The uneven spacing, such as "Orientation :" beside "Device Pixel Ratio:", is
    // part of the expected text, and tidying it on one side alone fails the test.
    const std::string expected = "\n"
                                 "  " +
                                 std::string(110, '-') +
                                 "\n"
                                 "\n"
                                 "  Quarvel Version: " +
                                 version +
                                 "\n"
                                 "\n"
                                 "  Program Filename: " +
                                 G3D::System::currentProgramFilename() +
                                 "\n"
                                 "\n"
                                 "  Qt Compiled Version: " QT_VERSION_STR "\n"
                                 "  Qt Runtime Version: " +
                                 std::string(qVersion()) +
                                 "\n"
                                 "\n"
                                 "  Operating System: " +
                                 operatingSystemDescription().toStdString() +
                                 "\n"
                                 "\n"
                                 "  CPU: \n"
                                 "    Speed MHz: " +
                                 std::to_string(system.cpuSpeedMHz()) +
                                 "\n"
                                 "    Cores: " +
                                 std::to_string(system.numCores()) +
                                 "\n"
                                 "    Architecture: " +
                                 system.cpuArchitecture() +
                                 "\n"
                                 "\n"
                                 "  Current GPU Info (via OpenGL):\n"
                                 "    Version: 2.1 Mesa 22.3.6\n"
                                 "    Shader Version: 1.20\n"
                                 "    Driver Vendor: Mesa\n"
                                 "    Driver Renderer: llvmpipe (LLVM 15.0.6, 256 bits)\n"
                                 "\n"
                                 "\n"
                                 "  Monitors:\n"
                                 "    #0: Left\n"
                                 "      Geometry: x=0 y=0 | w=1280 h=1024\n"
                                 "      Device Pixel Ratio: 1.25\n"
                                 "      Orientation : 2\n"
                                 "      RefreshRate : 59.94\n"
                                 "      VirtualGeometry: x=0 y=0 | w=2560 h=1024\n"
                                 "      AvailableGeometry : x=0 y=24 | w=1280 h=1000\n"
                                 "      PhysicalDotsPerInch: 96.5\n"
                                 "      LogicalDotsPerInch: 96\n"
                                 "      PhysicalSize : w=338.5 h=270\n"
                                 "    #1: Right\n"
                                 "      Geometry: x=1280 y=0 | w=1280 h=1024\n"
                                 "      Device Pixel Ratio: 1.25\n"
                                 "      Orientation : 2\n"
                                 "      RefreshRate : 59.94\n"
                                 "      VirtualGeometry: x=0 y=0 | w=2560 h=1024\n"
                                 "      AvailableGeometry : x=1280 y=24 | w=1280 h=1000\n"
                                 "      PhysicalDotsPerInch: 96.5\n"
                                 "      LogicalDotsPerInch: 96\n"
                                 "      PhysicalSize : w=338.5 h=270\n"
                                 "\n";
    // Two screens are needed to see the numbering go from #0 to #1 and each block print its own x.
    // The doubles also pin the number format: 96.5 keeps its fraction while 96 and 270 print
    // without a decimal point.
    EXPECT_EQ(report(glOf("2.1 Mesa 22.3.6"), {screenOf("Left", 0), screenOf("Right", 1280)}), expected);
}

TEST(QSystemInfoDialogTest, ShaderLineOnlyFromVersionTwoAndAMissingContextSaysUnavailable) {
    // "2.0" is the lowest version here that gets the shader line and "1.4" lies below it. "OpenGL
    // ES 3.2" gets none although its number is above 2, because the text doesn't start with the
    // number, and an empty version must be handled as well.
    const struct {
        const char* version;
        bool shader;
    } rows[] = {{"2.1 Mesa", true}, {"4.5 (Core Profile) Mesa", true}, {"2.0", true},
                {"1.4", false},     {"OpenGL ES 3.2", false},          {"", false}};
    for (const auto& row : rows) {
        // An empty screen list is valid input, which keeps these reports down to the part under
        // test.
        const std::string text = report(glOf(row.version), {});
        EXPECT_EQ(text.find("    Shader Version: 1.20\n") != std::string::npos, row.shader) << row.version;
        // The renderer line has to stay for every row, which shows that a low or unreadable
        // version drops the shader line alone and not the rest of the driver block.
        EXPECT_NE(text.find("    Driver Renderer: llvmpipe"), std::string::npos) << row.version;
    }
    // A default GLInfo stands for a failed probe. The single "unavailable" line then replaces all
    // the driver lines, and the monitor section still follows after the same two blank lines.
    const std::string none = report(QSystemInfoDialog::GLInfo{}, {screenOf("Only", 0)});
    EXPECT_NE(none.find("  Current GPU Info (via OpenGL):\n    Version: unavailable\n\n\n  Monitors:\n    #0: Only\n"),
              std::string::npos)
        << none;
    // One search covers both the "Driver Vendor" and the "Driver Renderer" label.
    EXPECT_EQ(none.find("Driver"), std::string::npos);
}

TEST(QSystemInfoDialogTest, ProbeReadsTheDriverAndLeavesNoContextCurrent) {
    const QSystemInfoDialog::GLInfo gl = QSystemInfoDialog::probeGL();
    // Checked before the assertion below, which ends the test on failure, so a context left
    // current is reported even when the probe found no driver.
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    ASSERT_TRUE(gl.available) << "the virtual display gives a 3.3 core context";
    EXPECT_FALSE(gl.version.empty());
    EXPECT_FALSE(gl.renderer.empty());
}

TEST(QSystemInfoDialogTest, CopyTextPutsExactlyTheShownReportOnTheClipboard) {
    QSystemInfoDialog dialog(nullptr);
    // Taken before the click, so the clipboard is compared with what the window showed and not
    // with a report generated afresh.
    const QString shown = dialog.findChild<QTextBrowser*>("textBrowser")->toPlainText();
    EXPECT_TRUE(shown.contains("  Monitors:\n    #0: "));
    // A known text replaces whatever the clipboard held. Without it, a report left there by an
    // earlier copy could let the last check pass although the button did nothing.
    QGuiApplication::clipboard()->setText("before");
    auto* copy = dialog.findChild<QPushButton*>("copyTextButton");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), "Copy Text");
    dialog.show();
    QTest::mouseClick(copy, Qt::LeftButton);
    // Names the ordinary clipboard mode, the one setText filled above by default, and not the
    // mouse selection that some platforms keep apart.
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard), shown);
}

} // namespace QSystemInfoDialogTestCases
