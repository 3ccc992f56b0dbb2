#pragma once
// The "Undo History" palette: the workspace's undo history as rows, the base
// "Undo Limit" row, the undo queue oldest first, then the redo queue in the
// order it would be redone. Clicking a row undoes or redoes until that row is
// the current state. The palette keeps nothing of the history: each refresh
// rebuilds the visible rows from the two queues. Main thread only.

#include "UI/Palettes/QPaletteWidget.h"

#include <map>
#include <memory>
#include <vector>

class QHistoryScrollArea;
class QHistoryWidget;
class Ui_HistoryPaletteWidget;

class QHistoryPaletteWidget : public QPaletteWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 25;

    explicit QHistoryPaletteWidget(QWidget* parent = nullptr);
    ~QHistoryPaletteWidget() override;

    QString paletteName() const override { return QStringLiteral("Undo History"); }
    QString paletteInfo() const override;
    QSize minSize() const override { return QSize(220, 200); }
    QSize maxSize() const override { return QSize(500, 1000); }
    QSize defaultSize() const override { return QSize(220, 300); }
    QPoint defaultPosition() const override { return QPoint(200, 300); }
    bool dockable() const override { return true; }
    int orientationType() const override { return 0; }
    void selectWidget() override { updateUI(); }
    void updateUI_projectChanged() override { updateUI(); }
    void updateUI_assetsChanged() override {}
    void updateUI_panelChanged() override { updateUI(); }
    void updateUI_canvasChanged() override { updateUI(); }
    void updateUI_stageChanged() override { updateUI(); }
    void updateUI_stageSelectionChanged() override { updateUI(); }
    void updateUI_toolsChanged() override {}
    void updateUI() override;
    void initTooltips() override;

    QHistoryScrollArea* scrollArea() const { return m_scrollArea; }
    // The rows of the last refresh, top to bottom.
    const std::vector<std::shared_ptr<QHistoryWidget>>& rows() const { return m_rowList; }

public slots:
    void setLayersScrollBar(int value);
    void setUndoToolButton();
    void setRedoToolButton();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void clearRows();

    std::unique_ptr<Ui_HistoryPaletteWidget> m_ui;
    QHistoryScrollArea* m_scrollArea = nullptr;
    std::vector<std::shared_ptr<QHistoryWidget>> m_rowList;
    std::map<std::string, std::shared_ptr<QHistoryWidget>> m_rowMap;
    // Undo queue size when the current row was last brought into view.
    int m_lastUndoCount = -1;
    bool m_pressed = false;
    std::shared_ptr<QHistoryWidget> m_clickedRow;
    int m_clickedIndex = -1;
};
