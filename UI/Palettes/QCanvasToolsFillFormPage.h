#pragma once
// The form the fill and magic wand option pages share: three modes (quick
// matte, opacity, paint bucket or magic wand), the quick matte's gap limit
// and canvas boundary, the tolerance and the fill area range, and two
// "Apply To Whole Layer(s)" buttons. Each page binds the form to its own
// column of the shared tool settings and builds its own apply commands;
// the form writes every change into the settings at once and keeps no copy.

#include "Core/CanvasToolsSettings.h"
#include "UI/Palettes/QCanvasToolsOptionPage.h"

#include <deque>
#include <memory>
#include <string>

class Canvas;
class Command;
class Panel;
class QPaletteWidget;
class Ui_CanvasToolsFillForm;

// The settings one page edits, as accessor pairs of CanvasToolsSettings.
struct CanvasToolsFillFormBinding {
    const CanvasToolFillMode& (CanvasToolsSettings::*mode)() const;
    void (CanvasToolsSettings::*setMode)(const CanvasToolFillMode&);
    int (CanvasToolsSettings::*gap)() const;
    void (CanvasToolsSettings::*setGap)(int);
    bool (CanvasToolsSettings::*useCanvasBoundary)() const;
    void (CanvasToolsSettings::*setUseCanvasBoundary)(bool);
    const float& (CanvasToolsSettings::*tolerance)() const;
    void (CanvasToolsSettings::*setTolerance)(const float&);
    const CanvasToolFillBoundaryMode& (CanvasToolsSettings::*boundary)() const;
    void (CanvasToolsSettings::*setBoundary)(const CanvasToolFillBoundaryMode&);
    int (CanvasToolsSettings::*rangeX)() const;
    void (CanvasToolsSettings::*setRangeX)(int);
    int (CanvasToolsSettings::*rangeY)() const;
    void (CanvasToolsSettings::*setRangeY)(int);
};

class QCanvasToolsFillFormPage : public QCanvasToolsOptionPage {
    Q_OBJECT
public:
    // prefix names the page's own tolerance and range widgets
    // ("paintBucket", "selectMagicWand"); bucketText is the third mode's.
    QCanvasToolsFillFormPage(QPaletteWidget* palette, const CanvasToolsFillFormBinding& binding, const char* prefix,
                             const QString& bucketText);
    ~QCanvasToolsFillFormPage() override;

    // The options persist through the tool settings alone.
    void resetUISettings(const std::string&) override {}
    void loadUISettings(const std::string&) override {}
    void saveUISettings(const std::string&) override {}
    void updateUI() override;

public slots:
    // Each mode slot ignores its argument and refreshes, so clicking the
    // checked mode keeps it.
    void setModeQuickButton(bool);
    void setModeOpacityButton(bool);
    void setModeBucketButton(bool);
    void setQuickGapSpinBox(int value);
    void setQuickUseCanvasBoundaryCheckBox(bool on);
    virtual void setQuickApplyWholeLayerPushButton() = 0;
    virtual void setOpacityApplyWholeLayerPushButton() = 0;
    // Tolerance in per cent; stored as a fraction.
    void setToleranceDoubleSpinBox(double value);
    void setToleranceHorizontalSlider(int value);
    // The two area buttons are a pair: unchecking one checks the other.
    void setRestrictToCanvasToolButton(bool on);
    void setRestrictToRangeToolButton(bool on);
    void setRangeXDoubleSpinBox(double value);
    void setRangeYDoubleSpinBox(double value);

protected:
    // What every apply starts from: the current panel when its canvas is
    // loaded (it is never loaded here), its selected layers top first, and
    // the tool colour. False, and nothing to do, when any is missing.
    struct ApplyTarget {
        std::shared_ptr<Panel> panel;
        Canvas* canvas = nullptr;
        std::deque<std::string> layerUuids;
        G3D::Color3 colour;
    };
    static bool applyTarget(ApplyTarget& out);
    // Runs the command as one undo step of the current workspace.
    static void run(std::shared_ptr<Command> command);
    static CanvasToolsSettings* toolSettings();

    void initFormTooltips(const char* className, const char* modeTitle, const char* const bodies[8],
                          const char* const anchors[8]);

    std::unique_ptr<Ui_CanvasToolsFillForm> m_ui;
    CanvasToolsFillFormBinding m_binding;
};
