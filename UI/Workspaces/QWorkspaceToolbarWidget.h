#pragma once
// The strip across the top of the workspace window's body: the workspace
// title image at its left end and, right-aligned, the canvas, stage and
// windows toolbars. It decides from the workspace width whether those
// toolbars show their labels and how far they shrink, and keeps the user's
// label mode per workspace layout. In the title's place and the room beside
// it the strip shows a notice for the user, in room it always keeps, so a
// notice coming and going moves nothing.

#include "UI/Toolbars/QToolbarBaseWidget.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <string>

class QHBoxLayout;
class QLabel;
class QWindowsToolbarWidget;

enum QWorkspaceToolbarWidgetShowLabels : int {
    QWorkspaceToolbarWidgetShowLabelsHide = 0,
    QWorkspaceToolbarWidgetShowLabelsShow = 1,
    QWorkspaceToolbarWidgetShowLabelsAuto = 2,
};

// What the child toolbars are told on a refresh.
struct QWorkspaceToolbarPresentation {
    bool showLabels = true;
    QToolbarBaseWidgetSizing sizing = QToolbarBaseWidgetSizingFull;
    bool operator==(const QWorkspaceToolbarPresentation&) const = default;
};

class QWorkspaceToolbarWidget : public QWidget {
    Q_OBJECT
public:
    explicit QWorkspaceToolbarWidget(QWidget* parent);

    void setShowLabels(QWorkspaceToolbarWidgetShowLabels mode) { m_showLabels = mode; }
    QWorkspaceToolbarWidgetShowLabels showLabels() const { return m_showLabels; }

    // The canvas and stage toolbars are made by the views' code and put in
    // their places here (canvas before stage, both before the windows
    // toolbar); the strip owns them from then on. Null until installed.
    void setCanvasToolbarWidget(QToolbarBaseWidget* toolbar);
    void setStageToolbarWidget(QToolbarBaseWidget* toolbar);
    QToolbarBaseWidget* canvasToolbarWidget() const { return m_canvasToolbar; }
    QToolbarBaseWidget* stageToolbarWidget() const { return m_stageToolbar; }
    QWindowsToolbarWidget* windowsToolbarWidget() const { return m_windowsToolbar; }

    // A notice for the user in place of the title image; empty clears it.
    void setNotice(const QString& text);
    QString notice() const;

    // Applies the label and sizing rule to the three toolbars, then refreshes
    // each visible one.
    void updateUI();

    void loadUISettings(const std::string& ui);
    void saveUISettings(const std::string& ui);
    void resetUISettings(const std::string& ui);

    // The rule, from the label mode, whether the strip has a parent, which
    // toolbars are visible and the parent's width.
    static QWorkspaceToolbarPresentation presentation(QWorkspaceToolbarWidgetShowLabels mode, bool hasParent,
                                                      bool canvasVisible, bool stageVisible, int width);
    // The title image's resource name and device pixel ratio for a screen ratio.
    static QString titleImageName(double devicePixelRatio, double* imageRatio);
    static constexpr const char* kTitleImageBase = ":/Media/workspaceTitle";
    // The width kept free for the title image.
    static constexpr int kTitleWidth = 170;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void installToolbar(QToolbarBaseWidget*& slot, QToolbarBaseWidget* toolbar, QWidget* before);

    QWorkspaceToolbarWidgetShowLabels m_showLabels = QWorkspaceToolbarWidgetShowLabelsAuto;
    QHBoxLayout* m_layout = nullptr;
    QLabel* m_notice = nullptr;
    QToolbarBaseWidget* m_canvasToolbar = nullptr;
    QToolbarBaseWidget* m_stageToolbar = nullptr;
    QWindowsToolbarWidget* m_windowsToolbar = nullptr;
};
