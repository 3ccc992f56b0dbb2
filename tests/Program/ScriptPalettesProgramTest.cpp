// The colour swatches and script editor palettes in the running program,
// driven from outside: opening a project whose script editor tabs hold code
// runs none of it, and a one-line script typed into the editor and run with
// the Run button prints into the output pane, with the colour swatches
// palette open beside it.

#include "AccessibleWidgets.h"
#include "QuarvelProcess.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace ScriptPalettesProgramTestCases {

namespace {

const int kTimeoutMs = 60000;
const int kWidgetTimeoutMs = 15000;

// One saved white panel.
std::string makeProject(const QString& folder)
{
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/Story.zqz").toStdString();
    Project project(320, 180);
    project.setCurrentFilePath(file);
    SimpleImage white(320, 180, 4);
    std::fill(white.data, white.data + size_t(320) * 180 * 4, static_cast<unsigned char>(255));
    std::string errors;
    auto panel = std::make_shared<Panel>("P1", 320, 180, nullptr);
    panel->setPreviewImageCompressed(white.compressJPEG(90));
    EXPECT_TRUE(panel->saveAs(errors, "P1", (folder + "/Panels/P1.zqn").toStdString(), false)) << errors;
    project.panelPushBack(panel);
    EXPECT_TRUE(project.save(errors, false, false)) << errors;
    return file;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Python that leaves a file behind when it runs.
QByteArray markerScript(const QString& marker)
{
    return ("open(r'" + marker + "', 'w').close()").toUtf8();
}

QString settingsFile(const QuarvelProcess& quarvel)
{
    return quarvel.configFolder() + "/org.quarvel.Quarvel.settings/Quarvel Ltd/Quarvel.ini";
}

// Each of the palette's tab files, beside the settings file.
QString tabFile(const QuarvelProcess& quarvel, int index)
{
    return quarvel.configFolder() + "/org.quarvel.Quarvel.scriptEditor_tab" + QString::number(index) + ".txt";
}

class ScriptPalettesProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_PROGRAM();
        QString reason;
        if (!AccessibleWidgets::canRun(reason))
            GTEST_SKIP() << reason.toStdString();
        ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    }

    // Starts the program with the project and waits for its window.
    void startWith(const std::string& project)
    {
        quarvel.start({QString::fromStdString(project)});
        ASSERT_TRUE(quarvel.pollUntil(
            [&] {
                const QStringList found = quarvel.visibleWindows("Story.zqz");
                window = found.isEmpty() ? QString() : found.first();
                return !window.isEmpty();
            },
            kTimeoutMs))
            << quarvel.standardError().toStdString();
        // The hints come with the first canvas, which a slow run lays out
        // well after the window shows: a hints window mapped meanwhile takes
        // the activation and closes whatever menu a road has just opened.
        ASSERT_TRUE(quarvel.pollUntil([&] { return quarvel.quickStartHintsClosed() > 0; }, kTimeoutMs))
            << quarvel.standardError().toStdString();
    }

