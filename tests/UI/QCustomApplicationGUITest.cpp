/*
 * Checks the text helpers of the application object, its proxy style, its open and close sequence,
 * and the opening of a handed-over project. The first two tests run tables through static
 * functions, while the style test needs a slider on screen. The interface test starts this same
 * executable as a child and judges its exit code and printed lines. The project test puts its
 * message box replies in answers before each call and reads the boxes that came up from boxes.
 */
#include "UI/QCustomApplication.h"

#include "UI/QCustomProxyStyle.h"

#include "PanelProjectFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSlider>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace QCustomApplicationGUITestCases {

TEST(QCustomApplicationGUITest, BonusToolsFolderIsAPythonLiteralWhateverItHolds)
{
    struct Row {
        const char* folder;
        const char* literal;
    };
    // The third row is text that would end the literal and run as statements if it were pasted in
    // raw. Its quotes gain a backslash and its newlines become the two characters \n, so it stays
    // one string. Bytes 01 and 7f turn into \x escapes, while UTF-8 letters pass unchanged.
    const Row rows[] = {
        {"/opt/Quarvel/Tools", "'/opt/Quarvel/Tools'"},
        {"/a/it's", "'/a/it\\'s'"},
        {"/a')\nimport os\nos.system('x", "'/a\\')\\nimport os\\nos.system(\\'x'"},
        {"C:\\tools\\", "'C:\\\\tools\\\\'"},
        {"/t\tab\x01\x7f", "'/t\\tab\\x01\\x7f'"},
        {"/d\xc3\xa9j\xc3\xa0", "'/d\xc3\xa9j\xc3\xa0'"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(QCustomApplication::pythonStringLiteral(r.folder), r.literal) << r.folder;

    // The folder has to be on sys.path before the import, because Python looks the module up
    // there.
    EXPECT_EQ(QCustomApplication::bonusToolsScript("/x'y"),
              "\nimport sys\nsys.path.append('/x\\'y')\nimport BonusTools.CreateMenu\nBonusTools.CreateMenu.main()\n");
}

TEST(QCustomApplicationGUITest, HandedOverFilesOpenOnlyProjects)
{
    struct Row {
        const char* path;
        bool project;
        const char* refusal;
    };
    // The extension is compared with its case: .zqn gets the refusal for panels, .ZQN the general
    // one.
    const Row rows[] = {
        {"/p/Story.zqz", true, ""},
        {"/p/Panels/P1.zqn", false, "/p/Panels/P1.zqn\n\nPanel Files can only loaded as part of a Project file."},
        {"/p/P1.ZQN", false, "/p/P1.ZQN\n\nFile Type not supported."},
        {"/p/Story.ZQZ", false, "/p/Story.ZQZ\n\nFile Type not supported."},
        {"/p/picture.png", false, "/p/picture.png\n\nFile Type not supported."},
        {"/p/no-extension", false, "/p/no-extension\n\nFile Type not supported."},
    };
    for (const Row& r : rows) {
        const auto verdict = QCustomApplication::handedOverFile(r.path);
        EXPECT_EQ(verdict.isProject, r.project) << r.path;
        EXPECT_EQ(verdict.refusal.toStdString(), r.refusal) << r.path;
    }
}

TEST(QCustomApplicationGUITest, ProxyStyleOpensComboBoxesAsListsAndJumpsSlidersWithAnyButton)
{
    auto style = std::make_unique<QCustomProxyStyle>(QStyleFactory::create("Fusion"));
    EXPECT_EQ(style->styleHint(QStyle::SH_ComboBox_Popup), 0);
    EXPECT_EQ(style->styleHint(QStyle::SH_Slider_AbsoluteSetButtons),
              int(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton));
    // A hint the proxy does not change must still come from the style beneath it.
    const std::unique_ptr<QStyle> plain(QStyleFactory::create("Fusion"));
    EXPECT_EQ(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay), plain->styleHint(QStyle::SH_ToolTip_WakeUpDelay));

    QSlider slider(Qt::Horizontal);
    // setStyle takes no ownership. The style is declared before the slider and so outlives it.
    slider.setStyle(style.get());
    slider.setRange(0, 100);
    slider.resize(200, 30);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    // The slider starts at 0. A click at 150 of 200 pixels stands for about 75 of 100, and the
    // limit of 60 leaves room for the handle's width.
    QTest::mouseClick(&slider, Qt::RightButton, {}, QPoint(150, 15));
    EXPECT_GT(slider.value(), 60) << "a right click puts the handle at the click";
}

// Two application objects in turn each prepare, show and close their
// interface; the second close of an object only logs. Under ASan a leak or a
// use after free fails the child.
TEST(QCustomApplicationGUITest, InterfacePreparesShowsAndClosesTwiceInOneProcess)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gui-cycles")});
    // This is also false when the child could not start.
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString log = QString::fromLocal8Bit(child.readAllStandardOutput());
    ASSERT_EQ(child.exitCode(), 0) << log.toStdString() << child.readAllStandardError().toStdString();
    // The group (.*\n)* lets other lines stand between the expected ones, so only their order
    // counts. Either result of loading the bonus tools is accepted.
    const QString cycle = "pythonLoadBonusTools [01]\\n(.*\\n)*"
                          "closeGUI\\(\\) 0\\n(.*\\n)*"
                          "closeGUI\\(\\) DONE!1\\n(.*\\n)*"
                          "closeGUI\\(\\) 1\\n(.*\\n)*"
                          "~QCustomApplication DONE!\\n(.*\\n)*";
    const QRegularExpression order(cycle + "cycle 1 done\\n(.*\\n)*" + cycle + "cycle 2 done\\n");
    EXPECT_TRUE(order.match(log).hasMatch()) << log.toStdString();
}

class HandedOverProjectTest : public PanelProjectFixture {};

// A handed-over project closes the open one through the save question first;
// cancelling it keeps the open project.
TEST_F(HandedOverProjectTest, ProjectFileOpensAfterTheSaveQuestion)
{
    makeProject(1);
    // A copy of the path, since the project it comes from is closed further down.
    const std::string file = project()->currentFilePath();
    Project* before = project();
    before->setChangedSinceSave(true);

    answers = {QMessageBox::Cancel};
    QCustomApplication::openFile(file);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Quarvel: Save changes");
    EXPECT_EQ(project(), before) << "cancelled: the open project stays";

    answers = {QMessageBox::Discard};
    QCustomApplication::openFile(file);
    // The question comes first; what the open road reports follows it.
    ASSERT_GE(boxes.size(), 2u);
    // The cancelled attempt left its box at index 0, so the second question is at index 1.
    EXPECT_EQ(boxes[1].title, "Quarvel: Save changes");
    ASSERT_NE(project(), nullptr);
    EXPECT_EQ(project()->currentFilePath(), file);
    EXPECT_FALSE(project()->changedSinceSave()) << "opened again from the file";
    EXPECT_NE(workspace.panel(), nullptr);
}

} // namespace QCustomApplicationGUITestCases
