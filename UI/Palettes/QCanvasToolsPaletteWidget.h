#pragma once
// The "Canvas Tools" palette: fourteen buttons that choose the current
// canvas tool through the workspace, a header that names the tool's settings
// and folds them, and the option page of the current tool. The current tool
// lives in the shared tool settings; the palette only reads it and refreshes
// on every tools notification.

#include "Core/CanvasToolsSettings.h"
#include "UI/Palettes/QPaletteWidget.h"

#include <array>
#include <memory>

class QCanvasToolsOptionPage;

class Ui_CanvasToolsPaletteWidget;

class QCanvasToolsPaletteWidget : public QPaletteWidget {
    Q_OBJECT
public:
    static constexpr int kToolCount = 14;

    explicit QCanvasToolsPaletteWidget(QWidget* parent);
    ~QCanvasToolsPaletteWidget() override;

    QString paletteName() const override { return QStringLiteral("Canvas Tools"); }
    QString paletteInfo() const override {
        return QStringLiteral("Select and Configure the current interactive tool active in the Canvas workspace");
    }
    QSize minSize() const override;
    QSize maxSize() const override { return QSize(500, minSize().height()); }
    QSize defaultSize() const override { return minSize(); }
    QPoint defaultPosition() const override { return QPoint(200, 200); }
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
    void resetUISettings(const std::string& workspaceUi) override;
    void loadUISettings(const std::string& workspaceUi) override;
    void saveUISettings(const std::string& workspaceUi) override;
    void initTooltips() override;

    // Unchecks every tool button but mode's and hides every page.
    void resetUI(CanvasToolMode mode);

    bool showSettings() const { return m_showSettings; }
    // The page and the button of a tool 1 to 14; null outside.
    QCanvasToolsOptionPage* page(CanvasToolMode mode) const;
    QToolButton* toolButton(CanvasToolMode mode) const;

public slots:
    void setHandToolButton(bool on) { setToolButton(CanvasToolHand, on, "Hand"); }
    void setZoomToolButton(bool on) { setToolButton(CanvasToolZoom, on, "Zoom"); }
    void setPaintToolButton(bool on) { setToolButton(CanvasToolPaint, on, "Paint"); }
    void setEraserToolButton(bool on) { setToolButton(CanvasToolEraser, on, "Eraser"); }
    void setPaintBucketToolButton(bool on) { setToolButton(CanvasToolFill, on, "Fill"); }
    void setGradientToolButton(bool on) { setToolButton(CanvasToolGradient, on, "Gradient"); }
    void setEyedropperBucketToolButton(bool on) {
        setToolButton(CanvasToolEyedropper, on, "Eyedropper");
    }
    void setTranslateToolButton(bool on) { setToolButton(CanvasToolTranslate, on, "Translate"); }
    void setTransformToolButton(bool on) { setToolButton(CanvasToolTransform, on, "Transform"); }
    void setDistortToolButton(bool on) { setToolButton(CanvasToolDistort, on, "Distort"); }
    void setSelectRectangleToolButton(bool on) {
        setToolButton(CanvasToolSelectRectangle, on, "SelectRectangle");
    }
    void setSelectLassoToolButton(bool on) {
        setToolButton(CanvasToolSelectLasso, on, "SelectLasso");
    }
    void setSelectMagicWandToolButton(bool on) {
        setToolButton(CanvasToolSelectMagicWand, on, "SelectMagicWand");
    }
    void setTextToolButton(bool on) { setToolButton(CanvasToolText, on, "Text"); }
    void setToolSettingsVisibilityToolButton();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setToolButton(CanvasToolMode mode, bool on, const char* name);
    bool enabledForModel() const;

    std::unique_ptr<Ui_CanvasToolsPaletteWidget> m_ui;
    std::array<QCanvasToolsOptionPage*, kToolCount> m_pages{};
    std::array<QToolButton*, kToolCount> m_buttons{};
    bool m_showSettings = true;
};
