/*
 * Offers one choice of tag colour in two forms, five checkable buttons or one button with a menu,
 * and keeps both in step with the project. A click in either form runs pressed, which sends one
 * command for the selected panels to the current workspace and then reads the colour back through
 * updateUI. What is shown is the current panel's colour, while a change goes to the whole
 * selection. The static methods find project and workspace through the application, so other
 * palettes can call them without an instance.
 */
#include "UI/Palettes/QPanelsTagColorsPaletteToolbarWidget.h"

#include "Commands/Project/PanelCommands.h"
#include "Core/Project.h"
#include "UI/CurrentApplication.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace {

struct ColourEntry {
    const char* objectName;
    const char* text;
    const char* action;
    const char* icon;
};

// Indexed by PanelTagColor.
const ColourEntry kColours[6] = {
    {"", "", "None", ":/Ul_Elements/tagColorNone"},
    {"panelTagColorGreenToolButton", "G", "Green", ":/Ul_Elements/tagColorGreen"},
    {"panelTagColorYellowToolButton", "Y", "Yellow", ":/Ul_Elements/tagColorYellow"},
    {"panelTagColorRedToolButton", "R", "Red", ":/Ul_Elements/tagColorRed"},
    {"panelTagColorBlueToolButton", "B", "Blue", ":/Ul_Elements/tagColorBlue"},
    {"panelTagColorPurpleToolButton", "P", "Purple", ":/Ul_Elements/tagColorPurple"},
};

} // namespace

QIcon QPanelsTagColorsPaletteToolbarWidget::tagColorIcon(PanelTagColor colour)
{
    // The value indexes both kColours and made, so a colour outside 0 to 5 becomes none before
    // either array is touched.
    if (colour < PanelTagColorNone || colour > PanelTagColorPurple)
        colour = PanelTagColorNone;
    // Made once: the menu button takes the current panel's icon at every
    // panel change, and a new icon each time leaves a new entry in the
    // style's pixmap cache every time.
    static QIcon made[PanelTagColorPurple + 1];
    if (made[colour].isNull())
        made[colour] = QIcon(QString::fromLatin1(kColours[colour].icon));
    // Copies of a QIcon share its cacheKey, which is what lets updateUI see that the icon has not
    // changed.
    return made[colour];
}

void QPanelsTagColorsPaletteToolbarWidget::setUpColourButton(QToolButton* button, PanelTagColor colour)
{
    if (colour < PanelTagColorGreen || colour > PanelTagColorPurple)
        return;
    button->setObjectName(kColours[colour].objectName);
    button->setText(tr(kColours[colour].text));
    button->setCheckable(true);
    button->setIcon(tagColorIcon(colour));
    button->setIconSize(QSize(12, 12));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The five buttons join into one bar of 24 + 3 * 22 + 24 = 114 pixels. Only the ends keep
    // their outer corners: green is squared on its right side, purple on its left, the three
    // between on both.
    const bool end = colour == PanelTagColorGreen || colour == PanelTagColorPurple;
    button->setFixedSize(end ? 24 : 22, 22);
    const char* segment = "border-radius : 0px;";
    if (colour == PanelTagColorGreen)
        segment = "border-top-right-radius: 0px; border-bottom-right-radius: 0px;";
    else if (colour == PanelTagColorPurple)
        segment = "border-top-left-radius: 0px; border-bottom-left-radius: 0px;";
    button->setStyleSheet(segment);
}

