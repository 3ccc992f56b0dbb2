#pragma once
// The modal dialog that edits the open project's overlays and guides live:
// the six text overlays (each through its own overlay text dialog), the
// tag-colour border and the canvas origin, title-safe and action-safe
// guides. Every control writes into the project's own settings object and
// the views redraw at once. The dialog keeps a deep copy taken when it
// opened: "Cancel" and "Reset" install a fresh copy of it, "Restore
// Defaults" new default settings; OK, Escape and the close control keep the
// edits. No undo step is recorded.
//
// The settings object can be replaced while the dialog is open, so every
// slot fetches the project's current one anew.

#include <QDialog>

#include <memory>

class ProjectOverlaysGuidesSettings;
class QAbstractButton;
class Ui_ProjectOverlaysGuidesDialog;

class QProjectOverlaysGuidesDialog : public QDialog {
    Q_OBJECT
public:
    explicit QProjectOverlaysGuidesDialog(QWidget* parent);
    ~QProjectOverlaysGuidesDialog() override;

    // Fills the sliders, spin boxes and swatches; no signal is blocked, so
    // a changed control writes its value back into the project's settings.
    void setValues(const std::shared_ptr<ProjectOverlaysGuidesSettings>& settings);
    // 0 "Overlays", 1 "Guides".
    void setTab(int tab);

    // Whether two settings hold the same values, overlay records included.
    static bool sameValues(const ProjectOverlaysGuidesSettings& a, const ProjectOverlaysGuidesSettings& b);

public slots:
    void setButtonBox(QAbstractButton* button);
    void setOverlaysNameTextSettingsToolButton();
    void setOverlaysTimeCodeTextSettingsToolButton();
    void setOverlaysFocalLengthTextSettingsToolButton();
    void setOverlaysActionTextSettingsToolButton();
    void setOverlaysCameraTextSettingsToolButton();
    void setOverlaysDialogTextSettingsToolButton();
    void setOverlaysTagColorWidthHorizontalSlider(int value);
    void setOverlaysTagColorWidthDoubleSpinBox(double value);
    void setOverlaysTagColorOpacityHorizontalSlider(int value);
    void setOverlaysTagColorOpacityDoubleSpinBox(double value);
    void setGuidesCanvasOriginToolButton();
    void setGuidesCanvasOriginHorizontalSlider(int value);
    void setGuidesCanvasOriginDoubleSpinBox(double value);
    void setGuidesTitleSafeRegionToolButton();
    void setGuidesTitleSafeHorizontalSlider(int value);
    void setGuidesTitleSafeDoubleSpinBox(double value);
    void setGuidesActionSafeRegionToolButton();
    void setGuidesActionSafeHorizontalSlider(int value);
    void setGuidesActionSafeDoubleSpinBox(double value);

private:
    // The open project's current settings object, or null.
    static std::shared_ptr<ProjectOverlaysGuidesSettings> current();
    // Installs settings in the open project, marking it changed when they
    // differ from the ones in place (the project file saves them).
    static void install(const std::shared_ptr<ProjectOverlaysGuidesSettings>& settings);
    // Marks the text overlays for rebuilding and repaints, with a workspace.
    static void refreshViews();
    void runOverlayTextDialog(int type);

    std::unique_ptr<Ui_ProjectOverlaysGuidesDialog> m_ui;
    // Taken when the dialog opened; null when no project was open then.
    std::shared_ptr<ProjectOverlaysGuidesSettings> m_snapshot;
};
