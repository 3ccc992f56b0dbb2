#pragma once
// The "&Canvas" menu: selections, layer actions, fills, effects and the
// regeneration of stage layers, all on the current panel's canvas. Every
// item records its usage event and then runs a command through the
// workspace (with an empty edit type, so menu edits never merge) or calls a
// layer operation of the workspace. Items are live only while the canvas is
// shown; "Ctrl+G" and "Ctrl+Shift+G" are the stage's grouping keys in stage
// mode, where every item here is off.

#include "UI/Workspaces/QWorkspaceMenu.h"

#include <deque>
#include <string>
#include <vector>

class Canvas;
class Command;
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

    QAction* m_selectCanvasArea = nullptr;
    QAction* m_selectLayersArea = nullptr;
    QAction* m_selectLayersOpacity = nullptr;
    QAction* m_inverseCanvasArea = nullptr;
    QAction* m_inverseLayerArea = nullptr;
    QAction* m_selectNone = nullptr;
    QMenu* m_newLayerMenu = nullptr;
    QAction* m_newLayer = nullptr;
    QAction* m_newTextLayer = nullptr;
    QAction* m_newGroupLayer = nullptr;
    QAction* m_viaCopy = nullptr;
    QAction* m_viaCut = nullptr;
    QAction* m_duplicateLayers = nullptr;
    QMenu* m_deleteLayersMenu = nullptr;
    QAction* m_deleteLayers = nullptr;
    QAction* m_deleteHiddenLayers = nullptr;
    QAction* m_renameLayer = nullptr;
    QAction* m_hideLayers = nullptr;
    QAction* m_lockLayers = nullptr;
    QAction* m_rasteriseLayers = nullptr;
    QAction* m_mergeSelected = nullptr;
    QAction* m_mergeDown = nullptr;
    QAction* m_mergeVisible = nullptr;
    QAction* m_flatten = nullptr;
    QAction* m_groupLayers = nullptr;
    QAction* m_ungroupLayers = nullptr;
    QAction* m_fill = nullptr;
    QAction* m_opacityFill = nullptr;
    QAction* m_smartFill = nullptr;
    QMenu* m_effectsMenu = nullptr;
    QAction* m_invert = nullptr;
    QAction* m_brightnessContrast = nullptr;
    QAction* m_hueSaturation = nullptr;
    QAction* m_gaussianBlur = nullptr;
    QAction* m_motionBlur = nullptr;
    QAction* m_radialBlur = nullptr;
    QMenu* m_regenerateMenu = nullptr;
    QAction* m_regenerateCurrent = nullptr;
    QAction* m_regenerateSelected = nullptr;
    QAction* m_regenerateAll = nullptr;
};
