#pragma once
// The canvas part of the main toolbar: open, save and export of the project,
// undo and redo, the quick brush presets strip, the current tool colour and
// the row of quick colours. The main toolbar sets its labels and sizing and
// runs updateUI; every button records one usage event before it acts.

#include "UI/Toolbars/QToolbarBaseWidget.h"

#include <memory>

class QCurrentColorSwatchWidget;
class QBrushQuickPresetsFrame;
class QQuickColorSwatchesWidget;
class QResizeEvent;
class Ui_CanvasToolbarWidget;

// The form (Ui_CanvasToolbarWidget) is private to the library; its controls
// are found by their object names ("undoToolButton" ...).
class QCanvasToolbarWidget : public QToolbarBaseWidget {
    Q_OBJECT
public:
    explicit QCanvasToolbarWidget(QWidget* parent);
    ~QCanvasToolbarWidget() override;

    QCurrentColorSwatchWidget* currentColorsWidget() const { return m_currentColors; }
    QQuickColorSwatchesWidget* quickColorsWidget() const { return m_quickColors; }
    QBrushQuickPresetsFrame* quickPresetsWidget() const { return m_quickPresets; }

    void updateUI() override;
    virtual void initTooltips();

    // The fixed sizes of one sizing value.
    struct Sizes {
        int buttonWidth;
        int presetSize;
        int swatchBox;
        int quickSwatch;
    };
    static Sizes sizesFor(QToolbarBaseWidgetSizing sizing);

public slots:
    void setUndoToolButton();
    void setRedoToolButton();
    void setOpenProjectToolButton();
    void setSaveProjectToolButton();
    void setExportProjectToolButton();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<Ui_CanvasToolbarWidget> ui;
    QCurrentColorSwatchWidget* m_currentColors = nullptr;
    QQuickColorSwatchesWidget* m_quickColors = nullptr;
    QBrushQuickPresetsFrame* m_quickPresets = nullptr;
};
