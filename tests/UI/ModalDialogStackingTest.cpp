#include "UI/ModalDialogStacking.h"

#include "TestFileAccessUtils.h"
#include "Workspaces/MenuTestSupport.h"
#include "Core/Log.h"
#include "UI/Dialogs/QExportDialog.h"
#include "UI/Dialogs/QManageAssetDirectoriesDialog.h"
#include "UI/Dialogs/QProjectDefaultsDialog.h"
#include "UI/Dialogs/QSaveAsProjectDialog.h"
#include "UI/Dialogs/QPreferencesDialog.h"
#include "UI/Dialogs/QShortcutEditorWidget.h"
#include "UI/Palettes/QPaletteWindow.h"
#include "UI/QCustomApplication.h"
#include "UI/QFileAccessUtils.h"
#include "UI/Workspaces/QWorkspaceEditMenu.h"
#include "UI/Workspaces/QWorkspaceFileMenu.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <sstream>
#include <vector>

namespace ModalDialogStackingTestCases {

namespace {

// A floating palette window as the organiser is: its own flags, shown and
// active, so the user's last click went to it.
class ModalDialogStackingTest : public ::testing::Test {
protected:
    void SetUp() override {
        palette.setWindowFlags(QPaletteWindow::floatingFlags());
        palette.resize(200, 300);
        palette.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
        makePaletteActive();
    }

    // The user's last click went to the palette. Set in the application
    // itself, and with no event handled before the modal window is shown, so
    // other processes on a shared display cannot move it in between.
    void makePaletteActive() { QApplication::setActiveWindow(&palette); }

    static void expectAbovePalette(QWidget& modal, QWidget& palette) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
        ASSERT_NE(modal.windowHandle(), nullptr);
        EXPECT_EQ(modal.windowHandle()->transientParent(), palette.windowHandle());
        EXPECT_TRUE(modal.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
        // The modal window takes the keyboard from the palette. On a shared X
        // display the keyboard goes to whichever test process asked last, so
        // this is checked where focus belongs to the process alone.
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            EXPECT_TRUE(QTest::qWaitFor([&modal]() { return QApplication::activeWindow() == &modal; }, 5000));
        }
    }

    QWidget palette;
};

} // namespace

TEST_F(ModalDialogStackingTest, AParentlessMessageBoxStacksAboveTheActivePalette) {
    QMessageBox box(QMessageBox::Question, "Remove Panels", "Remove the selected panels?",
                    QMessageBox::Ok | QMessageBox::Cancel);
    makePaletteActive();
    box.open();
    expectAbovePalette(box, palette);
    box.done(QMessageBox::Cancel);
}

TEST_F(ModalDialogStackingTest, ADialogOfTheMainWindowStacksAboveTheActivePalette) {
    QWidget mainWindow;
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    QDialog dialog(&mainWindow);
    dialog.setModal(true);
    makePaletteActive();
    dialog.show();
    expectAbovePalette(dialog, palette);
    dialog.reject();
}

