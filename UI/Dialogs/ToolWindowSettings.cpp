#include "UI/Dialogs/ToolWindowSettings.h"

#include <QSettings>
#include <QSize>
#include <QWidget>

namespace ToolWindowSettings {

namespace {
constexpr const char* kPositionKey = "position";
constexpr const char* kSizeKey = "size";

const char* const kStyleSheet = "QPushButton { font-size: 9px; }\n"
                                "QCheckBox { font-size: 9px; }\n"
                                "QLabel { font-size: 10px; }\n"
                                "QLineEdit { font-size: 11px; }\n";
const char* const kSpinBoxRule = "QSpinBox { font-size: 11px; }\n";
} // namespace

QString group(const std::string& workspace, const char* windowName) {
    return QStringLiteral("UI/") + QString::fromStdString(workspace) + QLatin1Char('/') +
           QLatin1String(windowName) + QLatin1Char('/');
}

void applyLook(QWidget* window, bool withSpinBoxes) {
    window->setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint |
                           Qt::WindowStaysOnTopHint);
    window->setAttribute(Qt::WA_MacMiniSize, true);
    QString sheet = QLatin1String(kStyleSheet);
    if (withSpinBoxes)
        sheet += QLatin1String(kSpinBoxRule);
    window->setStyleSheet(sheet);
}

void reset(const QString& group) {
    QSettings settings;
    settings.remove(group);
    settings.sync();
}

void load(QWidget* window, const QString& group) {
    QSettings settings;
    settings.beginGroup(group);
    window->move(settings.value(QLatin1String(kPositionKey), kDefaultPosition).toPoint());
    window->resize(settings.value(QLatin1String(kSizeKey), window->size()).toSize());
    settings.endGroup();
}

void save(const QWidget* window, const QString& group) {
    QSettings settings;
    settings.beginGroup(group);
    settings.setValue(QLatin1String(kPositionKey), window->pos());
    settings.setValue(QLatin1String(kSizeKey), window->size());
    settings.endGroup();
}

} // namespace ToolWindowSettings
