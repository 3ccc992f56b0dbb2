#pragma once
// A strip of tag colour buttons: shows the current panel's tag colour and
// sets a colour on every selected panel as one undo step. Embedded in the
// panel palettes, which call updateUI when they refresh. Main thread only.

#include "Core/ProjectSettings.h"

#include <QWidget>

class QAction;
class QLabel;
class QToolButton;

class QPanelsTagColorsPaletteToolbarWidget : public QWidget {
    Q_OBJECT
public:
    explicit QPanelsTagColorsPaletteToolbarWidget(QWidget* parent);
    ~QPanelsTagColorsPaletteToolbarWidget() override;

    virtual void updateUI();
    void setShowAsButtonMenus(bool on) { m_showAsButtonMenus = on; }
    void initTooltips();

    // The buttons of green to purple, indexed by colour - 1.
    QToolButton* colourButton(PanelTagColor colour) const;
    QToolButton* menuButton() const { return m_menuButton; }
    QAction* menuAction(PanelTagColor colour) const { return m_actions[colour]; }

    // Shared with the Panel Information palette.
    static void setTagColorButton(bool checked, PanelTagColor colour);
    static void setTagColor(PanelTagColor colour);
    // Gives a button the object name, text, size, icon and segment style of
    // the colour's button here; colours outside green to purple are ignored.
    static void setUpColourButton(QToolButton* button, PanelTagColor colour);
    // The icon of a tag colour: a rounded swatch, drawn here.
    static QIcon tagColorIcon(PanelTagColor colour);

private:
    void pressed(bool checked, PanelTagColor colour);

    QLabel* m_label = nullptr;
    QToolButton* m_menuButton = nullptr;
    QToolButton* m_buttons[5] = {};
    QAction* m_actions[6] = {};
    bool m_showAsButtonMenus = false;
};
