/*
 * Checks how the application object is built and deleted, how it loads plug-ins, that it refuses
 * an early quit, and how it passes interface changes on to the workspace and the palettes. The
 * lifecycle test runs in a child process, since it has to watch a destructor while this process
 * keeps its own g_customApplication. The palette tests register RecordingPalette objects that
 * write a line for each notification into a list, so order and number can be compared. The
 * registry lives in the shared application object, which is why the fixture empties it after each
 * test.
 */
#include "UI/QCustomApplication.h"

#include "Core/DLLoader.h"
#include "Core/Log.h"
#include "Core/ModelBaseParser.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "TestWorkspaceWidget.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QPaletteWidget.h"
#include "UI/Palettes/QPaletteWindow.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <sstream>

namespace QCustomApplicationTestCases {

namespace {

// Replaces every refresh by a line made of the palette's name and the kind of change, for example
// "Colour Picker tools". The list belongs to the test and has to outlive the palette.
class RecordingPalette : public QPaletteWidget {
public:
    RecordingPalette(QString name, std::vector<std::string>* heard) : m_name(std::move(name)), m_heard(heard) {}
    QString paletteName() const override { return m_name; }
    void updateUI_projectChanged() override { note("project"); }
    void updateUI_assetsChanged() override { note("assets"); }
    void updateUI_panelChanged() override { note("panel"); }
    void updateUI_canvasChanged() override { note("canvas"); }
    void updateUI_stageChanged() override { note("stage"); }
    void updateUI_stageSelectionChanged() override { note("selection"); }
    void updateUI_toolsChanged() override { note("tools"); }
    // A separate word for the general refresh, so it cannot be mistaken for one of the specific
    // ones.
    void updateUI() override { note("full"); }

private:
    void note(const char* what) { m_heard->push_back(m_name.toStdString() + " " + what); }
    QString m_name;
    std::vector<std::string>* m_heard;
};

// Registers palettes for one test and takes them out again.
class PaletteRegistryTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Windows are closed before the palettes are dropped, because closing them sends
        // notifications to the registered palettes.
        g_customApplication->closeAllPaletteWindows();
        // The accessor gives a const reference to the application's own map, so the cast reaches
        // the real registry. clear() forgets the pointers and the empty entries but deletes no
        // palette.
        auto& registry = const_cast<std::map<QString, QPaletteWidget*>&>(g_customApplication->paletteWidgets());
        registry.clear();
    }
    std::vector<std::string> heard;
};

// Captures the diagnostic stream for one scope.
class LogCapture {
public:
    // The old target is saved before out is redirected, so nested captures unwind in the right
    // order.
    LogCapture() : m_previous(out) { out = &m_stream; }
    // Without this, out would go on pointing at a stream that no longer exists.
    ~LogCapture() { out = m_previous; }
    std::string text() const { return m_stream.str(); }

private:
    std::ostream* m_previous;
    std::ostringstream m_stream;
};

} // namespace

TEST(QCustomApplicationTest, BuildsAndDeletesInOrder) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--application-lifecycle")});
    // A minute at most. False also covers a child that did not start, so the exit code is read
    // only after a real run.
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0);
    const QString log = QString::fromLocal8Bit(child.readAllStandardOutput());
    // Plug-ins in their order, by absolute path from the library folder,
    // then the resource folder; the object is Application::current() while
    // it lives and the destructor's two lines bracket its teardown.
    const QRegularExpression order(QStringLiteral(
        "Loading Dynamic Library: /[^\\n]*/lib/libQuarvelPluginPython\\.so\\n(.*\\n)*"
        "Loading Dynamic Library: /[^\\n]*/lib/libQuarvelPluginAlembic\\.so\\n(.*\\n)*"
        "Loading Dynamic Library: /[^\\n]*/lib/libQuarvelPluginUSD\\.so\\n(.*\\n)*"
        "\\+ Set resources data directory: [^\\n]*\\n(.*\\n)*"
        "current app\\n(.*\\n)*"
        "~QCustomApplication\\n(.*\\n)*"
        "~QCustomApplication DONE!\\n(.*\\n)*"
        "after none\\n"));
    // The pattern ends ~QCustomApplication with a newline, so the DONE! line cannot stand in for
    // the first one. Each library path must begin with a slash.
    EXPECT_TRUE(order.match(log).hasMatch()) << log.toStdString();
}

