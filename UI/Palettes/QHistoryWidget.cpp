/*
 * Builds a row from a highlight strip holding the label and a line under it, and colours the strip
 * by type. The constructor applies no colours, so the creator calls setType once it knows the
 * row's place in the history.
 */
#include "UI/Palettes/QHistoryWidget.h"

#include "Commands/Command.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QHistoryWidget::QHistoryWidget(QWidget* parent, std::shared_ptr<Command> const& command, int index, int width)
    : QFrame(parent), m_command(command), m_index(index) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The height has to agree with QHistoryPaletteWidget::kRowHeight, by which the rows are
    // placed.
    setMinimumSize(width, 25);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_highlight = new QWidget(this);
    auto* strip = new QHBoxLayout(m_highlight);
    strip->setSpacing(12);
    strip->setContentsMargins(20, 2, 5, 2);
    QString text = tr("Undo Limit");
    // A null command marks the base row, which keeps the text set above.
    if (command) {
        std::string label;
        command->label(label);
        text = QString::fromStdString(label);
    }
    m_label = new QLabel(text, m_highlight);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Together with the strip's margins of 2 above and below this makes 24, leaving 1 for the line
    // in a row of 25.
    m_label->setMaximumHeight(20);
    strip->addWidget(m_label);
    layout->addWidget(m_highlight);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setLineWidth(1);
    line->setMinimumHeight(1);
    layout->addWidget(line);
}

QString QHistoryWidget::text() const { return m_label->text(); }

QString QHistoryWidget::styleSheetFor(HistoryWidgetType type) {
    switch (type) {
    case HistoryWidgetTypeCurrent: return QStringLiteral("background-color: rgb(150, 150, 150); color: rgb(0, 0, 0)");
    case HistoryWidgetTypeUndo: return QStringLiteral("background-color: rgb(70, 70, 70); color: rgb(200, 200, 200)");
    case HistoryWidgetTypeRedo: return QStringLiteral("background-color: rgb(60, 60, 60); color: rgb(180, 180, 180)");
    case HistoryWidgetTypeBase: return QStringLiteral("background-color: rgb(90, 90, 90); color: rgb(200, 200, 200)");
    }
    // Reached only by a value outside the enum; the empty sheet then sets no colours.
    return QString();
}

void QHistoryWidget::setType(HistoryWidgetType type) {
    m_type = type;
    m_highlight->setStyleSheet(styleSheetFor(type));
}
