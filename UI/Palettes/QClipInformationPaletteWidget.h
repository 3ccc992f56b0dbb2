#pragma once
// The "Clip Information" palette: the label, enable state, media reference,
// volume and three times of the timeline's selected audio clip. Every edit
// is one undo step. Main thread only.

#include "UI/Palettes/QPaletteWidget.h"

#include <array>
#include <memory>

class Clip;
class QSpinBox;
class Ui_ClipInformationPaletteWidget;

class QClipInformationPaletteWidget : public QPaletteWidget {
    Q_OBJECT
public:
    explicit QClipInformationPaletteWidget(QWidget* parent = nullptr);
    ~QClipInformationPaletteWidget() override;

    QString paletteName() const override { return QStringLiteral("Clip Information"); }
    QString paletteInfo() const override;
    QSize minSize() const override { return QSize(210, 240); }
    QSize maxSize() const override { return QSize(500, 240); }
    QSize defaultSize() const override { return QSize(210, 240); }
    QPoint defaultPosition() const override { return QPoint(200, 300); }
    bool dockable() const override { return true; }
    int orientationType() const override { return 0; }
    void selectWidget() override { updateUI(); }
    void updateUI_projectChanged() override { updateUI(); }
    void updateUI_assetsChanged() override {}
    void updateUI_panelChanged() override {}
    void updateUI_canvasChanged() override {}
    void updateUI_stageChanged() override {}
    void updateUI_stageSelectionChanged() override {}
    void updateUI_toolsChanged() override {}
    void updateUI() override;
    void initTooltips() override;

    // The clip shown; null while none is selected.
    const std::shared_ptr<Clip>& currentClip() const { return m_clip; }

    // A time in microseconds as the three boxes show it.
    struct TimeFields {
        long long minutes;
        long long seconds;
        long long milliseconds;
    };
    static TimeFields timeFields(long long microseconds);
    static long long microseconds(long long minutes, long long seconds, long long milliseconds);

public slots:
    void setLabelLineEdit();
    void setEnableCheckBox(bool checked);
    void setReferenceSourceOrderComboBox(int index);
    void setReferencePathLineEdit();
    void setVolumeDoubleSpinBox(double value);
    void setVolumeHorizontalSlider(int value);
    void setVolume();
    void setTimelineInSpinBox();
    void setTimelineOutSpinBox();
    void setClipInSpinBox();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The minutes, seconds and milliseconds boxes of a row: 0 timeline in,
    // 1 timeline out, 2 clip in.
    std::array<QSpinBox*, 3> timeBoxes(int row) const;
    void showTime(int row, long long microseconds);
    void runTimeCommand(int row);

    std::unique_ptr<Ui_ClipInformationPaletteWidget> m_ui;
    std::shared_ptr<Clip> m_clip;
};
