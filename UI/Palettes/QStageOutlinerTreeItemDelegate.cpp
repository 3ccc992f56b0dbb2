/*
 * Edits a row's label in place with a fixed-width line edit that the view lays over the row.
 */
#include "UI/Palettes/QStageOutlinerTreeItemDelegate.h"

#include <QLineEdit>

QStageOutlinerTreeItemDelegate::QStageOutlinerTreeItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QWidget* QStageOutlinerTreeItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                      const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setFixedWidth(kEditorWidth);
    return editor;
}

void QStageOutlinerTreeItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                          const QModelIndex&) const {
    // The fixed width overrides the rectangle's, so only the position and height follow the row.
    editor->setGeometry(option.rect);
}
