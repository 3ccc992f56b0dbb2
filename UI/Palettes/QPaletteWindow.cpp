#include "UI/Palettes/QPaletteWindow.h"

#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceStyleSheet.h"

#include <QCloseEvent>
#include <QVBoxLayout>

QPaletteWindow* QPaletteWindow::create(QPaletteTabWidget* tabs, QWidget* parent, const std::string& uuid) {
    return new QPaletteWindow(tabs, parent, uuid);
}

QPaletteWindow::QPaletteWindow(QPaletteTabWidget* tabs, QWidget* parent, const std::string& uuid)
    : QWidget(parent, parent ? Qt::WindowFlags() : Qt::WindowFlags(Qt::Tool)), m_tabs(tabs),
      m_uuid(QString::fromStdString(uuid)) {
    setStyleSheet(workspaceStyleSheet());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_tabs)
        layout->addWidget(m_tabs);
}

QPaletteWindow::~QPaletteWindow() {
    if (g_customApplication && g_customApplication->paletteWindows().count(m_uuid) &&
        g_customApplication->paletteWindows().at(m_uuid) == this)
        g_customApplication->removePaletteWindow(m_uuid);
}

void QPaletteWindow::closeEvent(QCloseEvent* event) {
    if (g_customApplication)
        g_customApplication->removePaletteWindow(m_uuid);
    QWidget::closeEvent(event);
}
