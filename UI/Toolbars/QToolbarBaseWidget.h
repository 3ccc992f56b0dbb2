#pragma once
// The common base of the toolbars that the main toolbar hosts (canvas, stage,
// windows). The main toolbar decides for all of them at once, from the window
// width, whether they show their text labels and how far they shrink; the
// base only keeps the two values, and each toolbar applies them in its own
// updateUI.

#include <QWidget>

enum QToolbarBaseWidgetSizing : int {
    QToolbarBaseWidgetSizingFull = 0,
    QToolbarBaseWidgetSizingCompact = 1,
    QToolbarBaseWidgetSizingMinimal = 2,
};

class QToolbarBaseWidget : public QWidget {
    Q_OBJECT
public:
    explicit QToolbarBaseWidget(QWidget* parent);

    // Neither setter repaints or relayouts; the caller runs updateUI after.
    void setShowLabels(bool show) { m_showLabels = show; }
    bool showLabels() const { return m_showLabels; }
    void setSizing(QToolbarBaseWidgetSizing sizing) { m_sizing = sizing; }
    QToolbarBaseWidgetSizing sizing() const { return m_sizing; }

    // Lays the toolbar out for the two values and mirrors the application's
    // state; the main toolbar calls it on every visible toolbar.
    virtual void updateUI() = 0;

private:
    bool m_showLabels = true;
    QToolbarBaseWidgetSizing m_sizing = QToolbarBaseWidgetSizingFull;
};
