/*
 * Shows the selected stage entry in three foldable sections and sends changes of its label,
 * visibility and lock through undoable commands. Every refresh goes through updateUI, which finds
 * the entry afresh, fills the general controls, passes the entry to the transform widget and shows
 * the one page that suits its kind. The fold flags decide which frames are visible and also feed
 * minSize, so layout and requested height follow the same state. Pages are kept in slots indexed
 * by kind, each with a refresh function that casts the entry for its page.
 */
#include "UI/Palettes/QStageObjectAttributesPaletteWidget.h"
#include "ui_QStageObjectAttributesPaletteWidget.h"

#include "App/App/Application.h"
#include "Commands-Qt/Stage/StageEntryCommands.h"
#include "Commands-Qt/Stage/StageEntryPropertyCommands.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/QStageObjectTransformsWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/SettingsSession.h"

#include <QPixmap>
#include <QSettings>

namespace {

constexpr int kObjectAttributesWidth = 220;
constexpr int kNothingHeight = 75;

// The workspace's loaded stage when there is a project and a current panel.
bool stageLoaded(QWorkspaceWidget* workspace)
{
    Application* application = Application::current();
    return workspace && application && application->project() && workspace->panel() &&
           workspace->panel()->stageLoaded();
}

} // namespace

QStageObjectAttributesPaletteWidget::QStageObjectAttributesPaletteWidget(QWidget* parent) : QPaletteWidget(parent)
{
    m_showGeneralSettings = true;
    m_showTransformSettings = true;
    m_showObjectSettings = true;
    m_ui = std::make_unique<Ui_StageObjectAttributesPaletteWidget>();
    m_ui->setupUi(this);
    // The palette stays disabled until updateUI finds a loaded stage shown in stage mode.
    setEnabled(false);

    m_transforms = new QStageObjectTransformsWidget(this);
    // The layout gives the widget a new parent, the frame that holds the layout. The transform
    // widget's pivot button climbs from there to reach this palette, so moving it to another
    // nesting depth breaks that climb.
    m_ui->verticalLayout_2->addWidget(m_transforms);

    m_transforms->show();
    m_ui->emptyWidget->show();
    m_ui->mainWidget->setEnabled(true);
    m_ui->toolBarWidget->hide();
    m_ui->toolBarWidget->setStyleSheet(
        QStringLiteral("QToolButton { border: 0px; background-color: rgba(255, 255, 255, 0); }"));

    initTooltips();
    m_transforms->initTooltips();
    // Each page's initTooltips runs as it is installed, in kind order.
    installObjectPages();

    if (QCustomApplication::devicePixelRatio(this) > 1.0f) {
        // The picture has twice the pixels each way, and a ratio of 2 makes it draw at its normal
        // size, only sharper.
        QPixmap picture(QStringLiteral(":/PaletteIcons/PaletteIconMore@2x"));
        picture.setDevicePixelRatio(2.0);
        m_ui->moreToolButton->setIcon(QIcon(picture));
    }

    using Palette = QStageObjectAttributesPaletteWidget;
    connect(m_ui->generalVisibilityToolButton, &QToolButton::released, this, &Palette::setGeneralVisibilityToolButton);
    connect(m_ui->transformVisibilityToolButton, &QToolButton::released, this,
            &Palette::setTransformVisibilityToolButton);
    connect(m_ui->objectVisibilityToolButton, &QToolButton::released, this, &Palette::setObjectVisibilityToolButton);
    // editingFinished comes on Return and on loss of focus rather than on each key, so a label is
    // committed once as a whole.
    connect(m_ui->labelLineEdit, &QLineEdit::editingFinished, this, &Palette::setLabelLineEdit);
    connect(m_ui->visibilityCheckBox, &QCheckBox::toggled, this, &Palette::setVisibilityCheckBox);
    connect(m_ui->lockedCheckBox, &QCheckBox::toggled, this, &Palette::setLockedCheckBox);
}

// The form class is complete only in this file, so the destructor that deletes it has to be
// defined here.
QStageObjectAttributesPaletteWidget::~QStageObjectAttributesPaletteWidget() = default;