    // The first showing object that matches, waited for.
    AccessibleWidget waitFor(const std::function<bool(const AccessibleWidget&)>& matches)
    {
        AccessibleWidget found;
        quarvel.pollUntil(
            [&] {
                const QList<AccessibleWidget> all = widgets.showing(quarvel.pid());
                const int at = findWidget(all, matches);
                if (at >= 0 && !all[at].extents.isEmpty())
                    found = all[at];
                return !found.extents.isEmpty();
            },
            kWidgetTimeoutMs);
        return found;
    }
    AccessibleWidget waitFor(const QString& name)
    {
        return waitFor([&](const AccessibleWidget& w) { return w.name.trimmed() == name; });
    }
    std::string describe() const { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); }

    // The registered palettes in the order both the Window menu and the
    // windows toolbar's palette menu list them, read from the Window menu,
    // whose entries are on the accessibility bus.
    QStringList paletteNames()
    {
        QStringList names;
        const AccessibleWidget menu = waitFor([](const AccessibleWidget& w) {
            return w.name == "Window" && w.role.contains("menu") && !w.role.contains("item ");
        });
        EXPECT_FALSE(menu.extents.isEmpty()) << describe();
        if (menu.extents.isEmpty())
            return names;
        quarvel.click(menu.extents.center());
        const AccessibleWidget first = waitFor([](const AccessibleWidget& w) {
            return w.name == "Asset Libraries" && w.role.contains("menu item");
        });
        EXPECT_FALSE(first.extents.isEmpty()) << describe();
        for (const AccessibleWidget& w : widgets.showing(quarvel.pid()))
            if (w.role.contains("menu item") && w.extents.left() == first.extents.left() &&
                w.extents.top() >= first.extents.top())
                names << w.name;
        quarvel.pressKey("Escape");
        return names;
    }

    // Shows a palette from the windows toolbar's palette menu (its "More"
    // button, the one just before the workspace box of the Canvas workspace)
    // and waits for one of its controls (for the menu to close without one).
    // The menu's entries are not on the accessibility bus (a tool button's
    // pop-up menu has no place in Qt's tree), so the palette is reached with
    // the arrow keys at its place in the list.
    void showFromPaletteMenu(const QString& palette, const QString& control)
    {
        const int place = int(paletteNames().indexOf(palette));
        ASSERT_GE(place, 0) << palette.toStdString() << "\n" << describe();
        const QStringList keys(place + 1, "Down");
        ASSERT_FALSE(waitFor([](const AccessibleWidget& w) {
                         return w.role == "combo box" && w.name == "Canvas Drawing";
                     }).extents.isEmpty())
            << describe();
        const QList<AccessibleWidget> all = widgets.showing(quarvel.pid());
        const int box = findWidget(
            all, [](const AccessibleWidget& w) { return w.role == "combo box" && w.name == "Canvas Drawing"; });
        int more = -1;
        for (int i = 0; i < box; ++i)
            if (all[i].role == "button menu" && all[i].name == "More")
                more = i;
        ASSERT_GE(more, 0) << describe();
        // The menu opens below the button: wait until that strip changes.
        const QRect button = all[more].extents;
        const QList<quint32> before = quarvel.screenRow(button.left(), button.bottom() + 12, 80);
        ASSERT_FALSE(before.isEmpty());
        quarvel.click(button.center());
        ASSERT_TRUE(quarvel.pollUntil(
            [&] { return quarvel.screenRow(button.left(), button.bottom() + 12, 80) != before; }, kWidgetTimeoutMs));
        for (const QString& key : keys)
            quarvel.pressKey(key);
        quarvel.pressKey("Return");
        ASSERT_TRUE(quarvel.pollUntil(
            [&] { return quarvel.screenRow(button.left(), button.bottom() + 12, 80) == before; }, kWidgetTimeoutMs));
        if (!control.isEmpty()) {
            ASSERT_FALSE(waitFor(control).extents.isEmpty()) << describe();
        }
    }
    void showScriptEditor() { showFromPaletteMenu("Script Editor", "Run"); }

    void screenshot(const QString& name) const
    {
        if (!qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS").isEmpty())
            QProcess::execute("import",
                              {"-window", "root", qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS") + "/" + name});
    }

    QuarvelProcess quarvel;
    AccessibleWidgets widgets;
    QString window;
};

} // namespace

TEST_F(ScriptPalettesProgramTest, OpeningAProjectRunsNoneOfTheTabFiles)
{
    const QString folder = quarvel.home() + "/Story";
    const std::string project = makeProject(folder);
    // Two tabs come back at the start, each with code that would leave a
    // file; so would a tab file beside the project.
    {
        QSettings settings(settingsFile(quarvel), QSettings::IniFormat);
        settings.setValue("App/settingsVersion", 600);
        settings.setValue("UI/Canvas/Script Editor/tabCount", 2);
    }
    const QStringList markers = {quarvel.home() + "/tab0-ran", quarvel.home() + "/tab1-ran",
                                 quarvel.home() + "/project-tab-ran"};
    ASSERT_TRUE(writeFile(tabFile(quarvel, 0), markerScript(markers[0])));
    ASSERT_TRUE(writeFile(tabFile(quarvel, 1), markerScript(markers[1])));
    ASSERT_TRUE(writeFile(folder + "/Story.scriptEditor_tab0.txt", markerScript(markers[2])));

    ASSERT_NO_FATAL_FAILURE(startWith(project));
    ASSERT_NO_FATAL_FAILURE(showScriptEditor());
    // The first tab's code is shown in the editor: the tab files were read.
    const AccessibleWidget editor =
        waitFor([&](const AccessibleWidget& w) { return w.text.contains(QString::fromUtf8(markerScript(markers[0]))); });
    EXPECT_FALSE(editor.extents.isEmpty()) << describe();
    screenshot("script-editor-tabs.png");

    quarvel.requestClose(window);
    if (quarvel.pollUntil([&] { return !quarvel.visibleWindows("Save changes").isEmpty(); }, 5000)) {
        const AccessibleWidget save = waitFor("Save");
        if (!save.extents.isEmpty())
            quarvel.click(save.extents.center());
    }
    EXPECT_TRUE(quarvel.waitForExit(kTimeoutMs));
    for (const QString& marker : markers)
        EXPECT_FALSE(QFileInfo::exists(marker)) << marker.toStdString() << "\n" << quarvel.standardError().toStdString();
    // Closing wrote the tab back as it was, unrun.
    QFile saved(tabFile(quarvel, 0));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), markerScript(markers[0]));
}

