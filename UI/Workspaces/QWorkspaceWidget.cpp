/*
 * Implements the widget that fills a workspace window: it builds the splitters, docks and menu
 * bar, composes the window title, shows message boxes, and runs commands with undo, redo and
 * auto-save around them. An edit enters through execAndAddUndoPoint, has its files read, is
 * carried to the GUI thread if it came from elsewhere, runs under commandLock, and is pushed on
 * the undo queue if it changed something. undoCommand and redoCommand move a step from the back of
 * one queue to the back of the other. Commands that show progress run as a job behind a dialog,
 * and their work comes back to commandMainThreadSlot. The auto-save tick takes the same
 * commandLock, so a timed save does not start inside a running command.
 */
#include "UI/Workspaces/QWorkspaceWidget.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "Base/MacUtils.h"
#include "Commands/Command.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/Dialogs/QCommandProgressBarThread.h"
#include "UI/Dialogs/QProgressBarDialog.h"
#include "UI/Dialogs/QReadProgressSheet.h"
#include "UI/GuiThread.h"
#include "UI/Palettes/QPaletteWidget.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "UI/QApplicationPreferences.h"
#include "UI/QCustomApplication.h"
#include "UI/QToolTipWindow.h"
#include "UI/ThreadSanitizerHints.h"
#include "UI/TimeLinePlaybackCubeb.h"
#include "UI/Workspaces/QWorkspacePaletteDocks.h"
#include "UI/Workspaces/SemaphoreRelease.h"
#include "UI/Workspaces/QWorkspaceSplitter.h"
#include "UI/Workspaces/QWorkspaceStyleSheet.h"
#include "UI/Workspaces/QWorkspaceToolbarWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>

namespace {

const char* const kBangLine = " !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!! ";

// Work asked of the GUI thread must not unwind into the event loop: an
// exception there would end the program and leave the asking job waiting.
bool runGuarded(const std::function<void()>& work, ProgressIndicator* progress = nullptr) {
    // False means that the work threw, not that a command was unsuccessful: one that returns
    // normally with successExec() false still gives true here. Both handlers fall through to the
    // failure mark below.
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        logStream() << "Main thread request failed: " << e.what() << "\n";
        if (progress)
            progress->appendError(std::string(e.what()) + "\n");
    } catch (...) {
        logStream() << "Main thread request failed\n";
        if (progress)
            progress->appendError("Unknown error\n");
    }
    if (progress)
        progress->setSucess(false);
    return false;
}

} // namespace

// The order of the steps matters: the playback object exists before its listeners are set, the
// splitters and the central widget before the docks that are built on them, and the docks are
// nested before the splitter sizes are given.
QWorkspaceWidget::QWorkspaceWidget(QWorkspaceWindow* window) : QWidget(window), m_window(window) {
    setStyleSheet(workspaceStyleSheet());
    m_timeLinePlayback = std::make_shared<TimeLinePlayback>();
    // The clock runs on its own thread; the views follow on this one.
    m_timeLinePlayback->setFrameListener([this](int frame) {
        // The frame is stored before the flag is tested, so a notice that is already queued picks
        // up the newest one. If frames 10, 11 and 12 arrive before this thread gets its turn, 10
        // posts, 11 and 12 return early, and the views move once, to 12.
        m_playbackFrameToShow.store(frame);
        if (m_playbackFramePosted.exchange(true))
            return;
        postToThreadOf(this, [this]() {
            // Cleared before the frame is loaded. A frame that arrives in between then posts a
            // notice of its own; with the two lines swapped it could be stored after the load,
            // find the flag still set, and not be shown.
            m_playbackFramePosted.store(false);
            playbackFrameMoved(m_playbackFrameToShow.load());
        });
    });
    // Said in the toolbar strip for as long as that play lasts. A run short
    // enough to end before the notice arrives has nothing left to explain.
    m_timeLinePlayback->setSilentNoticeListener([this](const std::string& text) {
        // The text is captured by value, so the posted work does not depend on the listener's
        // reference. The toolbar and the playback state are looked at when the work runs, not when
        // it is posted.
        postToThreadOf(this, [this, text]() {
            if (m_toolbarWidget && playbackActive())
                m_toolbarWidget->setNotice(QString::fromStdString(text));
        });
    });
    setAcceptDrops(true);
    updateWindowTitle();

    m_horizontalSplitter = new QWorkspaceSplitter(this);
    m_horizontalSplitter->setObjectName(QStringLiteral("horizontalSplitter"));
    m_horizontalSplitter->setOrientation(Qt::Horizontal);
    m_verticalSplitter = new QWorkspaceSplitter(this);
    m_verticalSplitter->setObjectName(QStringLiteral("verticalSplitter"));
    m_verticalSplitter->setOrientation(Qt::Vertical);

    m_centralWidget = new QWidget(this);
    m_centralWidget->setObjectName(QStringLiteral("centralWidget"));
    // Lets eventFilter() see the resizes of the central widget.
    m_centralWidget->installEventFilter(this);

    const QApplicationPreferences* interface = interfacePreferences();
    m_paletteDocks = new QWorkspacePaletteDocks(this, m_horizontalSplitter, m_verticalSplitter, m_centralWidget,
                                                interface && interface->paletteDocksScrollable());
    connect(m_paletteDocks, &QWorkspacePaletteDocks::viewportRefreshRequested, this,
            [this]() { updateViewportUI(); });
    connect(m_paletteDocks, &QWorkspacePaletteDocks::viewportUpdateRequested, this,
            [this]() { updateViewport(false); });
    // Nested once here so that the docks exist in the splitters before any
    // layout is loaded; every dock starts collapsed, as its flag says.
    m_paletteDocks->updatePaletteDocksHorizontalProminent();
    // QSplitter spreads its real length in these proportions, so the 1 is not a pixel width: the
    // outer panes are collapsed and the middle one takes all the room.
    m_horizontalSplitter->setSizes({0, 1, 0});
    m_verticalSplitter->setSizes({0, 1, 0});

    setSplittersVisible(false);

    if (m_window) {
        m_menuBar = new QWorkspaceMenuBar(m_window, this);
        m_window->setMenuBar(m_menuBar);
    }

    initTooltips();
}

