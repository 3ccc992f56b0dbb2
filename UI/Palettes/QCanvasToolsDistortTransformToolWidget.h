#pragma once
// The distort tool's option page: distort or skew, and the two on-complete
// options it shares with the free transform page. Its "Target Panels"
// section exists but stays hidden; its flag is still loaded and saved.
//
// When the tool is chosen while a text layer is current, the page warns
// once that editable text can only be distorted by its edges (unless the
// user asked not to be told again). Once per choice, not per refresh, and
// never a second box from a refresh run inside the first one's loop.

#include "UI/Palettes/QCanvasToolsTargetSectionPage.h"

#include <memory>

class LayerText;
class Ui_CanvasToolsDistortTransformToolWidget;

class QCanvasToolsDistortTransformToolWidget : public QCanvasToolsTargetSectionPage {
    Q_OBJECT
public:
    static constexpr const char* kDontShowTextLayerWarningKey = "UI/DontShowDialog/distortTransformToolTextLayer";

    explicit QCanvasToolsDistortTransformToolWidget(QPaletteWidget* palette);
    ~QCanvasToolsDistortTransformToolWidget() override;

    void updateUI() override;
    void initTooltips() override;
    int minSize() const override { return 110; }

    // The current panel's current layer's text when that layer is a text
    // layer; the canvas is not loaded for it. Empty otherwise.
    std::shared_ptr<LayerText> currentLayerText() const;

public slots:
    void setSwitchPrevToolCheckBox(bool on);
    void setClearSelectionMaskCheckBox(bool on);
    // Each keeps exactly one of the pair checked; pressing the checked one
    // selects the other mode.
    void setModeDistortToolButton(bool on);
    void setModeSkewToolButton(bool on);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void warnAboutTextLayer();

    std::unique_ptr<Ui_CanvasToolsDistortTransformToolWidget> m_ui;
    // The warning was shown since the tool was last chosen.
    bool m_textLayerWarned = false;
    // The warning box is open (its loop may run a refresh).
    bool m_textLayerWarningOpen = false;
};
