#pragma once
// The option pages of the stage tools palette, one per stage tool. A page
// keeps no state of its own: each control edits one field of the shared
// stage tool settings at once, without undo, and the stage views read the
// field when they next build their manipulator or apply a drag or a nudge.
// Two buttons of a row are one choice: unchecking one chooses its partner,
// so one of them always stays checked.

#include <QWidget>

#include <memory>

class QAbstractButton;
class StageToolsSettings;
class Ui_StageToolsMagicTransformToolWidget;
class Ui_StageToolsMoveLookAtToolWidget;
class Ui_StageToolsMovePivotToolWidget;
class Ui_StageToolsMoveToolWidget;
class Ui_StageToolsRotateToolWidget;
class Ui_StageToolsScaleToolWidget;
class Ui_StageToolsSelectToolWidget;

namespace QStageToolsManipulator {
// Asks the stage views to rebuild their manipulator for the current tool
// options and repaint; skipped quietly while there are no stage views.
void refresh();
// How many rebuilds the stage tools asked for since start, reached or not.
// Only the tests read it, to see which option changes ask for a rebuild.
int requestCount();
} // namespace QStageToolsManipulator

// What the palette needs of every page.
class QStageToolsOptionPage : public QWidget {
    Q_OBJECT
public:
    explicit QStageToolsOptionPage(QWidget* parent) : QWidget(parent) {}

    virtual void initTooltips() = 0;
    // Sets the controls from the settings with their signals blocked;
    // nothing while the page is hidden.
    virtual void updateUI() {}

protected:
    // The shared settings; null before the application made them.
    static StageToolsSettings* settings();
};

class QStageToolsSelectToolWidget : public QStageToolsOptionPage {
    Q_OBJECT
public:
    explicit QStageToolsSelectToolWidget(QWidget* parent);
    ~QStageToolsSelectToolWidget() override;
    void initTooltips() override;

private:
    std::unique_ptr<Ui_StageToolsSelectToolWidget> m_ui;
};

class QStageToolsMovePivotToolWidget : public QStageToolsOptionPage {
    Q_OBJECT
public:
    explicit QStageToolsMovePivotToolWidget(QWidget* parent);
    ~QStageToolsMovePivotToolWidget() override;
    void initTooltips() override;

private:
    std::unique_ptr<Ui_StageToolsMovePivotToolWidget> m_ui;
};

class QStageToolsMoveToolWidget : public QStageToolsOptionPage {
    Q_OBJECT
public:
    explicit QStageToolsMoveToolWidget(QWidget* parent);
    ~QStageToolsMoveToolWidget() override;
    void initTooltips() override;
    void updateUI() override;

public slots:
    void setTransformSpaceObjectToolButton(bool on);
    void setTransformSpaceWorldToolButton(bool on);
    void setModeAsGroupToolButton(bool on);
    void setModeAsObjectToolButton(bool on);
    void setManipPlaceMultiLastToolButton(bool on);
    void setManipPlaceMultiCenterToolButton(bool on);
    void setNudgeModeXYToolButton(bool on);
    void setNudgeModeXZToolButton(bool on);
    void setNudgeModeYZToolButton(bool on);
    void setMoveToolNudgeValueDoubleSpinBox(double value);

private:
    void setNudgeMode(int mode, bool on);

    std::unique_ptr<Ui_StageToolsMoveToolWidget> m_ui;
};

class QStageToolsRotateToolWidget : public QStageToolsOptionPage {
    Q_OBJECT
public:
    explicit QStageToolsRotateToolWidget(QWidget* parent);
    ~QStageToolsRotateToolWidget() override;
    void initTooltips() override;
    void updateUI() override;

public slots:
    void setTransformSpaceObjectToolButton(bool on);
    void setTransformSpaceWorldToolButton(bool on);
    void setModeAsGroupToolButton(bool on);
    void setModeAsObjectToolButton(bool on);
    void setManipPlaceMultiLastToolButton(bool on);
    void setManipPlaceMultiCenterToolButton(bool on);

private:
    std::unique_ptr<Ui_StageToolsRotateToolWidget> m_ui;
};

// Single buttons for space and grouping: "Object" checked is object space,
// unchecked world space; "As Objects" checked scales each object by itself.
class QStageToolsScaleToolWidget : public QStageToolsOptionPage {
    Q_OBJECT
public:
    explicit QStageToolsScaleToolWidget(QWidget* parent);
    ~QStageToolsScaleToolWidget() override;
    void initTooltips() override;
    void updateUI() override;

public slots:
    void setTransformSpaceObjectToolButton(bool on);
    void setTransformSpaceWorldToolButton(bool on);
    void setModeAsGroupToolButton(bool on);
    void setModeAsObjectToolButton(bool on);
    void setManipPlaceMultiLastToolButton(bool on);
    void setManipPlaceMultiCenterToolButton(bool on);

private:
    std::unique_ptr<Ui_StageToolsScaleToolWidget> m_ui;
};

class QStageToolsMoveLookAtToolWidget : public QStageToolsOptionPage {
    Q_OBJECT
public:
    explicit QStageToolsMoveLookAtToolWidget(QWidget* parent);
    ~QStageToolsMoveLookAtToolWidget() override;
    void initTooltips() override;
    void updateUI() override;

public slots:
    void setModeObjectToolButton(bool on);
    void setModeLookAtToolButton(bool on);
    void setTransformSpaceObjectToolButton(bool on);
    void setTransformSpaceWorldToolButton(bool on);

private:
    std::unique_ptr<Ui_StageToolsMoveLookAtToolWidget> m_ui;
};

// Six independent switches; none of them rebuilds the manipulator.
class QStageToolsMagicTransformToolWidget : public QStageToolsOptionPage {
    Q_OBJECT
public:
    explicit QStageToolsMagicTransformToolWidget(QWidget* parent);
    ~QStageToolsMagicTransformToolWidget() override;
    void initTooltips() override;
    void updateUI() override;

public slots:
    void setActivatePushButton(bool on);
    void setLockPushButton(bool on);
    void setTranslateToolButton(bool on);
    void setRotateToolButton(bool on);
    void setPreviewLineToolButton(bool on);
    void setPreviewObjectToolButton(bool on);

private:
    std::unique_ptr<Ui_StageToolsMagicTransformToolWidget> m_ui;
};
