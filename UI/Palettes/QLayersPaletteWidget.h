#pragma once
// The "Canvas Layers" palette: the current layer's opacity and blend mode,
// the layer list of the current panel's canvas, and a tool bar and "More"
// menu of layer operations. Every edit is a layer command run through the
// workspace's execAndAddUndoPoint; the palette keeps no document state
// beyond uuids and the drop target of a drag over its list.

#include "Core/Layer.h"
#include "UI/Palettes/QPaletteWidget.h"

#include <functional>
#include <memory>
#include <string>

class QLayersScrollArea;
class QMenu;
class QToolButton;
class Ui_LayersPaletteWidget;

class QLayersPaletteWidget : public QPaletteWidget {
    Q_OBJECT
public:
    explicit QLayersPaletteWidget(QWidget* parent = nullptr);
    ~QLayersPaletteWidget() override;

    QString paletteName() const override;
    QString paletteInfo() const override;
    QSize minSize() const override;
    QSize maxSize() const override;
    QSize defaultSize() const override;
    QPoint defaultPosition() const override;
    bool dockable() const override;
    int orientationType() const override;
    void selectWidget() override;
    void updateUI_projectChanged() override;
    void updateUI_assetsChanged() override;
    void updateUI_panelChanged() override;
    void updateUI_canvasChanged() override;
    void updateUI_stageChanged() override;
    void updateUI_stageSelectionChanged() override;
    void updateUI_toolsChanged() override;
    void updateUI() override;
    void initTooltips() override;

    // Percent 0 to 100 for the selected layers; joins the newest undo step
    // while it is an opacity edit of the same layers.
    void setOpacity(float percent);
    void setBlendType(LayerBlendType type);

    Ui_LayersPaletteWidget* ui() const { return m_ui.get(); }
    QLayersScrollArea* layerList() const { return m_layers; }
    QMenu* moreMenu() const { return m_moreMenu; }

    // The drop target of a drag over the list, written by the list while
    // the drag moves and read at the drop.
    const std::string& dropTargetUuid() const { return m_dropTargetUuid; }
    bool dropIntoGroup() const { return m_dropIntoGroup; }
    bool dropBelow() const { return m_dropBelow; }
    void setDropTarget(const std::string& uuid, bool intoGroup, bool below);
    void clearDropTargetUuid() { m_dropTargetUuid.clear(); }

    // Asks for the new name of "Rename Layer..."; true with the text on OK.
    // Tests replace the dialog so that no test waits on a modal loop.
    using TextAsker = std::function<bool(const QString& title, const QString& label, QString& text)>;
    void setTextAsker(TextAsker asker) { m_textAsker = std::move(asker); }

    // A drop of layers on the delete or add button with its data and source
    // (null for a drag from outside this application, which is refused):
    // deletes or duplicates the flagged layers. True when it did.
    bool dropOnToolButton(QToolButton* button, const QMimeData* data, const QObject* source);

public slots:
    void setLayersScrollBar(int value);
    void setPaintLayerNewPushButton();
    void setNewTextAction();
    void setNewLayerViaCopyAction();
    void setNewLayerViaCutAction();
    void setNewGroupAction();
    void setAddToGroupAction();
    void setPaintLayerCopyPushButton();
    void setPaintLayerDeletePushButton();
    void setLayerDeleteHiddenAction();
    void setRenameLayerAction();
    void setHideLayersAction();
    void setLockLayersAction();
    void setRasteriseLayersAction();
    void setMergeSelectedOrWithBelowAction();
    void setMergeSelectedAction();
    void setMergeWithBelowAction();
    void setMergeVisibleAction();
    void setFlattenImageAction();
    void setOpacityDoubleSpinBox(double value);
    void setOpacityHorizontalSlider(int value);
    void setTypeComboBox(int index);
    void setTypeComboBoxHighlighted(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMoreMenu();
    void applyRetinaIcons();
    // The drop of layers on the delete and add buttons.
    bool toolButtonDragEvent(QToolButton* button, QEvent* event);
    void resetDropButton(QToolButton* button);
    // The current panel's uuid when its canvas is loaded in the workspace.
    bool currentPanelCanvas(std::string& panelUuid) const;
    // Flat-list order, groups as themselves.
    std::vector<std::string> selectedUuids() const;
    // Needs of the hide, lock, rasterise and merge-selected actions.
    bool selectionActionReady(std::string& panelUuid, std::shared_ptr<Layer>& current,
                              std::vector<std::string>& uuids) const;
    // A current layer that is visible with all its ancestors.
    bool mergeDownReady(std::string& panelUuid) const;

    std::unique_ptr<Ui_LayersPaletteWidget> m_ui;
    QLayersScrollArea* m_layers = nullptr;
    QMenu* m_moreMenu = nullptr;
    std::string m_currentLayerUuid;
    std::string m_dropTargetUuid;
    bool m_dropIntoGroup = false;
    bool m_dropBelow = false;
    TextAsker m_textAsker;
};
