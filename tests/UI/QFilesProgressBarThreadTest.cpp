/*
 * Runs the jobs that save, copy, open, merge, rename and import project files, on real projects in
 * the fixture's folder, then compares the disk, the project in memory and the message boxes shown.
 * Most tests go through the workspace as a user action would; some run a job directly under its
 * progress dialog to read its errors and panels. The boxes gather in one shared list, so a test
 * clears it before the step it wants to judge. Full disks are played by a file size limit held for
 * one block, and refused folders by swapping the application's file access object, which TearDown
 * puts back.
 */
#include "UI/QFilesProgressBarThread.h"

#include "FileSizeLimit.h"
#include "PanelProjectFixture.h"
#include "TestFileAccessUtils.h"
#include "UI/Dialogs/QProgressBarDialog.h"
#include "UI/QExportProgressBarThread.h"
#include "UI/QFileAccessUtils.h"

#include "Core/Canvas.h"
#include "Core/Layer.h"

#include <QDir>
#include <QProcess>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

namespace QFilesProgressBarThreadTestCases {

namespace {

namespace fs = std::filesystem;

// Makes the parent folders as needed and replaces an existing file. The unnamed stream closes at
// the end of its statement, so the text is on disk when the function returns.
void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A file that cannot be opened reads as an empty string, so comparing with text that is not empty
// also shows that the file exists.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Adds to the project fixture a way to have folder access refused. The access object belongs to
// the whole application, so the two flags record what has to be put back for the tests that
// follow.
class QFilesProgressBarThreadTest : public PanelProjectFixture {
protected:
    void TearDown() override
    {
        // The application's own access object holds no state: a fresh one
        // stands for it again.
        if (replacedAccess)
            g_customApplication->setFileAccess(hadAccess ? std::make_shared<QFileAccessUtils>() : nullptr);
        PanelProjectFixture::TearDown();
    }
    void refuseFolders()
    {
        // Must be read before the replacement below, or it would record the test's own object. For
        // the same reason a test calls this at most once.
        hadAccess = g_customApplication->fileAccess() != nullptr;
        replacedAccess = true;
        auto access = std::make_shared<TestFileAccessUtils>();
        access->allow = false;
        g_customApplication->setFileAccess(access);
    }
    fs::path root() const { return fs::path(folder.path().toStdString()); }
    bool hadAccess = false;
    bool replacedAccess = false;
};

} // namespace

// Copies a tree that holds ordinary files, a link to a file and a link to a folder, both leading
// outside it, onto a destination that already has one of the files.
TEST_F(QFilesProgressBarThreadTest, CopyPathSkipsLinksAndStaysInsideTheSourceTree)
{
    const fs::path source = root() / "source";
    const fs::path outside = root() / "secret";
    writeFile(source / "a.txt", "a");
    writeFile(source / "sub" / "b.txt", "b");
    writeFile(outside / "key.txt", "private");
    fs::create_symlink(outside / "key.txt", source / "link.txt");
    fs::create_directory_symlink(outside, source / "linked");
    const fs::path destination = root() / "copy";
    writeFile(destination / "a.txt", "kept");

    // A file already at the destination is kept, and keeping it is no failure.
    EXPECT_TRUE(copyPath(QString::fromStdString(source.string()), QString::fromStdString(destination.string())));
    EXPECT_EQ(readFile(destination / "sub" / "b.txt"), "b");
    EXPECT_EQ(readFile(destination / "a.txt"), "kept");
    // exists follows links, and both targets are there, so a link copied as a link would be
    // noticed as well as a copy of what it points to.
    EXPECT_FALSE(fs::exists(destination / "link.txt"));
    EXPECT_FALSE(fs::exists(destination / "linked"));
    // A missing source copies nothing and is no failure.
    EXPECT_TRUE(copyPath(QString::fromStdString((root() / "none").string()),
                         QString::fromStdString((root() / "copy2").string())));
}

// Marks two panels of four and the project as changed. Afterwards every panel is checked, not just
// the marked ones, so a save that left another panel marked would fail too.
TEST_F(QFilesProgressBarThreadTest, SaveAllWritesEveryChangedPanel)
{
    makeProject(4);
    project()->panel(size_t(1))->setChangedSinceSave(true);
    project()->panel(size_t(3))->setChangedSinceSave(true);
    project()->setChangedSinceSave(true);
    ASSERT_TRUE(workspace.saveAll(false, false));
    for (const auto& panel : project()->panels())
        EXPECT_FALSE(panel->changedSinceSave());
    EXPECT_FALSE(project()->changedSinceSave());
}

// The names moved into the watched folders, in the order the system saw
// them: every save puts its finished file in place by a rename.
class RenameWatch {
public:
    // Owns the inotify descriptor and closes it in the destructor. Non-blocking, so that reading
    // an empty queue ends the loop in moved() instead of waiting for an event that may never come.
    explicit RenameWatch(const std::vector<fs::path>& folders) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Only renames into a folder are asked for, so creating and writing a temporary file gives
        // no event. A folder that cannot be watched is stored under the key -1, which watching()
        // looks for.
        for (const fs::path& folder : folders)
            m_folders[inotify_add_watch(m_fd, folder.c_str(), IN_MOVED_TO)] = folder;
    }
    ~RenameWatch() { ::close(m_fd); }
    bool watching() const { return m_fd >= 0 && !m_folders.count(-1); }
    // Empties the queue: a second call returns only what has happened since the first. The order
    // is that of the kernel's events, across all the watched folders.
    std::vector<fs::path> moved()
    {
        std::vector<fs::path> out;
        // Aligned for the event structure, as the bytes are read through a pointer to it below.
        alignas(inotify_event) char buffer[1 << 16];
        ssize_t got;
        while ((got = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // An event about the watch itself has no name and is passed over. Where there is a
                // name it is padded with zero bytes, so it is read as a C string and len is used
                // only to step on.
                if (event->len > 0)
                    out.push_back(m_folders[event->wd] / event->name);
                // Events vary in length: the fixed header plus the padded name. One read can
                // return several, and the kernel does not split one between two reads.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return out;
    }

private:
    int m_fd;
    std::map<int, fs::path> m_folders;
};

// A nearly full disk: three New Panels and a Save All find no room for a
// panel file, though the small project file would fit. The project file
// is replaced only once every panel it names is on disk, after them.
TEST_F(QFilesProgressBarThreadTest, SaveAllWritesTheProjectFileLastAndNotAtAllAfterAFailedPanel)
{
    makeProject(1);
    const fs::path projectFile = project()->currentFilePath();
    const fs::path panels = root() / "Story" / "Panels";
    // The old bytes serve twice: to prove the file untouched after the failed save, and to set the
    // size limit.
    const std::string before = readFile(projectFile);
    ASSERT_FALSE(before.empty());
    // New panels take the template's long notes: every panel file is
    // several times the project file.
    {
        Panel defaults("Default", 32, 16, nullptr);
        // Varied letters, as a run of one letter would shrink to almost nothing if the notes were
        // compressed. The generator's arithmetic is unsigned, so its overflow wraps by definition,
        // and the fixed seed gives the same text on every run.
        std::string notes(6000, 'a');
        unsigned seed = 7;
        for (char& c : notes)
            c = char('a' + (seed = seed * 1103515245u + 12345u) % 26u);
        defaults.setNotesText(notes);
        std::string errors;
        ASSERT_TRUE(defaults.saveAs(errors, "Default",
                                    (projectFile.parent_path() / project()->defaultPanelFilePath()).string(), false))
            << errors;
    }
    // Twice the old project file: a project file naming a few more panels still fits, a panel file
    // with the long notes does not. Both halves are confirmed at the end, where the sizes are
    // compared with this limit.
    const rlim_t limit = rlim_t(2 * before.size());
    {
        // The limit holds to the end of this block, so the checks and the successful save after it
        // run with room again.
        FileSizeLimit full(limit);
        ASSERT_TRUE(full.set());
        ASSERT_TRUE(manager()->newPanel(project()->panel(size_t(0)), PanelIncrementPanel, false, false, true));
        // The writer's failure is kept for the next New Panel to say.
        manager()->settlePanelWrites();
        EXPECT_TRUE(boxes.empty());
        // Two more panels after the first new one, which makes four with the original.
        for (size_t i = 1; i < 3; ++i)
            ASSERT_TRUE(manager()->newPanel(project()->panel(i), PanelIncrementPanel, false, false, true));
        ASSERT_FALSE(boxes.empty());
        // The three parts are joined because the test does not depend on which part of the box
        // carries the message.
        const QString said = boxes.front().text + boxes.front().informativeText + boxes.front().detailedText;
        EXPECT_TRUE(said.contains(QString::fromStdString("Error occurred saving Panel file to disk. '" +
                                                         project()->panel(size_t(1))->currentFilePath() +
                                                         "': File too large.")))
            << said.toStdString();
        // Leaves only what Save All says, so that one box can be required below.
        boxes.clear();
        EXPECT_FALSE(workspace.saveAll(false, false));
    }
    ASSERT_EQ(project()->panelCount(), 4u);
    // Compared inside EXPECT_TRUE, so that a failure does not print the contents of both files.
    EXPECT_TRUE(readFile(projectFile) == before) << "the old project file is as it was";
    EXPECT_TRUE(project()->changedSinceSave());
    for (size_t i = 1; i < 4; ++i) {
        // The panels must stay marked as changed, or the later Save All would have no reason to
        // write them and the work would be lost.
        EXPECT_TRUE(project()->panel(i)->changedSinceSave()) << i;
        EXPECT_FALSE(fs::exists(project()->panel(i)->currentFilePath())) << i;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().title, "Error");
    EXPECT_TRUE(boxes.back().text.contains("File too large")) << boxes.back().text.toStdString();

    // With room, the panels go first and the project file last.
    RenameWatch watch({projectFile.parent_path(), panels});
    ASSERT_TRUE(watch.watching());
    ASSERT_TRUE(workspace.saveAll(false, false));
    const std::vector<fs::path> moved = watch.moved();
    ASSERT_FALSE(moved.empty());
    // With the project file last and, by the next check, renamed just once, every panel's rename
    // must have come before it.
    EXPECT_EQ(moved.back(), projectFile);
    EXPECT_EQ(std::count(moved.begin(), moved.end(), projectFile), 1);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(std::count(moved.begin(), moved.end(), fs::path(project()->panel(i)->currentFilePath())), 1) << i;
    // The project file would have fitted under the limit: the old order
    // would have replaced it with one naming panels that were not there.
    EXPECT_LT(fs::file_size(projectFile), limit);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_GT(fs::file_size(project()->panel(i)->currentFilePath()), limit) << i;
    // Reads the project into a fresh object, so the count and the paths come from the file and not
    // from what is still in memory.
    Project reread(1920, 1080);
    reread.setCurrentFilePath(projectFile.string());
    std::string errors;
    ASSERT_TRUE(reread.load(errors, nullptr)) << errors;
    EXPECT_EQ(reread.panelCount(), 4u);
    for (const auto& panel : reread.panels())
        EXPECT_TRUE(fs::exists(panel->currentFilePath())) << panel->currentFilePath();
}

// A save refused access to the folder has to report it and leave both the project and the panel
// marked as changed, so that a later save still writes them.
TEST_F(QFilesProgressBarThreadTest, SaveAllWithARefusedFolderFailsAndKeepsTheChanges)
{
    makeProject(2);
    project()->panel(size_t(1))->setChangedSinceSave(true);
    project()->setChangedSinceSave(true);
    refuseFolders();
    EXPECT_FALSE(workspace.saveAll(false, false));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().title, "Error");
    // Only the start of the text is compared, so the message may go on to give details.
    EXPECT_TRUE(boxes.back().text.startsWith(QSaveAllProgressBarThread::kFolderRefused));
    EXPECT_TRUE(project()->changedSinceSave());
    EXPECT_TRUE(project()->panel(size_t(1))->changedSinceSave());
}

TEST_F(QFilesProgressBarThreadTest, SaveAllAsWritesTheNewFolderAndCopiesTheTrees)
{
    makeProject(3);
    const fs::path oldFolder = fs::path(project()->currentFilePath()).parent_path();
    // Two folders deep, so the copy has to descend and not just take the files at the top.
    writeFile(oldFolder / project()->localAssetsFilePath() / "tex" / "wood.png", "wood");
    // The target exists on the system, so the exists check at the end would see the link if it had
    // been copied.
    fs::create_symlink("/etc/passwd", oldFolder / project()->localAssetsFilePath() / "passwd");
    const fs::path parent = root() / "elsewhere";
    fs::create_directories(parent);
    ASSERT_TRUE(workspace.saveAllAs(QString::fromStdString(parent.string()), "Copy"));
    const fs::path newFolder = parent / "Copy";
    // After a successful Save As the open project is the copy: its path has moved, and the panel
    // checks below look in the new folder.
    EXPECT_EQ(project()->currentFilePath(), (newFolder / "Copy.zqz").string());
    EXPECT_TRUE(fs::exists(newFolder / "Copy.zqz"));
    for (const auto& panel : project()->panels())
        EXPECT_TRUE(fs::exists(newFolder / project()->panelFilePath() / (panel->name() + ".zqn"))) << panel->name();
    EXPECT_TRUE(fs::exists(newFolder / project()->panelFilePath() / project()->wasteBinFilePath()));
    EXPECT_EQ(readFile(newFolder / project()->localAssetsFilePath() / "tex" / "wood.png"), "wood");
    EXPECT_FALSE(fs::exists(newFolder / project()->localAssetsFilePath() / "passwd"));
}

// Copying a project that has just been saved must be silent, including the copy of its waste bin.
TEST_F(QFilesProgressBarThreadTest, SaveAllAsOfASavedProjectWarnsOfNothing)
{
    makeProject(2);
    ASSERT_TRUE(workspace.saveAll(false, false));
    const fs::path wasteBin = fs::path(project()->currentFilePath()).parent_path() / project()->panelFilePath() /
                              project()->wasteBinFilePath();
    // Guards the test itself: with an empty waste bin there would be no record to copy and no
    // message to be wrong about.
    ASSERT_FALSE(fs::is_empty(wasteBin)) << "the saved project has a waste bin record to copy";
    boxes.clear();
    const fs::path parent = root() / "elsewhere";
    fs::create_directories(parent);
    ASSERT_TRUE(workspace.saveAllAs(QString::fromStdString(parent.string()), "Copy"));
    // Adds a failure for each box with its title and text, which says more than a wrong count
    // would.
    for (const auto& box : boxes)
        ADD_FAILURE() << box.title.toStdString() << ": " << box.text.toStdString();
}

namespace {

// Every regular file under the folder with its bytes.
std::map<std::string, std::string> filesUnder(const fs::path& folder)
{
    // A snapshot from path to bytes: comparing two of them shows a file that was added, removed or
    // altered. Folders do not appear, so an empty one goes unnoticed, and the iterator does not
    // enter linked folders.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().string()] = readFile(entry.path());
    return files;
}

} // namespace

// Tries Save As at two points of failure, during the panels and at the project file, and demands
// the same result from both: project, panels and old folder as they were, and nothing left of the
// copy.
TEST_F(QFilesProgressBarThreadTest, FailedSaveAllAsOnAFullDiskLeavesTheProjectWhereItWas)
{
    makeProject(3);
    // Long notes make the project file the largest, so that one limit lets
    // the panels be written and stops the project file.
    std::string notes(20000, 'a');
    unsigned seed = 1;
    for (char& c : notes)
        c = char('a' + (seed = seed * 1103515245u + 12345u) % 26u);
    project()->projectNotes() = notes;
    project()->setChangedSinceSave(true);
    // Puts the long notes on disk first, so the snapshot and the sizes measured below describe a
    // fully saved project.
    ASSERT_TRUE(workspace.saveAll(false, false));
    const std::string oldFile = project()->currentFilePath();
    const fs::path oldFolder = fs::path(oldFile).parent_path();
    const std::map<std::string, std::string> before = filesUnder(oldFolder);
    // Remembered now because Save As gives the panels new paths; a failure has to bring back
    // exactly these.
    std::vector<std::string> panelFiles;
    for (const auto& panel : project()->panels())
        panelFiles.push_back(panel->currentFilePath());
    uintmax_t smallestPanel = UINTMAX_MAX, largestPanel = 0;
    for (const std::string& file : panelFiles) {
        smallestPanel = std::min(smallestPanel, fs::file_size(file));
        largestPanel = std::max(largestPanel, fs::file_size(file));
    }
    const uintmax_t projectSize = fs::file_size(oldFile);

    // Below every panel file; and, when the project file is the larger,
    // between the two, so that the panels are written and the project
    // file is not.
    ASSERT_GT(projectSize, largestPanel + 100);
    // At half the smallest panel no panel can be written. At 50 bytes above the largest they all
    // can, and the project file is the one that fails.
    const std::vector<rlim_t> limits{rlim_t(smallestPanel / 2), rlim_t(largestPanel + 50)};
    const fs::path parent = root() / "elsewhere";
    fs::create_directories(parent);
    for (const rlim_t limit : limits) {
        SCOPED_TRACE(limit);
        // Each round sets different notes, so the text read back at the end shows which round's
        // changes were saved.
        for (const auto& panel : project()->panels())
            panel->setNotesText("changed " + std::to_string(limit));
        boxes.clear();
        // Starts as true, so only a real false from Save As satisfies the check after the block.
        bool saved = true;
        {
            FileSizeLimit full(limit);
            ASSERT_TRUE(full.set());
            saved = workspace.saveAllAs(QString::fromStdString(parent.string()), "Copy");
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(project()->currentFilePath(), oldFile);
        for (size_t i = 0; i < panelFiles.size(); ++i) {
            // The first panels may already have been written at their new places when the failure
            // comes, so their paths must be turned back as well as the project's.
            EXPECT_EQ(project()->panel(i)->currentFilePath(), panelFiles[i]);
            EXPECT_TRUE(project()->panel(i)->changedSinceSave());
        }
        EXPECT_FALSE(fs::exists(parent / "Copy")) << "what was written of the copy is left";
        EXPECT_EQ(filesUnder(oldFolder), before);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.back().title, "Error");
        const QString shown = boxes.back().text + boxes.back().informativeText + boxes.back().detailedText;
        EXPECT_TRUE(shown.contains("File too large")) << shown.toStdString();
        // The message has to name the file in the new folder that failed, not its source.
        EXPECT_TRUE(shown.contains("elsewhere/Copy/")) << shown.toStdString();
    }

    // With room again, Save writes the original files, and the copy can be
    // made in full.
    ASSERT_TRUE(workspace.saveAll(false, false));
    Panel reread;
    reread.setCurrentFilePath(panelFiles.front());
    std::string errors;
    // Reading the header is enough to get the notes.
    ASSERT_TRUE(reread.loadHeader(errors)) << errors;
    // The notes of the last round, set while the limit was largest + 50: failed attempts did not
    // cost the user the change.
    EXPECT_EQ(reread.notesText(), "changed " + std::to_string(limits.back()));
    // The same name works again, since the failed attempts left no folder of that name behind.
    ASSERT_TRUE(workspace.saveAllAs(QString::fromStdString(parent.string()), "Copy"));
    EXPECT_EQ(project()->currentFilePath(), (parent / "Copy" / "Copy.zqz").string());
}

TEST_F(QFilesProgressBarThreadTest, SaveOnAFullDiskNamesEachFileAndItsReasonInOneShortBox)
{
    makeProject(12);
    ASSERT_TRUE(workspace.saveAll(false, false));
    // Taken after a complete save. The limited save must leave these exact bytes, with no
    // shortened panel and no stray temporary file.
    const std::map<std::string, std::string> before =
        filesUnder(fs::path(project()->currentFilePath()).parent_path());
    for (const auto& panel : project()->panels())
        panel->setNotesText("changed");
    boxes.clear();
    bool saved = true;
    {
        // 64 bytes is less than any panel file needs, so all twelve writes fail.
        FileSizeLimit full(64);
        ASSERT_TRUE(full.set());
        saved = workspace.saveAll(false, false);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(filesUnder(fs::path(project()->currentFilePath()).parent_path()), before);
    ASSERT_EQ(boxes.size(), 1u);
    const TestWorkspaceWidget::Box& box = boxes.back();
    // One line a panel, each naming its file and the reason: twelve fit.
    EXPECT_EQ(box.text.count('\n'), 12) << box.text.toStdString();
    EXPECT_TRUE(box.detailedText.isEmpty());
    for (const auto& panel : project()->panels())
        EXPECT_TRUE(box.text.contains(QString::fromStdString("Error occurred saving Panel file to disk. '" +
                                                             panel->currentFilePath() + "': File too large.\n")))
            << box.text.toStdString();
}

// Saves onto a full disk and an export into a folder that cannot be made:
// each failure is one line naming its file and the system's reason, so the
// count the message gives is the count of failures.
TEST_F(QFilesProgressBarThreadTest, FailuresNameTheirFileAndReasonAndAreCountedOneLineEach)
{
    // Chosen above 19, the largest number of errors the summary is expected to list in full, so
    // the two save cases give a count and the export case gives its text.
    const int panels = 25;
    makeProject(panels);
    ASSERT_TRUE(workspace.saveAll(false, false));
    const fs::path elsewhere = root() / "elsewhere";
    fs::create_directories(elsewhere);
    // A file where the export's parent folder should be: no folder can be
    // made in it, for root as for anyone.
    writeFile(root() / "plain-file", "x");
    const std::string saveText = "Error occurred saving Panel file to disk. '";
    struct Case {
        const char* name;
        // Runs the job and returns its error text. The lambdas capture the test's locals by
        // reference and are called in the order of the table, while those are still alive.
        std::function<std::string()> run;
        int errors;
        // Each error line starts with this and ends with the reason.
        std::string start;
        std::string reason;
    };
    // Runs the job as the application does, under its progress dialog, and hands back its errors.
    // The dialog is local to this call and so is gone before the job it refers to.
    auto underSheet = [&](QProgressBarThread& job) {
        QProgressBarDialog dialog(&workspace, &job, "Job");
        dialog.exec();
        EXPECT_FALSE(job.success());
        return job.errors();
    };
    const Case cases[] = {
        {"save all on a full disk",
         [&] {
             for (const auto& panel : project()->panels())
                 panel->setNotesText("changed");
             QSaveAllProgressBarThread job(&workspace);
             // Declared after the job, so the limit is lifted before the job is destroyed.
             FileSizeLimit full(64);
             EXPECT_TRUE(full.set());
             return underSheet(job);
         },
         panels, saveText + (root() / "Story" / "Panels").string(), "': File too large."},
        {"save as on a full disk",
         [&] {
             QSaveAllAsProgressBarThread job(&workspace, QString::fromStdString(elsewhere.string()), "Copy");
             FileSizeLimit full(64);
             EXPECT_TRUE(full.set());
             return underSheet(job);
         },
         panels, saveText + (elsewhere / "Copy" / "Panels").string(), "': File too large."},
        {"export into a folder that cannot be made",
         [&] {
             // The parent directory given here is a plain file. Making a folder inside it fails
             // with ENOTDIR whatever the user's rights, so the test gives the same result for
             // root.
             ExportSettings settings;
             settings.parentDirectory = (root() / "plain-file").string();
             settings.directoryName = "Export";
             settings.exportProjectXML = true;
             QExportProgressBarThread job(&workspace, settings);
             return underSheet(job);
         },
         1, std::string(QExportProgressBarThread::kCouldNotWrite) + " \"" + (root() / "plain-file").string() + "\"",
         ": " + std::string(std::strerror(ENOTDIR)) + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string errors = c.run();
        int lines = 0;
        // Cuts the text at its line breaks. Text after the last break is not counted, so an error
        // without one shows up as a wrong total.
        for (size_t at = 0, end; (end = errors.find('\n', at)) != std::string::npos; at = end + 1, ++lines) {
            const std::string line = errors.substr(at, end - at);
            EXPECT_EQ(line.rfind(c.start, 0), 0u) << line;
            EXPECT_GE(line.size(), c.reason.size());
            // The min keeps the subtraction from wrapping below zero when a line is shorter than
            // the reason; such a line then fails the comparison.
            EXPECT_EQ(line.substr(line.size() - std::min(line.size(), c.reason.size())), c.reason) << line;
        }
        EXPECT_EQ(lines, c.errors) << errors;
        const QProgressBarThread::ErrorSummary summary = QProgressBarThread::summariseErrors("Heading", errors);
        // More than 19 errors are summarised by number, as in "25 errors were encountered."; the
        // single export error is shown as it is.
        if (c.errors > 19)
            EXPECT_EQ(summary.informativeText, std::to_string(c.errors) + " errors were encountered.");
        else
            EXPECT_EQ(summary.informativeText, errors);
    }
}

TEST_F(QFilesProgressBarThreadTest, SaveAllAsIntoARefusedFolderChangesNothing)
{
    makeProject(2);
    const std::string path = project()->currentFilePath();
    // Cleared so that a failed Save As that marked the project as changed would be seen below.
    project()->setChangedSinceSave(false);
    refuseFolders();
    EXPECT_FALSE(workspace.saveAllAs(QString::fromStdString((root() / "elsewhere").string()), "Copy"));
    EXPECT_EQ(project()->currentFilePath(), path);
    EXPECT_FALSE(project()->changedSinceSave());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().title, "Error");
}

// Goes through close and open, then tries a file that cannot be read as a project. The names in
// their order are what has to survive the first round trip.
TEST_F(QFilesProgressBarThreadTest, OpeningAProjectRunsTheJobAndInstallsTheManager)
{
    makeProject(3);
    const std::string path = project()->currentFilePath();
    const std::vector<std::string> before = names();
    ASSERT_TRUE(workspace.closeProject(false, false));
    ASSERT_TRUE(workspace.openProject(path, true));
    ASSERT_NE(manager(), nullptr);
    EXPECT_EQ(names(), before);
    // Closed before the bad file is tried, so the null project at the end shows that the failed
    // open installed nothing, and not that an old project was removed.
    workspace.closeProject(false, false);
    // A file that is not a project fails and leaves no project open.
    writeFile(root() / "broken.zqz", "not a project");
    EXPECT_FALSE(workspace.openProject((root() / "broken.zqz").string(), true));
    EXPECT_EQ(project(), nullptr);
}

TEST_F(QFilesProgressBarThreadTest, OpeningAProjectRemovesTheTemporaryFilesAKillLeft)
{
    makeProject(2);
    // All the paths are worked out while the project is open, as they come from it and it is
    // closed before the leftovers are planted.
    const fs::path file = project()->currentFilePath();
    const fs::path panels = file.parent_path() / project()->panelFilePath();
    const fs::path panelFile = project()->panel(size_t(0))->currentFilePath();
    const fs::path wasteBin = panels / project()->wasteBinFilePath();
    const fs::path assets = file.parent_path() / project()->localAssetsFilePath();
    ASSERT_TRUE(workspace.closeProject(false, false));
    // A cut-short panel copy and an empty project copy are ours; a folder
    // and a file of another kind with the same suffix are not.
    writeFile(panels / (panelFile.filename().string() + ".temp"), "partial");
    writeFile(file.string() + ".temp", "");
    // A folder with a leftover's name: removal has to look at the kind of entry and not only at
    // its suffix.
    fs::create_directories(panels / "Sketch.zqn.temp");
    writeFile(panels / "notes.txt.temp", "keep");
    // Every kind the safe save writes into the project's folders: the waste
    // bin's restore list, the default panel, local asset images at any depth.
    const std::vector<fs::path> leftovers{wasteBin / "PanelWasteBinRestoreInfo.zqw.temp",
                                          file.parent_path() / "DefaultPanel.zqn.temp",
                                          assets / "Sky.png.temp", assets / "Sets" / "Night" / "Layers.psd.temp"};
    for (const fs::path& leftover : leftovers) {
        // Some of these folders, such as the nested ones in the assets, may not exist yet.
        fs::create_directories(leftover.parent_path());
        writeFile(leftover, "partial");
    }
    // A link of a leftover's name is not ours to follow or remove.
    writeFile(root() / "elsewhere.png", "keep");
    fs::create_symlink(root() / "elsewhere.png", assets / "Linked.png.temp");
    ASSERT_TRUE(workspace.openProject(file.string(), true));
    EXPECT_FALSE(fs::exists(panels / (panelFile.filename().string() + ".temp")));
    EXPECT_FALSE(fs::exists(file.string() + ".temp"));
    for (const fs::path& leftover : leftovers)
        EXPECT_FALSE(fs::exists(leftover)) << leftover;
    EXPECT_TRUE(fs::is_directory(panels / "Sketch.zqn.temp"));
    EXPECT_EQ(readFile(panels / "notes.txt.temp"), "keep");
    // is_symlink looks at the link itself, while the next check reads the target. Together they
    // show that neither was removed.
    EXPECT_TRUE(fs::is_symlink(assets / "Linked.png.temp"));
    EXPECT_EQ(readFile(root() / "elsewhere.png"), "keep");
    // The real panel file shares its name with a leftover apart from the suffix, and must survive
    // the removal.
    EXPECT_TRUE(fs::exists(panelFile));
}

TEST_F(QFilesProgressBarThreadTest, SaveWritesAProjectFileThatWasDeletedOrReplacedAgain)
{
    makeProject(2);
    ASSERT_TRUE(workspace.saveAll(false, false));
    const std::string file = project()->currentFilePath();
    // Nothing is marked as changed, so the save has to notice from the disk itself that the file
    // is no longer this project's.
    ASSERT_FALSE(project()->changedSinceSave());
    for (const char* replacement : {"", "not a project at all"}) {
        SCOPED_TRACE(replacement);
        // Each round starts from a missing file; the second case then puts a foreign one in its
        // place.
        fs::remove(file);
        if (*replacement)
            writeFile(file, replacement);
        boxes.clear();
        ASSERT_TRUE(workspace.saveAll(false, false));
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(project()->fileOnDiskIsThisProject());
        // Loading into a new Project proves that a complete file was written, not merely that one
        // exists.
        Project reread(1920, 1080);
        reread.setCurrentFilePath(file);
        std::string errors;
        EXPECT_TRUE(reread.load(errors, nullptr)) << errors;
        EXPECT_EQ(reread.panelCount(), 2u);
    }
}

TEST_F(QFilesProgressBarThreadTest, ATruncatedPanelFileOpensWithAMessageAndNoNewFile)
{
    makeProject(3);
    ASSERT_TRUE(workspace.saveAll(false, false));
    const fs::path file = project()->currentFilePath();
    const fs::path damaged = project()->panel(size_t(1))->currentFilePath();
    const fs::path panels = damaged.parent_path();
    ASSERT_TRUE(workspace.closeProject(false, false));
    // Cuts the panel file off at 600 bytes while the project is closed, so the damage is met on
    // opening.
    fs::resize_file(damaged, 600);
    // Taken after the damage: the shortened file counts as contents to be kept, since overwriting
    // it would lose what can still be recovered.
    const std::map<std::string, std::string> before = filesUnder(panels);

    boxes.clear();
    ASSERT_TRUE(workspace.openProject(file.string(), true));
    ASSERT_NE(project(), nullptr);
    EXPECT_EQ(project()->panelCount(), 3u);
    QString shown;
    // Joined from every box and every part of it, as only the mention of the damaged file matters
    // and not where it stands.
    for (const auto& box : boxes)
        shown += box.text + box.informativeText + box.detailedText;
    EXPECT_TRUE(shown.contains(QString::fromStdString(damaged.string()))) << shown.toStdString();
    // The other panels are there to work on.
    std::string errors;
    EXPECT_TRUE(manager()->loadPanel(uuid(2), true, false, errors)) << errors;
    // Looking at the damaged panel's placeholder, saving and closing
    // neither overwrite the damaged file nor add one.
    workspace.setPanel(project()->panel(size_t(1)), true, false, false, false);
    // The result is not checked, because the test asks only what the save does to the files, which
    // the last comparison answers.
    workspace.saveAll(false, false);
    ASSERT_TRUE(workspace.closeProject(false, false));
    EXPECT_EQ(filesUnder(panels), before);
}

// Neither new name is free when the rename begins, since each belongs to the other panel. Renaming
// one file straight to its target would run into the other, so the two have to be handled
// together.
TEST_F(QFilesProgressBarThreadTest, FastRenameExchangesNames)
{
    makeProject(2);
    const std::vector<std::string> before = names();
    ASSERT_TRUE(workspace.renamePanelsFast(uuids({0, 1}), {before[1], before[0]}, false));
    EXPECT_EQ(names(), (std::vector<std::string>{before[1], before[0]}));
    // The names alone could be exchanged in memory; this asks that the files at the new paths are
    // there as well.
    for (const auto& panel : project()->panels())
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(panel->currentFilePath())));
}

