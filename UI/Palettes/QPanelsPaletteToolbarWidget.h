#pragma once
// A row of buttons for the selected panels: show or hide the Panel
// Information palette and the two panel-naming tool windows, move the
// selection to the waste bin (Shift: delete for good), duplicate it and make
// a new panel after the current one, with the panel, shot or scene number
// advanced. All panel work is the Qt panel manager's; the toolbar gathers
// the panels and forwards. Main thread only.

#include "App/App/ProjectPanelManagerUtils.h"

#include <QWidget>

class QAction;
class QLabel;
class QToolButton;

class QPanelsPaletteToolbarWidget : public QWidget {
    Q_OBJECT
public:
    explicit QPanelsPaletteToolbarWidget(QWidget* parent);
    ~QPanelsPaletteToolbarWidget() override;

    void setShowPaletteButtons(bool on) { m_showPaletteButtons = on; }
    void setShowAsButtonMenus(bool on) { m_showAsButtonMenus = on; }
    void setShowAsButtonAbbreviations(bool on) { m_showAsButtonAbbreviations = on; }
    virtual void updateUI();
    void initTooltips();

    QToolButton* removeButton() const { return m_remove; }
    QToolButton* infoButton() const { return m_info; }
    QToolButton* setNamesButton() const { return m_setNames; }
    QToolButton* findReplaceButton() const { return m_findReplace; }
    // Indexed by PanelIncrement.
    QToolButton* duplicateButton(PanelIncrement increment) const { return m_duplicate[increment]; }
    QToolButton* newButton(PanelIncrement increment) const { return m_new[increment]; }
    QToolButton* duplicateMenuButton() const { return m_duplicateMenu; }
    QToolButton* newMenuButton() const { return m_newMenu; }
    QAction* newAction(PanelIncrement increment) const { return m_newActions[increment]; }

public slots:
    void setPanelInfoToolButton();
    void setPanelSetPanelsNameToolButton();
    void setPanelFindAndReplaceToolButton();
    void setPanelRemovePushButton();
    void newPanel(PanelIncrement increment);
    void duplicatePanels(PanelIncrement increment);

private:
    QLabel* m_label = nullptr;
    QToolButton* m_info = nullptr;
    QToolButton* m_setNames = nullptr;
    QToolButton* m_findReplace = nullptr;
    QToolButton* m_remove = nullptr;
    QToolButton* m_duplicateMenu = nullptr;
    QToolButton* m_newMenu = nullptr;
    QToolButton* m_duplicate[3] = {};
    QToolButton* m_new[3] = {};
    QAction* m_duplicateActions[3] = {};
    QAction* m_newActions[3] = {};
    bool m_showPaletteButtons = true;
    bool m_showAsButtonMenus = false;
    bool m_showAsButtonAbbreviations = false;
};
