#pragma once
// The "Stage Objects" palette, the outliner: the current panel's stage as a
// tree, the five preset cameras first, then every entry under its parent,
// each row with its type icon, label, lock and visibility markers. Rows
// select, rename and fold entries; the buttons and the add menu create,
// group, duplicate and delete them. Every change is an undoable command;
// each refresh rebuilds the rows from the stage.

#include "UI/Palettes/QPaletteWidget.h"

#include <map>
#include <memory>
#include <string>

class QMenu;
class QStageOutlinerTreeWidget;
class QTreeWidgetItem;
class StageEntry;
class StageEntryCamera;
class Ui_StageOutlinerPaletteWidget;

class QStageOutlinerPaletteWidget : public QPaletteWidget {
    Q_OBJECT
public:
    explicit QStageOutlinerPaletteWidget(QWidget* parent);
    ~QStageOutlinerPaletteWidget() override;

    QString paletteName() const override { return QStringLiteral("Stage Objects"); }
    QString paletteNameShort() const override { return QStringLiteral("Stage Objs"); }
    QString paletteNameTiny() const override { return QStringLiteral("St Objs"); }
    QString paletteInfo() const override {
        return QStringLiteral("Organise and select the objects which form the current Panel\u2019s 3D Stage "
                              "environment.");
    }
    QSize minSize() const override { return QSize(220, 200); }
    QSize maxSize() const override { return QSize(500, 1500); }
    QSize defaultSize() const override { return QSize(220, 300); }
    QPoint defaultPosition() const override { return QPoint(200, 300); }
    bool dockable() const override { return true; }
    int orientationType() const override { return 0; }
    void selectWidget() override { updateUI(); }
    void updateUI_projectChanged() override { updateUI_panelChanged(); }
    void updateUI_assetsChanged() override {}
    void updateUI_panelChanged() override { updateUI(); }
    void updateUI_canvasChanged() override {}
    void updateUI_stageChanged() override { updateUI(); }
    void updateUI_stageSelectionChanged() override { updateUI(); }
    void updateUI_toolsChanged() override {}
    void updateUI() override;
    void initTooltips() override;

    void updateColumnWidths();
    QStageOutlinerTreeWidget* treeWidget() const { return m_tree; }
    QMenu* addMenu() const { return m_addMenu.get(); }
    // The row that shows an entry or camera; null when none does.
    QTreeWidgetItem* row(const std::string& uuid) const;

public slots:
    void setItemSelectionChanged();
    void setTreeWidgetVerticalScrollBar(int value);
    void setItemChanged(QTreeWidgetItem* item, int column);
    void setItemExpanded(QTreeWidgetItem* item);
    void setItemCollapsed(QTreeWidgetItem* item);
    void setNewGroupToolButton();
    void setAddToGroupToolButton();
    void setDeleteToolButton();
    void setDuplicateToolButtonButton();
    void setStageAddLocatorAction();
    void setStageAddSpotLightAction();
    void setStageAddPointLightAction();
    void setStageAddDirectionalLightAction();
    void setStageAddDecalAction();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addPresetCamera(const std::shared_ptr<StageEntryCamera>& camera);
    void updateObjectTree(const std::shared_ptr<StageEntry>& entry);
    void buildAddMenu();

    std::unique_ptr<Ui_StageOutlinerPaletteWidget> m_ui;
    QStageOutlinerTreeWidget* m_tree = nullptr;
    std::unique_ptr<QMenu> m_addMenu;
    // Entry uuid to its row; refilled by every rebuild; the tree owns rows.
    std::map<std::string, QTreeWidgetItem*> m_rows;
    // Panel uuid to the tree's last scroll position on that panel.
    std::map<std::string, int> m_scrollPositions;
    // Set while a rebuild fills the tree: the selection it restores is no
    // user's choice and sends no command.
    bool m_rebuilding = false;
    // Set while the palette's own selection command runs, so that its
    // notification leaves the rows the user just selected alone.
    bool m_runningCommand = false;
};