QWorkspaceWidget::~QWorkspaceWidget() {
    // Playback is stopped before any member goes away, because its listeners capture this widget
    // and the clock calls from a thread of its own.
    m_timeLinePlayback->stop();
    m_panel.reset();
}

// With the type erased, the caller has to cast back to exactly QWorkspaceWindow: going from void*
// straight to a base class makes no address adjustment. The same holds for getQtWidgetPtr() and
// QWorkspaceWidget.
void* QWorkspaceWidget::getQtMainWindowPtr() {
    return m_window;
}

void* QWorkspaceWidget::getQtWidgetPtr() {
    return this;
}

// Only logs; the tooltips themselves are produced in event().
void QWorkspaceWidget::initTooltips() {
    logStream() << "QWorkspaceWidget::initTooltips\n";
}

// ---------------------------------------------------------------- title

QString QWorkspaceWidget::windowTitleText() const {
    // A changed project "shot.qv" with an unchanged panel "P1" reads: Quarvel:  "shot.qv*" |
    // "P1". The project and the panel carry their own stars, each inside its quotes. A project
    // without a path shows an empty pair of quotes.
    const QString app = g_customApplication ? g_customApplication->appName() : QStringLiteral("Quarvel");
    if (m_viewportMode == ViewportModeNone)
        return app + tr(":  Welcome");
    Application* application = Application::current();
    const Project* project = application ? application->project() : nullptr;
    if (!project)
        return app + tr(":  No Project Found");
    QString title =
        app + QStringLiteral(":  \"") + QFileInfo(QString::fromStdString(project->currentFilePath())).fileName();
    if (project->changedSinceSave())
        title += QStringLiteral("*");
    title += QStringLiteral("\"");
    // While playing, the panel that plays.
    std::shared_ptr<const Panel> panel = m_panel;
    // A negative index means that no playing panel is shown. If the index yields no panel, the
    // title keeps the workspace's own.
    if (m_playbackShownIndex >= 0)
        if (std::shared_ptr<const Panel> shown = project->panel(size_t(m_playbackShownIndex)))
            panel = shown;
    if (panel) {
        title += QStringLiteral(" |  \"") + QString::fromStdString(panel->name());
        if (panel->changedSinceSave())
            title += QStringLiteral("*");
        title += QStringLiteral("\"");
    }
    return title;
}

void QWorkspaceWidget::updateWindowTitle() {
    if (m_window)
        m_window->setWindowTitle(windowTitleText());
}

// ---------------------------------------------------------------- events

