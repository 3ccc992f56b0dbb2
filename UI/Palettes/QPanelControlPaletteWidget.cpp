/*
 * Builds one row of playback controls with two panel toolbars at its right end and keeps it in
 * step with the open project. User actions go out through the connections made in the constructor
 * to PanelPlaybackControls; the row's state comes back in when updateUI reads the project settings
 * and the playing state. The two directions stay apart because updateUI sets the widgets without
 * treating the change as an edit. updateUI and resizeEvent both end in fitToolbars, which measures
 * the row and shortens the toolbars until it fits.
 */
#include "UI/Palettes/QPanelControlPaletteWidget.h"

#include "Core/Log.h"
#include "Core/Project.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/Palettes/PanelPlaybackControls.h"
#include "UI/Palettes/QPanelsPaletteToolbarWidget.h"
#include "UI/Palettes/QPanelsTagColorsPaletteToolbarWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// An icon button of the row; its text names it for accessibility tools only.
QToolButton* makeButton(QWidget* parent, const char* name, const QString& text, int width, bool checkable,
                        const char* icon, int iconSide)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setCheckable(checkable);
    button->setFixedSize(width, 22);
    PaletteIcons::setIcon(button, parent, QString::fromLatin1(icon));
    button->setIconSize(QSize(iconSide, iconSide));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

} // namespace

// The start values are set before the signals are connected, so setting the speed to 12 here does
// not reach PanelPlaybackControls. The closing updateUI finds the widget not yet visible and
// leaves it disabled, so a later updateUI must fill in the project's values.
QPanelControlPaletteWidget::QPanelControlPaletteWidget(QWidget* parent) : QPaletteWidget(parent)
{
    setObjectName("PanelControlPaletteWidget");
    setEnabled(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QWidget(this);
    m_bar = bar;
    bar->setObjectName("toolBarWidget");
    bar->setMinimumHeight(26);
    // The row's full length is no minimum of the palette: a narrower palette
    // is laid out, and its toolbars shorten to fit it (fitToolbars).
    bar->setSizePolicy(QSizePolicy::Ignored, bar->sizePolicy().verticalPolicy());
    outer->addWidget(bar);
    outer->addStretch();
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 3);
    auto* label = new QLabel(tr("Playback: "), bar);
    label->setObjectName("playbackLabel");
    row->addWidget(label);
    m_play = makeButton(bar, "playToolButton", tr("Play"), 60, true, ":/PaletteIcons/PaletteIconPlay", 14);
    m_play->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    row->addWidget(m_play);
    row->addSpacing(4);
    m_rewind = makeButton(bar, "rewindToolButton", tr("Rewind"), 26, false, ":/PaletteIcons/PaletteIconRewind", 14);
    m_fastForward = makeButton(bar, "fastFowardToolButton", tr("Fast Forward"), 26, false,
                               ":/PaletteIcons/PaletteIconFastForward", 14);
    row->addWidget(m_rewind);
    row->addWidget(m_fastForward);
    row->addSpacing(4);
    m_mute = makeButton(bar, "audioMuteToolButton", tr("Mute"), 26, true, ":/PaletteIcons/PaletteIconAudioMute", 16);
    m_loop = makeButton(bar, "loopToolButton", tr("Loop"), 26, true, ":/PaletteIcons/PaletteIconLoop", 16);
    row->addWidget(m_mute);
    row->addWidget(m_loop);
    m_playbackType =
        makeButton(bar, "playbackTypeToolButton", tr("Timing"), 32, false, ":/PaletteIcons/PaletteStopWatch", 16);
    m_playbackType->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(m_playbackType);
    m_speed = new QDoubleSpinBox(bar);
    m_speed->setObjectName("speedSpinBox");
    m_speed->setRange(1, 999);
    m_speed->setDecimals(0);
    m_speed->setSingleStep(0.1);
    m_speed->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_speed->setValue(12);
    m_speed->setSuffix(tr(" frames"));
    QtUtils::setFixedWidthForText(m_speed, 50);
    row->addWidget(m_speed);
    row->addStretch();
    m_tagColors = new QPanelsTagColorsPaletteToolbarWidget(this);
    m_panelsToolbar = new QPanelsPaletteToolbarWidget(this);
    row->addWidget(m_tagColors);
    row->addWidget(m_panelsToolbar);

    auto* menu = new QMenu(m_playbackType);
    m_playbackType->setMenu(menu);
    // The two actions are not in an action group: updateUI keeps them exclusive by checking
    // exactly one. They are connected through triggered, which setChecked does not emit, so a
    // refresh cannot set the playback type.
    m_fixed = menu->addAction(tr("Fixed Panel Durations"));
    m_custom = menu->addAction(tr("Custom Panel Durations"));
    m_fixed->setCheckable(true);
    m_custom->setCheckable(true);
    connect(m_fixed, &QAction::triggered, this,
            []() { PanelPlaybackControls::setPlaybackType(ProjectPlaybackTypeFixed); });
    connect(m_custom, &QAction::triggered, this,
            []() { PanelPlaybackControls::setPlaybackType(ProjectPlaybackTypeCustom); });

    // Squares the corners where neighbouring buttons meet, so rewind with fast forward, and mute
    // with loop and timing, read as joined groups.
    m_rewind->setStyleSheet("border-top-right-radius: 0px; border-bottom-right-radius: 0px;");
    m_fastForward->setStyleSheet("border-top-left-radius: 0px; border-bottom-left-radius: 0px;");
    m_mute->setStyleSheet("border-top-right-radius: 0px; border-bottom-right-radius: 0px;");
    m_loop->setStyleSheet("border-radius : 0px;");

    initTooltips();
    // Play is connected to released rather than toggled, since its checked state is also set by
    // updateUI to mirror the real playing state. Loop and mute do use toggled and pass the new
    // state on, so a refresh has to set them without emitting it.
    connect(m_play, &QToolButton::released, this, []() { PanelPlaybackControls::togglePlayback(); });
    connect(m_rewind, &QToolButton::released, this, []() { PanelPlaybackControls::rewind(); });
    connect(m_fastForward, &QToolButton::released, this, []() { PanelPlaybackControls::fastForward(); });
    connect(m_loop, &QToolButton::toggled, this, [](bool on) { PanelPlaybackControls::setLoop(on); });
    connect(m_mute, &QToolButton::toggled, this, [](bool on) { PanelPlaybackControls::setAudioMute(on); });
    connect(m_speed, &QDoubleSpinBox::valueChanged, this,
            [](double value) { PanelPlaybackControls::setFramesPerPanel(value); });
    updateUI();
}

