#include "UI/Workspaces/QStageViewToolbarWidget.h"

#include "UI/Workspaces/QStageViewWidget.h"

QStageViewToolbarWidget::QStageViewToolbarWidget(QStageViewWidget* container, QStageGLWidget* view)
    : QWidget(container), m_container(container), m_view(view) {
    setFixedHeight(kHeight);
}
