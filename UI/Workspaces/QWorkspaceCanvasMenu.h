#pragma once
// The "&Canvas" menu: selections, layer actions, fills, effects and the
// regeneration of stage layers, all on the current panel's canvas. Every
// item records its usage event (from the entry table) and then runs a
// command through the workspace (with an empty edit type, so menu edits
// never merge) or calls a layer operation of the workspace. Items are live only while the canvas is
// shown; "Ctrl+G" and "Ctrl+Shift+G" are the stage's grouping keys in stage
// mode, where every item here is off.

#include "UI/Workspaces/QWorkspaceMenu.h"

#include <deque>
#include <string>
#include <vector>

class Canvas;
class Command;
class Layer;
class QAction;
class QMenu;

class QWorkspaceCanvasMenu : public QWorkspaceMenu {
    Q_OBJECT
public:
    QWorkspaceCanvasMenu(QWidget* parent, QWorkspaceWidget* workspace);
    ~QWorkspaceCanvasMenu() override;

    // The selected-layer lists, top layer first: as selected; with the
    // layers inside selected groups; without layers under a selected group.
    static std::vector<std::string> asSelected(const Canvas& canvas);
    static std::vector<std::string> withChildren(const Canvas& canvas);
    static std::vector<std::string> topMost(const Canvas& canvas);

public slots:
    void updateMenuShow() override;
    void updateMenuHide() override;

    void setSelectCanvasAreaAction();
    void setSelectLayersAreaAction();
    void setSelectLayersOpacityAction();
    void setSelectionInverseCanvasAreaAction();
    void setSelectionInverseLayersAreaAction();
    void setSelectNoneAction();
    void setnewLayerAction();
    void setNewTextLayerAction();
    void setNewGroupLayerAction();
    void setNewLayerViaCopyAction();
    void setNewLayerViaCutAction();
    void setCopyLayerAction();
    void setDeleteLayersAction();
    void setLayerDeleteHiddenAction();
    void setRenameLayerAction();
    void setHideLayersAction();
    void setLockLayersAction();
    void setRasteriseLayersAction();
    void setMergeLayerSelectedAction();
    void setMergeLayerWithBelowAction();
    void setMergeLayerVisibleAction();
    void setFlattenImageAction();
    void setGroupLayersAction();
    void setUngroupLayersAction();
    void setFillLayerAction();
    void setOpacityFillLayerAction();
    void setSmartFillLayerAction();
    void setInvertAction();
    void setBrightnessContrastAction();
    void setHueAndSaturationAction();
    void setGaussianBlurAction();
    void setMotionBlurAction();
    void setZoomBlurAction();
    void setRegenerateCurrentStageLayersPushButton();
    void setRegenerateSelectedStageLayersPushButton();
    void setRegenerateAllStageLayersPushButton();

private:
    // The canvas of the current panel when it is loaded.
    Canvas* canvas() const;
    // The three fills' start: loads the current panel's canvas and gives it
    // when it has a current layer.
    Canvas* loadedCanvasWithLayer() const;
    // Runs a merge or flatten when the current layer is visible with all its
    // groups.
    void runOnVisibleCurrentLayer(Command* command);
    // Runs the command make(panel uuid, current layer, layers as selected)
    // gives, when the workspace has a panel, its canvas a current layer and
    // some layer is selected.
    template <class Make>
    void runOnSelectedLayers(Make make);
    // The selections' start: the tool in progress is completed first; null
    // without a workspace.
    QWorkspaceWidget* toolCompleted() const;

    // What enables an entry while the canvas is shown.
    enum Rule : int {
        RuleNone,
        RuleCanvas,
        RuleLayer,
        // Like RuleLayer, and kept as the last opening decided when the menu
        // closes.
        RuleViaCopy,
        // A current layer and a selection; kept when the menu closes.
        RuleViaCut,
        RuleEditable,
        RuleEditableText,
        RuleTwoSelected,
        RuleVisibleEditable,
        RuleGroup,
    };
    using Row = QWorkspaceMenuRow<QWorkspaceCanvasMenu>;
    // The menu's entries in order.
    static const std::vector<Row>& rows();

    struct RuledAction {
        QAction* action;
        Rule rule;
    };
    std::vector<RuledAction> m_ruled;
};
