#include "UI/Palettes/QPaletteWidget.h"

#include "Base/UsageStatistics.h"
#include "Core/Log.h"
#include "UI/Palettes/PaletteContext.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QPaletteWindow.h"
#include "UI/QCustomApplication.h"
#include "UI/QToolTipWindow.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspacePaletteDockBaseWidget.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "UI/SettingsSession.h"

#include <algorithm>

#include <QLayout>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QSettings>
#include <QToolButton>

const char* const QPaletteWidget::kDragMimeType = "application/x-quarvel-palette";

QString QPaletteWidget::settingsGroup(const std::string& ui) const {
    return QStringLiteral("UI/") + QString::fromStdString(ui) + QStringLiteral("/") + paletteName() +
           QStringLiteral("/");
}

void QPaletteWidget::resetUISettings(const std::string& ui) {
    SessionSettings session;
    QSettings& settings = session.get();
    settings.beginGroup(settingsGroup(ui));
    settings.remove(QString());
    settings.endGroup();
    settings.sync();
}

void QPaletteWidget::loadUISettings(const std::string& ui) {
    const QString group = settingsGroup(ui);
    logStream() << "QPaletteWidget::loadUISettings \"" << group.toStdString() << "\"\n";
    SessionSettings session;
    QSettings& settings = session.get();
    const QSize size = settings.value(group + QStringLiteral("size"), defaultSize()).toSize();
    logStream() << "size " << size.width() << " " << size.height() << "\n";
    resize(size);
    const std::vector<UIFlag> flags = uiFlags();
    if (flags.empty())
        return;
    logStream() << metaObject()->className() << "::loadUISettings" << std::endl;
    settings.beginGroup(group);
    for (const UIFlag& flag : flags)
        *flag.value = settings.value(QLatin1String(flag.key), *flag.value).toBool();
    settings.endGroup();
    updateUI();
}

void QPaletteWidget::saveUISettings(const std::string& ui) {
    const QString group = settingsGroup(ui);
    logStream() << "QPaletteWidget::saveUISettings \"" << group.toStdString() << "\"\n";
    logStream() << "size " << width() << " " << height() << "\n";
    SessionSettings session;
    QSettings& settings = session.get();
    storeSetting(settings, group + QStringLiteral("size"), size());
    const std::vector<UIFlag> flags = uiFlags();
    if (flags.empty())
        return;
    logStream() << metaObject()->className() << "::saveUISettings " << group.toStdString() << std::endl;
    settings.beginGroup(group);
    for (const UIFlag& flag : flags)
        storeSetting(settings, QLatin1String(flag.key), *flag.value);
    settings.endGroup();
}

bool QPaletteWidget::buttonDragFilter(QToolButton* button, QObject* watched, QEvent* event,
                                      const std::function<bool(const QMimeData*, const QObject*)>& accepts,
                                      const std::function<ButtonDrop(const QMimeData*, const QObject*)>& drop) {
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        if (!accepts(drag->mimeData(), drag->source()))
            return QPaletteWidget::eventFilter(watched, event);
        drag->acceptProposedAction();
        button->setCheckable(true);
        button->setChecked(true);
        return true;
    }
    case QEvent::DragLeave:
        button->setChecked(false);
        button->setCheckable(false);
        return true;
    case QEvent::Drop: {
        auto* dropped = static_cast<QDropEvent*>(event);
        if (!accepts(dropped->mimeData(), dropped->source()))
            return true;
        button->setChecked(false);
        button->setCheckable(false);
        const ButtonDrop outcome = drop(dropped->mimeData(), dropped->source());
        if (outcome == ButtonDropIgnored)
            return QPaletteWidget::eventFilter(watched, event);
        if (outcome == ButtonDropDone) {
            dropped->setDropAction(Qt::MoveAction);
            dropped->accept();
        }
        return true;
    }
    default: return QPaletteWidget::eventFilter(watched, event);
    }
}

void QPaletteWidget::setHelpText(std::initializer_list<QWidget*> widgets, const QString& title, const QString& text,
                                 const QString& page) {
    QString help;
    QtUtils::composeToolTip(help, title, text, page);
    for (QWidget* widget : widgets)
        widget->setWhatsThis(help);
}

void QPaletteWidget::toggleVisibilityToolButton(bool expanded, QToolButton* button) {
    QtUtils::toggleVisibilityToolButton(this, expanded, button);
}

void QPaletteWidget::updateParentUI() {
    QPaletteTabWidget* tabs = m_tabWidget;
    if (!tabs || !tabs->parentPaletteWindow() || tabs->curentPageWidget() != this)
        return;
    QPaletteWindow* window = tabs->parentPaletteWindow();
    if (QWorkspacePaletteDockBaseWidget* dock = window->parentDock())
        dock->updateUI();
    else
        window->updateUI();
}

QByteArray QPaletteWidget::dragData(const QString& name) { return name.toLatin1(); }

bool QPaletteWidget::isPaletteDrag(const QMimeData* data, const QObject* source) {
    // A drag from another program has no source object here; its payload is
    // never looked at.
    return data && source && data->hasFormat(QString::fromLatin1(kDragMimeType));
}

