/*
 * Builds a row of panel commands and forwards each to the project's panel manager or to a tool
 * window. The duplicate and new commands exist twice, as three buttons and as a menu with three
 * entries; both forms are created once and call the same methods. Three display flags pick what is
 * shown, and updateUI applies them, so it has to run after a flag changes. It also takes the state
 * of the window buttons from the windows themselves, which is why each toggle ends with it.
 */
#include "UI/Palettes/QPanelsPaletteToolbarWidget.h"

#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/QFindReplacePanelsNameDialog.h"
#include "UI/Dialogs/QSetPanelsNameDialog.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/Palettes/QPaletteWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QProjectPanelManager.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace {

// Left, middle and right pieces of a joined button group: each squares off the corners that touch
// a neighbour.
constexpr const char* kSegment[3] = {"border-top-right-radius: 0px; border-bottom-right-radius: 0px;",
                                     "border-radius : 0px;",
                                     "border-top-left-radius: 0px; border-bottom-left-radius: 0px;"};
// Indexed like PanelIncrement, to which the constructor casts the same 0 to 2. Reordering one
// table without the other and the enum would put a label on the wrong command.
constexpr const char* kIncrementLetters[3] = {"PN", "SH", "SC"};
constexpr const char* kIncrementWords[3] = {"Panel", "Shot", "Scene"};

// Shows text only, as QToolButton shows just an icon by default. Callers that want an icon change
// the style afterwards.
QToolButton* makeButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

QPanelsPaletteToolbarWidget::QPanelsPaletteToolbarWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("PanelsPaletteToolbarWidget");
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName("horizontalLayout");
    // No margins of its own, so the row lines up with the toolbar around it.
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(tr("Panels: "), this);
    m_label->setObjectName("panelsLabel");
    layout->addWidget(m_label);
    // The three palette buttons show their icons only; their texts name them
    // for accessibility tools.
    const auto paletteButton = [&](const char* name, const QString& text, const char* icon) {
        QToolButton* button = makeButton(this, QString::fromLatin1(name), text);
        button->setCheckable(true);
        // One fixed size keeps the three pieces flush, whatever their icons or hidden texts.
        button->setFixedSize(26, 22);
        PaletteIcons::setIcon(button, this, QString::fromLatin1(icon));
        button->setIconSize(QSize(16, 16));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        layout->addWidget(button);
        return button;
    };
    m_info = paletteButton("panelInfoToolButton", tr("Info..."), ":/WorkspaceIcons/workspaceInfoPalette");
    m_setNames = paletteButton("panelSetPanelsNameToolButton", tr("Set Panel(s) Name..."),
                               ":/WorkspaceIcons/workspaceRenamePalette");
    m_findReplace = paletteButton("panelFindAndReplaceToolButton", tr("Find and Replace..."),
                                  ":/WorkspaceIcons/workspaceFindPalette");
    m_info->setStyleSheet(kSegment[0]);
    m_setNames->setStyleSheet(kSegment[1]);
    m_findReplace->setStyleSheet(kSegment[2]);
    layout->addSpacing(5);
    m_remove = makeButton(this, "panelRemoveToolButton", tr("Remove"));
    PaletteIcons::setIcon(m_remove, this, QStringLiteral(":/PaletteIcons/trash"));
    m_remove->setIconSize(QSize(14, 14));
    m_remove->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(m_remove);
    layout->addSpacing(4);

    // Builds one command family: a menu button followed by its three direct buttons, with matching
    // menu entries. The pointers go straight into the members passed in, so each array must have
    // room for three.
    auto group = [&](const char* kind, QToolButton*& menuButton, QToolButton** buttons, QAction** actions) {
        // The string_view compares the characters; == on the bare pointers would compare
        // addresses.
        const QString icon = QString::fromLatin1(std::string_view(kind) == "New" ? ":/PaletteIcons/PaletteIconAdd"
                                                                                : ":/PaletteIcons/PaletteIconDuplicate");
        // The menu button shows only its icon; its text names it.
        menuButton = makeButton(this, QString("panel%1ToolButton").arg(kind), tr(kind));
        PaletteIcons::setIcon(menuButton, this, icon);
        menuButton->setIconSize(QSize(14, 14));
        menuButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // The button has no action of its own, so a plain click opens the menu at once.
        menuButton->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(menuButton);
        menuButton->setMenu(menu);
        layout->addWidget(menuButton);
        for (int i = 0; i < 3; ++i) {
            // Gives names such as panelNewSHToolButton and texts such as +SH. Entries 1 and 2 keep
            // that text, while updateUI rewrites the one at 0.
            buttons[i] = makeButton(this, QString("panel%1%2ToolButton").arg(kind, kIncrementLetters[i]),
                                    QString("+") + kIncrementLetters[i]);
            buttons[i]->setStyleSheet(kSegment[i]);
            if (i == 0) {
                PaletteIcons::setIcon(buttons[i], this, icon);
                buttons[i]->setIconSize(QSize(14, 14));
                buttons[i]->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            } else {
                // The shot and scene buttons carry the sheet picture but read
                // as their short texts.
                buttons[i]->setIcon(QIcon(QStringLiteral(":/PaletteIcons/ImagesUI/PaletteIconDuplicate.png")));
            }
            layout->addWidget(buttons[i]);
            // Reads, for example, "Shot Increment Duplicate". The action belongs to the menu and
            // is kept so it can be connected below.
            actions[i] = menu->addAction(tr("%1 Increment %2").arg(tr(kIncrementWords[i]), tr(kind)));
        }
    };
    // Both forms stay in the layout side by side. A hidden widget takes no room there, so
    // switching forms needs no rebuilding.
    group("Duplicate", m_duplicateMenu, m_duplicate, m_duplicateActions);
    layout->addSpacing(4);
    group("New", m_newMenu, m_new, m_newActions);
    layout->addSpacing(2);

    // Has to follow the widgets' creation, because it writes to them through their pointers.
    initTooltips();
    connect(m_info, &QToolButton::released, this, &QPanelsPaletteToolbarWidget::setPanelInfoToolButton);
    connect(m_setNames, &QToolButton::released, this, &QPanelsPaletteToolbarWidget::setPanelSetPanelsNameToolButton);
    connect(m_findReplace, &QToolButton::released, this,
            &QPanelsPaletteToolbarWidget::setPanelFindAndReplaceToolButton);
    connect(m_remove, &QToolButton::released, this, &QPanelsPaletteToolbarWidget::setPanelRemovePushButton);
    for (int i = 0; i < 3; ++i) {
        // A copy for the lambdas to capture by value, since they run long after the loop variable
        // is gone. Button and menu entry of one index share it and so do the same thing.
        const auto increment = PanelIncrement(i);
        connect(m_duplicate[i], &QToolButton::released, this, [this, increment]() { duplicatePanels(increment); });
        connect(m_duplicateActions[i], &QAction::triggered, this, [this, increment]() { duplicatePanels(increment); });
        connect(m_new[i], &QToolButton::released, this, [this, increment]() { newPanel(increment); });
        connect(m_newActions[i], &QAction::triggered, this, [this, increment]() { newPanel(increment); });
    }
    // Comes last because it touches nearly every widget made above. It hides the form not in use
    // and gives the first duplicate and new buttons their long texts.
    updateUI();
}

