#pragma once
// The "Brush Editor" palette: every setting of the current paint brush (paint
// tool) or eraser brush (eraser tool) on three tabs, and a sample stroke of it
// rendered on a pool of the palette's own. With any other tool the palette is
// disabled. Edits change the tool's own preset at once, without undo; the
// application saves the tool presets with its settings.
//
// The palette keeps no pointer to the preset: each operation looks it up again,
// so a change of tool takes effect at the next operation. The preview job gets
// a private copy of the preset made on the GUI thread before it is queued, and
// publishes its image through its own atomic flag; a superseded job finishes
// into objects nobody shows any more.

#include "UI/Palettes/QPaletteWidget.h"

#include <atomic>
#include <memory>
#include <string>

class BrushPreset;
class QCanvasBrushPreviewWidget;
class QFrame;
class QLabel;
class QTimer;
class SimpleImage;
class ThreadPool;
class Ui_CanvasBrushEditorWidget;

class QCanvasBrushEditorWidget : public QPaletteWidget {
    Q_OBJECT
public:
    explicit QCanvasBrushEditorWidget(QWidget* parent);
    ~QCanvasBrushEditorWidget() override;

    QString paletteName() const override { return QStringLiteral("Brush Editor"); }
    QString paletteInfo() const override;
    QSize minSize() const override { return QSize(220, 600); }
    QSize maxSize() const override { return QSize(650, 1000); }
    QSize defaultSize() const override { return QSize(270, 600); }
    QPoint defaultPosition() const override { return QPoint(300, 200); }
    bool dockable() const override { return true; }
    int orientationType() const override { return 0; }
    void selectWidget() override { updateUI(); }

    void updateUI_projectChanged() override {}
    void updateUI_assetsChanged() override {}
    void updateUI_panelChanged() override {}
    void updateUI_canvasChanged() override {}
    void updateUI_stageChanged() override {}
    void updateUI_stageSelectionChanged() override {}
    void updateUI_toolsChanged() override { updateUI(); }
    void updateUI() override;
    void initTooltips() override;

    // The paint brush with the paint tool, the eraser brush with the eraser, else none.
    std::shared_ptr<BrushPreset> brushPreset() const;
    // Refreshes this palette and the "Canvas Tools" palette.
    void updateAllUIs();

    QCanvasBrushPreviewWidget* previewLabel() const { return m_strokePreviewLabel; }
    // Whether a preview job is queued or running whose image is not shown yet.
    bool previewPending() const;

    // Asks for a picture file and turns it into a grey texture, labelled with
    // the file's base name; the fallback when cancelled or unreadable (after
    // telling the user).
    std::shared_ptr<SimpleImage> importTextureDialog(std::string& label, std::shared_ptr<SimpleImage> fallback);
    // Asks for a file name and writes the texture as a PNG; a failed write is reported.
    void exportTextureDialog(const std::shared_ptr<SimpleImage>& texture);

public slots:
    void drawBrushPreview();
    void setSampleTextureImportToolButton();
    void setPatternTextureImportToolButton();
    void setSampleTextureExportToolButton();
    void setPatternTextureExportToolButton();
    void setSampleTextureClearToolButton();
    void setPatternTextureClearToolButton();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void connectControls();
    void setControls(BrushPreset& preset);
    void updateThumbnail(const std::shared_ptr<SimpleImage>& adjusted, QFrame* frame, QLabel* label, bool roundUp);
    void importTexture(bool paper);

    std::unique_ptr<Ui_CanvasBrushEditorWidget> m_ui;
    QCanvasBrushPreviewWidget* m_strokePreviewLabel = nullptr;
    QTimer* m_strokePreviewTimer = nullptr;
    std::shared_ptr<ThreadPool> m_strokePreviewPool;
    std::shared_ptr<std::atomic<bool>> m_strokePreviewDone;
    std::shared_ptr<SimpleImage> m_strokePreviewImage;
};
