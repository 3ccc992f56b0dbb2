/*
 * Shows the current panel's name, tag colour and one overlay text, and writes edits straight back.
 * updateUI fills the widgets with their signals held back; it runs on show, on panel changes and
 * after a type or colour change. Edits leave by three paths: typing goes through
 * setTextPlainTextEdit to the panel, losing focus in the name field renames the panel, and a
 * colour button goes through setTagColorButton. The index of the type box picks the row of
 * kTextTypes for both reading and writing.
 */
#include "UI/Palettes/QPanelInformationPaletteWidget.h"

#include "ui_QPanelInformationPaletteWidget.h"

#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/QPanelsTagColorsPaletteToolbarWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QProjectPanelManager.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QKeyEvent>
#include <QSignalBlocker>

namespace {

const char* const kPanelInformationHelpAnchor = "Canvas_Layers#Opacity_setting";

// The texts in the order of the type box.
struct TextType {
    // Pointers to members let updateUI and setTextPlainTextEdit reach the chosen text by index,
    // without a switch in each.
    const std::string& (Panel::*read)() const;
    void (Panel::*write)(const std::string&);
    const char* editType;
};
// The position is the type box's index, so the rows must stay in step with the box's entries:
// index 1 reads dialogueText and writes through setDialogueText.
const TextType kTextTypes[4] = {
    {&Panel::actionText, &Panel::setActionText, "ActionText"},
    {&Panel::dialogueText, &Panel::setDialogueText, "DialogueText"},
    {&Panel::cameraText, &Panel::setCameraText, "CameraText"},
    {&Panel::notesText, &Panel::setNotesText, "NotesText"},
};

} // namespace

QPanelInformationPaletteWidget::QPanelInformationPaletteWidget(QWidget* parent)
    : QPaletteWidget(parent), m_ui(std::make_unique<Ui_PanelInformationPaletteWidget>())
{
    m_ui->setupUi(this);
    // Starts on the second type, dialogue. This comes before the connections, so it does not run
    // updateUI yet.
    m_ui->typeComboBox->setCurrentIndex(1);
    setEnabled(false);
    m_ui->nameLineEdit->installEventFilter(this);
    QToolButton* buttons[5] = {m_ui->panelTagColorGreenToolButton, m_ui->panelTagColorYellowToolButton,
                               m_ui->panelTagColorRedToolButton, m_ui->panelTagColorBlueToolButton,
                               m_ui->panelTagColorPurpleToolButton};
    // The button at c stands for colour c + 1, and updateUI uses the same rule, so both button
    // arrays must keep this order.
    for (int c = 0; c < 5; ++c)
        QPanelsTagColorsPaletteToolbarWidget::setUpColourButton(buttons[c], PanelTagColor(c + 1));
    initTooltips();

    connect(m_ui->textPlainTextEdit, &QPlainTextEdit::textChanged, this,
            &QPanelInformationPaletteWidget::setTextPlainTextEdit);
    connect(m_ui->typeComboBox, &QComboBox::currentIndexChanged, this,
            &QPanelInformationPaletteWidget::setTypeComboBox);
    connect(m_ui->panelTagColorGreenToolButton, &QToolButton::toggled, this,
            &QPanelInformationPaletteWidget::setPanelTagColorGreenToolButton);
    connect(m_ui->panelTagColorYellowToolButton, &QToolButton::toggled, this,
            &QPanelInformationPaletteWidget::setPanelTagColorYellowToolButton);
    connect(m_ui->panelTagColorRedToolButton, &QToolButton::toggled, this,
            &QPanelInformationPaletteWidget::setPanelTagColorRedToolButton);
    connect(m_ui->panelTagColorBlueToolButton, &QToolButton::toggled, this,
            &QPanelInformationPaletteWidget::setPanelTagColorBlueToolButton);
    connect(m_ui->panelTagColorPurpleToolButton, &QToolButton::toggled, this,
            &QPanelInformationPaletteWidget::setPanelTagColorPurpleToolButton);
}

QPanelInformationPaletteWidget::~QPanelInformationPaletteWidget() = default;

QString QPanelInformationPaletteWidget::paletteInfo() const
{
    return tr("Edit the primary selected Panel Name, Panel overlays text and Note text.");
}

void QPanelInformationPaletteWidget::showEvent(QShowEvent* event)
{
    QPaletteWidget::showEvent(event);
    updateUI();
}

void QPanelInformationPaletteWidget::initTooltips()
{
    auto help = [](const QString& title, const QString& text, std::initializer_list<QWidget*> widgets) {
        QString composed;
        QtUtils::composeToolTip(composed, title, text, QString::fromLatin1(kPanelInformationHelpAnchor));
        for (QWidget* widget : widgets)
            widget->setWhatsThis(composed);
    };
    help(tr("Panel Name"), tr("Adjust current Panel label."), {m_ui->label_79, m_ui->nameLineEdit});
    help(tr("Panel Tag Colour"), tr("Toggle a Colour tag that associated with current Panel."),
         {m_ui->label_5, m_ui->panelTagColorGreenToolButton, m_ui->panelTagColorYellowToolButton,
          m_ui->panelTagColorRedToolButton, m_ui->panelTagColorBlueToolButton, m_ui->panelTagColorPurpleToolButton});
    help(tr("Panel Overlay Text Type"), tr("Which overlay text type to display in the below editible field."),
         {m_ui->label_78, m_ui->typeComboBox});
    help(tr("Panel Overlay Text"), tr("Edit the Overlay text of specified type of current Panel."),
         {m_ui->textPlainTextEdit});
}