bool QWorkspaceWidget::event(QEvent* event) {
    if (event->type() == QEvent::CursorChange)
        logStream() << " QWorkspaceWidget::QEvent::CursorChange !!!!!!!!!!!!!!!!\n";
    // The text comes from whatsThis() of the widget under the pointer, which may be a child of
    // this one. Returning true ends the event, so Qt does not open its own tooltip as well; a
    // widget without such text falls through to the normal handling.
    if (event->type() == QEvent::ToolTip && g_customApplication && g_customApplication->preferences() &&
        g_customApplication->preferences()->tooltipsDisplay()) {
        auto* help = static_cast<QHelpEvent*>(event);
        QWidget* under = QApplication::widgetAt(help->globalPos());
        QToolTipWindow* tip = g_customApplication->toolTipWindow();
        if (under && tip && !under->whatsThis().isEmpty()) {
            logStream() << "ToolTip Override: " << under->objectName().toStdString() << " | "
                        << under->whatsThis().toStdString() << "\n";
            tip->setText(under->whatsThis());
            tip->move(help->globalPos());
            tip->show();
            return true;
        }
    }
    return QWidget::event(event);
}

void QWorkspaceWidget::keyPressEvent(QKeyEvent* event) {
    // The base implementation ignores the key, so it still travels on to the parent widget; this
    // override adds nothing but the log line.
    QWidget::keyPressEvent(event);
    logStream() << "QWorkspaceWidget::keyPressEvent " << event->text().toStdString() << "\n";
}

void QWorkspaceWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateWindowTitle();
    updateViewportUI();
}

void QWorkspaceWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateViewportUI();
}

