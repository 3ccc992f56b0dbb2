// QWorkspaceWidget: the palette docks around the central widget. The docks
// object keeps the arrangement and the collapsed flags; the workspace is the
// face the menus, toolbars and palette windows talk to.

#include "UI/Workspaces/QWorkspaceWidget.h"

#include "UI/QApplicationPreferences.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspacePaletteDockSimpleWidget.h"
#include "UI/Workspaces/QWorkspacePaletteDockWidget.h"
#include "UI/Workspaces/QWorkspacePaletteDocks.h"
#include "UI/Workspaces/QWorkspaceSplitter.h"

QApplicationPreferences* QWorkspaceWidget::interfacePreferences() {
    return g_customApplication ? dynamic_cast<QApplicationPreferences*>(g_customApplication->preferences()) : nullptr;
}

void QWorkspaceWidget::applyPaletteDockPreferences() {
    const QApplicationPreferences* preferences = interfacePreferences();
    if (!preferences)
        return;
    const bool visible = preferences->paletteDocksVisible();
    if (visible == m_paletteDocks->topDock()->isHidden()) {
        for (QWidget* dock : std::initializer_list<QWidget*>{m_paletteDocks->topDock(), m_paletteDocks->bottomDock(),
                                                             m_paletteDocks->leftDock(), m_paletteDocks->rightDock()})
            dock->setVisible(visible);
    }
    const bool scrollable = preferences->paletteDocksScrollable();
    for (QWorkspacePaletteDockWidget* dock : {m_paletteDocks->leftDock(), m_paletteDocks->rightDock()}) {
        if (dock->useScrollBar() != scrollable) {
            dock->setUseScrollBar(scrollable);
            dock->updateUI();
        }
    }
}

QWorkspaceSplitter* QWorkspaceWidget::outerSplitter() const {
    // The docks re-nest the splitters; the outer one is the plain child.
    return m_verticalSplitter->parentWidget() == this && m_horizontalSplitter->parentWidget() != this
               ? m_verticalSplitter
               : m_horizontalSplitter;
}

void QWorkspaceWidget::setSplittersVisible(bool visible) {
    // Only the outer one is hidden: a splitter whose middle part is hidden
    // and whose docks are collapsed opens its first dock again.
    QWorkspaceSplitter* outer = outerSplitter();
    QWorkspaceSplitter* inner = outer == m_horizontalSplitter ? m_verticalSplitter : m_horizontalSplitter;
    inner->show();
    outer->setVisible(visible);
}

void QWorkspaceWidget::setPaletteDocksHorizontalProminent(bool prominent) {
    m_paletteDocks->setPaletteDocksHorizontalProminent(prominent);
}

bool QWorkspaceWidget::paletteDocksHorizontalProminent() const {
    return m_paletteDocks->paletteDocksHorizontalProminent();
}

void QWorkspaceWidget::updatePaletteDocksHorizontalProminent() {
    const bool shown = !outerSplitter()->isHidden();
    m_paletteDocks->updatePaletteDocksHorizontalProminent();
    // Re-parenting hides the splitters; the new outer one takes the old
    // one's place and visibility.
    setSplittersVisible(shown);
    updateViewportUI();
}

bool QWorkspaceWidget::leftWidgetIsCollapsed() const {
    return m_paletteDocks->leftWidgetIsCollapsed();
}

bool QWorkspaceWidget::rightWidgetIsCollapsed() const {
    return m_paletteDocks->rightWidgetIsCollapsed();
}

bool QWorkspaceWidget::topWidgetIsCollapsed() const {
    return m_paletteDocks->topWidgetIsCollapsed();
}

bool QWorkspaceWidget::bottomWidgetIsCollapsed() const {
    return m_paletteDocks->bottomWidgetIsCollapsed();
}

void QWorkspaceWidget::setLeftWidgetIsCollapsed(bool collapsed) {
    m_paletteDocks->setLeftWidgetIsCollapsed(collapsed);
}

void QWorkspaceWidget::setRighttWidgetIsCollapsed(bool collapsed) {
    m_paletteDocks->setRighttWidgetIsCollapsed(collapsed);
}

void QWorkspaceWidget::setTopWidgetIsCollapsed(bool collapsed) {
    m_paletteDocks->setTopWidgetIsCollapsed(collapsed);
}

void QWorkspaceWidget::setBottomWidgetIsCollapsed(bool collapsed) {
    m_paletteDocks->setBottomWidgetIsCollapsed(collapsed);
}

QPaletteWindow* QWorkspaceWidget::paletteShow(QPaletteWidget* palette, bool force) {
    return m_paletteDocks->paletteShow(palette, force);
}

void QWorkspaceWidget::paletteHide(QPaletteWidget* palette) {
    m_paletteDocks->paletteHide(palette);
}

void QWorkspaceWidget::paletteDrag(const QPoint& globalPos, QPaletteWindow* window) {
    m_paletteDocks->paletteDrag(globalPos, window);
}

void QWorkspaceWidget::paletteDrop(const QPoint& globalPos, QPaletteWindow* window) {
    m_paletteDocks->paletteDrop(globalPos, window);
}
