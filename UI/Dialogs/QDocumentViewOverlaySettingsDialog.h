#pragma once
// The modal dialog that edits one of the project's six text overlays in
// place: prefix, size and units, text and background colours with their
// opacities, alignment and offsets. It holds the project's own record, so
// every control writes at once and the views redraw live; there is no
// Cancel, taking edits back is the business of the overlays and guides
// dialog that opened it. Each write that changes the record marks the
// project changed, so the edit is kept by the next save.

#include <QDialog>

#include <functional>
#include <memory>

class OverlayText;
class QDoubleSpinBox;
class QSlider;
class Ui_DocumentViewOverlaySettingsDialog;

// Which overlay a dialog edits; all six get the same controls.
enum OverlayTextSettingsType {
    OverlayTextSettingsPanelName = 0,
    OverlayTextSettingsTimeCode = 1,
    OverlayTextSettingsFocalLength = 2,
    OverlayTextSettingsAction = 3,
    OverlayTextSettingsCamera = 4,
    OverlayTextSettingsDialogue = 5,
};

class QDocumentViewOverlaySettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit QDocumentViewOverlaySettingsDialog(QWidget* parent);
    ~QDocumentViewOverlaySettingsDialog() override;

    // Stores the kind and shares the record; changes no control.
    void setSettings(OverlayTextSettingsType type, std::shared_ptr<OverlayText> record);
    OverlayTextSettingsType type() const { return m_type; }
    // Copies the record into the controls; nothing without an open project
    // or a record. Refreshing never changes the record's values.
    void updateUI();

public slots:
    void setTextPrefixLineEdit(const QString& text);
    void setTextSizeDoubleSpinBox(double value);
    void setTextSizeHorizontalSlider(int value);
    void setTextSizeUnitsComboBox(int index);
    void setTextColourToolButton();
    void setTextTransparencyDoubleSpinBox(double value);
    void setTextTransparencyHorizontalSlider(int value);
    void setBackgroundColourToolButton();
    void setBackgroundTransparencyDoubleSpinBox(double value);
    void setBackgroundTransparencyHorizontalSlider(int value);
    void setTextHorizontalAlignmentComboBox(int index);
    void setTextVerticalAlignmentComboBox(int index);
    void setHorizontalOffsetDoubleSpinBox(double value);
    void setHorizontalOffsetHorizontalSlider(int value);
    void setHorizontalOffsetUnitsComboBox(int index);
    void setVerticalOffsetDoubleSpinBox(double value);
    void setVerticalOffsetHorizontalSlider(int value);
    void setVerticalOffsetUnitsComboBox(int index);

private:
    // With a current workspace: applies write to the record when there is
    // one (marking the project changed when the record changed), then marks
    // the text overlays for rebuilding and repaints. Without one: nothing.
    void writeRecord(const std::function<void(OverlayText&)>& write);
    // Picks a colour for the text (true) or background swatch.
    void chooseColour(bool text);

    std::unique_ptr<Ui_DocumentViewOverlaySettingsDialog> m_ui;
    OverlayTextSettingsType m_type = OverlayTextSettingsPanelName;
    std::shared_ptr<OverlayText> m_record;
};