bool QWorkspaceWidget::eventFilter(QObject* watched, QEvent* event) {
    // Dragging a splitter resizes the central widget while this widget keeps its size, so
    // resizeEvent() alone would miss it. The event is only observed and still reaches the central
    // widget.
    if (watched == m_centralWidget && event->type() == QEvent::Resize)
        layoutViewsInCentralWidget();
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- message
// boxes

int QWorkspaceWidget::messageBoxSpacerWidth(int lineLength) {
    // The limit is exclusive: a longest line of 100 characters gives 500, one of 101 gives 1000.
    return lineLength > 100 ? 1000 : 500;
}

// Counts characters, not pixels, over the lines of all three texts: "Save\nfailed" gives 6. An
// empty text splits into one empty line and adds nothing.
int QWorkspaceWidget::messageBoxLongestLine(const QString& text, const QString& informative, const QString& detailed) {
    qsizetype longest = 0;
    for (const QString* part : {&text, &informative, &detailed})
        for (const QString& line : part->split(QLatin1Char('\n')))
            longest = std::max(longest, line.size());
    return int(longest);
}

int QWorkspaceWidget::showMsgBox(WorkspaceMsgBoxType type, const std::string& title, const std::string& text) {
    return showMsgBox(type, title, text, std::string(), std::string());
}

// Returns 1 for the default button, -1 for No or Discard, and 0 for everything else, which covers
// Cancel and a box that ends with no button. Callers have to compare the value and not use it as a
// truth value, since No is nonzero too.
int QWorkspaceWidget::showMsgBox(WorkspaceMsgBoxType type, const std::string& title, const std::string& text,
                                 const std::string& detailedText, const std::string& informativeText) {
    QMessageBox box;
    const QString qText = QString::fromStdString(text);
    const QString qDetailed = QString::fromStdString(detailedText);
    const QString qInformative = QString::fromStdString(informativeText);
    if (!title.empty())
        box.setWindowTitle(QString::fromStdString(title));
    if (!text.empty())
        box.setText(qText);
    if (!detailedText.empty())
        box.setDetailedText(qDetailed);
    if (!informativeText.empty())
        box.setInformativeText(qInformative);

    // A kind without a negative answer leaves that pointer null. The tests at the end check the
    // clicked button first, so that a null click does not match a null button.
    QAbstractButton* defaultButton = nullptr;
    QAbstractButton* negativeButton = nullptr;
    auto standard = [&box](QMessageBox::StandardButton button) { return box.addButton(button); };
    auto continueButton = [&box](QMessageBox::ButtonRole role) {
        return box.addButton(QMessageBox::tr("Continue"), role);
    };
    switch (type) {
    case WorkspaceMsgBoxInformation:
    case WorkspaceMsgBoxWarning:
    case WorkspaceMsgBoxCritical:
        box.setIcon(type == WorkspaceMsgBoxInformation ? QMessageBox::Information
                    : type == WorkspaceMsgBoxWarning   ? QMessageBox::Warning
                                                       : QMessageBox::Critical);
        defaultButton = standard(QMessageBox::Ok);
        break;
    case WorkspaceMsgBoxYesNo:
        box.setIcon(QMessageBox::Question);
        negativeButton = standard(QMessageBox::No);
        defaultButton = standard(QMessageBox::Yes);
        break;
    case WorkspaceMsgBoxOkCancel:
    case WorkspaceMsgBoxWarningOkCancel:
        box.setIcon(type == WorkspaceMsgBoxOkCancel ? QMessageBox::Question : QMessageBox::Warning);
        standard(QMessageBox::Cancel);
        defaultButton = standard(QMessageBox::Ok);
        break;
    case WorkspaceMsgBoxContinueCancel:
        box.setIcon(QMessageBox::Question);
        standard(QMessageBox::Cancel);
        defaultButton = continueButton(QMessageBox::YesRole);
        break;
    case WorkspaceMsgBoxSaveDiscardCancel:
        box.setIcon(QMessageBox::Question);
        standard(QMessageBox::Cancel);
        negativeButton = standard(QMessageBox::Discard);
        defaultButton = standard(QMessageBox::Save);
        break;
    case WorkspaceMsgBoxSaveCancel:
        box.setIcon(QMessageBox::Question);
        standard(QMessageBox::Cancel);
        defaultButton = standard(QMessageBox::Save);
        break;
    case WorkspaceMsgBoxSaveContinue:
        box.setIcon(QMessageBox::Question);
        // Here Continue means going on without saving. It is kept in neither pointer, so it
        // returns 0, whereas in the other kinds Continue is the default button and returns 1.
        continueButton(QMessageBox::NoRole);
        defaultButton = standard(QMessageBox::Save);
        break;
    case WorkspaceMsgBoxInformationContinue:
    case WorkspaceMsgBoxWarningContinue:
    case WorkspaceMsgBoxCriticalContinue:
        box.setIcon(type == WorkspaceMsgBoxInformationContinue ? QMessageBox::Information
                    : type == WorkspaceMsgBoxWarningContinue   ? QMessageBox::Warning
                                                               : QMessageBox::Critical);
        defaultButton = continueButton(QMessageBox::YesRole);
        break;
    }
    if (defaultButton)
        box.setDefaultButton(qobject_cast<QPushButton*>(defaultButton));

    const int longest = messageBoxLongestLine(qText, qInformative, qDetailed);
    logStream() << "maxLength " << longest << "\n";
    // The spacer gets a row of its own under the last one and spans every column, so its minimum
    // width widens the whole box. If the layout is not a grid, the box keeps its natural width.
    // The layout owns the spacer once it is added.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        auto* spacer = new QSpacerItem(messageBoxSpacerWidth(longest), 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
        grid->addItem(spacer, grid->rowCount(), 0, 1, grid->columnCount());
    }

    QAbstractButton* clicked = runMessageBox(box);
    if (clicked && clicked == defaultButton)
        return 1;
    if (clicked && clicked == negativeButton)
        return -1;
    return 0;
}

// ---------------------------------------------------------------- undo
// protocol

unsigned QWorkspaceWidget::undoLimit() const {
    const ApplicationPreferences* preferences =
        Application::current() ? Application::current()->preferences() : nullptr;
    // Without an application or its preferences the history holds 20 steps.
    return preferences ? unsigned(preferences->undoLimit()) : 20u;
}

void QWorkspaceWidget::pushUndo(const std::shared_ptr<Command>& command) {
    // The newest step is at the back and the oldest is dropped from the front: with a limit of 20,
    // the 21st push discards the first step. The redo steps are cleared because they were undone
    // from a state that the new edit has replaced.
    undoQueue().push_back(command);
    if (undoQueue().size() > undoLimit())
        undoQueue().pop_front();
    redoQueue().clear();
    logStream() << "Undo Count " << undoQueue().size() << " / " << int(undoLimit()) << "\n";
}

void QWorkspaceWidget::refreshUndoHistory() {
    if (!g_customApplication)
        return;
    if (QPaletteWidget* history = g_customApplication->paletteWidget(QStringLiteral("Undo History")))
        history->updateUI();
}