TEST_F(ModalDialogStackingTest, AModelessWindowIsLeftAlone) {
    QDialog tool;
    tool.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
    EXPECT_EQ(tool.windowHandle()->transientParent(), nullptr);
    EXPECT_FALSE(tool.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
}

TEST_F(ModalDialogStackingTest, EveryMessageBoxShownIsWrittenToTheLog) {
    std::ostringstream log;
    std::ostream* previous = out;
    out = &log;
    QMessageBox box(QMessageBox::Critical, "Error", "The project could not be saved.", QMessageBox::Ok);
    box.setInformativeText("'/tmp/x.zqz': Permission denied.");
    box.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.done(QMessageBox::Ok);
    out = previous;
    EXPECT_NE(log.str().find("Message box \"Error\": The project could not be saved.\n  '/tmp/x.zqz': Permission denied."),
              std::string::npos)
        << log.str();
}

// Windows opened from a modal dialog, through the roads the program takes:
// each is transient for the dialog that opened it and stays on top, even when
// the window system still calls another window active (a window manager that
// has not yet activated the dialog), so it never opens under the dialog.
namespace {

class NestedModalStackingTest : public ::testing::Test, protected menutest::MenuFixture {
protected:
    void SetUp() override {
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Shows the outer dialog modally as the program's dialog runner does, then
    // makes the main window the active one.
    void openOuter(QDialog& outer) {
        outer.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&outer));
        ASSERT_EQ(QApplication::activeModalWidget(), &outer);
        QApplication::setActiveWindow(&window);
    }

    // Shows a nested window without a modal loop of its own and records what
    // the window system was told about it.
    struct Stacking {
        QWindow* transientParent = nullptr;
        bool staysOnTop = false;
        bool shown = false;
    };
    static Stacking showNested(QDialog& nested) {
        nested.open();
        Stacking seen;
        seen.shown = QTest::qWaitForWindowExposed(&nested);
        if (QWindow* handle = nested.windowHandle()) {
            seen.transientParent = handle->transientParent();
            seen.staysOnTop = handle->flags() & Qt::WindowStaysOnTopHint;
        }
        return seen;
    }
    static void expectAbove(const Stacking& seen, QWidget& outer) {
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.transientParent, outer.windowHandle());
        EXPECT_TRUE(seen.staysOnTop);
    }
};

} // namespace

TEST_F(NestedModalStackingTest, EditShortcutAndDuplicateShortcutStackAbovePreferences) {
    QPreferencesDialog preferences;
    openOuter(preferences);
    QShortcutEditorWidget* editor = preferences.shortcutEditor();
    ASSERT_NE(editor, nullptr);
    auto* tabs = editor->findChild<QTabWidget*>();
    QTreeWidgetItem* cut = nullptr;
    for (int i = 0; i < tabs->count() && !cut; ++i) {
        if (tabs->tabText(i) != "Edit")
            continue;
        tabs->setCurrentIndex(i);
        auto* tree = tabs->widget(i)->findChild<QTreeWidget*>();
        for (QTreeWidgetItemIterator it(tree); *it && !cut; ++it)
            if (QShortcutEditorWidget::actionPath(*it) == "Cut") {
                tree->setCurrentItem(*it);
                cut = *it;
            }
    }
    ASSERT_NE(cut, nullptr);
    const QKeySequence pasteKeys = bar()->editMenu()->pasteAction()->shortcut();

    Stacking edit;
    workspace.setDialogRunner([&](QDialog& dialog) {
        edit = showNested(dialog);
        dialog.findChild<QKeySequenceEdit*>()->setKeySequence(pasteKeys);
        dialog.hide();
        QApplication::setActiveWindow(&window);
        return int(QDialog::Accepted);
    });
    Stacking duplicate;
    QString title;
    workspace.setMessageBoxAnswerer([&](QMessageBox& box) -> QAbstractButton* {
        title = box.windowTitle();
        duplicate = showNested(box);
        box.hide();
        return box.defaultButton();
    });
    Q_EMIT cut->treeWidget()->itemDoubleClicked(cut, 0);
    workspace.setDialogRunner({});
    workspace.setMessageBoxAnswerer({});

    SCOPED_TRACE("Edit Shortcut");
    expectAbove(edit, preferences);
    SCOPED_TRACE("Duplicate Shortcut");
    ASSERT_EQ(title, "Duplicate Shortcut");
    expectAbove(duplicate, preferences);
    preferences.reject();
}

