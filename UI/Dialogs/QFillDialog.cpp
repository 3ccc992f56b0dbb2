/*
 * Gathers the options of the two layer fill dialogs and keeps them in QSettings between uses. Each
 * constructor fills the lists, restores the remembered values into the widgets and connects the
 * signals last. From then on the widgets hold the state and the getters read them directly; only
 * the custom colour lives in a member. Both dialogs turn a list index into a colour through the
 * same helpers, and closing with OK or Cancel goes through done(), which writes the widgets back.
 */
#include "UI/Dialogs/QFillDialog.h"

#include "ui_QFillDialog.h"
#include "ui_QSmartFillDialog.h"

#include "App/App/Application.h"
#include "Core/CanvasToolsSettings.h"
#include "UI/Dialogs/DialogPictures.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

#include <algorithm>

namespace {

// The combo box keys store an item's position, not its text, so reordering or inserting list
// entries changes what an already saved value selects.
constexpr const char* kFillColour = "UI/Fill/colourComboBox";
constexpr const char* kFillBehind = "UI/Fill/behindCheckBox";
constexpr const char* kFillNewLayer = "UI/Fill/newLayerCheckBox";
constexpr const char* kSmartGap = "UI/SmartFill/gapSpinBox";
constexpr const char* kSmartColour = "UI/SmartFill/colourComboBox";
constexpr const char* kSmartNewLayer = "UI/SmartFill/newLayerCheckBox";
constexpr const char* kSmartBoundary = "UI/SmartFill/useCanvasBoundaryCheckBox";
constexpr const char* kSmartMode = "UI/SmartFill/modeComboBox";
constexpr const char* kSmartTarget = "UI/SmartFill/targetComboBox";

// Position of the classic entry in the mode list, which the constructor fills with improved (0),
// then classic (1). Changing that order without this constant would halve the gap in the wrong
// mode.
constexpr int kClassicMode = 1;

// Asks the application at call time and keeps no copy, so a later call can give another colour
// once the tool colour has changed. Black is the answer without an application or canvas tool
// settings.
G3D::Color3 toolColour() {
    Application* app = Application::current();
    if (app && app->canvasToolsSettings())
        return app->canvasToolsSettings()->currentToolColorRGB();
    return G3D::Color3::black();
}

// A remembered index that the combo box cannot show (an old or edited
// settings file) falls back to the default rather than to no item; a
// separator is no choice either.
int storedIndex(QSettings& settings, const char* key, const QComboBox* combo, int fallback) {
    bool ok = false;
    const int index = settings.value(key, fallback).toInt(&ok);
    // The list has to be filled before this runs, since an empty combo box rejects every index.
    // Separators are recognised by their empty text. With the seven entries of the colour list, a
    // stored 7 is past the end and a stored 1 is a separator, so both give the fallback, while 6
    // is kept.
    if (!ok || index < 0 || index >= combo->count() || combo->itemText(index).isEmpty())
        return fallback;
    return index;
}

void openHelp(const char* page) {
    QDesktopServices::openUrl(QUrl(QLatin1String(QtUtils::documentationBaseAddress) + QLatin1String(page)));
}

} // namespace

