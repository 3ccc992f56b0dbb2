#include "UI/Toolbars/QToolbarBaseWidget.h"

QToolbarBaseWidget::QToolbarBaseWidget(QWidget* parent) : QWidget(parent) {}
