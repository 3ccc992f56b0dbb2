#pragma once
// The label column's editor of the stage outliner: a line edit 200 pixels
// wide sitting on the edited row.

#include <QStyledItemDelegate>

class QStageOutlinerTreeItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kEditorWidth = 200;

    explicit QStageOutlinerTreeItemDelegate(QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};
