/*
 * Runs Python from editor tabs or from a file in the application's interpreter and shows what it
 * prints. Code from the current tab passes through execInputText to execPy, which runs it under a
 * guard, and execFlush then moves the interpreter's output into the output view. The output view,
 * the drag bar and the tabs are placed by hand from one number, m_splitPosition, which showing,
 * resizing and dragging set and updateUI applies. Tab names and the current tab are kept in the
 * settings, the texts in one file per tab position, so loading and saving must count tabs alike.
 */
#include "UI/Palettes/QScriptEditorPaletteWidget.h"
#include "ui_QScriptEditorPaletteWidget.h"

#include "App/App/FileAccessUtils.h"
#include "App/App/ScriptBaseInterpreter.h"
#include "Base/FileSystem.h"
#include "Core/Log.h"
#include "PythonSyntaxHighlighter/pythonsyntaxhighlighter.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/PaletteContext.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/Palettes/QScriptEditorRunGuard.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/SettingsSession.h"

#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTabBar>
#include <QTextBlock>

#include <cmath>

namespace {

// One key for each dialog, so loading, sourcing and saving each remember their own last folder.
const char* const kLoadFolderKey = "FileDialogPaths/scriptEditorLoad";
const char* const kSourceFolderKey = "FileDialogPaths/scriptEditorSource";
const char* const kSaveFolderKey = "FileDialogPaths/scriptEditorSave";

// Null without an application, so callers test it. The shared pointer they hold keeps the
// interpreter alive for as long as their call lasts.
std::shared_ptr<ScriptBaseInterpreter> interpreter() {
    return g_customApplication ? g_customApplication->scriptPythonInterpreter() : nullptr;
}

// Reads a whole text file as UTF-8; false when it cannot be opened.
bool readText(const std::string& path, QString& text) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Bytes that are not valid UTF-8 become replacement characters. The file is opened without the
    // Text flag, so line endings arrive as stored.
    text = QString::fromUtf8(file.readAll());
    return true;
}

bool writeText(const std::string& path, const QString& text) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    // Compares encoded bytes, not characters: a text of one "é" has to report 2 bytes written.
    const bool written = file.write(bytes) == bytes.size();
    file.flush();
    file.close();
    return written;
}

} // namespace

// ------------------------------------------------------------------ code editor

QCodeEditor::QCodeEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setTabStopDistance(4.0 * QFontMetrics(font()).boundingRect(QLatin1Char(' ')).width());
    m_lineNumberArea = new QLineNumberArea(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &QCodeEditor::updateLineNumberAreaWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &QCodeEditor::updateLineNumberArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &QCodeEditor::highlightCurrentLine);
    // The signals above fire only on a change, so a new, empty editor needs both calls once by
    // hand to get its number margin and its current line tint.
    updateLineNumberAreaWidth(0);
    highlightCurrentLine();
}

int QCodeEditor::lineNumberAreaWidth() const {
    // Counts decimal digits by dividing: 120 lines go 120, 12, 1, which gives 3 digits. The margin
    // therefore widens at 10, 100 and 1000 lines. Of the 11 spare pixels, 6 are the gap the paint
    // method leaves to the right of the numbers.
    int digits = 1;
    for (int count = std::max(1, blockCount()); count >= 10; count /= 10)
        ++digits;
    return digits * fontMetrics().horizontalAdvance(QLatin1Char('9')) + 11;
}

// Moves the text to the right so that the number strip has a free margin to lie in. The argument
// is the block count sent by the signal; it is ignored because the width is worked out from
// blockCount().
void QCodeEditor::updateLineNumberAreaWidth(int) { setViewportMargins(lineNumberAreaWidth(), 0, 0, 0); }

void QCodeEditor::updateLineNumberArea(const QRect& rect, int dy) {
    // With dy set the text has scrolled, and the strip's pixels are moved by the same distance to
    // stay level with it. Otherwise only the rows beside the changed text are repainted.
    if (dy != 0)
        m_lineNumberArea->scroll(0, dy);
    else
        m_lineNumberArea->update(0, rect.y(), m_lineNumberArea->width(), rect.height());
    // An update of the whole viewport can come from a change that keeps the line count, such as
    // another font, so the margin is measured again.
    if (rect.contains(viewport()->rect()))
        updateLineNumberAreaWidth(0);
}

void QCodeEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // The contents rectangle still includes the viewport margin, so the strip starts at its left
    // edge and takes the width reserved there.
    const QRect contents = contentsRect();
    m_lineNumberArea->setGeometry(QRect(contents.left(), contents.top(), lineNumberAreaWidth(), contents.height()));
}

void QCodeEditor::highlightCurrentLine() {
    QList<QTextEdit::ExtraSelection> selections;
    if (!isReadOnly()) {
        QTextEdit::ExtraSelection line;
        line.format.setBackground(QColor(30, 30, 30));
        line.format.setProperty(QTextFormat::FullWidthSelection, true);
        line.cursor = textCursor();
        // Reduces the copied cursor to the caret position, so one line is tinted even while a
        // selection covers several. The editor's own selection is not affected.
        line.cursor.clearSelection();
        selections.append(line);
    }
    // Replaces the whole list, which takes the tint off the previous line; in a read-only editor
    // the empty list removes it altogether.
    setExtraSelections(selections);
}

void QCodeEditor::lineNumberAreaPaintEvent(QPaintEvent* event) {
    QPainter painter(m_lineNumberArea);
    painter.fillRect(event->rect(), QColor(50, 50, 50));
    // Starts at the first block on screen, so the cost depends on the visible lines and not on the
    // length of the script. The content offset turns document coordinates into viewport
    // coordinates.
    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    while (block.isValid() && top <= event->rect().bottom()) {
        // A wrapped line is one block several rows high and gets a single number at its top. Block
        // numbers start at 0, so block 41 is drawn as 42.
        if (block.isVisible() && bottom >= event->rect().top()) {
            painter.setPen(Qt::darkGray);
            painter.drawText(0, top, m_lineNumberArea->width() - 6, fontMetrics().height(), Qt::AlignRight,
                             QString::number(number + 1));
        }
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
        // Hidden blocks are counted too, which keeps the numbers those of the document.
        ++number;
    }
}

// ------------------------------------------------------------------ palette