TEST_F(QFilesProgressBarThreadTest, MergedPanelsTakeFreeNamesAndAreReported)
{
    makeProject(2);
    const std::string name = project()->panel(size_t(0))->name();
    // Takes the first numbered name, so the incoming panel, whose own name is in use too, has to
    // go on to "_2".
    manager()->renamePanel(uuid(1), name + "_1", true);
    Project other(32, 16);
    // Exists only in memory, in a second project that was never saved, so the file found at the
    // end can only have been written by the merge.
    auto incoming = std::make_shared<Panel>(name, 32, 16, other.defaults());
    other.panels().push_back(incoming);
    QSaveMergePanelsProgressBarThread job(&workspace, &other);
    {
        QProgressBarDialog dialog(&workspace, &job, "Merge");
        dialog.exec();
    }
    ASSERT_EQ(project()->panelCount(), 3u);
    EXPECT_EQ(project()->panel(size_t(2))->name(), name + "_2");
    // The user is told of the new name in the job's collected text, not among its errors.
    EXPECT_NE(job.collected().find("\"" + name + "\" has been renamed \"" + name + "_2\""), std::string::npos);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(project()->panel(size_t(2))->currentFilePath())));
}

TEST_F(QFilesProgressBarThreadTest, ImportStopsAtTheFirstPanelFileThatFailsToLoad)
{
    makeProject(2);
    const std::string good = project()->panel(size_t(0))->currentFilePath();
    writeFile(root() / "broken.zqn", "not a panel");
    // The good file stands on both sides of the broken one. One imported panel, and so three in
    // the project, shows that the job stopped and did not go on to the last path.
    QImportPanelsProgressBarThread job(&workspace, {good, (root() / "broken.zqn").string(), good});
    {
        QProgressBarDialog dialog(&workspace, &job, "Import");
        dialog.exec();
    }
    EXPECT_FALSE(job.success());
    // Panels imported before the failure are kept, though the job as a whole does not succeed.
    EXPECT_EQ(job.panels().size(), 1u);
    EXPECT_EQ(project()->panelCount(), 3u);
    EXPECT_NE(job.errors().find("Panel failed to load:"), std::string::npos);
    // The imported file belongs to a panel still in this project, so the new panel needs an
    // identity of its own for lookups by uuid to stay unambiguous.
    EXPECT_NE(project()->panel(size_t(2))->uuid(), uuid(0));
}

