#pragma once
// The canvas viewport of one workspace as the window layout sees it: the
// canvas GL window inside a window container, a horizontal and a vertical
// scroll bar with a square in the corner between them, and the places of the
// view toolbar along the top and of the panel mini map. It keeps the view
// mode (stored per workspace), turns it into the GL window's layout, and maps
// the scroll bars to the view's pan or, in split layouts, to the first panel
// shown, and back.
//
// Main thread only.

#include "UI/Workspaces/QGLWindow.h"
#include "UI/Workspaces/QWindowContainerWidget.h"

#include <QRect>
#include <QWidget>

#include <string>

class QCanvasGLWidget;
class QCanvasViewMiniMapWidget;
class QCanvasViewToolbarWidget;
class QLabel;
class QGLContextPlus;
class QScrollBar;
class QWorkspaceWidget;

enum QCanvasViewWidgetMode {
    QCanvasViewWidgetModeDefault = 0,
    QCanvasViewWidgetModeSplit = 1,
    QCanvasViewWidgetModeAnimate = 2,
    QCanvasViewWidgetModePlayback = 3,
    QCanvasViewWidgetModePaint = 4
};
enum QCanvasViewWidgetMiniMapMode {
    QCanvasViewMiniMapHidden = 0,
    QCanvasViewMiniMapLeft = 1,
    QCanvasViewMiniMapRight = 2
};
enum QCanvasViewWidgetMiniMapSize {
    QCanvasViewMiniMapSmall = 0,
    QCanvasViewMiniMapMedium = 1,
    QCanvasViewMiniMapLarge = 2
};

class QCanvasViewWidget : public QWidget {
    Q_OBJECT
public:
    // Where each child goes for a view of W x H (rectangles x, y, w, h).
    struct Layout {
        QRect toolbar, container, horizontal, vertical, corner, miniMap;
        bool horizontalVisible = false, verticalVisible = false, cornerVisible = false, miniMapVisible = false;
    };
    static Layout layoutFor(int W, int H, bool split, bool showScroll, QCanvasViewWidgetMiniMapMode miniMapMode,
                            QCanvasViewWidgetMiniMapSize miniMapSize);
    static int miniMapWidth(QCanvasViewWidgetMiniMapSize size);
    static const char* modeName(QCanvasViewWidgetMode mode);
    static int layoutModeFor(QCanvasViewWidgetMode mode);
    static const char* defaultModeName(const std::string& workspaceId);

    QCanvasViewWidget(QWorkspaceWidget* workspace, QGLContextPlus* context, QWidget* parent);
    ~QCanvasViewWidget() override;

    void resetUISettings(const std::string& workspaceId);
    void loadUISettings(const std::string& workspaceId);
    void saveUISettings(const std::string& workspaceId);

    void setMode(QCanvasViewWidgetMode mode, bool alsoPrevious);
    QCanvasViewWidgetMode mode() const { return m_mode; }
    QCanvasViewWidgetMode modePrevious() const { return m_previousMode; }

    QCanvasGLWidget* activeGLWidget() const { return m_canvasGLWidget; }
    QWindowContainerWidget* containerWidget() const { return m_canvasGLContainerWidget; }
    QScrollBar* horizontalScrollBar() const { return m_horizontalScrollBar; }
    QScrollBar* verticalScrollBar() const { return m_verticalScrollBar; }
    QCanvasViewToolbarWidget* toolbarWidget() const { return m_toolbar; }
    QCanvasViewMiniMapWidget* miniMapWidget() const { return m_miniMap; }

    void updateUI();
    void updateScrollBars();
    void deleteGL();
    void setPaintEmpty(bool on);
    void setEnableTablet(bool on);
    void setSwapInterval(QGLWindowSwapInterval interval);
    void startTabletEventHandler();
    void stopTabletEventHandler();
    void setMiniMapMode(QCanvasViewWidgetMiniMapMode mode);
    void setMiniMapSize(QCanvasViewWidgetMiniMapSize size);
    QCanvasViewWidgetMiniMapMode miniMapMode() const { return m_miniMapMode; }
    QCanvasViewWidgetMiniMapSize miniMapSize() const { return m_miniMapSize; }
    bool closeAll();
    void showAll();
    void hideAll();
    void completeTool() {}

public slots:
    void updateGL();
    // A paint in a later turn; the requests of one turn make one paint.
    void requestFrame();
    void setHorizontalScrollBar(int value);
    void setVerticalScrollBar(int value);

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void updateChildrenVisibility();
    // Pan, fit and repaint after a scroll bar moved the view.
    void afterScroll();

    QWorkspaceWidget* m_workspace = nullptr;
    QCanvasViewWidgetMode m_mode = QCanvasViewWidgetModeDefault;
    QCanvasViewWidgetMode m_previousMode = QCanvasViewWidgetModeDefault;
    QCanvasGLWidget* m_canvasGLWidget = nullptr;
    QWindowContainerWidget* m_canvasGLContainerWidget = nullptr;
    QCanvasViewWidgetMiniMapMode m_miniMapMode = QCanvasViewMiniMapLeft;
    QCanvasViewWidgetMiniMapSize m_miniMapSize = QCanvasViewMiniMapMedium;
    QScrollBar* m_horizontalScrollBar = nullptr;
    QScrollBar* m_verticalScrollBar = nullptr;
    QLabel* m_cornerSquare = nullptr;
    QCanvasViewToolbarWidget* m_toolbar = nullptr;
    QCanvasViewMiniMapWidget* m_miniMap = nullptr;
};