// Puts a page into its slot and layout position. The kind is used as an array index, so
// ObjectPageNone (-1) and ObjectPageCount are turned away first.
void QStageObjectAttributesPaletteWidget::placeObjectPage(ObjectPage kind, QWidget* page,
                                                          std::function<void(const std::shared_ptr<StageEntry>&)> refresh)
{
    if (kind < 0 || kind >= ObjectPageCount || !page)
        return;
    ObjectPageSlot& slot = m_pages[kind];
    // Deleting a widget also takes it out of its layout, so a replaced page leaves no gap and does
    // not upset the index worked out below. With an empty slot this deletes null, which does
    // nothing.
    delete slot.page;
    // Keep the layout in kind order whatever order the pages come in.
    int index = 0;
    // The position is the number of installed pages of lower kind. With only kinds 0 and 1
    // present, the light page (3) goes in at index 2; a decal page (4) added later goes in at 3.
    for (int k = 0; k < kind; ++k)
        if (m_pages[k].page)
            ++index;
    m_ui->verticalLayout_3->insertWidget(index, page);
    // A new page stays hidden until updateUI picks its kind, otherwise it would show for entries
    // of other kinds.
    page->hide();
    slot.page = page;
    slot.refresh = std::move(refresh);
}

QWidget* QStageObjectAttributesPaletteWidget::objectPage(ObjectPage page) const
{
    return page >= 0 && page < ObjectPageCount ? m_pages[page].page : nullptr;
}

// Chooses by the entry's own type value, and only a camera needs a second look at its class to
// tell the two projections apart. A camera of some other camera type gets no page.
QStageObjectAttributesPaletteWidget::ObjectPage QStageObjectAttributesPaletteWidget::objectPageFor(
    const StageEntry* entry)
{
    if (!entry)
        return ObjectPageNone;
    switch (entry->type()) {
    case StageEntryTypeModel:
        return ObjectPageGeometry;
    case StageEntryTypeNull:
        return ObjectPageNull;
    case StageEntryTypeCamera: {
        const auto* camera = dynamic_cast<const StageEntryCamera*>(entry);
        if (!camera)
            return ObjectPageNone;
        if (camera->cameraType == StageEntryCameraTypePerspective)
            return ObjectPageCameraPerspective;
        return camera->cameraType == StageEntryCameraTypeOrthographic ? ObjectPageCameraOrthographic : ObjectPageNone;
    }
    case StageEntryTypeLight:
        return ObjectPageLight;
    case StageEntryTypeDecal:
        return ObjectPageDecal;
    default:
        return ObjectPageNone;
    }
}

int QStageObjectAttributesPaletteWidget::objectPageHeight(ObjectPage page)
{
    // The order must match the ObjectPage enum: the light, kind 3, gets 280. A kind added to the
    // enum without a number here would compile and silently get height 0.
    static constexpr int kHeights[ObjectPageCount] = {125, 220, 110, 280, 100, 45};
    return page >= 0 && page < ObjectPageCount ? kHeights[page] : 0;
}

// Works from its arguments alone, without reading any widget. For a light with all sections open
// and the pivots folded the height is 150 + 110 + 280 = 540; opening the pivots makes it 630, and
// folding all three sections leaves 75.
QSize QStageObjectAttributesPaletteWidget::minSizeFor(bool entryShown, bool showGeneral, bool showTransform,
                                                      bool showPivots, bool showObject, ObjectPage page)
{
    if (!entryShown)
        return QSize(kObjectAttributesWidth, kNothingHeight);
    int height = showGeneral ? 150 : 75;
    if (showTransform)
        height += showPivots ? 200 : 110;
    if (showObject)
        height += objectPageHeight(page);
    return QSize(kObjectAttributesWidth, height);
}

// Looks the entry up on each call instead of keeping a pointer, so a changed selection or a closed
// project cannot leave an old entry behind.
std::shared_ptr<StageEntry> QStageObjectAttributesPaletteWidget::shownEntry() const
{
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!stageLoaded(workspace))
        return nullptr;
    return workspace->selectedStageEntry();
}