// Stays silent for a success without a message; a failure without one still gets the "Unknown
// Error" box. For the label Crop, a failed run with a message has the title: Quarvel Command:
// "Crop". and the text: The following Errors occurred during "Crop": with the message itself as
// the informative text.
void QWorkspaceWidget::reportCommandResult(const std::string& label, bool success, const std::string& message,
                                           const char* titlePrefix, const char* messagesEnding,
                                           const char* unknownEnding) {
    if (message.empty() && success)
        return;
    const std::string title = std::string(titlePrefix) + label + "\".";
    if (!message.empty()) {
        const std::string text = std::string("The following ") + (success ? "Messages" : "Errors") +
                                 " occurred during \"" + label + messagesEnding;
        showMsgBox(success ? WorkspaceMsgBoxInformation : WorkspaceMsgBoxCritical, title, text, std::string(), message);
    } else {
        showMsgBox(WorkspaceMsgBoxCritical, title, "An Unknown Error occurred during \"" + label + unknownEnding);
    }
}

// Takes ownership of the pointer: it has to come from new and must not already belong to another
// shared_ptr, or it would be deleted twice.
void QWorkspaceWidget::execAndAddUndoPoint(Command* command, const std::string& editType) {
    execAndAddUndoPoint(std::shared_ptr<Command>(command), editType);
}

void QWorkspaceWidget::execAndReportChildren(std::shared_ptr<CompoundCommand> command, const std::string& editType) {
    if (!command)
        return;
    // The compound runs and is reported as one step first. The children are asked afterwards, and
    // the messages of those that failed go into a single box; a failed child that leaves no
    // message is not reported here.
    execAndAddUndoPoint(command, editType);
    std::string failures;
    for (const auto& child : command->children())
        if (child && !child->successExec())
            child->msgExec(failures);
    if (failures.empty())
        return;
    std::string label;
    command->label(label);
    reportCommandResult(label, false, failures, "Quarvel Command: \"", "\":", "\".");
}

// Takes ownership of the pointer, like the raw-pointer form of execAndAddUndoPoint().
void QWorkspaceWidget::addUndoPoint(Command* command, std::string editType) {
    addUndoPoint(std::shared_ptr<Command>(command), std::move(editType));
}

bool QWorkspaceWidget::readCommandFiles(const std::shared_ptr<Command>& command) {
    if (!command)
        return true;
    // Another thread may block on the reading, so it reads in place with no way to cancel. On the
    // GUI thread the reading goes through a sheet, and false then tells the caller that the
    // command must not run.
    if (!onGuiThread()) {
        command->readFiles();
        return true;
    }
    std::string label;
    command->label(label);
    const QString text = QString::fromStdString(label) + QStringLiteral("...");
    // Holds its own reference to the command, so a read that is still ending after a cancel does
    // not lose the object it writes into.
    const auto read = [command] { command->readFiles(); };
    // A read a cancel left ending still writes into the command: it is
    // waited for before anything of the command is looked at. What a
    // cancelled read read is kept by nothing, so the files are read again.
    if (QReadProgressSheet::underWay(command.get()) && !QReadProgressSheet::run(text, command.get(), read))
        return false;
    return !command->readsFiles() || QReadProgressSheet::run(text, command.get(), read);
}

void QWorkspaceWidget::execAndAddUndoPoint(std::shared_ptr<Command> command, const std::string& editType) {
    // The files are read before the command is logged, locked or run, so a cancelled read leaves
    // neither a change nor an undo step.
    if (!command || !readCommandFiles(command))
        return;
    // The last argument says whether the GUI-thread run writes the "Run Command" line. The road
    // from another thread writes it here, next to its warning, and passes false so that it does
    // not appear twice.
    if (onGuiThread()) {
        execAndAddUndoPointOnGuiThread(command, editType, true);
        return;
    }
    std::string label;
    command->label(label);
    logStream() << "Run Command: \"" << label << "\"\n";
    logStream() << kBangLine << "\n"
                << " !!!!!! COMMAND RUN OUTSIDE MAIN THREAD !!!!! \n"
                << kBangLine << "\n";
    // A command creates widgets and message boxes, and the model it edits
    // belongs to the GUI thread: the whole run happens there, one request at
    // a time like every other worker request.
    runOnMainThread([this, command, editType]() { execAndAddUndoPointOnGuiThread(command, editType, false); });
}

