#pragma once
// The "Stage Materials" palette: the current panel's stage materials sorted
// by label, whose selected row is the stage's selected material, with
// buttons to pick up a selected object's material, assign the selected one,
// and delete and add materials. Every change is an undoable command; the
// palette keeps nothing of the model but the rows it shows and one scroll
// position per panel.

#include "UI/Palettes/QPaletteWidget.h"

#include <QTreeWidget>

#include <map>
#include <memory>
#include <string>

class QStageMaterialsPaletteWidget;
class QTreeWidgetItem;
class Ui_StageMaterialsPaletteWidget;

// The material list; a press counts only while the list is visible.
class QStageMaterialsTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    QStageMaterialsTreeWidget(QWidget* parent, QStageMaterialsPaletteWidget* palette);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QStageMaterialsPaletteWidget* m_palette = nullptr;
};

class QStageMaterialsPaletteWidget : public QPaletteWidget {
    Q_OBJECT
public:
    // Rows keep the material's uuid under this role.
    static constexpr int kUuidRole = Qt::UserRole;

    explicit QStageMaterialsPaletteWidget(QWidget* parent);
    ~QStageMaterialsPaletteWidget() override;

    QString paletteName() const override { return QStringLiteral("Stage Materials"); }
    QString paletteNameShort() const override { return QStringLiteral("Stage Mats"); }
    QString paletteNameTiny() const override { return QStringLiteral("St Mats"); }
    QString paletteInfo() const override {
        return QStringLiteral("Organise and select the materials which shade the objects in the current "
                              "Panel\u2019s 3D Stage environment.");
    }
    QSize minSize() const override { return QSize(210, 200); }
    QSize maxSize() const override { return QSize(500, 1500); }
    QSize defaultSize() const override { return QSize(210, 300); }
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

    QStageMaterialsTreeWidget* treeWidget() const { return m_tree; }

public slots:
    void setTreeWidget();
    void setTreeWidgetVerticalScrollBar(int value);
    void setAssignToolButton();
    void setGetToolButton();
    void setDeleteToolButton();
    void setAddToolButton();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui_StageMaterialsPaletteWidget> m_ui;
    QStageMaterialsTreeWidget* m_tree = nullptr;
    // Set only while the list is rebuilt, so that the selection changes the
    // rebuild makes issue no command.
    bool m_refreshing = false;
    // Material uuid to its row; refilled by every rebuild.
    std::map<std::string, QTreeWidgetItem*> m_rows;
    // Panel uuid to the list's last scroll position on that panel.
    std::map<std::string, int> m_scrollPositions;
};
