/*
 * Holds the parts of the toolbar base that need no template: the action behind the corner buttons,
 * the high-density pictures and the composing of a help text.
 */
#include "UI/Toolbars/QToolbarBaseWidget.h"

#include "Base/UsageStatistics.h"
#include "UI/CurrentApplication.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QPixmap>

QToolbarBaseWidget::QToolbarBaseWidget(QWidget* parent) : QWidget(parent) {}

void QToolbarBaseWidget::runCornerButton(const char* area, CornerButton button) {
    // Indexed by CornerButton, so the order must follow the enum: CornerSaveProject is 3 and gives
    // "SaveProject".
    static const char* const kEvents[] = {"Undo", "Redo", "OpenProject", "SaveProject", "ExportProject"};
    cly::Countly::getInstance().RecordEvent("Toolbar", {{area, kEvents[button]}}, 1);
    QWorkspaceWidget* w = currentWorkspace();
    // The usage event is already recorded by now, even when there is no workspace to act on.
    if (!w)
        return;
    switch (button) {
    case CornerUndo: w->undoCommand(); break;
    case CornerRedo: w->redoCommand(); break;
    case CornerOpenProject: w->openProjectFolder(true); break;
    case CornerSaveProject: w->saveAll(false, true); break;
    case CornerExportProject: w->exportProject(); break;
    }
}

void QToolbarBaseWidget::setHighDensityIcons(QWidget* toolbar,
                                             std::initializer_list<std::pair<QToolButton*, const char*>> icons) {
    if (QCustomApplication::devicePixelRatio(toolbar) <= 1.0f)
        return;
    for (const auto& [button, name] : icons) {
        QPixmap pixmap(name);
        // The ratio is 2 on every screen above 1, so a picture 48 pixels wide takes up 24 logical
        // pixels even at 1.5.
        pixmap.setDevicePixelRatio(2.0);
        button->setIcon(QIcon(pixmap));
    }
}

void QToolbarBaseWidget::setHelpText(QWidget* widget, const QString& title, const QString& text, const char* page) {
    QString help;
    QtUtils::composeToolTip(help, title, text, QString::fromLatin1(page));
    widget->setWhatsThis(help);
}
