#pragma once
// What a workspace shows in stage mode: one to four 3-D views of the current
// panel's stage, each in a window container with its own toolbar above it.
// It owns the views, the one renderer they all draw through (handed to each
// view in turn before it paints) and the one manipulator set they edit with;
// lays the views out in one of four layouts, marks the active view, forwards
// workspace-wide requests to the views and keeps the layout and each view's
// camera under "UI/<workspace>/StageView/".
//
// Main thread only.

#include "UI/Workspaces/QGLWindow.h"

#include <QRect>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QGLContextPlus;
class QTimer;
class QStageGLWidget;
class QStageViewToolbarWidget;
class QWindowContainerWidget;
class QWorkspaceWidget;
class StageLumbrelApp;
struct StageManipulators;

namespace G3D {
class RenderDevice;
} // namespace G3D

class QStageViewWidget : public QWidget {
    Q_OBJECT
public:
    enum LayoutMode : int { LayoutSingle = 0, LayoutVertical = 1, LayoutHorizontal = 2, LayoutQuad = 3 };
    enum ActiveView : int { ActivePrimary = 0, ActiveSecondary = 1, ActiveTertiary = 2, ActiveQuaternary = 3 };

    // Where each child goes in a container of w x h for a layout; rectangles
    // not set (invalid) are not placed. Corners are inclusive.
    struct Geometry {
        QRect views[4];
        QRect toolbars[4];
        QRect verticalSeparator;
        QRect horizontalSeparator;
    };
    static Geometry layoutGeometry(int layout, int w, int h);
    // The indicator's rectangle for the active view; invalid when it is
    // hidden (single layout, or the view not shown in the layout).
    static QRect indicatorGeometry(int layout, int activeView, int w, int h);
    // The settings key of view i's camera.
    static const char* cameraKey(int index);

    QStageViewWidget(QWorkspaceWidget* workspace, QGLContextPlus* stageContext,
                     std::shared_ptr<G3D::RenderDevice>& renderDevice, QWidget* parent);
    ~QStageViewWidget() override;

    void resetUISettings(const std::string& id);
    void loadUISettings(const std::string& id);
    void saveUISettings(const std::string& id);

    void setLayoutMode(LayoutMode mode);
    LayoutMode layoutMode() const { return LayoutMode(m_currentLayoutMode); }
    void setActiveView(ActiveView view);
    void setActiveView(QStageGLWidget* view);
    ActiveView activeView() const { return ActiveView(m_currentActiveView); }
    bool isActiveView(const QStageGLWidget* view) const;
    QStageGLWidget* activeGLWidget() const;
    QStageGLWidget* primaryGLWidget() const { return glWidget(0); }
    QStageGLWidget* secondaryGLWidget() const { return glWidget(1); }
    QStageGLWidget* tertiaryGLWidget() const { return glWidget(2); }
    QStageGLWidget* quaternaryGLWidget() const { return glWidget(3); }
    QStageGLWidget* glWidget(int index) const;
    QWindowContainerWidget* containerWidget(int index) const;
    QStageViewToolbarWidget* toolbarWidget(int index) const;
    QWidget* verticalSeparator() const { return m_verticalSeparator; }
    QWidget* horizontalSeparator() const { return m_horizontalSeparator; }
    QWidget* activeViewIndicator() const { return m_activeViewIndicator; }
    std::shared_ptr<StageLumbrelApp> lumbrelApp() const { return m_renderer; }
    std::shared_ptr<StageManipulators> manipulators() const { return m_manipulators; }

    void updateUI();
    // Asks for a frame of every shown view. The frames asked for within one
    // turn of the event loop (each notification, toolbar and wheel step
    // asks) are drawn once, after that turn's work, with its last state.
    void updateGL();
    // Draws every shown view now, through the shared renderer.
    void drawFrame();
    // Draws now the frame asked for, when one is pending.
    void drawPendingFrame();
    bool framePending() const;
    // While held, the frames asked for wait, and the last hold's end draws
    // them as one: a batch of model reads, whose dialog turns the event
    // loop between files, draws the stage once, after them all.
    void holdFrames();
    void releaseFrames();
    // How many frames the views were drawn in; read by tests (a seam).
    int framesDrawn() const { return m_framesDrawn; }
    void setPaintEmpty(bool on);
    void updateChildrenVisibility();
    void updateActiveViewIndicator();
    void updateUI_stageSelectionChanged();
    void updateTransformMaipulator(bool repaint);
    void completeTool();
    void forceRebuild();
    void initializeGL();
    void deleteGL();
    void setEnableTablet(bool on);
    void setSwapInterval(QGLWindowSwapInterval interval);
    void startTabletEventHandler();
    void stopTabletEventHandler();
    bool closeAll();
    void showAll();
    void hideAll();

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QWorkspaceWidget* m_workspace = nullptr;
    int m_currentLayoutMode = LayoutQuad;
    int m_appliedLayoutMode = LayoutSingle;
    int m_currentActiveView = ActivePrimary;
    std::vector<QStageGLWidget*> m_glWidgets;
    std::vector<QWindowContainerWidget*> m_glContainerWidgets;
    std::vector<QStageViewToolbarWidget*> m_toolbarWidgets;
    QWidget* m_verticalSeparator = nullptr;
    QWidget* m_horizontalSeparator = nullptr;
    QWidget* m_activeViewIndicator = nullptr;
    std::shared_ptr<StageLumbrelApp> m_renderer;
    std::shared_ptr<StageManipulators> m_manipulators;
    // A zero-interval single shot: runs once the turn's queued events are handled.
    QTimer* m_frameTimer = nullptr;
    int m_framesHeld = 0;
    // A frame was asked for while held.
    bool m_heldFrame = false;
    int m_framesDrawn = 0;
};
