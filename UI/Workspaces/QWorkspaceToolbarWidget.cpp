/*
 * Lays out the strip above the workspace, paints its title image and tells its toolbars how to
 * present themselves. The layout runs from the notice label through spacers to the toolbars, and
 * installing a canvas or stage toolbar inserts it ahead of its right-hand neighbour. The title is
 * painted by the strip itself, beneath the label, and is skipped while the label has text.
 * Setting, loading or resetting the label mode just stores it; the toolbars learn of it at the
 * next updateUI call.
 */
#include "UI/Workspaces/QWorkspaceToolbarWidget.h"

#include "Core/Log.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWindowsToolbarWidget.h"
#include "UI/SettingsSession.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QSpacerItem>

namespace {

const char* const kShowLabelsKey = "showLabels";

// The trailing slash lets a key be appended directly: for "Main" the label mode is stored under
// "UI/Main/Toolbar/showLabels".
QString groupName(const std::string& ui) { return QString::fromStdString("UI/" + ui + "/Toolbar/"); }

} // namespace

QWorkspaceToolbarWidget::QWorkspaceToolbarWidget(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(0, 40);
    // 16777215 is Qt's largest widget size, so the width is unlimited while equal minimum and
    // maximum heights pin the strip at 40.
    setMaximumSize(16777215, 40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(5, 2, 10, 0);

    // The title image's place and all the room the toolbars leave: a notice
    // covers the title while it shows, in two lines if it needs them, and
    // whatever its text the toolbars keep their places; a notice too long
    // for the room is cut rather than the strip.
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("noticeLabel"));
    m_notice->setMinimumWidth(kTitleWidth);
    // With Ignored the label's size hint plays no part in the layout, so a long text cannot widen
    // the strip; the explicit minimum width still holds.
    m_notice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_notice->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_notice->setWordWrap(true);
    m_layout->addWidget(m_notice, 1);
    for (int i = 0; i < 4; ++i)
        m_layout->addItem(new QSpacerItem(2, 2, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_windowsToolbar = new QWindowsToolbarWidget(this);
    m_layout->addWidget(m_windowsToolbar);
}

void QWorkspaceToolbarWidget::setNotice(const QString& text)
{
    m_notice->setText(text);
    m_notice->setToolTip(text);
    // The label repaints itself, but the title belongs to the strip's own paintEvent, so the strip
    // must be redrawn for the title to go or come back.
    update();
}

QString QWorkspaceToolbarWidget::notice() const
{
    return m_notice->text();
}

// Replaces the toolbar held in slot, a reference to the member itself. The old one is deleted
// first, which also takes it out of the layout, so toolbar must be a different object. Null just
// empties the slot.
void QWorkspaceToolbarWidget::installToolbar(QToolbarBaseWidget*& slot, QToolbarBaseWidget* toolbar, QWidget* before)
{
    delete slot;
    slot = toolbar;
    if (!toolbar)
        return;
    toolbar->setParent(this);
    m_layout->insertWidget(m_layout->indexOf(before), toolbar);
}

void QWorkspaceToolbarWidget::setCanvasToolbarWidget(QToolbarBaseWidget* toolbar)
{
    // The canvas toolbar goes before the stage toolbar if there is one, otherwise before the
    // windows toolbar, so the order comes out the same whichever is installed first.
    installToolbar(m_canvasToolbar, toolbar, m_stageToolbar ? static_cast<QWidget*>(m_stageToolbar) : m_windowsToolbar);
}

void QWorkspaceToolbarWidget::setStageToolbarWidget(QToolbarBaseWidget* toolbar)
{
    installToolbar(m_stageToolbar, toolbar, m_windowsToolbar);
}

// Labels are settled first because the sizing limits depend on them. At width 1500 with the canvas
// toolbar visible, Auto drops the labels and the sizing stays Full (1500 is not below 1370),
// whereas Show keeps them and gives Compact (1470 to 1629). Without a parent or a visible canvas
// toolbar the sizing stays Full.
QWorkspaceToolbarPresentation QWorkspaceToolbarWidget::presentation(QWorkspaceToolbarWidgetShowLabels mode,
                                                                    bool hasParent, bool canvasVisible,
                                                                    bool stageVisible, int width)
{
    QWorkspaceToolbarPresentation p;
    p.showLabels = mode != QWorkspaceToolbarWidgetShowLabelsHide;
    if (mode == QWorkspaceToolbarWidgetShowLabelsAuto && hasParent) {
        if (canvasVisible && width < 1630)
            p.showLabels = false;
        else if (stageVisible && width < 1250)
            p.showLabels = false;
    }
    if (hasParent && canvasVisible) {
        if (p.showLabels)
            p.sizing = width < 1470 ? QToolbarBaseWidgetSizingMinimal
                                    : (width < 1630 ? QToolbarBaseWidgetSizingCompact : QToolbarBaseWidgetSizingFull);
        else
            p.sizing = width < 1190 ? QToolbarBaseWidgetSizingMinimal
                                    : (width < 1370 ? QToolbarBaseWidgetSizingCompact : QToolbarBaseWidgetSizingFull);
    }
    return p;
}

void QWorkspaceToolbarWidget::updateUI()
{
    QWidget* parent = parentWidget();
    // isVisible is false while an ancestor is hidden, so before the window is shown neither
    // toolbar counts towards the width limits.
    const bool canvasVisible = m_canvasToolbar && m_canvasToolbar->isVisible();
    const bool stageVisible = m_stageToolbar && m_stageToolbar->isVisible();
    const QWorkspaceToolbarPresentation p =
        presentation(m_showLabels, parent != nullptr, canvasVisible, stageVisible, parent ? parent->width() : 0);

    QToolbarBaseWidget* const toolbars[] = {m_canvasToolbar, m_stageToolbar, m_windowsToolbar};
    for (QToolbarBaseWidget* t : toolbars)
        if (t)
            t->setShowLabels(p.showLabels);
    for (QToolbarBaseWidget* t : toolbars)
        if (t)
            t->setSizing(p.sizing);
    // Labels and sizing have reached all the toolbars by now, hidden ones included, so each
    // refresh works from the final values.
    for (QToolbarBaseWidget* t : toolbars)
        if (t && t->isVisible())
            t->updateUI();
}

// 1.25 and 1.5 are exact in binary, so comparing with == works. Any other ratio above 1 takes the
// double-size image: 1.75 gives "@2x" with *imageRatio 2.0. imageRatio must not be null.
QString QWorkspaceToolbarWidget::titleImageName(double r, double* imageRatio)
{
    const QString base = kTitleImageBase;
    if (r == 1.25) {
        *imageRatio = 1.25;
        return base + "@1_25x";
    }
    if (r == 1.5) {
        *imageRatio = 1.5;
        return base + "@1_5x";
    }
    if (r > 1.0) {
        *imageRatio = 2.0;
        return base + "@2x";
    }
    *imageRatio = 1.0;
    return base;
}

void QWorkspaceToolbarWidget::paintEvent(QPaintEvent*)
{
    if (!m_notice->text().isEmpty())
        return;
    double ratio = 1.0;
    const QString name = titleImageName(QCustomApplication::devicePixelRatio(this), &ratio);
    QPixmap title(name);
    if (title.isNull())
        return;
    // The ratio makes Qt draw the image at its logical size: 340 pixels at ratio 2 cover 170
    // units.
    title.setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.drawPixmap(0, 0, title);
}

void QWorkspaceToolbarWidget::saveUISettings(const std::string& ui)
{
    const QString group = groupName(ui);
    logStream() << "QWorkspaceToolbarWidget::saveUISettings " << group.toStdString() << std::endl;
    // Indexed by the enum's value, so the order must stay Hide, Show, Auto.
    static const char* const names[] = {"Hide", "Show", "Auto"};
    SessionSettings session;
    QSettings& settings = session.get();
    settings.setValue(group + kShowLabelsKey, names[m_showLabels]);
}

void QWorkspaceToolbarWidget::loadUISettings(const std::string& ui)
{
    logStream() << "QWorkspaceToolbarWidget::loadUISettings" << std::endl;
    SessionSettings session;
    QSettings& settings = session.get();
    // A missing key reads as Auto; a text that matches none of the three names leaves the current
    // mode alone.
    const QString value = settings.value(groupName(ui) + kShowLabelsKey, "Auto").toString();
    if (value == "Auto")
        m_showLabels = QWorkspaceToolbarWidgetShowLabelsAuto;
    else if (value == "Show")
        m_showLabels = QWorkspaceToolbarWidgetShowLabelsShow;
    else if (value == "Hide")
        m_showLabels = QWorkspaceToolbarWidgetShowLabelsHide;
}

void QWorkspaceToolbarWidget::resetUISettings(const std::string& ui)
{
    m_showLabels = QWorkspaceToolbarWidgetShowLabelsAuto;
    saveUISettings(ui);
}