TEST(QCustomApplicationTest, PluginPathsAreAbsoluteOnly) {
    struct Row {
        const char* folder;
        const char* name;
        const char* expected;
    };
    // An empty result means refused. An accepted path is the folder, "/lib", the name and ".so". A
    // relative folder would make the result depend on the working directory, and a name with "../"
    // would leave the given folder, so both are turned down.
    const Row rows[] = {
        {"/opt/quarvel/lib", "QuarvelPluginUSD", "/opt/quarvel/lib/libQuarvelPluginUSD.so"},
        {"", "QuarvelPluginUSD", ""},
        {"lib", "QuarvelPluginUSD", ""},
        {"./lib", "QuarvelPluginUSD", ""},
        {"../lib", "QuarvelPluginUSD", ""},
        {"/opt/lib", "../evil", ""},
        {"/opt/lib", "", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(QCustomApplication::pluginLibraryPath(row.folder, row.name), row.expected)
            << row.folder << " " << row.name;
}

TEST(QCustomApplicationTest, LoaderRefusesRelativeFolderAndLoadsByAbsolutePath) {
    // The model parser test plug-in is built into the build's library folder.
    const std::string folder = std::string(QUARVEL_BINARY_DIR) + "/lib";
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(folder + "/libQuarvelTestModelParser.so")))
        << "the test plug-in QuarvelTestModelParser is not built";
    dlloader::DLLoader<ModelBaseParser> relative;
    // The refusal comes before anything is opened: the loader stays closed, and asking it for an
    // instance gives null.
    EXPECT_FALSE(QCustomApplication::openPlugin(relative, "lib", "QuarvelTestModelParser", "allocateParser",
                                                "deleterParser"));
    EXPECT_FALSE(relative.isOpen());
    EXPECT_EQ(relative.DLGetInstance(), nullptr);

    // Declared before the two instances and so destroyed after them. Their code lies in the
    // library that this loader opened.
    dlloader::DLLoader<ModelBaseParser> absolute;
    ASSERT_TRUE(QCustomApplication::openPlugin(absolute, folder, "QuarvelTestModelParser", "allocateParser",
                                               "deleterParser"));
    EXPECT_EQ(absolute.path(), folder + "/libQuarvelTestModelParser.so");
    std::shared_ptr<ModelBaseParser> first = absolute.DLGetInstance();
    std::shared_ptr<ModelBaseParser> second = absolute.DLGetInstance();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each request makes a new object, so parsers share no state through the loader.
    EXPECT_NE(first.get(), second.get());
    std::string errors;
    // A file that cannot be read gives null and a message that names the path.
    EXPECT_EQ(first->load("/nonexistent/model.obj", errors), nullptr);
    EXPECT_NE(errors.find("/nonexistent/model.obj"), std::string::npos);
}

TEST(QCustomApplicationTest, MissingPluginsGiveEmptyInstances) {
    // The Python and USD plug-ins are built beside the libraries; there is
    // no Alembic plug-in.
    EXPECT_NE(g_customApplication->scriptPythonInterpreter(), nullptr);
    // A plug-in that is not there leaves a null pointer and does not stop the application from
    // starting, so callers have to test for it.
    EXPECT_EQ(g_customApplication->modelAlembicExport(), nullptr);
    EXPECT_NE(g_customApplication->modelUSDExport(), nullptr);
}

TEST(QCustomApplicationTest, ServicesBeforeAnyUse) {
    // With no widget to ask, the ratio falls back to 1.
    EXPECT_EQ(QCustomApplication::devicePixelRatio(nullptr), 1.0f);
    // Width and height of -1 make a QSize invalid, which here stands for no expected size. The
    // object is shared by the whole run, so these values hold only while no other test has set
    // them.
    EXPECT_FALSE(g_customApplication->clipboardExpectedImageDimensions().isValid());
    EXPECT_EQ(g_customApplication->clipboardExpectedImageDimensions(), QSize(-1, -1));
    EXPECT_EQ(g_customApplication->clipboardImageOffset(), QPoint(0, 0));
    EXPECT_FALSE(g_customApplication->clipboardLastCopyIsImage());
    EXPECT_EQ(g_customApplication->appName(), QStringLiteral("Quarvel"));
    EXPECT_EQ(Application::current(), static_cast<Application*>(g_customApplication));
    EXPECT_EQ(g_customApplication->currentWorkspace(), nullptr);
    ASSERT_NE(g_customApplication->preferences(), nullptr);
    EXPECT_EQ(g_customApplication->preferences()->undoLimit(), 20);
    EXPECT_NE(g_customApplication->libAVMutex(), nullptr);
}

