/*
 * Checks the dialog that shows a text file from the resource folder, first through its static
 * reader and then through the window's widgets. Each test creates a ResourceFolderScope before
 * anything reads a resource, writes its files there and lets the scope put the old folder back at
 * the end. The path override is global to the process, so two scopes must be nested and not
 * interleaved.
 */
#include "UI/Dialogs/QTextInfoDialog.h"

#include "Base/MacUtils.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace QTextInfoDialogTestCases {

namespace {

// Points the resource folder at a temporary one for the test's lifetime.
class ResourceFolderScope {
public:
    // The old path is read in the initialiser list, before the body overrides it. The destructor's
    // body runs before the members go, so the path is back before the temporary folder is deleted.
    ResourceFolderScope() : saved(MacUtils::getResourcePath()) { MacUtils::setResourcePathOverride(dir.path().toStdString()); }
    ~ResourceFolderScope() { MacUtils::setResourcePathOverride(saved); }
    void write(const QString& name, const QByteArray& bytes) const
    {
        // WriteOnly truncates, so each table row replaces the last one's content. The file closes
        // when it leaves this function, which flushes the bytes before the reader opens it.
        QFile file(dir.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    std::string path(const QString& name) const { return (dir.path() + "/" + name).toStdString(); }

private:
    QTemporaryDir dir;
    std::string saved;
};

} // namespace

TEST(QTextInfoDialogTest, EveryLineEndsInALineFeedAndAFinalLineFeedAddsAnEmptyLine)
{
    ResourceFolderScope resources;
    struct Row {
        QByteArray file;
        QByteArray text;
    };
    // The text is split at line feeds and every piece gets one back. "one\ntwo\n" has the pieces
    // "one", "two" and "", giving "one\ntwo\n\n", and an empty file is one empty piece, giving
    // "\n". Carriage returns and UTF-8 bytes pass through unchanged.
    const Row rows[] = {
        {"one\ntwo\n", "one\ntwo\n\n"},
        {"one\ntwo", "one\ntwo\n"},
        {"", "\n"},
        {"\n", "\n\n"},
        {"caf\xc3\xa9\r\n", "caf\xc3\xa9\r\n\n"},
    };
    for (const Row& r : rows) {
        resources.write("Notes.txt", r.file);
        EXPECT_EQ(QTextInfoDialog::readText(resources.path("Notes.txt")), r.text) << r.file.toStdString();
    }
    // A missing file gives no bytes at all, unlike an empty one, which gives a line feed.
    EXPECT_TRUE(QTextInfoDialog::readText(resources.path("Missing.txt")).isEmpty());
}

TEST(QTextInfoDialogTest, ShowsTheResourceTextUnderItsHeadingWithTheBoxTicked)
{
    ResourceFolderScope resources;
    resources.write("KnownIssues.txt", "First issue\nSecond issue\n");
    QTextInfoDialog dialog(nullptr, "Known Issues", "KnownIssues.txt");
    EXPECT_EQ(dialog.findChild<QLabel*>("textLabel")->text(), "Known Issues:");
    EXPECT_EQ(dialog.findChild<QTextBrowser*>("textBrowser")->toPlainText(), "First issue\nSecond issue\n\n");
    EXPECT_TRUE(dialog.dontShowAgain());
    dialog.findChild<QCheckBox*>("dontShowCheckBox")->setChecked(false);
    EXPECT_FALSE(dialog.dontShowAgain());

    // A child of a hidden window reports itself as not visible anyway, so the dialog is shown
    // first to make the check below mean something.
    dialog.show();
    dialog.setHideDontShowAgain();
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("dontShowCheckBox")->isVisible());

    QTextInfoDialog missing(nullptr, "Version History Information", "VersionHistory.txt");
    EXPECT_TRUE(missing.findChild<QTextBrowser*>("textBrowser")->toPlainText().isEmpty());
}

} // namespace QTextInfoDialogTestCases
