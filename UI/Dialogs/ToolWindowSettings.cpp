/*
 * Keeps the place and size of tool windows in QSettings, under one group for each pair of
 * workspace and window name. QToolWindowDialog drives it from its event handler: a Show event
 * loads the geometry, a Hide event saves it, and the application object is then told. The free
 * functions hold no state of their own, so load, save and reset meet only through the group
 * string, which must be built the same way for all three.
 */
#include "UI/Dialogs/ToolWindowSettings.h"

#include "Core/Log.h"
#include "UI/QCustomApplication.h"

#include <QEvent>
#include <QSettings>
#include <QSize>
#include <QWidget>

namespace ToolWindowSettings {

namespace {
constexpr const char* kPositionKey = "position";
constexpr const char* kSizeKey = "size";

const char* const kStyleSheet = "QPushButton { font-size: 9px; }\n"
                                "QCheckBox { font-size: 9px; }\n"
                                "QLabel { font-size: 10px; }\n"
                                "QLineEdit { font-size: 11px; }\n";
const char* const kSpinBoxRule = "QSpinBox { font-size: 11px; }\n";
} // namespace

// Workspace "A" and window "B" give "UI/A/B/". The workspace is read as UTF-8, the window name as
// Latin-1.
QString group(const std::string& workspace, const char* windowName) {
    return QStringLiteral("UI/") + QString::fromStdString(workspace) + QLatin1Char('/') +
           QLatin1String(windowName) + QLatin1Char('/');
}

// Call this before the window is shown, because setWindowFlags hides a visible widget. The style
// sheet replaces one set earlier on the window.
void applyLook(QWidget* window, bool withSpinBoxes) {
    window->setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint |
                           Qt::WindowStaysOnTopHint);
    window->setAttribute(Qt::WA_MacMiniSize, true);
    QString sheet = QLatin1String(kStyleSheet);
    if (withSpinBoxes)
        sheet += QLatin1String(kSpinBoxRule);
    window->setStyleSheet(sheet);
}

void reset(const QString& group) {
    QSettings settings;
    // Removing a group takes its child keys too, so position and size both go and the next load
    // uses its defaults.
    settings.remove(group);
    settings.sync();
}

void load(QWidget* window, const QString& group) {
    QSettings settings;
    settings.beginGroup(group);
    window->move(settings.value(QLatin1String(kPositionKey), kDefaultPosition).toPoint());
    window->resize(settings.value(QLatin1String(kSizeKey), window->size()).toSize());
    settings.endGroup();
}

// pos() includes the window frame and size() leaves it out, just as move() and resize() do in
// load, so repeated saving and loading does not make the window drift.
void save(const QWidget* window, const QString& group) {
    QSettings settings;
    settings.beginGroup(group);
    settings.setValue(QLatin1String(kPositionKey), window->pos());
    settings.setValue(QLatin1String(kSizeKey), window->size());
    settings.endGroup();
}

} // namespace ToolWindowSettings

// Only the two pointers are kept, so both strings must outlive the dialog, as string literals do.
QToolWindowDialog::QToolWindowDialog(QWidget* parent, const char* className, const char* settingsName)
    : QDialog(parent), m_className(className), m_settingsName(settingsName) {}

// Only the stored values go: a window that is open stays where it is and stores its geometry again
// when hidden.
void QToolWindowDialog::resetUISettings(const std::string& workspace) {
    ToolWindowSettings::reset(ToolWindowSettings::group(workspace, m_settingsName));
}

void QToolWindowDialog::loadUISettings(const std::string& workspace) {
    logStream() << m_className << "::loadUISettings\n";
    ToolWindowSettings::load(this, ToolWindowSettings::group(workspace, m_settingsName));
}

void QToolWindowDialog::saveUISettings(const std::string& workspace) {
    const QString group = ToolWindowSettings::group(workspace, m_settingsName);
    logStream() << m_className << "::saveUISettings " << group.toStdString() << "\n";
    ToolWindowSettings::save(this, group);
}

bool QToolWindowDialog::event(QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        // Without an application object the workspace is empty and the geometry is still loaded or
        // saved, under a group with no workspace name.
        const std::string workspace = g_customApplication ? g_customApplication->currentWorkspaceUI() : std::string();
        if (event->type() == QEvent::Show)
            loadUISettings(workspace);
        else
            saveUISettings(workspace);
        if (g_customApplication)
            g_customApplication->updateUI_projectChanged();
    }
    return QDialog::event(event);
}