// The height depends on the current selection and folds, so the answer can change between calls;
// maxSize and defaultSize take their height from here too.
QSize QStageObjectAttributesPaletteWidget::minSize() const
{
    const std::shared_ptr<StageEntry> entry = shownEntry();
    ObjectPage page = objectPageFor(entry.get());
    // A kind whose page is not installed shows nothing there.
    if (!objectPage(page))
        page = ObjectPageNone;
    return minSizeFor(entry != nullptr, m_showGeneralSettings, m_showTransformSettings,
                      m_transforms && m_transforms->showPivotsSettings(), m_showObjectSettings, page);
}

void QStageObjectAttributesPaletteWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // updateUI ignores a hidden palette, so changes made in the meantime are picked up here when
    // it appears.
    updateUI();
}

// Leaves by one of four ways: hidden does nothing, no usable stage only disables the palette, no
// selection shows the empty widget, and an entry fills the sections. In the disabled case the last
// shown values stay in the controls.
void QStageObjectAttributesPaletteWidget::updateUI()
{
    if (!isVisible())
        return;
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!stageLoaded(workspace) || workspace->viewportMode() != ViewportModeStage) {
        setEnabled(false);
        return;
    }
    setEnabled(true);

    const std::shared_ptr<StageEntry> entry = workspace->selectedStageEntry();
    if (!entry) {
        m_ui->emptyWidget->show();
        m_ui->mainWidget->hide();
        updateParentUI();
        return;
    }
    m_ui->emptyWidget->hide();
    m_ui->mainWidget->show();
    toggleVisibilityToolButton(m_showGeneralSettings, m_ui->generalVisibilityToolButton);
    toggleVisibilityToolButton(m_showTransformSettings, m_ui->transformVisibilityToolButton);
    toggleVisibilityToolButton(m_showObjectSettings, m_ui->objectVisibilityToolButton);
    m_ui->generalFrame->setVisible(m_showGeneralSettings);
    m_ui->transformFrame->setVisible(m_showTransformSettings);
    m_ui->objectFrame->setVisible(m_showObjectSettings);

    // The three controls are set with their signals blocked, so showing another entry is not
    // mistaken for an edit by the user.
    QtUtils::set(m_ui->labelLineEdit, QString::fromStdString(entry->label()), true);
    QtUtils::set(m_ui->visibilityCheckBox, entry->visibility(), true);
    QtUtils::set(m_ui->lockedCheckBox, entry->locked(), true);

    m_transforms->show();
    // The transform fields are refreshed even while their frame is folded, so they are current
    // when it opens.
    m_transforms->updateUI(entry);

    const ObjectPage shown = objectPageFor(entry.get());
    // The other pages are hidden before the right one is shown, so two kinds do not take up room
    // together. If the kind has no page, all of them end up hidden.
    for (int k = 0; k < ObjectPageCount; ++k)
        if (m_pages[k].page && k != shown)
            m_pages[k].page->hide();
    if (shown != ObjectPageNone && m_pages[shown].page) {
        m_pages[shown].page->show();
        if (m_pages[shown].refresh)
            m_pages[shown].refresh(entry);
    }
    updateParentUI();
}

// The fold buttons change only their flag; updateUI then applies it to the frame and the button's
// look.
void QStageObjectAttributesPaletteWidget::setGeneralVisibilityToolButton()
{
    m_showGeneralSettings = !m_showGeneralSettings;
    updateUI();
}

void QStageObjectAttributesPaletteWidget::setTransformVisibilityToolButton()
{
    m_showTransformSettings = !m_showTransformSettings;
    updateUI();
}

void QStageObjectAttributesPaletteWidget::setObjectVisibilityToolButton()
{
    m_showObjectSettings = !m_showObjectSettings;
    updateUI();
}

void QStageObjectAttributesPaletteWidget::setLabelLineEdit()
{
    QWorkspaceWidget* workspace = currentWorkspace();
    std::shared_ptr<StageEntry> entry = workspace && workspace->panel() ? workspace->selectedStageEntry() : nullptr;
    if (!entry)
        return;
    const std::string label = m_ui->labelLineEdit->text().toStdString();
    // Leaving the field without typing also ends up here, and without this test it would add an
    // undo step that changes nothing.
    if (label == entry->label())
        return;
    // The command gets the ids of the panel and the entry instead of pointers, which is why a
    // panel is required above.
    workspace->execAndAddUndoPoint(new SetEntryLabelCommand(workspace->panel()->uuid(), entry->uuid(), label), "");
}