QPanelsTagColorsPaletteToolbarWidget::QPanelsTagColorsPaletteToolbarWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("PanelsTagColorsPaletteToolbarWidget");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_label = new QLabel(tr("Tag: "), this);
    m_label->setObjectName("label_5");
    layout->addWidget(m_label);
    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName("panelTagMenuToolButton");
    m_menuButton->setFixedSize(28, 22);
    m_menuButton->setIcon(tagColorIcon(PanelTagColorNone));
    m_menuButton->setIconSize(QSize(18, 18));
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    layout->addWidget(m_menuButton);
    // Colours 1 to 5 sit at index 0 to 4, as none has no button; m_actions has an entry for none
    // and is indexed by the colour itself.
    for (int c = 1; c <= 5; ++c) {
        auto* button = new QToolButton(this);
        setUpColourButton(button, PanelTagColor(c));
        m_buttons[c - 1] = button;
        layout->addWidget(button);
    }
    layout->addStretch();
    auto* menu = new QMenu();
    // A plain setParent would reset the window flags and turn the popup into an embedded child.
    // The button has to be the parent because setMenu does not take ownership.
    menu->setParent(m_menuButton, menu->windowFlags());
    m_menuButton->setMenu(menu);
    for (int c = 0; c <= 5; ++c) {
        m_actions[c] = menu->addAction(tr(kColours[c].action));
        m_actions[c]->setCheckable(true);
        // Passes true whatever the action's new check state is, so picking the ticked colour again
        // applies it again; the tag is cleared with the None entry.
        connect(m_actions[c], &QAction::triggered, this, [this, c]() { pressed(true, PanelTagColor(c)); });
    }
    initTooltips();
    // Unlike triggered, toggled also fires when code changes the check state, so a refresh that
    // must not count as a click has to keep the signal from getting out.
    for (int c = 1; c <= 5; ++c)
        connect(m_buttons[c - 1], &QToolButton::toggled, this,
                [this, c](bool checked) { pressed(checked, PanelTagColor(c)); });
}

QPanelsTagColorsPaletteToolbarWidget::~QPanelsTagColorsPaletteToolbarWidget() = default;

QToolButton* QPanelsTagColorsPaletteToolbarWidget::colourButton(PanelTagColor colour) const
{
    return colour >= 1 && colour <= 5 ? m_buttons[colour - 1] : nullptr;
}

void QPanelsTagColorsPaletteToolbarWidget::initTooltips()
{
    QString text;
    QtUtils::composeToolTip(text, tr("Panel Colour Tag"),
                            tr("Toggle a Colour label Tag to associate with currently selected Panels."),
                            "Panel_Timeline");
    m_label->setWhatsThis(text);
    for (QToolButton* button : m_buttons)
        button->setWhatsThis(text);
}

void QPanelsTagColorsPaletteToolbarWidget::updateUI()
{
    m_menuButton->setVisible(m_showAsButtonMenus);
    for (QToolButton* button : m_buttons)
        button->setVisible(!m_showAsButtonMenus);
    Project* project = openProject();
    if (!project || project->currentPanelUuid().empty() || !project->settings())
        return;
    PanelTagColor colour = PanelTagColorNone;
    project->settings()->panelTagColor(project->currentPanelUuid(), colour);
    if (colour < PanelTagColorNone || colour > PanelTagColorPurple)
        colour = PanelTagColorNone;
    // Red, colour 3, checks m_buttons[2] and m_actions[3]. With none, all five buttons are off and
    // only m_actions[0] is checked.
    for (int c = 1; c <= 5; ++c)
        QtUtils::set(m_buttons[c - 1], colour == c, true);
    for (int c = 0; c <= 5; ++c)
        QtUtils::set(m_actions[c], colour == c, true);
    const QIcon icon = tagColorIcon(colour);
    if (m_menuButton->icon().cacheKey() != icon.cacheKey())
        m_menuButton->setIcon(icon);
}

void QPanelsTagColorsPaletteToolbarWidget::pressed(bool checked, PanelTagColor colour)
{
    // The buttons form no exclusive group: after a click on yellow with green on, both are checked
    // until the refresh reads the stored colour and clears green.
    setTagColorButton(checked, colour);
    updateUI();
}

void QPanelsTagColorsPaletteToolbarWidget::setTagColorButton(bool checked, PanelTagColor colour)
{
    Project* project = openProject();
    if (!project || project->currentPanelUuid().empty())
        return;
    // Switching off the checked button arrives as checked == false and removes the tag.
    setTagColor(checked ? colour : PanelTagColorNone);
    g_customApplication->updateUI_panelChanged();
}

void QPanelsTagColorsPaletteToolbarWidget::setTagColor(PanelTagColor colour)
{
    Project* project = openProject();
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if (!project || !workspace)
        return;
    workspace->execAndAddUndoPoint(new SetPanelsTagColorCommand(project->currentSelectedPanelsUuids(), colour), "");
}