// Without a panel the fields are emptied and the palette disabled; with one, the widgets are
// filled from the panel and the project settings and the palette is enabled.
void QPanelInformationPaletteWidget::updateUI()
{
    Project* project = openProject();
    std::shared_ptr<Panel> panel = project ? project->currentPanel() : nullptr;
    if (!panel) {
        QtUtils::set(m_ui->nameLineEdit, QString(), true);
        {
            const QSignalBlocker blocker(m_ui->textPlainTextEdit);
            m_ui->textPlainTextEdit->clear();
        }
        setEnabled(false);
        return;
    }
    QtUtils::set(m_ui->nameLineEdit, QString::fromStdString(panel->name()), true);
    const int type = m_ui->typeComboBox->currentIndex();
    {
        // setPlainText emits textChanged, which would run setTextPlainTextEdit and record an undo
        // point for a text nobody typed.
        const QSignalBlocker blocker(m_ui->textPlainTextEdit);
        // A type box without a selection has index -1; the text then shows empty instead of being
        // read from outside the table.
        const QString text =
            type >= 0 && type < 4 ? QString::fromStdString((*panel.*kTextTypes[type].read)()) : QString();
        // Setting the same text again would move the cursor to the start.
        if (m_ui->textPlainTextEdit->toPlainText() != text)
            m_ui->textPlainTextEdit->setPlainText(text);
    }
    const std::string uuid = project->currentPanelUuid();
    if (!uuid.empty()) {
        PanelTagColor colour = PanelTagColorNone;
        if (project->settings())
            project->settings()->panelTagColor(uuid, colour);
        QToolButton* buttons[5] = {m_ui->panelTagColorGreenToolButton, m_ui->panelTagColorYellowToolButton,
                                   m_ui->panelTagColorRedToolButton, m_ui->panelTagColorBlueToolButton,
                                   m_ui->panelTagColorPurpleToolButton};
        // At most one button ends up checked: colour 3 checks the button at index 2, red, and
        // unchecks the others.
        for (int c = 0; c < 5; ++c)
            QtUtils::set(buttons[c], colour == c + 1, true);
    }
    setEnabled(true);
}

// Nothing needs saving on a type change, since edits were already written as they were typed; the
// refresh loads the newly chosen text.
void QPanelInformationPaletteWidget::setTypeComboBox(int)
{
    updateUI();
}

// Runs on each change of the text, not when the field loses focus, so the panel follows the
// typing.
void QPanelInformationPaletteWidget::setTextPlainTextEdit()
{
    Project* project = openProject();
    std::shared_ptr<Panel> panel = project ? project->currentPanel() : nullptr;
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    // Without a workspace the edit could not be undone: it is not made.
    if (!panel || !workspace)
        return;
    const int type = m_ui->typeComboBox->currentIndex();
    if (type >= 0 && type < 4) {
        // The undo point records the texts before this change, once per run
        // of typing into one text.
        workspace->addPanelInfoTextEditUndoPoint(panel, kTextTypes[type].editType);
        (*panel.*kTextTypes[type].write)(m_ui->textPlainTextEdit->toPlainText().toStdString());
    }
    workspace->updateViewport(false);
}

// The name field is handled by focus: Return and Enter just move the focus away, and the rename
// happens in the FocusOut branch, so both ways of leaving the field share one path.
bool QPanelInformationPaletteWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_ui->nameLineEdit)
        return QPaletteWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            setFocus(Qt::OtherFocusReason);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        logStream() << "'nameLineEdit' text changed.\n";
        Project* project = openProject();
        std::shared_ptr<Panel> panel = project ? project->currentPanel() : nullptr;
        // The text is passed on at each loss of focus, changed or not. A project panel manager of
        // another type gives a null cast: no rename, but the refresh still runs and shows the
        // panel's real name.
        if (panel) {
            if (auto* manager = dynamic_cast<QProjectPanelManager*>(g_customApplication->projectPanelManager()))
                manager->renamePanel(panel->uuid(), m_ui->nameLineEdit->text().toStdString(), false);
            g_customApplication->updateUI_panelChanged();
        }
    }
    // False lets the line edit process the focus change itself.
    return false;
}

// The refresh after the change unchecks the previously chosen colour's button, as this class sets
// up no exclusion between the buttons.
void QPanelInformationPaletteWidget::setTagColorButton(bool checked, PanelTagColor colour)
{
    QPanelsTagColorsPaletteToolbarWidget::setTagColorButton(checked, colour);
    updateUI();
}

// toggled carries the state but not the colour, so each button has its own slot that adds it.
void QPanelInformationPaletteWidget::setPanelTagColorGreenToolButton(bool checked)
{
    setTagColorButton(checked, PanelTagColorGreen);
}

void QPanelInformationPaletteWidget::setPanelTagColorYellowToolButton(bool checked)
{
    setTagColorButton(checked, PanelTagColorYellow);
}

void QPanelInformationPaletteWidget::setPanelTagColorRedToolButton(bool checked)
{
    setTagColorButton(checked, PanelTagColorRed);
}

void QPanelInformationPaletteWidget::setPanelTagColorBlueToolButton(bool checked)
{
    setTagColorButton(checked, PanelTagColorBlue);
}

void QPanelInformationPaletteWidget::setPanelTagColorPurpleToolButton(bool checked)
{
    setTagColorButton(checked, PanelTagColorPurple);
}
