#include "UI/Workspaces/QWorkspaceMenu.h"

#include "Base/UsageStatistics.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"

#include <QAction>
#include <QKeySequence>
#include <QVariant>

namespace {
// Property that holds an action's own text when its shown text may change.
constexpr const char* kShortcutKeyProperty = "quarvelShortcutKey";
} // namespace

QWorkspaceMenu::QWorkspaceMenu(const QString& title, QWidget* parent, QWorkspaceWidget* workspace)
    : QMenu(title, parent), m_workspace(workspace) {}

void QWorkspaceMenu::setUsable(bool usable) {
    m_usable = usable;
    setEnabled(usable);
}

void QWorkspaceMenu::updatePaletteShowActionChecked(const QString& name, QAction* action) {
    if (!action || !g_customApplication)
        return;
    QPaletteWidget* palette = g_customApplication->paletteWidget(name);
    if (!palette)
        return;
    QtUtils::set(action, g_customApplication->paletteWidgetVisible(palette), true);
}

QString QWorkspaceMenu::shortcutKeyText(const QAction* action) {
    if (!action)
        return QString();
    const QVariant own = action->property(kShortcutKeyProperty);
    if (own.isValid())
        return own.toString();
    return action->text();
}

void QWorkspaceMenu::setShortcutKeyText(QAction* action, const QString& text) {
    if (action)
        action->setProperty(kShortcutKeyProperty, text);
}

QKeySequence QWorkspaceMenu::nativeKeys(const QString& text) {
    return QKeySequence::fromString(text, QKeySequence::NativeText);
}

void QWorkspaceMenu::recordUsage(const std::string& key, const std::string& name, const std::string& value) {
    cly::Countly::getInstance().RecordEvent(key, cly::Countly::Segmentation{{name, value}}, 1);
}
