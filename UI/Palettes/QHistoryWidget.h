#pragma once
// One row of the "Undo History" list: a command's label, or "Undo Limit" for
// the base row, on a highlight strip styled after the row's place in the
// history, with a thin line below. Rows take no mouse presses: a press on a
// row reaches the palette, which hit-tests the rows itself.

#include <QFrame>

#include <memory>

class Command;
class QWidget;

class QHistoryWidget : public QFrame {
    Q_OBJECT
public:
    enum HistoryWidgetType {
        HistoryWidgetTypeCurrent = 0,
        HistoryWidgetTypeUndo = 1,
        HistoryWidgetTypeRedo = 2,
        HistoryWidgetTypeBase = 3,
    };

    QHistoryWidget(QWidget* parent, std::shared_ptr<Command> const& command, int index, int width);
    ~QHistoryWidget() override = default;

    int index() const { return m_index; }
    const std::shared_ptr<Command>& command() const { return m_command; }
    HistoryWidgetType type() const { return m_type; }
    QString text() const;
    QWidget* highlightWidget() const { return m_highlight; }

    void setType(HistoryWidgetType type);
    static QString styleSheetFor(HistoryWidgetType type);

private:
    std::shared_ptr<Command> m_command;
    int m_index = 0;
    HistoryWidgetType m_type = HistoryWidgetTypeUndo;
    QWidget* m_highlight = nullptr;
    class QLabel* m_label = nullptr;
};
