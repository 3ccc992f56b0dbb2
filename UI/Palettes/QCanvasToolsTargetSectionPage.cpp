/*
 * Carries the state and the refresh path behind a foldable section that several option pages
 * share. The flag m_showTargetPanel is loaded from and saved to the workspace's settings group,
 * and a toggle flips it and then refreshes through the palette, or through the page itself when
 * there is no palette. The free function at the end asks the current workspace to update its
 * viewport.
 */
#include "UI/Palettes/QCanvasToolsTargetSectionPage.h"

#include "Core/Log.h"
#include "UI/Palettes/QCanvasTargetPanelSettingsWidget.h"
#include "UI/Palettes/QPaletteWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/SettingsSession.h"

#include <QLayout>
#include <QSettings>

namespace {
const char* const kShowTargetPanelKey = "showTargetPanelSettings";
}

QCanvasToolsTargetSectionPage::QCanvasToolsTargetSectionPage(QPaletteWidget* palette, const char* className)
    : QCanvasToolsOptionPage(palette), m_palette(palette), m_className(className) {}

void QCanvasToolsTargetSectionPage::addTargetPanelWidget(QWidget* frame) {
    // The frame must already have a layout, since layout() is dereferenced unchecked; call this
    // after the form has been set up.
    m_targetPanelWidget = new QCanvasTargetPanelSettingsWidget(this);
    frame->layout()->addWidget(m_targetPanelWidget);
}

// For a workspace "Main" the group is "UI/Main/Canvas Tools". Load and save both build it here, so
// they cannot drift apart.
QString QCanvasToolsTargetSectionPage::settingsGroup(const std::string& workspaceUi) const {
    const QString name = m_palette ? m_palette->paletteName() : QStringLiteral("Canvas Tools");
    return QStringLiteral("UI/") + QString::fromStdString(workspaceUi) + QStringLiteral("/") + name;
}

void QCanvasToolsTargetSectionPage::loadUISettings(const std::string& workspaceUi) {
    const QString group = settingsGroup(workspaceUi);
    logStream() << m_className << "::loadUISettings " << group.toStdString() << std::endl;
    SessionSettings session;
    QSettings& settings = session.get();
    settings.beginGroup(group);
    m_showTargetPanel = settings.value(QLatin1String(kShowTargetPanelKey), m_showTargetPanel).toBool();
    settings.endGroup();
}

void QCanvasToolsTargetSectionPage::saveUISettings(const std::string& workspaceUi) {
    const QString group = settingsGroup(workspaceUi);
    logStream() << m_className << "::saveUISettings " << group.toStdString() << std::endl;
    SessionSettings session;
    QSettings& settings = session.get();
    settings.beginGroup(group);
    storeSetting(settings, QLatin1String(kShowTargetPanelKey), m_showTargetPanel);
    settings.endGroup();
}

void QCanvasToolsTargetSectionPage::setTargetPanelVisibilityToolButton() {
    // The flag has to change before the refresh, which reads it.
    m_showTargetPanel = !m_showTargetPanel;
    updatePalette();
}

void QCanvasToolsTargetSectionPage::updatePalette() {
    if (m_palette)
        m_palette->updateUI();
    else
        updateUI();
}

void updateCanvasToolsViewport() {
    if (QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr)
        workspace->updateViewport(false);
}
