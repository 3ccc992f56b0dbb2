#pragma once
// The toolbar above one stage view: its camera, draw quality and display
// options. This is its place in the container's layout; the controls come
// with the camera choice of the views.

#include <QWidget>

class QStageGLWidget;
class QStageViewWidget;

class QStageViewToolbarWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;

    QStageViewToolbarWidget(QStageViewWidget* container, QStageGLWidget* view);
    ~QStageViewToolbarWidget() override = default;

    QStageGLWidget* view() const { return m_view; }
    void updateUI() {}

private:
    QStageViewWidget* m_container = nullptr;
    QStageGLWidget* m_view = nullptr;
};