namespace {

// Runs ImageMagick's convert; false when it did not make the file.
bool convert(const QStringList& arguments)
{
    QProcess process;
    process.start("convert", arguments);
    // The order matters: the exit status and code mean something only once the process has ended.
    // The wait gives up after 60 seconds and is also false when the program could not be started.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The layers of a canvas other than its stage layer, groups included.
int imageLayerCount(Panel& panel)
{
    // A panel without a canvas gives -1, which keeps it apart from a canvas that has no image
    // layers.
    Canvas* canvas = panel.canvas(true);
    if (!canvas)
        return -1;
    int count = 0;
    for (const auto& layer : canvas->getLayers())
        count += layer && layer != canvas->getStageLayer() ? 1 : 0;
    return count;
}

} // namespace

// Mixes a PNG, a damaged PNG, a JPEG and a layered file. Unlike the import of panel files, this
// job goes on after a file that fails, so three panels are expected from four paths.
TEST_F(QFilesProgressBarThreadTest, ImagesBecomePanelsInPathOrderAndAFileThatDoesNotDecodeAddsNone)
{
    makeProject(2);
    const std::string first = uuid(0);
    const std::string second = uuid(1);
    const QString dir = folder.path() + "/images";
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(convert({"-size", "6x4", "xc:red", dir + "/a.png"}));
    ASSERT_TRUE(convert({"-size", "5x3", "xc:blue", dir + "/b.jpg"}));
    // An upper-case extension is still a layered file: composite, then three layers.
    ASSERT_TRUE(convert({"(", "-size", "6x4", "xc:red", ")", "(", "-size", "4x3", "xc:red", ")", "(", "-size",
                         "2x2", "xc:lime", "-set", "page", "+1+1", ")", "(", "-size", "3x1", "xc:blue", "-set", "page",
                         "+2+2", ")", "-depth", "8", dir + "/X.PSD"}));
    // A PNG cut short after its header.
    QFile full(dir + "/a.png");
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    QFile cut(dir + "/cut.png");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // A PNG begins with an 8-byte signature and a 25-byte header chunk, 33 bytes in all. Forty
    // bytes therefore keep the image's size readable but stop within the next chunk, before any
    // pixels.
    cut.write(full.read(40));
    // Closed so that the bytes are on disk before the job opens the file.
    cut.close();

    // The damaged file comes second, with good ones after it, so the order and the number of
    // panels show that it was passed over without leaving a gap.
    const std::vector<std::string> paths = {(dir + "/a.png").toStdString(), (dir + "/cut.png").toStdString(),
                                            (dir + "/b.jpg").toStdString(), (dir + "/X.PSD").toStdString()};
    QImportImagesAsPanelsProgressBarThread job(&workspace, paths);
    {
        QProgressBarDialog dialog(&workspace, &job, "Import Images as Panels...");
        dialog.exec();
    }
    EXPECT_FALSE(job.success());
    EXPECT_NE(job.errors().find("\"" + paths[1] + "\""), std::string::npos) << job.errors();
    ASSERT_EQ(job.panels().size(), 3u) << job.errors();
    ASSERT_EQ(project()->panelCount(), 5u);
    // After the current panel, in the order of the paths.
    const std::vector<std::string> expected = {first, job.panels()[0]->uuid(), job.panels()[1]->uuid(),
                                               job.panels()[2]->uuid(), second};
    // The new panels stand between the two old ones, as the first panel is the current one.
    EXPECT_EQ(order(), expected);
    for (const auto& panel : job.panels()) {
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(panel->currentFilePath()))) << panel->name();
        // The job saves each panel itself, so a later Save has nothing left to write for them.
        EXPECT_FALSE(panel->changedSinceSave()) << panel->name();
    }
    EXPECT_EQ(imageLayerCount(*job.panels()[0]), 1);
    EXPECT_EQ(imageLayerCount(*job.panels()[1]), 1);
    // Three and not four: the composite at the front of the layered file does not become a layer.
    EXPECT_EQ(imageLayerCount(*job.panels()[2]), 3);
    // The image keeps its size and is centred on the 32 x 16 canvas.
    Canvas* canvas = job.panels()[0]->canvas(true);
    const Layer& image = *canvas->getLayers().front();
    // The 6 x 4 image starts at ((32 - 6) / 2, (16 - 4) / 2) = (13, 6) and covers x 13 to 18 and y
    // 6 to 9. So (16, 8) is inside it, and (2, 2), read below, is well outside.
    const uint8_t* centre = image.getPixel(16, 8);
    ASSERT_NE(centre, nullptr);
    // Full red and full alpha, the first and fourth bytes of the pixel, as the image was made in
    // plain red.
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[3], 255);
    const uint8_t* corner = image.getPixel(2, 2);
    // Outside the image a layer may have no pixel to give or a transparent one; both count as
    // empty.
    EXPECT_TRUE(!corner || corner[3] == 0);
    // The imported image is the current layer, so drawing on the new panel starts there.
    EXPECT_EQ(canvas->getCurrentLayerUuid(), canvas->getLayers().front()->uuid());
}

} // namespace QFilesProgressBarThreadTestCases