TEST_F(NestedModalStackingTest, NewAssetLibraryNamePromptStacksAboveTheLibraryManager) {
    auto access = std::make_shared<TestFileAccessUtils>();
    g_customApplication->setFileAccess(access);
    ASSERT_TRUE(newProject());
    workspace.setDialogRunner({});
    QManageAssetDirectoriesDialog manager(nullptr);
    openOuter(manager);
    access->answers.push_back(folder.path().toStdString() + "/Props");
    Stacking prompt;
    QString label;
    workspace.setDialogRunner([&](QDialog& dialog) {
        label = dialog.windowTitle();
        prompt = showNested(dialog);
        dialog.hide();
        return int(QDialog::Rejected);
    });
    manager.findChild<QToolButton*>("addToolButton")->click();
    workspace.setDialogRunner({});
    g_customApplication->setFileAccess(nullptr);
    QSettings().remove(QManageAssetDirectoriesDialog::kAddFolderKey);

    ASSERT_EQ(label, "New Asset Library:");
    expectAbove(prompt, manager);
    manager.reject();
}

// The file chooser of a modal dialog (the project defaults' Export...) and
// the chooser's own question before it replaces a file: the real chooser of
// the program's file access, driven while its modal loop runs.
TEST_F(NestedModalStackingTest, SaveChooserAndItsOverwriteQuestionStackAboveTheDialogThatAsked) {
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    ASSERT_TRUE(newProject());
    const QString existing = files.path() + "/Board.zqd";
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    QProjectDefaultsDialog exportDialog(nullptr, g_customApplication->project());
    openOuter(exportDialog);

    Stacking chooser;
    Stacking question;
    QPointer<QFileDialog> chooserDialog;
    QWindow* chooserHandle = nullptr;
    QString questionText;
    // Each step waits for the window it needs; the guard ends every modal
    // loop if one never comes, so the test fails instead of hanging.
    QTimer steps;
    steps.setInterval(20);
    QObject::connect(&steps, &QTimer::timeout, [&] {
        QWidget* top = QApplication::activeModalWidget();
        if (!chooserDialog) {
            auto* dialog = qobject_cast<QFileDialog*>(top);
            if (!dialog || !dialog->windowHandle() || !dialog->isVisible())
                return;
            chooserDialog = dialog;
            chooserHandle = dialog->windowHandle();
            chooser.shown = true;
            chooser.transientParent = dialog->windowHandle()->transientParent();
            chooser.staysOnTop = dialog->windowHandle()->flags() & Qt::WindowStaysOnTopHint;
            QApplication::setActiveWindow(&window);
            dialog->selectFile(existing);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(top);
        if (!box || !box->windowHandle() || !box->isVisible())
            return;
        steps.stop();
        questionText = box->text();
        question.shown = true;
        question.transientParent = box->windowHandle()->transientParent();
        question.staysOnTop = box->windowHandle()->flags() & Qt::WindowStaysOnTopHint;
        box->button(QMessageBox::Yes)->click();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        steps.stop();
        while (QWidget* top = QApplication::activeModalWidget()) {
            if (top == &exportDialog)
                break;
            if (auto* dialog = qobject_cast<QDialog*>(top))
                dialog->reject();
            else
                break;
        }
    });
    steps.start();
    guard.start(20000);
    g_customApplication->setFileAccess(std::make_shared<QFileAccessUtils>());
    auto* exportButton = exportDialog.findChild<QPushButton*>("exportPushButton");
    ASSERT_NE(exportButton, nullptr);
    exportButton->click();
    guard.stop();
    g_customApplication->setFileAccess(nullptr);

    QFile written(existing);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_NE(written.readAll(), QByteArray("old")) << "replaced once the question was answered Yes";
    SCOPED_TRACE("file chooser");
    expectAbove(chooser, exportDialog);
    SCOPED_TRACE("overwrite question");
    EXPECT_TRUE(questionText.contains("already exists")) << questionText.toStdString();
    EXPECT_TRUE(question.shown);
    EXPECT_NE(chooserHandle, nullptr);
    EXPECT_EQ(question.transientParent, chooserHandle);
    EXPECT_TRUE(question.staysOnTop);
    exportDialog.reject();
}

// The program's own questions before it writes over what exists: File >
// Export's "destination folder already exists" and File > Save All As's
// "Name Exists", each asked by its dialog while that dialog runs modally.
// The question is transient for that dialog and takes the keyboard: a key
// pressed on the dialog beneath goes nowhere, one pressed on the question
// answers it.
TEST_F(NestedModalStackingTest, ExportAndSaveAsExistingNameQuestionsStackAboveTheirDialogs) {
    auto access = std::make_shared<TestFileAccessUtils>();
    g_customApplication->setFileAccess(access);
    ASSERT_TRUE(newProject());
    const QString exports = folder.path() + "/exports";
    QSettings().setValue(QExportDialog::kParentDirectoryKey, exports);
    QSettings().setValue(QSaveAsProjectDialog::kParentDirectoryKey, folder.path());

    struct Asked {
        QString text;
        QWindow* opener = nullptr;
        Stacking stacking;
        bool openerKeptItsKey = false;
        bool answeredByKey = false;
    };
    QDialog* opener = nullptr;
    std::vector<Asked> asked;
    workspace.setMessageBoxAnswerer([&](QMessageBox& box) -> QAbstractButton* {
        if (!opener || QApplication::activeModalWidget() != opener)
            return box.defaultButton();
        Asked a;
        a.text = box.text();
        a.opener = opener->windowHandle();
        a.stacking = showNested(box);
        QTest::keyClick(opener->windowHandle(), Qt::Key_Escape);
        a.openerKeptItsKey = opener->isVisible();
        QTest::keyClick(box.windowHandle(), Qt::Key_Escape);
        a.answeredByKey = !box.isVisible();
        asked.push_back(a);
        box.hide();
        // Keep the dialog open: nothing is written over.
        QAbstractButton* cancel = box.button(QMessageBox::Cancel);
        return cancel ? cancel : box.defaultButton();
    });
    const auto pressAccept = [](QDialog& dialog) {
        auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_NE(buttons, nullptr);
        for (QAbstractButton* button : buttons->buttons())
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                button->click();
    };
    workspace.setDialogRunner([&](QDialog& dialog) {
        openOuter(dialog);
        opener = &dialog;
        if (qobject_cast<QExportDialog*>(&dialog)) {
            // Images only, into a folder that is already there.
            dialog.findChild<QGroupBox*>("imageGroupBox")->setChecked(true);
            dialog.findChild<QGroupBox*>("videoGroupBox")->setChecked(false);
            dialog.findChild<QGroupBox*>("exportFinalCutProXMLGroupBox")->setChecked(false);
            EXPECT_TRUE(QDir().mkpath(exports + "/" + dialog.findChild<QLineEdit*>("exportDirectoryLineEdit")->text()));
        } else {
            // The open project's own folder.
            dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText("Menus");
        }
        pressAccept(dialog);
        const bool stillOpen = dialog.isVisible();
        opener = nullptr;
        dialog.reject();
        EXPECT_TRUE(stillOpen) << dialog.windowTitle().toStdString();
        return int(QDialog::Rejected);
    });

    bar()->fileMenu()->exportAction()->trigger();
    bar()->fileMenu()->saveAllAsAction()->trigger();
    workspace.setDialogRunner({});
    workspace.setMessageBoxAnswerer({});
    g_customApplication->setFileAccess(nullptr);
    QSettings().remove(QExportDialog::kParentDirectoryKey);
    QSettings().remove(QSaveAsProjectDialog::kParentDirectoryKey);

    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, QExportDialog::kFolderExists);
    EXPECT_EQ(asked[1].text, "'Project Folder' Name Exists in this parent Folder already.");
    for (const Asked& a : asked) {
        SCOPED_TRACE(a.text.toStdString());
        EXPECT_TRUE(a.stacking.shown);
        EXPECT_NE(a.opener, nullptr);
        EXPECT_EQ(a.stacking.transientParent, a.opener);
        EXPECT_TRUE(a.stacking.staysOnTop);
        EXPECT_TRUE(a.openerKeptItsKey) << "the dialog beneath took a key";
        EXPECT_TRUE(a.answeredByKey) << "the question did not take its key";
    }
}

} // namespace ModalDialogStackingTestCases
