#pragma once
// The "Brush Presets" palette: the brush library as a list of folders and
// presets, with buttons to add a preset from the current brush, add a
// folder, and (by dropping a dragged row on them) duplicate or remove
// presets. Nothing here is undoable: the palette edits the application's
// library directly, marks it as needing a save and sends the tools
// notification.

#include "App/Drawing/DrawSkiaBrushPresets.h"
#include "UI/Palettes/BrushesDragPayload.h"
#include "UI/Palettes/QPaletteWidget.h"

#include <QMenu>

#include <memory>

class QAction;
class QBrushPresetsPaletteWidget;
class QBrushPresetsScrollArea;
class QBrushQuickPresetsFrame;


class QBrushPresetsPaletteMoreMenu : public QMenu {
    Q_OBJECT
public:
    QBrushPresetsPaletteMoreMenu(QWidget* parent, QBrushPresetsPaletteWidget* palette);

    QAction* previewAction(int style) const;

public slots:
    void menuShow();
    void setAddAction();
    void setAddGroupAction();
    void setResetQuickAction();
    void setResetAction();
    void setClearAction();
    // The file dialogs of import and export open once the menu has closed.
    void setImportAction();
    void setExportAction();
    void setPreviewListAction();
    void setPreviewTipAction();
    void setPreviewStrokeAction();
    void setPreviewStrokeTipAction();

private:
    void setStyle(int style);
    void runPending();

    QBrushPresetsPaletteWidget* m_palette = nullptr;
    QAction* m_previewActions[4] = {};
    bool m_pendingImport = false;
    bool m_pendingExport = false;
};

class Ui_BrushPresetsPaletteWidget;

class QBrushPresetsPaletteWidget : public QPaletteWidget {
    Q_OBJECT
public:
    explicit QBrushPresetsPaletteWidget(QWidget* parent);
    ~QBrushPresetsPaletteWidget() override;

    QString paletteName() const override { return QStringLiteral("Brush Presets"); }
    QString paletteInfo() const override {
        return QStringLiteral(
            "Select, store and retrieve Brush Presets used by the Canvas Workspace Paint Brush and Eraser tools.");
    }
    QSize minSize() const override;
    QSize maxSize() const override;
    QSize defaultSize() const override { return QSize(270, 570); }
    QPoint defaultPosition() const override { return QPoint(300, 200); }
    bool dockable() const override { return true; }
    int orientationType() const override { return 0; }
    void selectWidget() override { updateUI(); }
    void updateUI_projectChanged() override {}
    void updateUI_assetsChanged() override {}
    void updateUI_panelChanged() override {}
    void updateUI_canvasChanged() override {}
    void updateUI_stageChanged() override {}
    void updateUI_stageSelectionChanged() override {}
    void updateUI_toolsChanged() override { updateUI(); }
    void updateUI() override;
    void resetUISettings(const std::string&) override { updateUI(); }
    void initTooltips() override;

    int& brushPresetsStyle() { return m_presetStyle; }
    QToolButton* deleteBrushToolButton() const { return m_deleteButton; }
    QToolButton* addBrushToolButton() const { return m_addButton; }
    QBrushPresetsScrollArea* list() const { return m_list; }
    QBrushQuickPresetsFrame* quickPresets() const { return m_quickPresets; }
    QBrushPresetsPaletteMoreMenu* moreMenu() const { return m_moreMenu; }
    bool showFavourites() const { return m_showFavourites; }
    bool showBrushes() const { return m_showBrushes; }

    // What a drop of these entries on the remove or the add button does:
    // asks, then removes every flagged entry, or duplicates every flagged
    // preset under a new uuid at the end of the library. True when the
    // user said yes.
    bool removeDropped(const BrushesDragPayload::Entries& entries);
    bool duplicateDropped(const BrushesDragPayload::Entries& entries);

public slots:
    void delayedUpdateUI() { updateUI(); }
    void setFavouritesVisibilityToolButton();
    void setBrushesVisibilityToolButton();
    void setBrushPresetsScrollBar(int) { updateUI(); }
    void setAddPushButton();
    void setAddGroupPushButton();
    void setWebPushButton();

protected:
    // "showFavourites" and "showBrushes".
    std::vector<UIFlag> uiFlags() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent*) override {}

private:
    std::unique_ptr<Ui_BrushPresetsPaletteWidget> m_ui;
    bool m_showFavourites = false;
    bool m_showBrushes = true;
    int m_presetStyle = BrushPresetsStyleTipAndStroke;
    QBrushPresetsPaletteMoreMenu* m_moreMenu = nullptr;
    QBrushPresetsScrollArea* m_list = nullptr;
    QBrushQuickPresetsFrame* m_quickPresets = nullptr;
    QToolButton* m_addButton = nullptr;
    QToolButton* m_deleteButton = nullptr;
};