QPanelControlPaletteWidget::~QPanelControlPaletteWidget() = default;

QString QPanelControlPaletteWidget::paletteInfo() const
{
    return tr("Control Panel Playback & Panel Timeline Adjustments.");
}

// A hidden palette is disabled and not filled, so it needs another call once it is visible. The
// same exit covers a missing application, project or settings, which the lines after it use
// unchecked.
void QPanelControlPaletteWidget::updateUI()
{
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    if (!isVisible() || !project || !project->settings()) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    const bool fixed = project->settings()->playbackType() == ProjectPlaybackTypeFixed;
    // The frame interval applies to fixed timing alone, so the box is hidden for any other type.
    // That changes the row's width, one reason fitToolbars runs last.
    m_speed->setVisible(fixed);
    // The controls show the project's own values, so an edit starts from
    // them and a refresh never re-times the project.
    QtUtils::set(m_speed, double(project->settings()->fixedPlaybackFrameInterval()), true);
    QtUtils::set(m_loop, project->settings()->playbackLoop(), true);
    QtUtils::set(m_mute, project->settings()->audioMute(), true);
    QtUtils::set(m_fixed, fixed, true);
    QtUtils::set(m_custom, !fixed, true);
    const bool playing = PanelPlaybackControls::playing();
    m_play->setText(playing ? tr("Pause") : tr("Play"));
    PaletteIcons::setIcon(m_play, this,
                          playing ? QStringLiteral(":/PaletteIcons/PaletteIconPause")
                                  : QStringLiteral(":/PaletteIcons/PaletteIconPlay"));
    QtUtils::set(m_play, playing, true);
    QWorkspaceWidget* workspace = g_customApplication->currentWorkSpaceWidget();
    // Playback can be started here in canvas viewport mode alone; without a workspace the button
    // is disabled too.
    m_play->setEnabled(workspace && workspace->viewportMode() == ViewportModeCanvas);
    fitToolbars();
}

void QPanelControlPaletteWidget::resizeEvent(QResizeEvent* event)
{
    QPaletteWidget::resizeEvent(event);
    fitToolbars();
}

// Restores the longest forms first, so a palette that was widened gets its full toolbars back,
// then applies up to four shortening steps until the bar's needed width fits.
void QPanelControlPaletteWidget::fitToolbars()
{
    // The new form must reach the toolbars through their updateUI before the width is measured
    // again.
    const auto refresh = [this] {
        m_tagColors->updateUI();
        m_panelsToolbar->updateUI();
    };
    m_tagColors->setShowAsButtonMenus(false);
    m_panelsToolbar->setShowPaletteButtons(true);
    m_panelsToolbar->setShowAsButtonAbbreviations(false);
    m_panelsToolbar->setShowAsButtonMenus(false);
    refresh();
    // In the order the Panel Timeline takes them as it narrows.
    const std::function<void()> shorter[] = {
        [this] { m_tagColors->setShowAsButtonMenus(true); },
        [this] { m_panelsToolbar->setShowPaletteButtons(false); },
        [this] { m_panelsToolbar->setShowAsButtonAbbreviations(true); },
        [this] { m_panelsToolbar->setShowAsButtonMenus(true); },
    };
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    // The outer layout's side margins are not the bar's to use: a palette 800 wide with margins of
    // 2 leaves 796.
    const int available = width() - margins.left() - margins.right();
    for (const std::function<void()>& step : shorter) {
        // Stops at the first form that fits. If the row needs 850, then 820 after one step and 780
        // after two, a width of 796 takes two steps and the last two are not applied. If nothing
        // fits, the shortest form stays.
        if (QtUtils::widthNeeded(m_bar) <= available)
            break;
        step();
        refresh();
    }
}

void QPanelControlPaletteWidget::resetUISettings(const std::string& ui)
{
    QPaletteWidget::resetUISettings(ui);
    logStream() << "QPanelControlPaletteWidget::resetUISettings " << settingsGroup(ui).toStdString() << "\n";
}

void QPanelControlPaletteWidget::loadUISettings(const std::string& ui)
{
    QPaletteWidget::loadUISettings(ui);
    logStream() << "QPanelControlPaletteWidget::loadUISettings " << settingsGroup(ui).toStdString() << "\n";
}

void QPanelControlPaletteWidget::saveUISettings(const std::string& ui)
{
    QPaletteWidget::saveUISettings(ui);
    logStream() << "QPanelControlPaletteWidget::saveUISettings " << settingsGroup(ui).toStdString() << "\n";
}

void QPanelControlPaletteWidget::initTooltips()
{
    logStream() << "QPanelControlPaletteWidget::initTooltips\n";
}