void QWorkspaceWidget::runOnMainThread(const std::function<void()>& work) {
    // A blocking queued call to one's own thread would deadlock, so work asked for on the GUI
    // thread runs in place. On both roads an exception is logged and not passed on: the caller
    // cannot tell from the return that the work failed.
    if (onGuiThread()) {
        runGuarded(work);
        return;
    }
    mainThreadSemaphore.acquire();
    threadSanitizerRelease(&mainThreadSemaphore);
    // Capturing the work by reference relies on the blocking connection: this call does not return
    // before the lambda has run, so the caller's function object is still there. With a plain
    // queued connection the reference would dangle.
    QMetaObject::invokeMethod(
        this,
        [this, &work]() {
            SemaphoreRelease release(mainThreadSemaphore);
            runGuarded(work);
        },
        Qt::BlockingQueuedConnection);
    // Waits for the permit that the guard in the lambda gives back, then returns it at once, so
    // that acquires and releases stay even for the next request. The two hints mark the hand-over
    // between the threads for ThreadSanitizer.
    mainThreadSemaphore.acquire();
    threadSanitizerAcquire(&mainThreadSemaphore);
    mainThreadSemaphore.release();
}

// Runs one command from start to end: execute, record, report, unlock, then the work that was put
// off. It can be entered again when a command runs another one, and m_commandsRunning holds the
// depth.
void QWorkspaceWidget::execAndAddUndoPointOnGuiThread(const std::shared_ptr<Command>& command,
                                                      const std::string& editType, bool logRun) {
    std::string label;
    command->label(label);
    if (logRun)
        logStream() << "Run Command: \"" << label << "\"\n";

    ++m_commandsRunning;
    // Counted down however the run ends.
    struct Running {
        int& count;
        bool ended = false;
        ~Running() {
            if (!ended)
                --count;
        }
    } running{m_commandsRunning};
    bool locked = false;
    // A nested run does not lock again, as the outer run on this thread already holds the lock.
    // Its "locked" stays false, so it does not release the lock under the outer run either.
    if (commandLock.heldByCurrentThread()) {
        logStream() << kBangLine << "\n"
                    << " !!!! NESTED COMMAND RUN IN MAIN THREAD !!!!! \n"
                    << kBangLine << "\n";
        MacUtils::printBacktrace();
        logStream() << kBangLine << "\n";
    } else {
        commandLock.lock();
        locked = true;
    }

    if (command->showProgressIndicator())
        runCommandJob(command, QCommandProgressBarThreadRunModeExec);
    else
        command->exec();
    command->setExecuted(true);
    command->setEditType(editType);
    // A command that changed nothing leaves no step to undo.
    if (command->madeChanges()) {
        // Pushed only after the command has run. A command run from inside another gets here
        // first, so its step lies below the outer one and is undone after it.
        pushUndo(command);
        refreshUndoHistory();
    }

    std::string message;
    command->msgExec(message);
    reportCommandResult(label, command->successExec(), message, "Quarvel Command: \"", "\":", "\".");

    if (locked)
        commandLock.unlock();
    // From here the count is lowered by hand, because its new value decides what follows; the flag
    // keeps the destructor from lowering it a second time. With one command nested in another, the
    // inner run goes from 2 to 1 and returns, and the outer goes from 1 to 0 and runs the waiting
    // work.
    running.ended = true;
    if (--m_commandsRunning > 0)
        return;
    // What the command's own steps asked for runs now, each step a command
    // of its own; what those ask for waits for them in turn.
    while (!m_afterCommand.empty()) {
        // The list is swapped out before it is walked, since the work may run commands that add to
        // m_afterCommand, and growing a vector during the loop would invalidate its iterators.
        std::vector<std::function<void()>> waiting;
        waiting.swap(m_afterCommand);
        for (const auto& work : waiting)
            work();
    }
}

void QWorkspaceWidget::runAfterCommand(std::function<void()> work) {
    if (!work)
        return;
    // Work is put off only on the GUI thread and while a command runs; otherwise it runs before
    // this call returns. An empty function is dropped above, as calling it would throw.
    if (m_commandsRunning > 0 && onGuiThread()) {
        m_afterCommand.push_back(std::move(work));
        return;
    }
    work();
}

void QWorkspaceWidget::addUndoPoint(std::shared_ptr<Command> command, std::string editType) {
    if (!command)
        return;
    // Records a step without running it: captureUndo() stands where exec() would be. madeChanges()
    // is not asked, and the history palette is not refreshed here.
    command->captureUndo(this);
    command->setEditType(editType);
    pushUndo(command);
}