namespace FillDialogColours {

// Expects an empty combo box: the separators take positions 1 and 5, which puts the colour entries
// at 0, 2, 3, 4 and 6, the values of FillDialogColour. An entry already present would shift them
// away from the enum.
void insertItems(QComboBox* combo) {
    combo->addItem(QDialog::tr("Current Colour"));
    combo->insertSeparator(1);
    combo->addItem(QDialog::tr("White"));
    combo->addItem(QDialog::tr("50% Grey"));
    combo->addItem(QDialog::tr("Black"));
    combo->insertSeparator(5);
    combo->addItem(QDialog::tr("Custom..."));
}

G3D::Color3 colour(int index, const G3D::Color3& custom) {
    switch (index) {
    case FillDialogColourWhite: return G3D::Color3::white();
    case FillDialogColourGrey:
        // The entry says 50%; the engine's gray() is a lighter grey.
        return G3D::Color3(0.5f, 0.5f, 0.5f);
    case FillDialogColourBlack: return G3D::Color3::black();
    case FillDialogColourCustom: return custom;
    default: return toolColour();
    }
}

// Works on the caller's colour in place: it is the dialog's starting colour and is overwritten
// only on acceptance, so cancelling keeps the earlier one.
bool pickCustom(QWidget* parent, G3D::Color3& custom) {
    QColorDialog dialog(QColor::fromRgbF(custom.r, custom.g, custom.b), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QColor chosen = dialog.selectedColor();
    custom = G3D::Color3(float(chosen.redF()), float(chosen.greenF()), float(chosen.blueF()));
    return true;
}

} // namespace FillDialogColours

// ---- Fill ---------------------------------------------------------------------------

QFillDialog::QFillDialog(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui_FillDialog>()) {
    m_ui->setupUi(this);
    const QString app = g_customApplication ? g_customApplication->appName() : QStringLiteral("Quarvel");
    setWindowTitle(app + tr(": Fill"));
    FillDialogColours::insertItems(m_ui->colourComboBox);
    QSettings settings;
    m_ui->colourComboBox->setCurrentIndex(storedIndex(settings, kFillColour, m_ui->colourComboBox, 0));
    m_ui->behindCheckBox->setChecked(settings.value(kFillBehind, false).toBool());
    m_ui->newLayerCheckBox->setChecked(settings.value(kFillNewLayer, true).toBool());
    // A starting value for when "Custom..." is restored from the settings and no colour has been
    // picked yet; color() then returns the tool colour as it was when the dialog was built.
    m_customColour = toolColour();
    DialogPictures::setHeaderPicture(m_ui->label_2, QCustomApplication::devicePixelRatio(this));
    // Connected last: a remembered "Custom..." opens no picker.
    connect(m_ui->colourComboBox, &QComboBox::currentIndexChanged, this, &QFillDialog::setColourComboBox);
    connect(m_ui->buttonBox, &QDialogButtonBox::clicked, this, &QFillDialog::setButtonBox);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QFillDialog::~QFillDialog() = default;

G3D::Color3 QFillDialog::color() const {
    return FillDialogColours::colour(m_ui->colourComboBox->currentIndex(), m_customColour);
}
bool QFillDialog::behind() const { return m_ui->behindCheckBox->isChecked(); }
bool QFillDialog::newLayer() const { return m_ui->newLayerCheckBox->isChecked(); }

void QFillDialog::setColourComboBox(int index) {
    if (index == FillDialogColourCustom)
        FillDialogColours::pickCustom(this, m_customColour);
}

// The clicked signal fires for every button of the box, so the handler picks out Help and leaves
// the others to the accepted and rejected connections.
void QFillDialog::setButtonBox(QAbstractButton* button) {
    if (button == m_ui->buttonBox->button(QDialogButtonBox::Help))
        openHelp("Fill");
}

// accept() and reject() both end here, so cancelled choices are remembered too. Of the colour only
// the list position is stored; a picked custom colour lasts no longer than the dialog.
void QFillDialog::done(int result) {
    QSettings settings;
    settings.setValue(kFillColour, m_ui->colourComboBox->currentIndex());
    settings.setValue(kFillBehind, m_ui->behindCheckBox->isChecked());
    settings.setValue(kFillNewLayer, m_ui->newLayerCheckBox->isChecked());
    QDialog::done(result);
}

// ---- Quick matte fill ---------------------------------------------------------------

QSmartFillDialog::QSmartFillDialog(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui_SmartFillDialog>()) {
    m_ui->setupUi(this);
    const QString app = g_customApplication ? g_customApplication->appName() : QStringLiteral("Quarvel");
    setWindowTitle(app + tr(": Quick Matte Fill"));
    FillDialogColours::insertItems(m_ui->colourComboBox);
    m_ui->modeComboBox->addItem(tr("Improved"));
    m_ui->modeComboBox->addItem(tr("Classic (Quarvel 5.0)"));
    m_ui->targetComboBox->addItem(tr("Current Panel - Selected Layer(s)"));
    m_ui->targetComboBox->addItem(tr("Selected Panels - Current Panel Selected Layer(s)"));
    m_ui->targetComboBox->addItem(tr("Selected Panels - Target Panels Selected Layer(s)"));
    QSettings settings;
    // The spin box clamps what is out of its range.
    bool ok = false;
    const int gap = settings.value(kSmartGap, 100).toInt(&ok);
    // Text that does not convert to a number leaves ok false, and 100 is used instead of the 0
    // that toInt() returns.
    m_ui->gapSpinBox->setValue(ok ? gap : 100);
    m_ui->colourComboBox->setCurrentIndex(storedIndex(settings, kSmartColour, m_ui->colourComboBox, 0));
    m_ui->newLayerCheckBox->setChecked(settings.value(kSmartNewLayer, true).toBool());
    m_ui->useCanvasBoundaryCheckBox->setChecked(settings.value(kSmartBoundary, true).toBool());
    m_ui->modeComboBox->setCurrentIndex(storedIndex(settings, kSmartMode, m_ui->modeComboBox, 0));
    m_ui->targetComboBox->setCurrentIndex(storedIndex(settings, kSmartTarget, m_ui->targetComboBox, 0));
    m_customColour = toolColour();
    DialogPictures::setHeaderPicture(m_ui->label_2, QCustomApplication::devicePixelRatio(this));
    connect(m_ui->colourComboBox, &QComboBox::currentIndexChanged, this, &QSmartFillDialog::setColourComboBox);
    connect(m_ui->buttonBox, &QDialogButtonBox::clicked, this, &QSmartFillDialog::setButtonBox);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QSmartFillDialog::~QSmartFillDialog() = default;

G3D::Color3 QSmartFillDialog::color() const {
    return FillDialogColours::colour(m_ui->colourComboBox->currentIndex(), m_customColour);
}

// The halving is integer division: a gap of 7 gives 3 in the classic mode and 7 in the improved
// one, and a gap of 1 gives 0 in the classic mode.
int QSmartFillDialog::expandAmount() const {
    const int gap = m_ui->gapSpinBox->value();
    return mode() == kClassicMode ? gap / 2 : gap;
}

int QSmartFillDialog::mode() const { return m_ui->modeComboBox->currentIndex(); }
int QSmartFillDialog::targetPanels() const { return m_ui->targetComboBox->currentIndex(); }
bool QSmartFillDialog::newLayer() const { return m_ui->newLayerCheckBox->isChecked(); }
bool QSmartFillDialog::useCanvasBoundary() const { return m_ui->useCanvasBoundaryCheckBox->isChecked(); }

void QSmartFillDialog::setColourComboBox(int index) {
    if (index == FillDialogColourCustom)
        FillDialogColours::pickCustom(this, m_customColour);
}

void QSmartFillDialog::setButtonBox(QAbstractButton* button) {
    if (button == m_ui->buttonBox->button(QDialogButtonBox::Help))
        openHelp("Smart_Fill");
}

void QSmartFillDialog::done(int result) {
    QSettings settings;
    // The gap is stored as entered, not as expandAmount() returns it, so reopening in the classic
    // mode does not halve it again.
    settings.setValue(kSmartGap, m_ui->gapSpinBox->value());
    settings.setValue(kSmartColour, m_ui->colourComboBox->currentIndex());
    settings.setValue(kSmartNewLayer, m_ui->newLayerCheckBox->isChecked());
    settings.setValue(kSmartBoundary, m_ui->useCanvasBoundaryCheckBox->isChecked());
    settings.setValue(kSmartMode, m_ui->modeComboBox->currentIndex());
    settings.setValue(kSmartTarget, m_ui->targetComboBox->currentIndex());
    QDialog::done(result);
}
