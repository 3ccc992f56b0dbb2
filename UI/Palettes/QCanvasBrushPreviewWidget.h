#pragma once
// The label that shows a brush's stroke preview, with a busy overlay (a
// refresh icon and "Updating Preview...") while the preview is rendered.

#include <QLabel>

class QCanvasBrushPreviewWidget : public QLabel {
    Q_OBJECT
public:
    explicit QCanvasBrushPreviewWidget(QWidget* parent);

    // Shows the busy overlay when busy, hides it otherwise, and places the
    // overlay's labels over the preview.
    void updateUI(bool busy);
    bool busy() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_busyIcon = nullptr;
    QLabel* m_busyText = nullptr;
};