namespace {

// Stage commands leave the manipulators to the view that made them, but an
// undo or redo comes from a menu or a key: the handles must follow the
// entries they stand on.
void refreshStageManipulators(QWorkspaceWidget& workspace) {
    // The handles exist to be moved only in stage mode, and the GL part or its stage views may not
    // be there.
    if (workspace.viewportMode() != ViewportModeStage || !workspace.gl())
        return;
    if (QStageViewWidget* views = workspace.gl()->stageViewWidget())
        views->updateTransformMaipulator(true);
}

} // namespace

void QWorkspaceWidget::undoCommand() {
    logStream() << "undoCommand " << undoQueue().size() << "\n";
    // Comes before the queue is looked at, so the step to undo is chosen after the current tool
    // has been cancelled.
    cancelTool();
    if (!undoQueue().empty()) {
        std::shared_ptr<Command> command = undoQueue().back();
        std::string label;
        command->label(label);
        // Such a step stays at the back of the queue, so the steps below it cannot be reached by
        // undo either.
        if (!command->undoable()) {
            showMsgBox(WorkspaceMsgBoxInformation, "Quarvel Undo Command: \"" + label + "\".",
                       "The \"" + label + "\" Command is not Undoable.");
            return;
        }
        if (command->showProgressIndicator())
            runCommandJob(command, QCommandProgressBarThreadRunModeUndo);
        else
            command->undo();
        // A step whose undo could not run (its canvas would not load) stays
        // on the undo queue: moving it would put the history out of step.
        if (command->successUndo()) {
            // Steps go back in reverse order: after A, B and C, two undos leave A on the undo
            // queue and C, B on the redo queue, so the next redo takes B. The local shared_ptr
            // keeps the command alive through the move.
            redoQueue().push_back(command);
            if (!undoQueue().empty())
                undoQueue().pop_back();
        }
        std::string message;
        command->msgUndo(message);
        reportCommandResult(label, command->successUndo(), message, "Quarvel Undo Command: \"", "\" Undo:", "\" Undo.");
    }
    updateViewportUI();
    refreshStageManipulators(*this);
    refreshUndoHistory();
}

void QWorkspaceWidget::redoCommand() {
    logStream() << "redoCommand" << redoQueue().size() << "\n";
    if (!redoQueue().empty()) {
        std::shared_ptr<Command> command = redoQueue().back();
        // A cancelled read leaves the step where it is.
        if (!readCommandFiles(command))
            return;
        std::string label;
        command->label(label);
        if (command->showProgressIndicator())
            runCommandJob(command, QCommandProgressBarThreadRunModeRedo);
        else
            command->redo();
        if (command->successRedo()) {
            // Pushed directly and not through pushUndo(), which would clear the redo queue and
            // lose the steps still waiting there.
            undoQueue().push_back(command);
            if (!redoQueue().empty())
                redoQueue().pop_back();
        }
        std::string message;
        command->msgRedo(message);
        reportCommandResult(label, command->successRedo(), message, "Quarvel Redo Command: \"", "\" Redo:", "\" Redo.");
    }
    updateViewportUI();
    refreshStageManipulators(*this);
    refreshUndoHistory();
}

void QWorkspaceWidget::runCommandJob(const std::shared_ptr<Command>& command, QCommandProgressBarThreadRunMode mode) {
    // The blocking connection makes the job's thread wait while its request runs on this one. It
    // needs the job to emit from another thread, as a blocking call within one thread deadlocks.
    QCommandProgressBarThread job(this, command, mode);
    connect(&job, &QCommandProgressBarThread::commandMainThread, this, &QWorkspaceWidget::commandMainThreadSlot,
            Qt::BlockingQueuedConnection);
    QProgressBarDialog dialog(m_window, &job, tr("Processing Commands..."));
    // The dialog's event loop is what delivers the job's requests while this function waits. The
    // dialog is declared after the job and so is destroyed before it, which keeps its pointer to
    // the job valid.
    dialog.exec();
}

