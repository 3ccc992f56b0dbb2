#pragma once
// The right-hand group of the main toolbar: one-click toggles for four
// palettes, a menu that toggles every registered palette, the palette docks
// button and the workspace switcher (a combo box of the layouts with an entry
// for the workspace manager, and a button back to the previous layout). Every
// click records one usage event.

#include "UI/Toolbars/QToolbarBaseWidget.h"

#include <QString>

#include <map>
#include <memory>
#include <string>

class QAction;
class QMenu;
class QToolButton;
class Ui_WindowsToolbarWidget;

// The form (Ui_WindowsToolbarWidget) is private to the library; its controls
// are found by their object names ("hidePalettesToolButton" ...).
class QWindowsToolbarWidget : public QToolbarBaseWidget {
    Q_OBJECT
public:
    explicit QWindowsToolbarWidget(QWidget* parent);
    ~QWindowsToolbarWidget() override;

    virtual void initTooltips();
    void updateUI() override;

    // Checks the button, signals blocked, when the named palette is shown;
    // an unknown name leaves it as it is.
    void updatePaletteToolButton(const QString& paletteName, QToolButton* button);
    // Hides a shown palette and shows a hidden one, then refreshes.
    void togglePaletteShow(const QString& paletteName);

    // Fixed sizes per sizing mode.
    struct Sizes {
        int menuButtonWidth;
        int paletteButtonWidth;
        int paletteButtonHeight;
        int comboWidth;
        int switchButtonWidth;
    };
    static Sizes sizesFor(QToolbarBaseWidgetSizing sizing);

    QMenu* paletteMenu() const { return m_paletteMenu; }
    QAction* paletteMenuAction(const QString& paletteName) const;

    static constexpr const char* kEditWorkspacesItem = "Edit Workspaces...";

public slots:
    void setShowThumbnailPalettetoolButton();
    void setShowPanelWasteBinToolButton();
    void setShowAssetPaletteToolButton();
    void setShowScriptEditorPaletteToolButton();
    void setHidePalettesToolButton();
    void setWorkspaceComboBox(int index);
    void setSwitchWorkspaceToolButton();
    void updatePaletteMenuShow();
    void setPaletteMenuAction(bool checked);

private:
    void refillWorkspaceComboBox();
    // Through the current workspace widget; nothing without one.
    void switchWorkspaceUI(const std::string& id);

    std::unique_ptr<Ui_WindowsToolbarWidget> ui;
    std::map<QString, QAction*> m_paletteMenuActions;
    QMenu* m_paletteMenu = nullptr;
};
