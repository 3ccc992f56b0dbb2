#pragma once
// The "Stage Tools" palette: seven buttons that choose the current tool of
// the stage views through the workspace, a header that names the tool's
// settings and folds them, and the option page of the current tool. The
// tool and its options live in the shared stage tool settings; the palette
// only keeps whether the settings are shown.

#include "Core/StageToolsSettings.h"
#include "UI/Palettes/QPaletteWidget.h"

#include <array>
#include <memory>

class QStageToolsOptionPage;
class QToolButton;
class Ui_StageToolsPaletteWidget;

class QStageToolsPaletteWidget : public QPaletteWidget {
    Q_OBJECT
public:
    static constexpr int kToolCount = 7;

    explicit QStageToolsPaletteWidget(QWidget* parent);
    ~QStageToolsPaletteWidget() override;

    // The palette's minimum size for a tool and whether its settings show:
    // width 220, the tool's height, 56 when folded or for no known tool.
    static QSize minSizeFor(int tool, bool showSettings);

    QString paletteName() const override { return QStringLiteral("Stage Tools"); }
    QString paletteNameShort() const override { return QStringLiteral("Stage Tools"); }
    QString paletteNameTiny() const override { return QStringLiteral("St Tools"); }
    QString paletteInfo() const override {
        return QStringLiteral("Choose the current interactive tool in the stage workspace.");
    }
    QSize minSize() const override;
    QSize maxSize() const override { return QSize(500, minSize().height()); }
    QSize defaultSize() const override { return minSize(); }
    QPoint defaultPosition() const override { return QPoint(200, 300); }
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
    void resetUISettings(const std::string&) override {}
    void loadUISettings(const std::string& workspaceUi) override;
    void saveUISettings(const std::string& workspaceUi) override;
    void initTooltips() override;

    // Unchecks every tool button but mode's and hides every page.
    void resetUI(StageToolMode mode);

    bool showSettings() const { return m_showSettings; }
    // The page and the button of a tool 1 to 7; null outside.
    QStageToolsOptionPage* page(int mode) const;
    QToolButton* toolButton(int mode) const;

public slots:
    void setSelectToolButton(bool on) { setToolButton(StageToolModeSelect, on); }
    void setTranslateToolButton(bool on) { setToolButton(StageToolModeMove, on); }
    void setRotationToolButton(bool on) { setToolButton(StageToolModeRotate, on); }
    void setScaleToolButton(bool on) { setToolButton(StageToolModeScale, on); }
    void setMovePivotToolButton(bool on) { setToolButton(StageToolModeMovePivot, on); }
    void setMoveLookAtToolButton(bool on) { setToolButton(StageToolModeMoveLookAt, on); }
    void setMagicTransformToolButton(bool on) { setToolButton(StageToolModeMagicTransform, on); }
    void setToolSettingsVisibilityToolButton();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setToolButton(StageToolMode mode, bool on);
    bool enabledForModel() const;

    std::unique_ptr<Ui_StageToolsPaletteWidget> m_ui;
    std::array<QStageToolsOptionPage*, kToolCount> m_pages{};
    std::array<QToolButton*, kToolCount> m_buttons{};
    bool m_showSettings = true;
};
