#pragma once
// The option pages of the paint brush and eraser tools. Both edit their
// tool's brush preset in place (size, flow, opacity, spacing, stabilisation,
// paint-behind, lock-transparency), choose the tool's stroke shape, and show
// a sample stroke of the preset rendered on a pool of the page's own.
//
// The preview job receives a private copy of the preset, made on the GUI
// thread before it is queued, so the GUI may edit the preset while the job
// runs. The job and the page share the done flag and the image: the worker
// writes the image and only then sets the flag; the GUI thread reads the
// image only after it has read the flag set.

#include "Core/CanvasToolsSettings.h"
#include "UI/Palettes/QCanvasToolsOptionPage.h"

#include <atomic>
#include <memory>
#include <string>

class BrushPreset;
class QCanvasBrushPreviewWidget;
class QCanvasTargetPanelSettingsWidget;
class QPaletteWidget;
class QTimer;
class SimpleImage;
class ThreadPool;

// The stabilisation values a preset may hold, one list entry each, in list order.
struct BrushStabilisationLevel {
    int value;
    const char* label;
};
extern const BrushStabilisationLevel kBrushStabilisationLevels[5];

// The radius slider's logarithmic scale: position 1 to 100 over radius ~1 to 350.
float brushRadiusFromSlider(int position);
int brushSliderFromRadius(float radius);

// Renders the preset's sample stroke into image at the ratio and then sets
// done. The preset must be a copy of the job's own.
void generateStrokeThumbnail(std::shared_ptr<std::atomic<bool>> done, std::shared_ptr<SimpleImage> image,
                             std::shared_ptr<BrushPreset> preset, int width, int height, float devicePixelRatio);

class Ui_CanvasToolsPaintBrushToolWidget;

class QCanvasToolsBrushToolWidget : public QCanvasToolsOptionPage {
    Q_OBJECT
public:
    enum BrushKind : int { PaintBrush = 0, EraserBrush = 1 };

    explicit QCanvasToolsBrushToolWidget(QPaletteWidget* palette);
    ~QCanvasToolsBrushToolWidget() override;

    // The preset the page edits: the paint or the eraser brush.
    std::shared_ptr<BrushPreset> brushPreset() const;

    // Enables the behind and lock rows for the paint page (disables them for
    // the eraser), sets the shape buttons and refreshes every control.
    void updateUI() override;
    void updateUI(bool notifyEditor);
    void drawBrushPreview();

    void resetUISettings(const std::string&) override {}
    void loadUISettings(const std::string& workspaceUi) override;
    void saveUISettings(const std::string& workspaceUi) override;
    void initTooltips() override;
    int minSize() const override { return m_showTargetPanel ? 347 : 288; }

    bool showTargetPanel() const { return m_showTargetPanel; }
    QCanvasBrushPreviewWidget* previewLabel() const { return m_previewLabel; }
    QCanvasTargetPanelSettingsWidget* targetPanelWidget() const { return m_targetPanelWidget; }
    // Whether a preview job is queued or running whose image is not shown yet.
    bool previewPending() const;

public slots:
    void setOpacityDoubleSpinBox(double value);
    void setOpacityHorizontalSlider(int value);
    void setFlowDoubleSpinBox(double value);
    void setFlowHorizontalSlider(int value);
    void setRadiusDoubleSpinBox(double value);
    void setRadiusHorizontalSlider(int value);
    void setSpacingDoubleSpinBox(double value);
    void setSpacingHorizontalSlider(int value);
    void setStabilisationComboBox(int index);
    void setBehindCheckBox(bool on);
    void setLockTransparencyCheckBox(bool on);
    void setTargetPanelVisibilityToolButton();
    void setBrushEditorToolButton();
    void setBrushPresetsToolButton();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The stroke shape of the page's tool; a shape button's toggle.
    CanvasToolBrushMode brushMode() const;
    void setTypeButton(CanvasToolBrushMode mode, bool on);
    void setTypeButtons();

    BrushKind m_kind = PaintBrush;
    std::unique_ptr<Ui_CanvasToolsPaintBrushToolWidget> m_ui;

private:
    void togglePalette(const QString& name);
    void layoutButtons();
    QString settingsGroup(const std::string& workspaceUi) const;

    QPaletteWidget* m_palette = nullptr;
    QCanvasBrushPreviewWidget* m_previewLabel = nullptr;
    QTimer* m_previewTimer = nullptr;
    std::shared_ptr<ThreadPool> m_threadPool;
    std::shared_ptr<std::atomic<bool>> m_done;
    std::shared_ptr<SimpleImage> m_image;
    QCanvasTargetPanelSettingsWidget* m_targetPanelWidget = nullptr;
    bool m_showTargetPanel = false;
};

class QCanvasToolsPaintBrushToolWidget : public QCanvasToolsBrushToolWidget {
    Q_OBJECT
public:
    explicit QCanvasToolsPaintBrushToolWidget(QPaletteWidget* palette);

public slots:
    void setPaintTypeFreeformToolButton(bool on) { setTypeButton(CanvasToolBrushFreeform, on); }
    void setPaintTypeLineToolButton(bool on) { setTypeButton(CanvasToolBrushLine, on); }
    void setPaintTypeRectangleToolButton(bool on) { setTypeButton(CanvasToolBrushRectangle, on); }
    void setPaintTypeCircleToolButton(bool on) { setTypeButton(CanvasToolBrushCircle, on); }
};

class QCanvasToolsEraserToolWidget : public QCanvasToolsBrushToolWidget {
    Q_OBJECT
public:
    explicit QCanvasToolsEraserToolWidget(QPaletteWidget* palette);

public slots:
    void setEraserTypeFreeformToolButton(bool on) { setTypeButton(CanvasToolBrushFreeform, on); }
    void setEraserTypeLineToolButton(bool on) { setTypeButton(CanvasToolBrushLine, on); }
    void setEraserTypeRectangleToolButton(bool on) { setTypeButton(CanvasToolBrushRectangle, on); }
    void setEraserTypeCircleToolButton(bool on) { setTypeButton(CanvasToolBrushCircle, on); }
};