// The session may ask the application to quit before the interface exists:
// with no workspace to close the request is refused and nothing is torn down.
TEST(QCustomApplicationTest, QuitBeforeTheInterfaceIsRefused) {
    ASSERT_EQ(g_customApplication->currentWorkSpaceWidget(), nullptr);
    // The queue takes ownership of a posted event, hence the new. The event in the second half is
    // sent directly and can live on the stack.
    QCoreApplication::postEvent(g_customApplication, new QEvent(QEvent::Close));
    // Delivers just this pending event now, without running the event loop.
    QCoreApplication::sendPostedEvents(g_customApplication, QEvent::Close);
    EXPECT_FALSE(g_customApplication->isClosed());

    QEvent quit(QEvent::Close);
    // Accepted on purpose beforehand, so the false checked below can only come from the handler.
    quit.accept();
    // True says that the event was handled. The refusal is carried by the accepted flag alone.
    EXPECT_TRUE(QCoreApplication::sendEvent(g_customApplication, &quit));
    EXPECT_FALSE(quit.isAccepted());
    EXPECT_FALSE(g_customApplication->isClosed());
}

TEST_F(PaletteRegistryTest, NotificationsReachTheWorkspaceThenPalettesInNameOrder) {
    // Before there is a workspace a notification reaches only the palettes.
    RecordingPalette zeta(QStringLiteral("Undo History"), &heard);
    RecordingPalette alpha(QStringLiteral("Asset Libraries"), &heard);
    RecordingPalette picker(QStringLiteral("Colour Picker"), &heard);
    // No palette is registered yet, so none hears this.
    g_customApplication->updateUI_projectChanged();
    EXPECT_TRUE(heard.empty());

    // Registered as Undo, Asset, Colour but heard as Asset, Colour, Undo: the registry is a map
    // with the name as key, so its order is alphabetical.
    g_customApplication->addPaletteWidget(&zeta);
    g_customApplication->addPaletteWidget(&alpha);
    g_customApplication->addPaletteWidget(&picker);
    QWorkspaceWindow window;
    // Constructing the workspace is enough to make it the one that is notified.
    TestWorkspaceWidget workspace(&window);

    g_customApplication->updateUI_projectChanged();
    EXPECT_EQ(workspace.heard, std::vector<std::string>{"workspace project"});
    EXPECT_EQ(heard, (std::vector<std::string>{"Asset Libraries project", "Colour Picker project",
                                               "Undo History project"}));

    heard.clear();
    workspace.heard.clear();
    // A current-colour change: the colour picker (as a tools change), then
    // the workspace, nobody else.
    heard.clear();
    // The picker and the workspace write to different lists here, so these checks prove who hears
    // the change but not who hears it first.
    g_customApplication->updateUI_currentColorChanged();
    EXPECT_EQ(heard, std::vector<std::string>{"Colour Picker tools"});
    EXPECT_EQ(workspace.heard, std::vector<std::string>{"workspace colour"});
}

TEST_F(PaletteRegistryTest, WorkspaceHearsFirst) {
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    // Palette and workspace write into the same list, since two lists could not show which of them
    // came first.
    RecordingPalette palette(QStringLiteral("Asset Libraries"), &workspace.heard);
    g_customApplication->addPaletteWidget(&palette);
    g_customApplication->updateUI_panelChanged();
    EXPECT_EQ(workspace.heard, (std::vector<std::string>{"workspace panel", "Asset Libraries panel"}));
}

TEST_F(PaletteRegistryTest, AbsentNamesBecomeEmptyEntriesThatFanOutsSkip) {
    RecordingPalette palette(QStringLiteral("Canvas Tools"), &heard);
    g_customApplication->addPaletteWidget(&palette);
    // Looking up an unknown name is not free of effects: it adds an entry with a null pointer, so
    // code that walks the map must expect nulls.
    EXPECT_EQ(g_customApplication->paletteWidget(QStringLiteral("Nope")), nullptr);
    EXPECT_EQ(g_customApplication->paletteWidgets().count(QStringLiteral("Nope")), 1u);

    // No colour picker: an empty entry is added, and the panel fan-out then
    // names it as missing.
    g_customApplication->updateUI_currentColorChanged();
    EXPECT_TRUE(heard.empty());
    // Capture starts after the colour change, so the text holds only what the panel notification
    // logs.
    LogCapture log;
    g_customApplication->updateUI_panelChanged();
    EXPECT_EQ(heard, std::vector<std::string>{"Canvas Tools panel"});
    EXPECT_NE(log.text().find("!! PaletteWidget Missing! Colour Picker\n"), std::string::npos);
    EXPECT_NE(log.text().find("!! PaletteWidget Missing! Nope\n"), std::string::npos);
}