QPaletteWidget* QPaletteWidget::paletteFromDrag(const QMimeData* data, const QObject* source) {
    if (!isPaletteDrag(data, source) || !g_customApplication)
        return nullptr;
    const QByteArray bytes = data->data(QString::fromLatin1(kDragMimeType));
    if (bytes.isEmpty() || bytes.size() > kMaxDragBytes)
        return nullptr;
    const QString name = QString::fromLatin1(bytes.constData(), bytes.size());
    const auto& registry = g_customApplication->paletteWidgets();
    auto found = registry.find(name);
    return found == registry.end() ? nullptr : found->second;
}

namespace {

}  // namespace

bool QPaletteWidget::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show: {
        cly::Countly::getInstance().RecordEvent("PaletteWidget", {{"Show", paletteName().toStdString()}}, 1);
        const std::string ui = PaletteContext::currentUI();
        logStream() << "SHOW PALETTE! " << ui << " : " << paletteName().toStdString() << "\n";
        loadUISettings(ui);
        break;
    }
    case QEvent::Hide:
    case QEvent::Close: {
        cly::Countly::getInstance().RecordEvent("PaletteWidget", {{"Hide", paletteName().toStdString()}}, 1);
        const std::string ui = PaletteContext::currentUI();
        logStream() << "HIDE/CLOSE PALETTE! " << ui << " : " << paletteName().toStdString() << "\n";
        saveUISettings(ui);
        QSettings().sync();
        break;
    }
    case QEvent::ToolTip: {
        const ApplicationPreferences* prefs = g_customApplication ? g_customApplication->preferences() : nullptr;
        QToolTipWindow* tip = g_customApplication ? g_customApplication->toolTipWindow() : nullptr;
        if (prefs && prefs->tooltipsDisplay() && tip) {
            auto* help = static_cast<QHelpEvent*>(event);
            QWidget* under = QApplication::widgetAt(help->globalPos());
            if (under && !under->whatsThis().isEmpty()) {
                logStream() << "ToolTip Override: " << under->objectName().toStdString() << " | "
                            << under->whatsThis().toStdString() << "\n";
                tip->setText(under->whatsThis());
                tip->move(help->globalPos());
                tip->show();
                return true;
            }
        }
        break;
    }
    case QEvent::Resize:
        // Before the layout places the children at the new height.
        fitElasticParts(static_cast<QResizeEvent*>(event)->size().height());
        break;
    case QEvent::LayoutRequest: {
        // The layout has just taken in a child shown or hidden (a tool's
        // option page, a row of sliders): when that changes the room the page
        // needs, its window or dock fits it again, or the page stays at the
        // size measured before the change and cuts what it added.
        fitElasticParts(height());
        const bool handled = QWidget::event(event);
        const QSize fitted = fittedMinSize();
        if (fitted != m_fittedMinSize) {
            m_fittedMinSize = fitted;
            updateParentUI();
        }
        return handled;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

bool QPaletteWidget::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (isPaletteDrag(drop->mimeData(), drop->source())) {
            drop->acceptProposedAction();
            drop->setDropAction(type == QEvent::Drop ? Qt::LinkAction : Qt::MoveAction);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QPaletteWidget::closeEvent(QCloseEvent* event) {
    if (m_tabWidget)
        m_tabWidget->removePage(paletteName(), false, true);
    QWidget::closeEvent(event);
}

PaletteGeometry::PageHeights QPaletteWidget::heights() const {
    const QSize needed = layout() ? layout()->minimumSize() : QSize();
    // The layout measures the elastic parts at their present heights; its
    // need is taken with each at its natural height, so the measure does
    // not follow the parts' present heights.
    const int layoutNeeds = needed.isValid() ? needed.height() + elasticGiven() : 0;
    return PaletteGeometry::pageHeights(minSize().height(), maxSize().height(), layoutNeeds, elasticRoom());
}

QSize QPaletteWidget::fittedMinSize() const {
    const QSize needed = layout() ? layout()->minimumSize() : QSize();
    const int width = needed.isValid() ? std::max(minSize().width(), needed.width()) : minSize().width();
    return {width, heights().minimum};
}

QSize QPaletteWidget::fittedMaxSize() const {
    return {std::max(maxSize().width(), fittedMinSize().width()), heights().maximum};
}

void QPaletteWidget::addElasticPart(QWidget* part, int least, int natural) {
    if (!part || least < 0 || natural < least)
        return;
    m_elasticParts.push_back({part, least, natural});
    part->setFixedHeight(natural);
}

int QPaletteWidget::elasticGiven() const {
    int given = 0;
    for (const ElasticPart& e : m_elasticParts)
        if (e.part->isVisibleTo(this))
            given += std::max(0, e.natural - e.part->minimumHeight());
    return given;
}

int QPaletteWidget::elasticRoom() const {
    int room = 0;
    for (const ElasticPart& e : m_elasticParts)
        if (e.part->isVisibleTo(this))
            room += e.natural - e.least;
    return room;
}

void QPaletteWidget::fitElasticParts(int height) {
    if (m_elasticParts.empty())
        return;
    int deficit = std::clamp(heights().minimum - height, 0, elasticRoom());
    for (const ElasticPart& e : m_elasticParts) {
        int h = e.natural;
        if (e.part->isVisibleTo(this)) {
            const int take = std::min(deficit, e.natural - e.least);
            h -= take;
            deficit -= take;
        }
        if (e.part->minimumHeight() != h || e.part->maximumHeight() != h)
            e.part->setFixedHeight(h);
    }
}
