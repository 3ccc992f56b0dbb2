#pragma once
// The "Panel Waste Bin" palette: the panels removed from the open project
// that wait in its waste-bin folder. Restores them (undoable, through the
// panel manager), deletes them for good, reveals a file, and reconciles the
// records with the files on disk. Main thread only.

#include "UI/Palettes/QPaletteWidget.h"

#include <QList>

#include <memory>
#include <string>

class QAction;
class QMenu;
class QTreeWidgetItem;
class QWasteBinTreeWidget;
class Ui_WasteBinPaletteWidget;

class QWasteBinPaletteWidget : public QPaletteWidget {
    Q_OBJECT
public:
    explicit QWasteBinPaletteWidget(QWidget* parent = nullptr);
    ~QWasteBinPaletteWidget() override;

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
    void resetUISettings(const std::string& ui) override;
    void loadUISettings(const std::string& ui) override;
    void saveUISettings(const std::string& ui) override;
    void initTooltips() override;

    // With rebuild, the rows are made anew from the records, keeping the
    // selection and scroll position without a selection signal; the button
    // states follow the selection either way.
    void updateUI(bool rebuild);

    // The open project's waste-bin folder, ending in "/"; empty without one.
    static std::string wasteBinFolder();

    // More than this many lines in a box are summarised as their count.
    static constexpr int kListedLines = 19;

    QWasteBinTreeWidget* wasteTreeWidget = nullptr;
    QMenu* moreMenu = nullptr;
    QAction* rebuildListAction = nullptr;
    QAction* showPathColumnAction = nullptr;

public slots:
    void setRestoreToolButton();
    void setDeleteToolButton();
    void setEmptyToolButton();
    void setShowInFinderToolButton();
    void showMoreButtonMenu();
    void setRebuildListAction();
    void setShowPathColumnAction();
    void itemSelectionChanged();
    void deleteWastePanelTreeWidgetItems(const QList<QTreeWidgetItem*>& items);

private:
    // The form; its widgets keep their object names for lookups.
    std::unique_ptr<Ui_WasteBinPaletteWidget> m_ui;
    bool showPathColumn = false;
};