TEST_F(PaletteRegistryTest, PaletteWindowsAreFoundByBracedUuid) {
    auto* tabs = new QPaletteTabWidget();
    RecordingPalette palette(QStringLiteral("Canvas Layers"), &heard);
    RecordingPalette elsewhere(QStringLiteral("Stage Tools"), &heard);
    g_customApplication->addPaletteWidget(&palette);
    // Being registered is not being visible: the palette must also sit in a registered window.
    EXPECT_FALSE(g_customApplication->paletteWidgetVisible(&palette));

    tabs->addPage(&palette);
    QPaletteWindow* window = g_customApplication->createPaletteWindow(tabs);
    ASSERT_NE(window, nullptr);
    // Braces and lower-case hex digits are part of the key, so a uuid written another way would
    // not find the window.
    const QRegularExpression braced(
        QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
    EXPECT_TRUE(braced.match(window->uuid()).hasMatch()) << window->uuid().toStdString();
    EXPECT_EQ(g_customApplication->paletteWindow(window->uuid()), window);
    EXPECT_EQ(tabs->parentPaletteWindow(), window);
    EXPECT_TRUE(g_customApplication->paletteWidgetVisible(&palette));
    EXPECT_FALSE(g_customApplication->paletteWidgetVisible(&elsewhere));
    EXPECT_FALSE(g_customApplication->paletteWidgetVisible(nullptr));

    // Reuse returns the registered window whatever tab group is passed.
    EXPECT_EQ(g_customApplication->createPaletteWindow(nullptr, window->uuid().toStdString(), true), window);
    EXPECT_EQ(g_customApplication->paletteWindows().size(), 1u);
    // An unknown uuid with no tab group gives nothing to build a window from, so the result is
    // null.
    EXPECT_EQ(g_customApplication->createPaletteWindow(nullptr, "{00000000-0000-0000-0000-000000000001}", false),
              nullptr);

    // An unknown uuid is kept as an empty entry; closing all empties the registry.
    EXPECT_EQ(g_customApplication->paletteWindow(QStringLiteral("{unknown}")), nullptr);
    g_customApplication->closeAllPaletteWindows();
    EXPECT_TRUE(g_customApplication->paletteWindows().empty());
    // The palette is still on its tab page here. It counts as hidden because its window has left
    // the registry.
    EXPECT_FALSE(g_customApplication->paletteWidgetVisible(&palette));
    // The palette is a local variable. It leaves the tab group before the window goes, because a
    // widget deletes its children and must not delete this one.
    tabs->removePage(&palette);
    // Closing took the window out of the registry but did not delete it, so the test has to.
    delete window;
}

TEST_F(PaletteRegistryTest, ClosingEveryWindowRefreshesTheInterfaceOnceAfterTheLast) {
    std::vector<std::unique_ptr<RecordingPalette>> palettes;
    std::vector<QPaletteWindow*> windows;
    for (const char* name : {"Canvas Layers", "Stage Tools", "Panel Notes"}) {
        palettes.push_back(std::make_unique<RecordingPalette>(QString::fromLatin1(name), &heard));
        g_customApplication->addPaletteWidget(palettes.back().get());
        auto* tabs = new QPaletteTabWidget();
        tabs->addPage(palettes.back().get());
        windows.push_back(g_customApplication->createPaletteWindow(tabs));
        ASSERT_NE(windows.back(), nullptr);
    }
    // Compares whole lines and reads heard by reference, so it keeps working after the list is
    // cleared.
    const auto count = [&](const std::string& line) { return std::count(heard.begin(), heard.end(), line); };

    // One window closed on its own refreshes the interface at once.
    windows[2]->close();
    EXPECT_EQ(count("Canvas Layers project"), 1);
    EXPECT_EQ(count("Stage Tools tools"), 1);

    heard.clear();
    g_customApplication->closeAllPaletteWindows();
    EXPECT_TRUE(g_customApplication->paletteWindows().empty());
    // Panel Notes is expected too, although its window was closed earlier: registration decides
    // who hears a change, not visibility.
    for (const char* name : {"Canvas Layers", "Stage Tools", "Panel Notes"}) {
        EXPECT_EQ(count(std::string(name) + " project"), 1) << name;
        EXPECT_EQ(count(std::string(name) + " tools"), 1) << name;
    }
    // Three palettes with two lines each, project and tools, make 6. A refresh after each of the
    // two remaining windows would make 12.
    EXPECT_EQ(heard.size(), 6u);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // The palettes belong to the unique_ptr list, so each is taken out of its tab group before
        // its window is deleted. Otherwise it could be deleted twice.
        windows[i]->tabWidget()->removePage(palettes[i].get());
        delete windows[i];
    }
}

} // namespace QCustomApplicationTestCases