TEST_F(ScriptPalettesProgramTest, BothPalettesShowAndATypedScriptPrintsIntoTheOutputPane)
{
    const std::string project = makeProject(quarvel.home() + "/Story");
    ASSERT_NO_FATAL_FAILURE(startWith(project));

    // Colour Swatches starts as a page behind Colour Picker: its entry is
    // ticked, so the first choice takes it out of the dock and the second
    // shows it in a window of its own.
    ASSERT_NO_FATAL_FAILURE(showFromPaletteMenu("Colour Swatches", QString()));
    ASSERT_NO_FATAL_FAILURE(showFromPaletteMenu("Colour Swatches", "Swatch Library:"));
    screenshot("colour-swatches.png");
    ASSERT_NO_FATAL_FAILURE(showScriptEditor());
    ASSERT_TRUE(quarvel.pollUntil([&] { return !quarvel.visibleWindows("Script Editor").isEmpty(); }, kTimeoutMs))
        << describe();
    const QString scriptWindow = quarvel.visibleWindows("Script Editor").first();

    // The output pane comes first after the Run button, the editor next.
    const QList<AccessibleWidget> all = widgets.showing(quarvel.pid());
    const int run = findWidget(all, [](const AccessibleWidget& w) { return w.name.trimmed() == "Run"; });
    ASSERT_GE(run, 0) << describe();
    const auto isText = [](const AccessibleWidget& w) { return w.role == "text"; };
    const int output = findWidget(all, isText, run);
    ASSERT_GE(output, 0) << describe();
    const int editor = findWidget(all, isText, output);
    ASSERT_GE(editor, 0) << describe();
    // The bonus tools are not installed with the tree: their absence is no
    // error for the output pane, though loading them is on by default.
    EXPECT_FALSE(all[output].text.contains("BonusTools")) << all[output].text.toStdString();

    quarvel.click(all[editor].extents.center());
    quarvel.typeText(scriptWindow, "print(6 * 7)");
    ASSERT_FALSE(waitFor([](const AccessibleWidget& w) { return w.text == "print(6 * 7)"; }).extents.isEmpty())
        << describe();
    quarvel.click(all[run].extents.center());

    // The echoed code, then what it printed.
    const AccessibleWidget printed = waitFor([](const AccessibleWidget& w) {
        return w.role == "text" && w.text.contains("print(6 * 7)\n42");
    });
    screenshot("script-palettes.png");
    EXPECT_FALSE(printed.extents.isEmpty()) << describe() << quarvel.standardError().toStdString();
    EXPECT_EQ(printed.extents, all[output].extents);
    // The swatches are still on the screen beside the editor.
    const QList<AccessibleWidget> after = widgets.showing(quarvel.pid());
    EXPECT_GE(findWidget(after, [](const AccessibleWidget& w) { return w.name == "Swatch Library:"; }), 0)
        << describe();

    quarvel.requestClose(window);
    if (quarvel.pollUntil([&] { return !quarvel.visibleWindows("Save changes").isEmpty(); }, 5000)) {
        const AccessibleWidget save = waitFor("Save");
        if (!save.extents.isEmpty())
            quarvel.click(save.extents.center());
    }
    EXPECT_TRUE(quarvel.waitForExit(kTimeoutMs));
}

} // namespace ScriptPalettesProgramTestCases