void QWorkspaceWidget::commandMainThreadSlot(std::shared_ptr<Command> command,
                                             const QCommandProgressBarThreadRunMode mode, ProgressIndicator* progress) {
    // Made before the null check, so that each way out passes through the guard, the early return
    // included.
    SemaphoreRelease release(mainThreadSemaphore);
    logStream() << "QWorkspaceWidget::commandMainThreadSlot \n";
    if (!command)
        return;
    // An exception ends up in the progress indicator as an error text and a failed state and does
    // not unwind into the event loop.
    runGuarded(
        [&]() {
            switch (mode) {
            case QCommandProgressBarThreadRunModeExec:
                command->exec(progress);
                break;
            case QCommandProgressBarThreadRunModeUndo:
                command->undo(progress);
                break;
            case QCommandProgressBarThreadRunModeRedo:
                command->redo(progress);
                break;
            }
        },
        progress);
}

// ---------------------------------------------------------------- auto-save

void QWorkspaceWidget::startAutoSaveTimer() {
    logStream() << "QWorkspaceWidget::startAutoSaveTimer \n";
    stopAutoSaveTimer();
    continueAutoSaveTimer();
}

// Stopping a running timer also sets the count back to zero, while a pause keeps the seconds
// counted so far for continueAutoSaveTimer().
void QWorkspaceWidget::stopAutoSaveTimer() {
    logStream() << "QWorkspaceWidget::stopAutoSaveTimer " << static_cast<const void*>(m_autoSaveTimer) << "\n";
    if (m_autoSaveTimer) {
        pauseAutoSaveTimer();
        m_autoSaveCounter = 0;
    }
}

void QWorkspaceWidget::pauseAutoSaveTimer() {
    logStream() << "QWorkspaceWidget::pauseAutoSaveTimer " << static_cast<const void*>(m_autoSaveTimer) << "\n";
    if (m_autoSaveTimer) {
        m_autoSaveTimer->disconnect(this);
        delete m_autoSaveTimer;
        m_autoSaveTimer = nullptr;
    }
}

void QWorkspaceWidget::continueAutoSaveTimer() {
    const ApplicationPreferences* preferences =
        Application::current() ? Application::current()->preferences() : nullptr;
    const int seconds = preferences ? preferences->autoSaveSeconds() : 0;
    logStream() << "QWorkspaceWidget::continueAutoSaveTimer " << m_autoSaveCounter << " " << seconds << "\n";
    // A second timer would double the tick rate; callers pair this with a
    // pause or a stop, so one that already runs is left as it is.
    if (seconds == 0 || m_autoSaveTimer)
        return;
    // One step back, so that the first tick only restores the count: a pause at 42 resumes at 41
    // and the next tick makes it 42 again. From a fresh start the count begins at -1, so with a
    // setting of 300 the limit is met at tick 301.
    --m_autoSaveCounter;
    m_autoSaveTimer = new QTimer(this);
    m_autoSaveTimer->setInterval(1000);
    connect(m_autoSaveTimer, &QTimer::timeout, this, &QWorkspaceWidget::setAutoSaveTimer);
    m_autoSaveTimer->start();
}

void QWorkspaceWidget::setAutoSaveTimer() {
    ++m_autoSaveCounter;
    const ApplicationPreferences* preferences =
        Application::current() ? Application::current()->preferences() : nullptr;
    // The count is not reset when a save is put off below, so once the limit is reached each later
    // tick tries again, one second apart. Preferences that exist also prove that
    // Application::current() is not null, which the project check below relies on.
    if (!preferences || m_autoSaveCounter < preferences->autoSaveSeconds())
        return;
    // While another project road runs, a command holds the lock or the user
    // answers a dialog, the save waits for the next tick: waiting for the
    // lock here would freeze the window, or deadlock a command that runs a
    // loop of its own on this thread.
    if (projectOperationRunning() || QApplication::activeModalWidget())
        return;
    // A project never written is saved where the user says, at a save of
    // their own: a timer does not ask.
    if (const Project* project = Application::current()->project(); project && project->currentFilePath().empty())
        return;
    // Does not wait for the lock: a failed attempt leaves the count as it is for the next tick.
    // Once taken, the lock is held until saveAll() has returned.
    if (!commandLock.tryLock())
        return;
    const bool confirm = preferences->autoSaveConfirm();
    // Stopped before the save, so that no further tick arrives if saving runs an event loop, for
    // instance for a question to the user. This also starts the count from zero again.
    stopAutoSaveTimer();
    // The road of File > Save, which starts the timer again when it ends.
    saveAll(confirm, !confirm);
    commandLock.unlock();
}