QPanelsPaletteToolbarWidget::~QPanelsPaletteToolbarWidget() = default;

void QPanelsPaletteToolbarWidget::initTooltips()
{
    logStream() << "QPanelsPaletteToolbarWidget::initTooltips\n";
    // The literals stay untranslated in the table and go through tr() in the loop, so another call
    // picks up the language then in use.
    struct Row {
        QWidget* widget;
        const char* title;
        const char* text;
    } rows[] = {
        {m_label, "Panel Adjustment Tools", "Manage Current Selected Panels in sequence."},
        {m_remove, "Remove Panels", "Move the current selected Panels to the 'Panel Waste Bin'."},
        {m_duplicate[0], "Duplicate Panel", "Duplicate the current Panel and increament the Panel Number."},
        {m_duplicate[1], "Duplicate 'Shot' Panel", "Duplicate the current Panel and increament the Shot Number."},
        {m_duplicate[2], "Duplicate 'Scene' Panel", "Duplicate the current Panel and increament the Scene Number."},
        {m_new[0], "New Panel", "Create new Panel after current in sequence with incremented Panel Number."},
        {m_new[1], "New 'Shot' Panel", "Create new Panel after current in sequence with incremented Shot Number."},
        {m_new[2], "New 'Scene' Panel", "Create new Panel after current in sequence with incremented Scene Number."},
        {m_setNames, "Set Panels Names Tools Window", "Additional tools for quickly editing Panel names."},
        {m_findReplace, "Find and Replace Panel Names Window", "Detailed options to Find and Replace Panel Names."},
    };
    QString text;
    for (const Row& row : rows) {
        QtUtils::composeToolTip(text, tr(row.title), tr(row.text), "Panel_Timeline");
        // The composed text is stored as What's This help, not as the widget's Qt tooltip.
        row.widget->setWhatsThis(text);
    }
}

