#pragma once
// The strip of controls across the top of the canvas view: view mode, onion
// skin, light box, grids, quick mask, guides and overlays, rulers and layer
// boundaries, rotation and zoom. It keeps no state: each control writes into
// its store (the current layout's canvas view settings, the project settings,
// the canvas preferences or the canvas view's mode) and updateUI copies all
// four back into the controls with their signals blocked. Every button and
// menu entry records one usage event before it acts; the sliders and spin
// boxes record none. Main thread only.

#include "UI/Workspaces/QCanvasViewWidget.h"

#include <QWidget>

#include <array>
#include <memory>
#include <span>

class CanvasGLSettings;
class QAction;
class QMenu;
class QCanvasViewOptionsMenu;
class Ui_CanvasViewToolbarWidget;

// The form (Ui_CanvasViewToolbarWidget) is private to the library; its
// controls are found by their object names ("gridsToolButton" ...).
class QCanvasViewToolbarWidget : public QWidget {
    Q_OBJECT
public:
    explicit QCanvasViewToolbarWidget(QCanvasViewWidget* owner);
    ~QCanvasViewToolbarWidget() override;

    void updateUI();
    void setModeAction(QCanvasViewWidgetMode mode);
    void setFitViewToolButtonChecked(bool checked);
    virtual void initTooltips();

    // One help text: up to three controls (by object name) share it.
    struct HelpText {
        const char* controls[3];
        const char* title;
        const char* description;
        const char* anchor;
    };
    static std::span<const HelpText> helpTexts();

    // Which controls the toolbar's width leaves room for.
    struct WidthFit {
        bool rotateSlider, zoomSlider, rotateSpinBox, labels;
        bool operator==(const WidthFit&) const = default;
    };
    static WidthFit widthFit(int width);
    // Which groups a view mode shows.
    struct Groups {
        bool mode, onionSkin, lightbox, grids, mask, overlays;
        bool operator==(const Groups&) const = default;
    };
    static Groups groupsFor(QCanvasViewWidgetMode mode);
    // The zoom factor of a zoom slider position (whole percents, rounded
    // down) and the position that shows a zoom factor (before the slider's
    // own clamping).
    static float sliderZoom(int value);
    static int zoomSliderPosition(float zoom);

    // The float nearest pi, the rotation's limit both ways, and the step of
    // the rotate buttons (pi / 8).
    static constexpr float kPi = 3.1415927f;
    static constexpr float kRotateStep = 0.39269909f;

    QMenu* modeMenu() const { return m_modeMenu.get(); }
    QCanvasViewOptionsMenu* optionsMenu() const { return m_optionsMenu.get(); }
    QMenu* maskMenu() const { return m_maskMenu.get(); }
    QMenu* overlaysMenu() const { return m_overlaysMenu.get(); }
    QMenu* guidesMenu() const { return m_guidesMenu.get(); }
    QMenu* exteriorMenu() const { return m_exteriorMenu.get(); }
    QAction* modeAction(int index) const { return m_modeActions[size_t(index)]; }
    // Indexed as ProjectCanvasViewSettingsAction's flags: the three guides,
    // then the seven overlays.
    QAction* flagAction(int index) const { return m_flagActions[size_t(index)]; }
    QAction* showAllGuidesAction() const { return m_showAllGuides; }
    QAction* hideAllGuidesAction() const { return m_hideAllGuides; }
    QAction* showAllOverlaysAction() const { return m_showAllOverlays; }
    QAction* hideAllOverlaysAction() const { return m_hideAllOverlays; }
    QAction* layerBoundariesAction() const { return m_layerBoundaries; }
    QAction* rulersAction() const { return m_rulers; }
    QAction* panelOverlaysSettingsAction() const { return m_panelOverlaysSettings; }
    QAction* panelGuidesSettingsAction() const { return m_panelGuidesSettings; }

    // Tool tips of the controls whose dialogs and menus are not in this
    // program yet; those controls are disabled.
    static constexpr const char* kNotAvailable = "Not available yet.";

public slots:
    void setViewModeDefaultAction();
    void setViewModeSplitAction();
    void setViewModePlaybackAction();
    void setOnionskinPrevToolButton();
    void setOnionskinNextToolButton();
    void setLightboxToolButton();
    void setGridsToolButton();
    void setClearMaskToolButton();
    void setQuickMaskToolButton();
    void setMaskSettingsAction();
    // The project's overlays and guides dialog on its "Overlays" (0) or
    // "Guides" (1) tab.
    void setPanelOverlaysSettingsAction();
    void setPanelGuidesSettingsAction();
    void setShowAllGuidesAction();
    void setHideAllGuidesAction();
    void setShowActionSafeRegionAction();
    void setShowTitleSafeRegionAction();
    void setShowCanvasOriginAction();
    void setShowAllOverlaysAction();
    void setHideAllOverlaysAction();
    void setShowPanelNameAction();
    void setShowPanelTimeCodeAction();
    void setShowPanelFocalLengthAction();
    void setShowPanelDialogueAction();
    void setShowPanelActionAction();
    void setShowPanelCameraAction();
    void setShowPanelTagColorAction();
    void setShowLayerBoundariesAction();
    void setShowRulersAction();
    void setRotateDoubleSpinBox(double degrees);
    void setRotateHorizontalSlider(int degrees);
    void setRotateResetToolButton();
    void setRotateMinusToolButton();
    void setRotatePlusToolButton();
    void setZoomDoubleSpinBox(double percent);
    void setZoomHorizontalSlider(int value);
    void setZoomResetToolButton();
    void setZoomOutPushButtonPushButton();
    void setZoomInPushButtonPushButton();
    void setFitViewPushButtonPushButton();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void runOverlaysGuidesDialog(int tab);
    void fitToWidth();
    // One view-settings toggle: flips the flag, then rebuilds and re-lays out.
    void toggleViewFlag(bool (CanvasGLSettings::*get)() const, void (CanvasGLSettings::*set)(bool), bool reloadPanel);
    // One undoable change of the project's guide and overlay flags.
    void changeProjectFlags(int first, int count, bool toggle, bool on);
    void rotateBy(float step);
    void setRotation(float radians);
    void setZoom(float zoom);
    void afterZoom();

    QCanvasViewWidget* m_owner = nullptr;
    std::unique_ptr<Ui_CanvasViewToolbarWidget> ui;
    // Made without a parent, as menus of tool buttons are, and kept for the
    // toolbar's lifetime.
    std::unique_ptr<QMenu> m_modeMenu;
    std::unique_ptr<QCanvasViewOptionsMenu> m_optionsMenu;
    std::unique_ptr<QMenu> m_maskMenu;
    std::unique_ptr<QMenu> m_overlaysMenu;
    std::unique_ptr<QMenu> m_guidesMenu;
    std::unique_ptr<QMenu> m_exteriorMenu;
    std::array<QAction*, 3> m_modeActions{};
    std::array<QAction*, 10> m_flagActions{};
    QAction* m_showAllGuides = nullptr;
    QAction* m_hideAllGuides = nullptr;
    QAction* m_showAllOverlays = nullptr;
    QAction* m_hideAllOverlays = nullptr;
    QAction* m_layerBoundaries = nullptr;
    QAction* m_rulers = nullptr;
    QAction* m_panelOverlaysSettings = nullptr;
    QAction* m_panelGuidesSettings = nullptr;
};
