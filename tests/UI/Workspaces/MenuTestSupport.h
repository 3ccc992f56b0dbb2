#pragma once
// Helpers of the menu tests: every action of a menu with its path of titles,
// an action by path, and a workspace that opens a small project of its own
// through the new-project road.

#include "../TestWorkspaceWidget.h"
#include "Base/System.h"
#include "Base/UsageStatistics.h"
#include "Core/CanvasToolsSettings.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"

#include <QAction>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace menutest {

// Tool settings that never touch the settings file.
class MemoryToolsSettings : public CanvasToolsSettings {
public:
    void load(const std::string&) override {}
    void save(const std::string&) override {}
};

// Walks sub-menus; separators are left out. Paths join titles with "/".
inline void collect(QMenu* menu, const QString& prefix, std::vector<std::pair<QString, QAction*>>& out) {
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (QMenu* sub = action->menu()) {
            out.emplace_back(prefix + sub->title() + "/", action);
            collect(sub, prefix + sub->title() + "/", out);
            continue;
        }
        out.emplace_back(prefix + action->text(), action);
    }
}

// Usage events go to the engine's diagnostic stream while a session runs:
// one session for the helper's life, its lines read with take().
class UsageCapture {
public:
    UsageCapture() {
        previous = G3D::err;
        G3D::err = &text;
        auto& kit = cly::Countly::getInstance();
        kit.stop();
        kit.setLogger([](cly::LogLevel, const std::string&) {});
        kit.setMaxEvents(1);
        kit.start("test-key", "https://stats.invalid", -1, false);
        text.str("");
    }
    ~UsageCapture() {
        auto& kit = cly::Countly::getInstance();
        kit.stop();
        kit.setLogger(nullptr);
        G3D::err = previous;
    }
    UsageCapture(const UsageCapture&) = delete;
    UsageCapture& operator=(const UsageCapture&) = delete;
    std::string take() {
        std::string out = text.str();
        text.str("");
        return out;
    }

private:
    std::ostringstream text;
    std::ostream* previous = nullptr;
};

inline QAction* find(QMenu* menu, const QString& path) {
    std::vector<std::pair<QString, QAction*>> all;
    collect(menu, QString(), all);
    for (const auto& [p, action] : all)
        if (p == path)
            return action;
    return nullptr;
}

// A window with a test workspace and its bar; newProject opens a project of
// 32 x 16 at 24 frames per second in a temporary folder.
class MenuFixture {
public:
    // Closing stores the layout it closes in; each test starts without the
    // one an earlier test left.
    MenuFixture() {
        QSettings().remove("UI/KeyboardShortcuts");
        QSettings().remove(QStringLiteral("UI/") + QString::fromStdString(g_customApplication->currentWorkspaceUI()));
    }
    ~MenuFixture() {
        if (g_customApplication->projectPanelManager())
            workspace.closeProject(false, false);
        QSettings().remove("UI/KeyboardShortcuts");
        // A copy writes the application's clipboard record, which every
        // later test shares.
        g_customApplication->setClipboardLastCopyIsImage(m_lastCopyIsImage);
        g_customApplication->setClipboardImageOffset(m_imageOffset);
        g_customApplication->setClipboardExpectedImageDimensions(m_expectedImageDimensions);
    }
    QWorkspaceMenuBar* bar() { return qobject_cast<QWorkspaceMenuBar*>(window.menuBar()); }
    bool newProject() {
        workspace.setDialogRunner([this](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText("Menus");
            dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(folder.path());
            dialog.findChild<QLineEdit*>("resolutionXLineEdit")->setText("32");
            dialog.findChild<QLineEdit*>("resolutionYLineEdit")->setText("16");
            dialog.findChild<QDoubleSpinBox*>("framesPerSecondsDoubleSpinBox")->setValue(24.0);
            return int(QDialog::Accepted);
        });
        return workspace.newProject();
    }

    QTemporaryDir folder;
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace{&window};

private:
    const bool m_lastCopyIsImage = g_customApplication->clipboardLastCopyIsImage();
    const QPoint m_imageOffset = g_customApplication->clipboardImageOffset();
    const QSize m_expectedImageDimensions = g_customApplication->clipboardExpectedImageDimensions();
};

} // namespace menutest
