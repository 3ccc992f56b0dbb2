#pragma once
// The common base of the toolbars that the main toolbar hosts (canvas, stage,
// windows). The main toolbar decides for all of them at once, from the window
// width, whether they show their text labels and how far they shrink; the
// base only keeps the two values, and each toolbar applies them in its own
// updateUI. The canvas and stage toolbars share their file and undo corner,
// built here.

#include <QToolButton>
#include <QWidget>

#include <initializer_list>
#include <utility>

enum QToolbarBaseWidgetSizing : int {
    QToolbarBaseWidgetSizingFull = 0,
    QToolbarBaseWidgetSizingCompact = 1,
    QToolbarBaseWidgetSizingMinimal = 2,
};

class QToolbarBaseWidget : public QWidget {
    Q_OBJECT
public:
    explicit QToolbarBaseWidget(QWidget* parent);

    // Neither setter repaints or relayouts; the caller runs updateUI after.
    void setShowLabels(bool show) { m_showLabels = show; }
    bool showLabels() const { return m_showLabels; }
    void setSizing(QToolbarBaseWidgetSizing sizing) { m_sizing = sizing; }
    QToolbarBaseWidgetSizing sizing() const { return m_sizing; }

    // Lays the toolbar out for the two values and mirrors the application's
    // state; the main toolbar calls it on every visible toolbar.
    virtual void updateUI() = 0;

protected:
    // The buttons of the file and undo corner.
    enum CornerButton { CornerUndo, CornerRedo, CornerOpenProject, CornerSaveProject, CornerExportProject };
    // What a corner button does: records the "Toolbar" usage event under area
    // ("Canvas", "Stage") with the button's value, then acts on the current
    // workspace (nothing without one).
    static void runCornerButton(const char* area, CornerButton button);

    // Builds the corner of a toolbar whose form names its buttons
    // openProjectToolButton, saveProjectToolButton, exportProjectToolButton,
    // undoToolButton and redoToolButton: the undo pair drawn as one segmented
    // control, the high-density pictures on such screens, and each button's
    // release connected to the toolbar's slot of the same name.
    template <class Toolbar, class Ui>
    static void buildCorner(Toolbar* toolbar, Ui& ui) {
        ui.undoToolButton->setStyleSheet("border-top-right-radius: 0px; border-bottom-right-radius: 0px;");
        ui.redoToolButton->setStyleSheet("border-top-left-radius: 0px; border-bottom-left-radius: 0px;");
        setHighDensityIcons(toolbar,
                            {{ui.openProjectToolButton, ":/WorkspaceIcons/PaletteIconOpenFolderDarkToolbar@2x"},
                             {ui.saveProjectToolButton, ":/WorkspaceIcons/PaletteIconSaveDarkToolbar@2x"},
                             {ui.exportProjectToolButton, ":/WorkspaceIcons/PaletteIconExportDarkToolbar@2x"},
                             {ui.undoToolButton, ":/WorkspaceIcons/workspaceUndo@2x"},
                             {ui.redoToolButton, ":/WorkspaceIcons/workspaceRedo@2x"}});
        connect(ui.openProjectToolButton, &QToolButton::released, toolbar, &Toolbar::setOpenProjectToolButton);
        connect(ui.saveProjectToolButton, &QToolButton::released, toolbar, &Toolbar::setSaveProjectToolButton);
        connect(ui.exportProjectToolButton, &QToolButton::released, toolbar, &Toolbar::setExportProjectToolButton);
        connect(ui.undoToolButton, &QToolButton::released, toolbar, &Toolbar::setUndoToolButton);
        connect(ui.redoToolButton, &QToolButton::released, toolbar, &Toolbar::setRedoToolButton);
    }

    // A help text of a control: title and text (translated in the toolbar's
    // context) and the documentation page it links to.
    struct HelpText {
        QWidget* widget;
        const char* title;
        const char* text;
        const char* page;
    };
    // Sets each help text as its control's What's This text.
    template <class Toolbar>
    static void setHelpTexts(std::initializer_list<HelpText> texts) {
        for (const HelpText& help : texts)
            setHelpText(help.widget, Toolbar::tr(help.title), Toolbar::tr(help.text), help.page);
    }
    // The corner's help texts: the file label and buttons, and the undo pair
    // under undoLabel, whose texts link to undoPage.
    template <class Toolbar, class Ui>
    static void setCornerHelpTexts(Ui& ui, QWidget* undoLabel, const char* undoPage) {
        setHelpTexts<Toolbar>({
            {ui.fileLabel, QT_TR_NOOP("File Commands"), QT_TR_NOOP("Open/Save and Export the current project files."),
             "Canvas_Viewport#File"},
            {ui.openProjectToolButton, QT_TR_NOOP("Open Project Button"),
             QT_TR_NOOP("Show the 'Open Project' file selection Window (Closes Current Project)."),
             "Canvas_Viewport#Undo"},
            {ui.saveProjectToolButton, QT_TR_NOOP("Save Project Button"),
             QT_TR_NOOP("Save the Current Project and Panels."), "Canvas_Viewport#Undo"},
            {ui.exportProjectToolButton, QT_TR_NOOP("Export Project Button"),
             QT_TR_NOOP("Export the Current Project to various File types."), "Canvas_Viewport#Undo"},
            {undoLabel, QT_TR_NOOP("Undo & Redo"), QT_TR_NOOP("Toggle to previous and next document history state."),
             undoPage},
            {ui.undoToolButton, QT_TR_NOOP("Undo Command Button"),
             QT_TR_NOOP("Remove the most recent document action."), undoPage},
            {ui.redoToolButton, QT_TR_NOOP("Redo Command Button"), QT_TR_NOOP("Reverse the last Undo command."),
             undoPage},
        });
    }

    // Gives each button its picture at device pixel ratio 2, when the
    // toolbar's screen is of high density.
    static void setHighDensityIcons(QWidget* toolbar,
                                    std::initializer_list<std::pair<QToolButton*, const char*>> icons);

private:
    static void setHelpText(QWidget* widget, const QString& title, const QString& text, const char* page);

    bool m_showLabels = true;
    QToolbarBaseWidgetSizing m_sizing = QToolbarBaseWidgetSizingFull;
};