// Can be called at any time, also without an application object: the windows then count as hidden.
void QPanelsPaletteToolbarWidget::updateUI()
{
    m_info->setVisible(m_showPaletteButtons);
    m_setNames->setVisible(m_showPaletteButtons);
    m_findReplace->setVisible(m_showPaletteButtons);
    // The menu button and its three direct buttons have opposite visibility, so one form of each
    // command is on offer at any width.
    m_duplicateMenu->setVisible(m_showAsButtonMenus);
    m_newMenu->setVisible(m_showAsButtonMenus);
    for (int i = 0; i < 3; ++i) {
        m_duplicate[i]->setVisible(!m_showAsButtonMenus);
        m_new[i]->setVisible(!m_showAsButtonMenus);
    }
    // Just the first button of each family has a long text to shorten, since the others already
    // read +SH and +SC.
    m_duplicate[0]->setText(m_showAsButtonAbbreviations ? tr("+PN") : tr("Duplicate  +PN"));
    m_new[0]->setText(m_showAsButtonAbbreviations ? tr("+PN") : tr("New  +PN"));
    // Abbreviated, Remove keeps its text for accessibility tools but shows
    // only its icon, so it is never blank.
    m_remove->setToolButtonStyle(m_showAsButtonAbbreviations ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    // A non-null info implies that the application exists, which makes the second use of the
    // pointer valid.
    QPaletteWidget* info = g_customApplication ? g_customApplication->paletteWidget("Panel Information") : nullptr;
    QtUtils::set(m_info, info && g_customApplication->paletteWidgetVisible(info), true);
    QWidget* setNames = g_customApplication ? g_customApplication->setPanelsNameDialog() : nullptr;
    QWidget* findReplace = g_customApplication ? g_customApplication->findReplacePanelsNameDialog() : nullptr;
    // A checkable button flips itself when clicked, even if no window opened or closed. Reading
    // the window's visibility puts the button back in step.
    QtUtils::set(m_setNames, setNames && setNames->isVisible(), true);
    QtUtils::set(m_findReplace, findReplace && findReplace->isVisible(), true);
}

namespace {

// A naming tool window: hidden when shown, otherwise shown in front.
void toggleToolWindow(QWidget* window)
{
    // The dialog may not exist, and then the click changes nothing.
    if (!window)
        return;
    if (window->isVisible()) {
        window->hide();
        return;
    }
    window->show();
    // Showing a window does not guarantee that it is in front or has the keyboard, so it is raised
    // and activated as well.
    window->raise();
    window->activateWindow();
}

} // namespace

void QPanelsPaletteToolbarWidget::setPanelSetPanelsNameToolButton()
{
    if (g_customApplication)
        toggleToolWindow(g_customApplication->setPanelsNameDialog());
    // Runs even when nothing was toggled, which undoes the button's own flip.
    updateUI();
}

void QPanelsPaletteToolbarWidget::setPanelFindAndReplaceToolButton()
{
    if (g_customApplication)
        toggleToolWindow(g_customApplication->findReplacePanelsNameDialog());
    updateUI();
}

void QPanelsPaletteToolbarWidget::setPanelInfoToolButton()
{
    QPaletteWidget* info = g_customApplication ? g_customApplication->paletteWidget("Panel Information") : nullptr;
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    // The palette is shown and hidden through the current workspace, so both must exist. Without
    // either, the click ends in the refresh below.
    if (info && workspace) {
        if (g_customApplication->paletteWidgetVisible(info))
            workspace->paletteHide(info);
        else
            workspace->paletteShow(info, false);
    }
    updateUI();
}

// Works on the whole selection, not just the current panel, and does nothing when the selection is
// empty.
void QPanelsPaletteToolbarWidget::setPanelRemovePushButton()
{
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    QProjectPanelManager* manager = qManager();
    if (!project || !manager)
        return;
    std::vector<std::string> selected;
    project->selectedPanels(selected);
    if (selected.empty())
        return;
    // Shift is read at the moment of the click and switches from removing the panels to deleting
    // them. The button's help text describes the plain click, which moves them to the waste bin.
    if (g_customApplication->shiftModifier())
        manager->deletePanels(selected, false);
    else
        manager->removePanels(selected, true, true);
}

// Starts from the current panel and ignores the rest of the selection, unlike duplicating and
// removing. The increment says which number goes up: panel, shot or scene.
void QPanelsPaletteToolbarWidget::newPanel(PanelIncrement increment)
{
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    QProjectPanelManager* manager = qManager();
    if (project && manager)
        manager->newPanel(project->currentPanel(), increment, true, true, true);
}

// Hands over the selected panels' ids in one call, so the manager gets them as a group. An empty
// list is passed on as it is, where removal stops early.
void QPanelsPaletteToolbarWidget::duplicatePanels(PanelIncrement increment)
{
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    QProjectPanelManager* manager = qManager();
    if (!project || !manager)
        return;
    std::vector<std::string> selected;
    project->selectedPanels(selected);
    manager->duplicatePanels(selected, increment, true, true);
}