void QStageObjectAttributesPaletteWidget::setVisibilityCheckBox(bool visible)
{
    QWorkspaceWidget* workspace = currentWorkspace();
    std::shared_ptr<StageEntry> entry = workspace && workspace->panel() ? workspace->selectedStageEntry() : nullptr;
    // A box that already agrees with the entry adds no undo step.
    if (!entry || visible == entry->visibility())
        return;
    workspace->execAndAddUndoPoint(new SetEntryVisibilityCommand(workspace->panel()->uuid(), entry->uuid(), visible),
                                   "");
}

void QStageObjectAttributesPaletteWidget::setLockedCheckBox(bool locked)
{
    QWorkspaceWidget* workspace = currentWorkspace();
    std::shared_ptr<StageEntry> entry = workspace && workspace->panel() ? workspace->selectedStageEntry() : nullptr;
    if (!entry || locked == entry->locked())
        return;
    workspace->execAndAddUndoPoint(new SetEntryLockedCommand(workspace->panel()->uuid(), entry->uuid(), locked), "");
}

// Restores the folds of one workspace layout. Each current flag serves as the default, so a key
// missing from the settings leaves that fold as it is.
void QStageObjectAttributesPaletteWidget::loadUISettings(const std::string& ui)
{
    QPaletteWidget::loadUISettings(ui);
    logStream() << "QStageObjectAttributesPaletteWidget::loadUISettings\n";
    SessionSettings session;
    QSettings& settings = session.get();
    settings.beginGroup(settingsGroup(ui));
    m_showGeneralSettings = settings.value(QStringLiteral("showGeneralSettings"), m_showGeneralSettings).toBool();
    m_showTransformSettings = settings.value(QStringLiteral("showTransformSettings"), m_showTransformSettings).toBool();
    m_showObjectSettings = settings.value(QStringLiteral("showObjectSettings"), m_showObjectSettings).toBool();
    // The pivot fold belongs to the transform widget but is stored in this palette's group, beside
    // the other three.
    m_transforms->setShowPivotsSettings(
        settings.value(QStringLiteral("showPivotsSettings"), m_transforms->showPivotsSettings()).toBool());
    settings.endGroup();
}

// Writes the same four keys in the same group that loadUISettings reads, so a key renamed in one
// must be renamed in the other. Each beginGroup needs its endGroup, or later keys would land
// inside this group.
void QStageObjectAttributesPaletteWidget::saveUISettings(const std::string& ui)
{
    QPaletteWidget::saveUISettings(ui);
    logStream() << "QStageObjectAttributesPaletteWidget::saveUISettings\n";
    SessionSettings session;
    QSettings& settings = session.get();
    settings.beginGroup(settingsGroup(ui));
    storeSetting(settings, QStringLiteral("showGeneralSettings"), m_showGeneralSettings);
    storeSetting(settings, QStringLiteral("showTransformSettings"), m_showTransformSettings);
    storeSetting(settings, QStringLiteral("showObjectSettings"), m_showObjectSettings);
    storeSetting(settings, QStringLiteral("showPivotsSettings"), m_transforms->showPivotsSettings());
    settings.endGroup();
}

void QStageObjectAttributesPaletteWidget::initTooltips()
{
    logStream() << "QStageObjectAttributesPaletteWidget::initTooltips\n";
    // Builds one help text with its link and gives it to a label and its control alike, so either
    // of them answers a What's This request.
    auto apply = [](const QString& description, std::initializer_list<QWidget*> controls) {
        const QString help = description + QStringLiteral("<br><br><a href=\"") +
                             QLatin1String(QtUtils::documentationBaseAddress) +
                             QStringLiteral("Stage_Tools#Object_Space\">More Info</a>");
        for (QWidget* control : controls)
            control->setWhatsThis(help);
    };
    apply(tr("Label: Object Identifier Name in Stage."), {m_ui->labelLabel, m_ui->labelLineEdit});
    apply(tr("Visibility: Show or Hide object in the Stage Viewport."),
          {m_ui->visibilityLabel, m_ui->visibilityCheckBox});
    apply(tr("Locked: Restrict editability of Object."), {m_ui->lockedLabel, m_ui->lockedCheckBox});
}