QScriptEditorPaletteWidget::QScriptEditorPaletteWidget(QWidget* parent)
    : QPaletteWidget(parent), m_ui(std::make_unique<Ui_ScriptEditorPaletteWidget>()) {
    m_ui->setupUi(this);
    m_ui->inputTabWidget->setTabShape(QTabWidget::Triangular);
    PaletteIcons::setIcon(m_ui->loadToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconImport"));
    PaletteIcons::setIcon(m_ui->sourceToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconImport"));
    PaletteIcons::setIcon(m_ui->saveToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconExportSmall"));
    PaletteIcons::setIcon(m_ui->runToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconPlay"));
    PaletteIcons::setIcon(m_ui->flushToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconAdd"));
    PaletteIcons::setIcon(m_ui->clearToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconMinus"));
    PaletteIcons::setIcon(m_ui->newTabToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconAdd"));
    for (QToolButton* b : {m_ui->loadToolButton, m_ui->sourceToolButton, m_ui->saveToolButton})
        b->setIconSize(QSize(12, 12));
    for (QToolButton* b : {m_ui->runToolButton, m_ui->flushToolButton, m_ui->clearToolButton, m_ui->newTabToolButton})
        b->setIconSize(QSize(14, 14));
    m_ui->separatorLabel->setPixmap(PaletteIcons::icon(this, QStringLiteral(":/WorkspaceIcons/horizontalDividerHandle"))
                                        .pixmap(QSize(30, 10)));
    m_ui->separatorLabel->setAlignment(Qt::AlignCenter);
    m_ui->separatorLabel->setCursor(Qt::SplitVCursor);
    m_ui->separatorLabel->setStyleSheet(QStringLiteral("QLabel { background-color: #3a3a3a; }"));
    // A label does nothing with a drag of its own, so eventFilter turns its mouse events into
    // moves of the split.
    m_ui->separatorLabel->installEventFilter(this);

    connect(m_ui->inputTabWidget, &QTabWidget::tabBarDoubleClicked, this,
            &QScriptEditorPaletteWidget::setTabBarDoubleClicked);
    connect(m_ui->inputTabWidget, &QTabWidget::tabCloseRequested, this, [this](int index) {
        // removeTab only detaches the page, so it is deleted by hand. The pointer is taken first
        // because the index means the next tab once this one is gone. Closing the last tab leaves
        // no editor, and currentEditor then returns null.
        QWidget* page = m_ui->inputTabWidget->widget(index);
        m_ui->inputTabWidget->removeTab(index);
        delete page;
    });
    connect(m_ui->loadToolButton, &QToolButton::released, this, &QScriptEditorPaletteWidget::setLoadToolButton);
    connect(m_ui->sourceToolButton, &QToolButton::released, this, &QScriptEditorPaletteWidget::setSourceToolButton);
    connect(m_ui->saveToolButton, &QToolButton::released, this, &QScriptEditorPaletteWidget::setSaveToolButton);
    connect(m_ui->runToolButton, &QToolButton::released, this, &QScriptEditorPaletteWidget::setRunToolButton);
    connect(m_ui->flushToolButton, &QToolButton::released, this, &QScriptEditorPaletteWidget::setFlushToolButton);
    connect(m_ui->clearToolButton, &QToolButton::released, this, &QScriptEditorPaletteWidget::setClearToolButton);
    connect(m_ui->echoCheckBox, &QCheckBox::toggled, this, &QScriptEditorPaletteWidget::setEchoCheckBox);
    connect(m_ui->newTabToolButton, &QToolButton::released, this, &QScriptEditorPaletteWidget::setNewTabToolButton);
}

QScriptEditorPaletteWidget::~QScriptEditorPaletteWidget() = default;

void QScriptEditorPaletteWidget::updateUI() {
    // The split is the middle of the 10 pixel bar. With a height of 400 and a split of 155 the
    // output takes 0 to 150, the bar 150 to 160 and the tabs the remaining 240 pixels.
    const int w = m_ui->textViewsWidget->width();
    const int h = m_ui->textViewsWidget->height();
    const int s = m_splitPosition;
    m_ui->outputTextEdit->setGeometry(0, 0, w, s - 5);
    m_ui->separatorLabel->setGeometry(0, s - 5, w, 10);
    m_ui->inputTabWidget->setGeometry(0, s + 5, w, h - s - 5);
}

void QScriptEditorPaletteWidget::showEvent(QShowEvent* event) {
    QPaletteWidget::showEvent(event);
    // A negative split means it has not been placed yet. Later shows keep the position, so hiding
    // the palette does not undo a drag. The default is four tenths of the height less half the
    // bar: 400 gives 155.
    if (m_splitPosition < 0)
        m_splitPosition = (m_ui->textViewsWidget->height() / 10) * 4 - 5;
    // Fetches output that has gathered in the interpreter since the last flush, for instance while
    // the palette was hidden.
    execFlush();
    updateUI();
}

void QScriptEditorPaletteWidget::resizeEvent(QResizeEvent* event) {
    QPaletteWidget::resizeEvent(event);
    // The form's layout has placed the text area by now.
    layout()->activate();
    // Sets the default proportion again, so a dragged split lasts until the next change of size.
    m_splitPosition = (m_ui->textViewsWidget->height() / 10) * 4 - 5;
    updateUI();
}

QCodeEditor* QScriptEditorPaletteWidget::currentEditor() const {
    // Null when there is no tab or the page is not a code editor; callers must check.
    return qobject_cast<QCodeEditor*>(m_ui->inputTabWidget->currentWidget());
}

QString QScriptEditorPaletteWidget::pythonSource(const QString& text) {
    QString code = text;
    code.replace(QChar(0x2029), QLatin1Char('\n'));
    // U+2028 is a line break inside one block, as Shift+Return enters it. Both separators are
    // replaced one for one, so the text keeps its length.
    code.replace(QChar(0x2028), QLatin1Char('\n'));
    return code;
}

void QScriptEditorPaletteWidget::appendOutput(const QString& text, const QColor& colour) {
    // Uses a cursor of its own, so text is added at the end wherever the user's caret or selection
    // stands in the output. It goes in as plain text with an explicit format, so markup printed by
    // a script shows literally and the colour of the previous output is not carried on.
    QTextCursor cursor(m_ui->outputTextEdit->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setFontWeight(400);
    format.setForeground(QBrush(colour, Qt::SolidPattern));
    cursor.insertText(text, format);
}

void QScriptEditorPaletteWidget::execInputText(bool clearInput) {
    QCodeEditor* editor = currentEditor();
    if (!editor)
        return;
    QTextCursor cursor = editor->textCursor();
    QString code;
    // With a selection only that part runs, and the input stays as it is even when clearInput is
    // set.
    if (cursor.hasSelection()) {
        code = cursor.selectedText();
    } else {
        code = editor->document()->toPlainText();
        if (clearInput) {
            // Deletes through a cursor, which keeps the editor's undo history, so the cleared code
            // can be brought back with undo; setPlainText would drop it.
            cursor.select(QTextCursor::Document);
            cursor.removeSelectedText();
            cursor.movePosition(QTextCursor::Start);
            editor->setTextCursor(cursor);
        }
    }
    // A multi-line selection separates its lines with U+2029, which Python
    // reads as a syntax error.
    code = pythonSource(code);
    // Echoed before the run so that the code stands above its own output.
    if (m_ui->echoCheckBox->isChecked())
        appendOutput(code + QLatin1Char('\n'), QColor(0, 255, 255));
    execPy(code.toUtf8().toStdString());
    // appendOutput does not move the view, so the newest line is scrolled to here, after both echo
    // and output are in.
    QScrollBar* bar = m_ui->outputTextEdit->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void QScriptEditorPaletteWidget::execPy(const std::string& code) {
    logStream() << "execPy: " << code << std::endl;
    std::shared_ptr<ScriptBaseInterpreter> python = interpreter();
    if (!python)
        return;
    // The guard gives false when it has refused the run because another script is active. The code
    // is not queued here; the user has to run it again.
    if (!QScriptEditorRunGuard::run(*python, [&] { python->exec(code); })) {
        appendOutput(tr("Another Python script is still running: this one was not run.\n"), QColor(255, 120, 120));
        return;
    }
    // Output is collected once exec has returned, so what this script printed appears together
    // after it ends.
    execFlush();
}

void QScriptEditorPaletteWidget::execFlush() {
    logStream() << "execFlush " << std::endl;
    std::shared_ptr<ScriptBaseInterpreter> python = interpreter();
    if (!python)
        return;
    std::string out;
    python->flush(out);
    // The size is passed along, so a zero byte in the output does not cut the text short.
    appendOutput(QString::fromUtf8(out.data(), qsizetype(out.size())), QColor(255, 255, 255));
}

void QScriptEditorPaletteWidget::setClearToolButton() { m_ui->outputTextEdit->clear(); }

void QScriptEditorPaletteWidget::setEchoCheckBox(bool checked) {
    // The box's toggled signal is connected to this method, so a change made here must not send it
    // again.
    const QSignalBlocker blocker(m_ui->echoCheckBox);
    m_ui->echoCheckBox->setChecked(checked);
}

void QScriptEditorPaletteWidget::setNewTabToolButton() {
    auto* editor = new QCodeEditor();
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The count is read before the tab is added, so the third tab is called "Python 3". After a
    // tab is closed a name can occur twice, which is harmless because tabs are told apart by
    // position. The tab widget takes ownership of the editor and makes only the first tab current
    // by itself.
    m_ui->inputTabWidget->addTab(editor, QStringLiteral("Python %1").arg(m_ui->inputTabWidget->count() + 1));
    new PythonSyntaxHighlighter(editor->document());
    // Lets eventFilter see the run keys before the editor would insert a line break.
    editor->installEventFilter(this);
}

void QScriptEditorPaletteWidget::setTabBarDoubleClicked(int index) {
    QInputDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Rename Tab"));
    dialog.setLabelText(QStringLiteral("Tab Name:"));
    dialog.setTextValue(index >= 0 ? m_ui->inputTabWidget->tabText(index) : QString());
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    // Goes through the workspace when there is one and falls back to a plain modal dialog
    // otherwise.
    const int result = workspace ? workspace->runDialog(dialog) : dialog.exec();
    // The index is negative for a double click beside the tabs. An empty name is refused as well,
    // so the tab keeps its old one.
    if (result != QDialog::Accepted || dialog.textValue().isEmpty() || index < 0)
        return;
    m_ui->inputTabWidget->setTabText(index, dialog.textValue());
}

void QScriptEditorPaletteWidget::setLoadToolButton() {
    FileAccessUtils* access = fileAccess();
    std::string path;
    if (!access ||
        !access->openFile(PaletteContext::startFolder(kLoadFolderKey).toStdString(), path, "py",
                          tr("Python Script").toStdString(), tr("Open Python Script:").toStdString()) ||
        path.empty())
        return;
    // Reached only after a file was chosen, so cancelling keeps the remembered folder. It is
    // stored before the file is read and thus survives a failed read.
    QSettings().setValue(QLatin1String(kLoadFolderKey), QString::fromStdString(G3D::FilePath::parent(path)));
    QString text;
    // Only shown: loading never runs the code.
    if (readText(path, text))
        if (QCodeEditor* editor = currentEditor())
            editor->setPlainText(text);
}

void QScriptEditorPaletteWidget::setSourceToolButton() {
    FileAccessUtils* access = fileAccess();
    std::string path;
    if (!access ||
        !access->openFile(PaletteContext::startFolder(kSourceFolderKey).toStdString(), path, "py",
                          tr("Python Script").toStdString(), tr("Open Python Script:").toStdString()) ||
        path.empty())
        return;
    QSettings().setValue(QLatin1String(kSourceFolderKey), QString::fromStdString(G3D::FilePath::parent(path)));
    QString text;
    // Runs the file directly: the tabs stay as they are and the code is not echoed, whatever the
    // echo box says.
    if (readText(path, text))
        execPy(text.toUtf8().toStdString());
}

void QScriptEditorPaletteWidget::setSaveToolButton() {
    FileAccessUtils* access = fileAccess();
    std::string path;
    if (!access ||
        !access->saveFile(PaletteContext::startFolder(kSaveFolderKey).toStdString(), path, "py",
                          tr("Python Script").toStdString(), tr("Save Python Script:").toStdString()) ||
        path.empty())
        return;
    QSettings().setValue(QLatin1String(kSaveFolderKey), QString::fromStdString(G3D::FilePath::parent(path)));
    // toPlainText gives line breaks as newlines, so the text needs no pythonSource here.
    if (QCodeEditor* editor = currentEditor())
        writeText(path, editor->toPlainText());
}

bool QScriptEditorPaletteWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui->separatorLabel) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_dragging = true;
            // Global coordinates are needed because the bar moves under the pointer during the
            // drag; positions relative to it would shift with every step.
            m_lastPointerY = int(std::lround(static_cast<QMouseEvent*>(event)->globalPosition().y()));
            break;
        case QEvent::MouseMove:
            if (m_dragging) {
                const int y = int(std::lround(static_cast<QMouseEvent*>(event)->globalPosition().y()));
                const int h = m_ui->textViewsWidget->height();
                // Adds the pointer's movement since the last event and keeps the split within 0 to
                // h - 10. At a height of 400 it stops at 390, where 5 pixels of the tabs remain.
                // The lower bound is applied last, so a height below 10 gives 0.
                m_splitPosition = std::max(0, std::min(h - 10, m_splitPosition + y - m_lastPointerY));
                m_lastPointerY = y;
                updateUI();
            }
            break;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            break;
        default:
            break;
        }
        return QPaletteWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress && watched == m_ui->inputTabWidget->currentWidget()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the keypad runs the code by itself, while Return needs Control or Meta. Plain
        // Return falls through to the editor and makes a new line.
        const bool runKey = key->key() == Qt::Key_Enter ||
                            (key->key() == Qt::Key_Return &&
                             (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)));
        if (runKey) {
            // Holding the key down runs the code once; its repeats do not start it again.
            if (key->isAutoRepeat()) {
                key->ignore();
                return false;
            }
            key->accept();
            // Shift held with the run key also clears the input, provided nothing is selected.
            execInputText(key->modifiers() & Qt::ShiftModifier);
            // Consumes the key, otherwise the editor would add a line break to the code just run.
            return true;
        }
    }
    return QPaletteWidget::eventFilter(watched, event);
}

void QScriptEditorPaletteWidget::removeAllTabs() {
    // Takes the tab at 0 each time because the others move down after a removal. As in the close
    // handler, the detached page has to be deleted by hand.
    while (m_ui->inputTabWidget->count() > 0) {
        QWidget* page = m_ui->inputTabWidget->widget(0);
        m_ui->inputTabWidget->removeTab(0);
        delete page;
    }
}

std::string QScriptEditorPaletteWidget::tabFilePath(int index) {
    const std::string stem = QCustomApplication::settingsDataFileStem();
    if (stem.empty())
        return std::string();
    // Tab positions count from 0: a stem of "app" gives "app.scriptEditor_tab0.txt" for the first
    // tab.
    return stem + ".scriptEditor_tab" + std::to_string(index) + ".txt";
}

void QScriptEditorPaletteWidget::loadUISettings(const std::string& workspaceUi) {
    QPaletteWidget::loadUISettings(workspaceUi);
    logStream() << "QScriptEditorPaletteWidget::loadUISettings" << std::endl;
    // Starts from no tabs, so loading replaces what is open and tab i of the settings lands at
    // position i, where its text file is looked up.
    removeAllTabs();
    SessionSettings session;
    QSettings& settings = session.get();
    settings.beginGroup(settingsGroup(workspaceUi));
    m_ui->echoCheckBox->setChecked(settings.value(QStringLiteral("echo"), true).toBool());
    const int count = settings.value(QStringLiteral("tabCount"), 0).toInt();
    for (int i = 0; i < count; ++i) {
        const QString name = settings.value(QStringLiteral("tabName/%1").arg(i)).toString();
        // Gives the tab its default name, which stays when no name is stored.
        setNewTabToolButton();
        if (!name.isEmpty())
            m_ui->inputTabWidget->setTabText(m_ui->inputTabWidget->count() - 1, name);
    }
    // Read while the group is still open but applied only after the tabs exist. The range check
    // covers a stored index that no longer fits the number of tabs.
    const int current = settings.value(QStringLiteral("tabCurrent"), 0).toInt();
    settings.endGroup();
    if (current >= 0 && current < m_ui->inputTabWidget->count())
        m_ui->inputTabWidget->setCurrentIndex(current);
    // With no stored tabs one empty tab is made, so there is an editor to type in, and there are
    // no texts to read.
    if (m_ui->inputTabWidget->count() == 0) {
        setNewTabToolButton();
        return;
    }
    if (QCustomApplication::settingsDataFileStem().empty())
        return;
    // The texts are only shown: nothing read here runs.
    for (int i = 0; i < m_ui->inputTabWidget->count(); ++i) {
        auto* editor = qobject_cast<QCodeEditor*>(m_ui->inputTabWidget->widget(i));
        if (!editor)
            continue;
        const std::string path = tabFilePath(i);
        logStream() << "Open Script Editor Text: " << path << std::endl;
        QString text;
        // A file that cannot be opened leaves its tab empty and the loop goes on with the next
        // one.
        if (readText(path, text))
            editor->setPlainText(text);
    }
}

void QScriptEditorPaletteWidget::saveUISettings(const std::string& workspaceUi) {
    QPaletteWidget::saveUISettings(workspaceUi);
    const QString group = settingsGroup(workspaceUi);
    logStream() << "QScriptEditorPaletteWidget::saveUISettings " << group.toStdString() << std::endl;
    SessionSettings session;
    QSettings& settings = session.get();
    settings.beginGroup(group);
    // Removes all stored names first, since with fewer tabs than at the last save the names at the
    // higher positions would otherwise remain.
    settings.remove(QStringLiteral("tabName"));
    storeSetting(settings, QStringLiteral("echo"), m_ui->echoCheckBox->isChecked());
    const int count = m_ui->inputTabWidget->count();
    storeSetting(settings, QStringLiteral("tabCount"), count);
    for (int i = 0; i < count; ++i)
        storeSetting(settings, QStringLiteral("tabName/%1").arg(i), m_ui->inputTabWidget->tabText(i));
    storeSetting(settings, QStringLiteral("tabCurrent"), m_ui->inputTabWidget->currentIndex());
    settings.endGroup();
    if (QCustomApplication::settingsDataFileStem().empty())
        return;
    // Written in the same order as the names above. Loading reads as many files as tabCount says,
    // so both must come from the same set of tabs.
    for (int i = 0; i < count; ++i) {
        auto* editor = qobject_cast<QCodeEditor*>(m_ui->inputTabWidget->widget(i));
        if (!editor)
            continue;
        const std::string path = tabFilePath(i);
        logStream() << "Save Script Editor Text: " << path << std::endl;
        // On a first start the settings file, and so its folder, may not be
        // written yet.
        QDir().mkpath(QString::fromStdString(G3D::FilePath::parent(path)));
        writeText(path, editor->toPlainText());
    }
}

void QScriptEditorPaletteWidget::resetUISettings(const std::string&) {
    // The same state loadUISettings gives with nothing stored: echo on and one empty tab. Only the
    // widgets change here; the stored values and text files stay until the next save.
    m_ui->echoCheckBox->setChecked(true);
    removeAllTabs();
    setNewTabToolButton();
}
