/*
 * Edits the type attributes of the current text layer or, where no text run is selected, of the
 * style held in the shared tool settings. Data flows two ways: updateUI reads style sheets and
 * fills the open tab, while a control's signal runs a slot that collects the target sheets,
 * changes them, marks the layer for redraw and notifies the application. Reading and editing
 * collect their sheets through separate methods. The flag m_refreshing keeps refreshes from
 * nesting, and the colour swatch is given the page's own colour object.
 */
#include "UI/Palettes/QCanvasToolsTextToolWidget.h"
#include "ui_QCanvasToolsTextToolWidget.h"

#include "App/Drawing/DrawSkiaCanvasLayerText.h"
#include "Base/Color3.h"
#include "Base/Color4.h"
#include "Base/Vector2.h"
#include "Core/Canvas.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Layer.h"
#include "Core/LayerText.h"
#include "Core/LayerTextStyleSheets.h"
#include "Core/LayerTextTypes.h"
#include "Core/Log.h"
#include "Core/Matrix2D.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/Palettes/QColorSwatchWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

using LayerTextTypes::CharacterStyleSheet;
using LayerTextTypes::ParagraphStyleSheet;

namespace {

using CharacterSheets = std::deque<std::shared_ptr<CharacterStyleSheet>>;
using ParagraphSheets = std::deque<std::shared_ptr<ParagraphStyleSheet>>;

// Both ends must differ from -1. Equal ends pass, so a bare cursor counts as a selection here, and
// the layer's own query decides whether any run is found.
bool hasSelection(const CanvasToolsSettings* tools) {
    return tools && tools->textSelectionStart() != -1 && tools->textSelectionEnd() != -1;
}

// Does nothing without an application object. The Canvas Tools palette overrides
// updateUI_canvasChanged with an empty body, so this call does not refresh the page through it; an
// edit that needs its controls rewritten has to call updateUI as well.
void notifyCanvasChanged() {
    if (g_customApplication)
        g_customApplication->updateUI_canvasChanged();
}

// Exact comparison in which a NaN differs from everything, itself included.
bool same(float a, float b) { return a == b; }

// Fills both the size and the leading box, each of which puts one extra entry in front. A size
// therefore sits one row lower in the box than in this array: 72 is element 14 but row 15.
const int kSizes[] = {6, 8, 9, 10, 11, 12, 14, 16, 18, 24, 30, 36, 48, 60, 72, 150, 300};
// The tracking box has no extra entry, so row and element agree: row 6 is tracking 0.
const int kTrackings[] = {-100, -75, -50, -25, -10, -5, 0, 5, 10, 25, 50, 75, 100};
constexpr int kTrackingCount = int(sizeof(kTrackings) / sizeof(kTrackings[0]));

// Six significant digits and no trailing zeros: 72 gives "72 pt", the same text as the list entry,
// and 12.5 gives "12.5 pt".
QString pointsText(float points) { return QString::number(double(points), 'g', 6) + QStringLiteral(" pt"); }

// value x 100 truncated for a percentage field; values read from files may be
// NaN or huge, which an int cannot hold, so they are first brought into range.
int truncatedPercent(float value, int whenNotANumber) {
    // The caller supplies the answer for a NaN because the fields differ: opacity passes 100, auto
    // leading 120.
    if (std::isnan(value))
        return whenNotANumber;
    const double percent = std::clamp(double(value) * 100.0, -1.0e6, 1.0e6);
    // Rounding to float before truncating absorbs the error of the stored value. An alpha of 0.29
    // is held as about 0.28999999; times 100 that is 28.9999992 as a double, which would truncate
    // to 28, while the nearest float is exactly 29.
    return int(std::trunc(float(percent)));
}

// A spin box cannot show a NaN or an infinity.
double shown(float value) { return std::isfinite(value) ? double(value) : 0.0; }

// Takes its argument by value because QString::remove changes the string in place.
QString withoutSpaces(QString text) { return text.remove(QLatin1Char(' ')); }

// Family and style of a sheet's font from the layer's font set; empty when
// the index lies outside it.
std::pair<std::string, std::string> familyStyle(const LayerText* text, const CharacterStyleSheet& sheet) {
    if (!text)
        return {};
    const LayerTextTypes::FontList& fonts = text->fontSet();
    const int index = sheet.fontIndex();
    // The sheet may be the tool's own rather than one of this layer's, with an index that was set
    // against another layer's font set, so the range has to be checked.
    if (index < 0 || index >= int(fonts.size()) || !fonts[size_t(index)])
        return {};
    return fonts[size_t(index)]->splitToFamilyStyle();
}

// Copies the shared pointers, not the sheets, so a caller that edits an entry of out edits the
// original. Indices out of range and null sheets are dropped, which lets the callers dereference
// every entry this adds without a test.
template <class Sheet>
void appendSheets(const std::deque<int>& indices, const std::deque<std::shared_ptr<Sheet>>& sheets,
                  std::deque<std::shared_ptr<Sheet>>& out) {
    for (int index : indices) {
        if (index >= 0 && index < int(sheets.size()) && sheets[size_t(index)])
            out.push_back(sheets[size_t(index)]);
    }
}

// These styles square off the corners where neighbouring buttons meet, so that a pair or a row of
// three looks like one control.
const char* const kTextLeftHalfStyle = "border-top-right-radius: 0px; border-bottom-right-radius: 0px;";
const char* const kTextRightHalfStyle = "border-top-left-radius: 0px; border-bottom-left-radius: 0px;";
const char* const kMiddleStyle = "border-radius: 0px;";

} // namespace

// Order matters here: setupUi creates the controls, then the lists are filled and preset, and the
// signals are connected last.
QCanvasToolsTextToolWidget::QCanvasToolsTextToolWidget(QWidget* parent) : QCanvasToolsOptionPage(parent) {
    m_ui = std::make_unique<Ui_CanvasToolsTextToolWidget>();
    m_ui->setupUi(this);
    m_ui->tabWidget->setCurrentIndex(0);
    m_ui->horizontalSpacingWidget->hide();

    // Row 0 stands for no entry of kSizes. In the leading box it switches auto leading on; in the
    // size box sizeComboBoxValue answers 24 for it.
    m_ui->sizeComboBox->addItem(QStringLiteral("Other"));
    m_ui->leadingComboBox->addItem(QStringLiteral("Auto"));
    for (int points : kSizes) {
        m_ui->sizeComboBox->addItem(QString::number(points) + QStringLiteral(" pt"));
        m_ui->leadingComboBox->addItem(QString::number(points) + QStringLiteral(" pt"));
    }
    // Row 0 means auto kerning and row 1 a manual kerning of 0. Both setKerningComboBox and
    // updateCharacterUI depend on this order.
    m_ui->kerningComboBox->addItem(tr("Metrics"));
    m_ui->kerningComboBox->addItem(tr("0"));
    for (int tracking : kTrackings)
        m_ui->trackingComboBox->addItem(QString::number(tracking));
    // A typed value is applied as it is typed; Return must not append it to
    // the list, whose new index would then apply that index's value instead.
    for (QComboBox* box : {m_ui->sizeComboBox, m_ui->leadingComboBox, m_ui->trackingComboBox})
        box->setInsertPolicy(QComboBox::NoInsert);
    // Row 15 is 72 pt, one past element 14 of kSizes. Below, row 0 of leading is "Auto" and row 6
    // of tracking is 0. These are only what the boxes show at first; no sheet is touched.
    m_ui->sizeComboBox->setCurrentIndex(15);
    m_ui->sizeComboBox->setEditText(QStringLiteral("72 pt"));
    m_ui->leadingComboBox->setCurrentIndex(0);
    m_ui->trackingComboBox->setCurrentIndex(6);

    // One colour object serves the page and the swatch. A refresh writes the sheet's colour into
    // it, and setColorFillSwatchWidget reads the picked colour back from it, so change it in place
    // and do not replace it with a new object.
    m_textColor = std::make_shared<G3D::Color3>(0.0f, 0.0f, 0.0f);
    auto* swatchLayout = new QVBoxLayout(m_ui->colorSwatchViewFrame);
    swatchLayout->setContentsMargins(0, 0, 0, 0);
    swatchLayout->setSpacing(0);
    m_colorSwatchWidget = new QCurrentColorSwatchWidget(this, m_textColor, 66, 21, 0);
    swatchLayout->addWidget(m_colorSwatchWidget);

    m_layerTextDrawer = std::make_shared<DrawSkiaCanvasLayerText>();

    for (QWidget* w : {static_cast<QWidget*>(m_ui->fauxBoldToolButton), static_cast<QWidget*>(m_ui->allCapsToolButton),
                       static_cast<QWidget*>(m_ui->superscriptToolButton),
                       static_cast<QWidget*>(m_ui->underlineToolButton),
                       static_cast<QWidget*>(m_ui->alignLeftToolButton)})
        w->setStyleSheet(QLatin1String(kTextLeftHalfStyle));
    for (QWidget* w :
         {static_cast<QWidget*>(m_ui->fauxItalicToolButton), static_cast<QWidget*>(m_ui->smallCapsToolButton),
          static_cast<QWidget*>(m_ui->subscriptToolButton), static_cast<QWidget*>(m_ui->strikethroughToolButton),
          static_cast<QWidget*>(m_ui->alignRightToolButton),
          static_cast<QWidget*>(m_ui->fromCurrentColorToolButton)})
        w->setStyleSheet(QLatin1String(kTextRightHalfStyle));
    m_ui->alignCenterToolButton->setStyleSheet(QLatin1String(kMiddleStyle));

    const struct {
        QToolButton* button;
        const char* icon;
    } icons[] = {
        {m_ui->fauxBoldToolButton, ":/PaletteIcons/paletteTextOptionsBold"},
        {m_ui->fauxItalicToolButton, ":/PaletteIcons/paletteTextOptionsItalic"},
        {m_ui->allCapsToolButton, ":/PaletteIcons/paletteTextOptionsAllCaps"},
        {m_ui->smallCapsToolButton, ":/PaletteIcons/paletteTextOptionsSmallCaps"},
        {m_ui->superscriptToolButton, ":/PaletteIcons/paletteTextOptionsSuperscript"},
        {m_ui->subscriptToolButton, ":/PaletteIcons/paletteTextOptionsSubscript"},
        {m_ui->underlineToolButton, ":/PaletteIcons/paletteTextOptionsUnderline"},
        {m_ui->strikethroughToolButton, ":/PaletteIcons/paletteTextOptionsStrikethrough"},
        {m_ui->alignLeftToolButton, ":/PaletteIcons/paletteTextAlignLeft"},
        {m_ui->alignCenterToolButton, ":/PaletteIcons/paletteTextAlignCenter"},
        {m_ui->alignRightToolButton, ":/PaletteIcons/paletteTextAlignRight"},
    };
    for (const auto& icon : icons)
        PaletteIcons::setIcon(icon.button, this, QLatin1String(icon.icon));

    using Self = QCanvasToolsTextToolWidget;
    // Connected only now, because filling and presetting the boxes above emits the same signals,
    // and the slots would then write those presets into the current text layer or the tool's
    // style.
    connect(m_ui->tabWidget, &QTabWidget::currentChanged, this, &Self::setTabWidget);
    connect(m_ui->fontComboBox, &QFontComboBox::currentFontChanged, this, &Self::setFontComboBox);
    connect(m_ui->styleComboBox, &QComboBox::currentTextChanged, this, &Self::setStyleComboBox);
    // Size, leading and tracking each have a text slot for typed values and an index slot for
    // picked rows. Picking "12 pt" also changes the text, but toFloat cannot parse the unit and
    // returns 0, which setSize rejects; the index slot supplies 12 from row 6. Typing 12.5 is
    // handled by the text slot.
    connect(m_ui->sizeComboBox, &QComboBox::currentTextChanged, this,
            qOverload<const QString&>(&Self::setSizeComboBox));
    connect(m_ui->sizeComboBox, &QComboBox::currentIndexChanged, this, qOverload<int>(&Self::setSizeComboBox));
    connect(m_ui->baselineDoubleSpinBox, &QDoubleSpinBox::valueChanged, this, &Self::setBaselineDoubleSpinBox);
    connect(m_ui->leadingComboBox, &QComboBox::currentTextChanged, this,
            qOverload<const QString&>(&Self::setLeadingComboBox));
    connect(m_ui->leadingComboBox, &QComboBox::currentIndexChanged, this, qOverload<int>(&Self::setLeadingComboBox));
    connect(m_ui->kerningComboBox, &QComboBox::currentIndexChanged, this, &Self::setKerningComboBox);
    connect(m_ui->trackingComboBox, &QComboBox::currentTextChanged, this,
            qOverload<const QString&>(&Self::setTrackingComboBox));
    connect(m_ui->trackingComboBox, &QComboBox::currentIndexChanged, this,
            qOverload<int>(&Self::setTrackingComboBox));
    // The toggled signal fires when code checks a button as well as when the user does, so the
    // slots compare with the sheet's state before they write.
    connect(m_ui->fauxBoldToolButton, &QToolButton::toggled, this, &Self::setFauxBoldToolButton);
    connect(m_ui->fauxItalicToolButton, &QToolButton::toggled, this, &Self::setFauxItalicButton);
    connect(m_ui->allCapsToolButton, &QToolButton::toggled, this, &Self::setAllCapsToolButton);
    connect(m_ui->smallCapsToolButton, &QToolButton::toggled, this, &Self::setSmallCapsToolButton);
    connect(m_ui->superscriptToolButton, &QToolButton::toggled, this, &Self::setSuperscriptToolButton);
    connect(m_ui->subscriptToolButton, &QToolButton::toggled, this, &Self::setSubscriptToolButton);
    connect(m_ui->underlineToolButton, &QToolButton::toggled, this, &Self::setUnderlineToolButton);
    connect(m_ui->strikethroughToolButton, &QToolButton::toggled, this, &Self::setStrikethroughToolButton);
    connect(m_colorSwatchWidget, &QCurrentColorSwatchWidget::colorChanged, this, &Self::setColorFillSwatchWidget);
    connect(m_ui->opacitySpinBox, &QSpinBox::valueChanged, this, &Self::setOpacitySpinBox);
    // This button triggers an action and holds no state, hence released instead of toggled.
    connect(m_ui->fromCurrentColorToolButton, &QToolButton::released, this, &Self::setFromCurrentColorToolButton);
    connect(m_ui->alignLeftToolButton, &QToolButton::toggled, this, &Self::setAlignLeftToolButton);
    connect(m_ui->alignCenterToolButton, &QToolButton::toggled, this, &Self::setAlignCenterToolButton);
    connect(m_ui->alignRightToolButton, &QToolButton::toggled, this, &Self::setAlignRightToolButton);
    connect(m_ui->leftDoubleSpinBox, &QDoubleSpinBox::valueChanged, this, &Self::setLeftDoubleSpinBox);
    connect(m_ui->rightDoubleSpinBox, &QDoubleSpinBox::valueChanged, this, &Self::setRightDoubleSpinBox);
    connect(m_ui->topDoubleSpinBox, &QDoubleSpinBox::valueChanged, this, &Self::setTopDoubleSpinBox);
    connect(m_ui->bottomDoubleSpinBox, &QDoubleSpinBox::valueChanged, this, &Self::setBottomDoubleSpinBox);
    connect(m_ui->autoLeadingSpinBox, &QSpinBox::valueChanged, this, &Self::setAutoLeadingSpinBox);
}

QCanvasToolsTextToolWidget::~QCanvasToolsTextToolWidget() = default;

// ------------------------------------------------------------------ reading

std::shared_ptr<Layer> QCanvasToolsTextToolWidget::currentLayer() const {
    // Walks from the application through project, panel and canvas to the layer, and gives null as
    // soon as one is absent or the layer is not a text layer. Callers use a null result as the
    // sign that they must work on the tool settings instead.
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    if (!project)
        return {};
    std::shared_ptr<Panel> panel = project->currentPanel();
    Canvas* canvas = panel ? panel->canvas(false) : nullptr;
    if (!canvas)
        return {};
    std::shared_ptr<Layer> layer = canvas->getCurrentLayer();
    if (!layer || layer->type() != LayerType::Text)
        return {};
    // Callers get what the project answers for this pair of uuids, not the pointer read from the
    // canvas. Refreshes and edits both come through here, so they ask for the layer in the same
    // way.
    return project->getTempReplaceLayer(panel->uuid(), layer->uuid(), true);
}

// Null when no text layer is current and also when the layer has no text object; callers cannot
// tell the two apart and treat them alike.
std::shared_ptr<LayerText> QCanvasToolsTextToolWidget::currentLayerText() const {
    std::shared_ptr<Layer> layer = currentLayer();
    return layer ? layer->layerText() : nullptr;
}

std::string QCanvasToolsTextToolWidget::normalizeFontString(const std::string& name) {
    return normalizeFontFamily(name);
}

std::string QCanvasToolsTextToolWidget::findClosestFontString(const QList<QString>& candidates,
                                                              const std::string& wanted) {
    // An empty list, such as the styles of an unknown family, gives an empty string, which
    // updateCharacterUI takes as no match.
    if (candidates.isEmpty())
        return {};
    // Every name contains the empty one.
    if (normalizeFontString(wanted).empty())
        return candidates.first().toStdString();
    return findClosestFontFamily(candidates, wanted);
}

// Turns a row of the size or leading box into points: row 1 gives 6, row 15 gives 72 and row 17
// gives 300. A row outside 1 to 17, such as 0 or -1, gives 24.
float QCanvasToolsTextToolWidget::sizeComboBoxValue(int index) {
    if (index >= 1 && index <= int(sizeof(kSizes) / sizeof(kSizes[0])))
        return float(kSizes[index - 1]);
    return 24.0f;
}

// Refreshes the open tab from the current sheets. A hidden page is skipped, and a call that
// arrives during a refresh returns at once; such calls can come from the event loop of a message
// box opened by showWarnings.
void QCanvasToolsTextToolWidget::updateUI() {
    if (!isVisible() || m_refreshing)
        return;
    m_refreshing = true;
    // Enable first: the character and paragraph refreshes disable the whole page when they find no
    // sheet, and without this line it would stay disabled once a sheet is there again.
    setEnabled(true);
    if (std::shared_ptr<Layer> layer = currentLayer())
        showWarnings(*layer);
    // Only the open tab is filled, so the others may hold old values until setTabWidget refreshes
    // on a tab change. The case numbers are the tab positions in the form; reordering tabs there
    // means changing them here.
    switch (m_ui->tabWidget->currentIndex()) {
    case 0:
        updateCharacterUI();
        break;
    case 1:
        updateParagraphUI();
        break;
    case 2:
        updateTransformUI();
        break;
    default:
        break;
    }
    // Every path must reach this line. A return added above without clearing the flag would block
    // all later refreshes of the page.
    m_refreshing = false;
}

// Shows at most two boxes per layer over the life of the page, one for missing fonts and one for
// an import, remembered by layer uuid in separate sets. Without a workspace nothing is recorded,
// so the warning can still appear later.
void QCanvasToolsTextToolWidget::showWarnings(const Layer& layer) {
    std::shared_ptr<LayerText> text = layer.layerText();
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if (!text || !workspace)
        return;
    const std::string uuid = layer.uuid();
    const std::string appName = g_customApplication->appName().toStdString();
    // Each layer is recorded before its box opens: the box's event loop may
    // refresh the page again.
    if (!m_missingFontsLayers.count(uuid)) {
        std::deque<std::string> missing;
        // Only a layer with missing fonts is recorded. One whose fonts are all found is checked
        // again on each refresh, so a font that goes missing later is still reported.
        if (m_layerTextDrawer->missingFontsCheck(text, missing)) {
            m_missingFontsLayers.insert(uuid);
            std::string message = tr("The following 'Fonts' use by this 'Layer Text' are not avalible.\nA substitute "
                                     "'Font' will be used.\n\nLayer:\n")
                                      .toStdString();
            message += "\"" + layer.label() + "\"\n\nFonts:\n";
            for (const std::string& family : missing)
                message += "\"" + family + "\"\n";
            workspace->showMsgBox(WorkspaceMsgBoxWarning, appName + ": Missing Fonts", message);
        }
    }
    // Independent of the font warning: a layer that meets both conditions gets both boxes, fonts
    // first.
    if (!m_importedTextLayers.count(uuid) && text->apiVersion() >= LayerTextAPIVersionPSD) {
        m_importedTextLayers.insert(uuid);
        std::string message = tr("The 'Layer Text' was imported from a 'PSD' file'.\nAdvanced text options may not "
                                 "render as expected.\n\nLayer:\n")
                                  .toStdString();
        message += "\"" + layer.label() + "\"";
        workspace->showMsgBox(WorkspaceMsgBoxWarning, appName + ": Imported 'Text Layer'", message);
    }
}

void QCanvasToolsTextToolWidget::shownCharacterStyleSheets(CharacterSheets& out) const {
    // Collects the sheets to display, preferring the runs in the selection. It uses the plain
    // query, whereas selectedCharacterStyleSheets makes the get-or-split call meant for edits, so
    // a mere refresh does not ask the layer to split its runs.
    CanvasToolsSettings* tools = toolSettings();
    if (std::shared_ptr<LayerText> text = hasSelection(tools) ? currentLayerText() : nullptr) {
        std::deque<int> indices;
        text->characterStylesAtSelection(tools->textSelectionStart(), tools->textSelectionEnd(), indices);
        appendSheets(indices, text->characterStyleSheets(), out);
    }
    // With no layer, no selection or no run found, the page shows the style kept in the tool
    // settings. If that is absent too, out stays empty and the caller disables the page.
    if (out.empty() && tools && tools->textCurrentCharacterStyleSheet())
        out.push_back(tools->textCurrentCharacterStyleSheet());
}

void QCanvasToolsTextToolWidget::shownParagraphStyleSheets(ParagraphSheets& out) const {
    // The paragraph counterpart of shownCharacterStyleSheets, with the same fallback to the tool's
    // sheet.
    CanvasToolsSettings* tools = toolSettings();
    if (std::shared_ptr<LayerText> text = hasSelection(tools) ? currentLayerText() : nullptr) {
        std::deque<int> indices;
        text->paragraphStylesAtSelection(tools->textSelectionStart(), tools->textSelectionEnd(), indices);
        appendSheets(indices, text->paragraphStyleSheets(), out);
    }
    if (out.empty() && tools && tools->textCurrentParagraphStyleSheet())
        out.push_back(tools->textCurrentParagraphStyleSheet());
}

// Shows the first sheet's values and compares the others with it. Size, leading, tracking, family
// and style go blank when the sheets disagree, so 12 pt next to 18 pt leaves the size empty; a
// mixed colour shows black and a mixed opacity 100. Baseline, kerning and the toggle buttons
// follow the first sheet alone.
void QCanvasToolsTextToolWidget::updateCharacterUI() {
    CharacterSheets sheets;
    shownCharacterStyleSheets(sheets);
    if (sheets.empty()) {
        setEnabled(false);
        return;
    }
    CanvasToolsSettings* tools = toolSettings();
    const std::shared_ptr<LayerText> text = currentLayerText();
    const CharacterStyleSheet& reference = *sheets.front();

    const std::pair<std::string, std::string> referenceFont = familyStyle(text.get(), reference);
    std::string family = referenceFont.first;
    std::string style = referenceFont.second;
    // Reached without a text layer or when the sheet's index has no font in it. Only the displayed
    // names are replaced; the comparisons below still use referenceFont, so every sheet is
    // measured by the same lookup.
    if (family.empty() && tools && tools->textCurrentFont())
        std::tie(family, style) = tools->textCurrentFont()->splitToFamilyStyle();

    G3D::Color4 colour;
    reference.fillColor(colour);
    bool familyMixed = false, styleMixed = false, sizeMixed = false, leadingMixed = false, autoLeadingMixed = false,
         trackingMixed = false, colourMixed = false, alphaMixed = false;
    // Starts at 1 because sheet 0 is the reference. With one sheet the loop does not run and
    // nothing counts as mixed.
    for (size_t i = 1; i < sheets.size(); ++i) {
        const CharacterStyleSheet& other = *sheets[i];
        const std::pair<std::string, std::string> otherFont = familyStyle(text.get(), other);
        familyMixed |= otherFont.first != referenceFont.first;
        styleMixed |= otherFont.second != referenceFont.second;
        sizeMixed |= !same(other.fontSize(), reference.fontSize());
        leadingMixed |= !same(other.leading(), reference.leading());
        autoLeadingMixed |= other.autoLeading() != reference.autoLeading();
        trackingMixed |= other.tracking() != reference.tracking();
        G3D::Color4 c;
        other.fillColor(c);
        colourMixed |= !same(c.r, colour.r) || !same(c.g, colour.g) || !same(c.b, colour.b);
        alphaMixed |= !same(c.a, colour.a);
    }

    const QStringList families = QFontDatabase::families();
    // The family the layer is drawn with: a name fontconfig substitutes
    // (Arial drawn with Liberation Sans) shows the face actually used.
    const std::string matchedFamily = normalizeFontString(family).empty()
                                          ? findClosestFontString(families, family)
                                          : findInstalledFontFamily(families, family);
    logStream() << "Family: " << family << " -> " << matchedFamily << " Style: " << style << std::endl;
    // Signals stay blocked while the box changes, or currentFontChanged would run setFontComboBox
    // and write the substituted face into the sheets just by showing them.
    m_ui->fontComboBox->blockSignals(true);
    m_ui->fontComboBox->setCurrentFont(QFont(QString::fromStdString(matchedFamily)));
    // The edit text is set either way: a font equal to the current one does
    // not bring back the family that an earlier mixed selection cleared, and
    // with no installed match the box would show whichever family it lists
    // first.
    const bool known = !matchedFamily.empty() && !familyMixed;
    m_ui->fontComboBox->setEditText(known ? m_ui->fontComboBox->itemText(m_ui->fontComboBox->currentIndex())
                                          : QString());
    m_ui->fontComboBox->blockSignals(false);

    const QStringList styles = QFontDatabase::styles(QString::fromStdString(matchedFamily));
    const QString matchedStyle = QString::fromStdString(findClosestFontString(styles, style));
    // Clearing and refilling the list changes the current text several times; unblocked, each
    // change would reach setStyleComboBox and set a font.
    m_ui->styleComboBox->blockSignals(true);
    m_ui->styleComboBox->clear();
    m_ui->styleComboBox->addItems(styles);
    // A mixed style is forced to -1 so that it takes the same branch as a style the family lacks:
    // a blank entry is added at the end and selected, and the box shows nothing instead of a wrong
    // style.
    const int styleIndex = styleMixed ? -1 : int(styles.indexOf(matchedStyle));
    if (styleIndex >= 0 && !matchedStyle.isEmpty()) {
        m_ui->styleComboBox->setCurrentIndex(styleIndex);
    } else {
        m_ui->styleComboBox->addItem(QString());
        m_ui->styleComboBox->setCurrentIndex(m_ui->styleComboBox->count() - 1);
    }
    m_ui->styleComboBox->blockSignals(false);

    QtUtils::set(m_ui->sizeComboBox, sizeMixed ? QString() : pointsText(reference.fontSize()), true);
    QtUtils::set(m_ui->baselineDoubleSpinBox, shown(reference.baselineShift()), true);
    // The text is chosen in steps: sheets that disagree on auto leading leave it empty; if all are
    // auto it reads "Auto" even when their stored points differ; otherwise differing points leave
    // it empty and equal ones are shown.
    QString leading;
    if (!autoLeadingMixed)
        leading = reference.autoLeading() ? QStringLiteral("Auto") : leadingMixed ? QString()
                                                                                   : pointsText(reference.leading());
    QtUtils::set(m_ui->leadingComboBox, leading, true);
    QtUtils::set(m_ui->trackingComboBox, trackingMixed ? QString() : QString::number(reference.tracking()), true);
    // Row 1 is shown only for a manual kerning of exactly 0; every other state shows row 0.
    QtUtils::set(m_ui->kerningComboBox, reference.kerning() == 0 && !reference.autoKerning() ? 1 : 0, true);

    // The colour is assigned through the pointer, into the object the swatch was given, and
    // updateUI then makes the swatch show it. Blocking signals keeps this from coming back as a
    // user's colour change through setColorFillSwatchWidget.
    m_colorSwatchWidget->blockSignals(true);
    *m_textColor = colourMixed ? G3D::Color3(0.0f, 0.0f, 0.0f) : G3D::Color3(colour.r, colour.g, colour.b);
    m_colorSwatchWidget->updateUI();
    QtUtils::set(m_ui->opacitySpinBox, alphaMixed ? 100 : truncatedPercent(colour.a, 100), true);
    m_colorSwatchWidget->blockSignals(false);

    QtUtils::set(m_ui->fauxBoldToolButton, reference.fauxBold(), true);
    QtUtils::set(m_ui->fauxItalicToolButton, reference.fauxItalic(), true);
    QtUtils::set(m_ui->underlineToolButton, reference.underline(), true);
    QtUtils::set(m_ui->strikethroughToolButton, reference.strikethrough(), true);
    // Both caps buttons are derived from one field, so at most one of them is on; superscript and
    // subscript share the baseline field in the same way.
    QtUtils::set(m_ui->allCapsToolButton, reference.fontCaps() == LayerTextTypes::FontCapsAll, true);
    QtUtils::set(m_ui->smallCapsToolButton, reference.fontCaps() == LayerTextTypes::FontCapsSmall, true);
    QtUtils::set(m_ui->superscriptToolButton, reference.fontBaseline() == LayerTextTypes::FontBaselineSuperscript,
                 true);
    QtUtils::set(m_ui->subscriptToolButton, reference.fontBaseline() == LayerTextTypes::FontBaselineSubscript, true);
}

// Shows the first paragraph sheet only. Unlike the character tab it does not compare the others,
// so differing indents in a selection are not marked.
void QCanvasToolsTextToolWidget::updateParagraphUI() {
    ParagraphSheets sheets;
    shownParagraphStyleSheets(sheets);
    if (sheets.empty()) {
        setEnabled(false);
        return;
    }
    const ParagraphStyleSheet& reference = *sheets.front();
    const int justification = reference.justification();
    QtUtils::set(m_ui->alignLeftToolButton, justification == LayerTextTypes::TextAlignmentLeft, true);
    QtUtils::set(m_ui->alignCenterToolButton, justification == LayerTextTypes::TextAlignmentCenter, true);
    QtUtils::set(m_ui->alignRightToolButton, justification == LayerTextTypes::TextAlignmentRight, true);
    QtUtils::set(m_ui->leftDoubleSpinBox, shown(reference.startIndent()), true);
    QtUtils::set(m_ui->rightDoubleSpinBox, shown(reference.endIndent()), true);
    QtUtils::set(m_ui->topDoubleSpinBox, shown(reference.spaceBefore()), true);
    QtUtils::set(m_ui->bottomDoubleSpinBox, shown(reference.spaceAfter()), true);
    // A stored factor of 1.2 shows as 120; setAutoLeadingSpinBox divides by 100 on the way back.
    QtUtils::set(m_ui->autoLeadingSpinBox, truncatedPercent(reference.autoLeadingValue(), 120), true);
}

// Splits the layer's matrix into position, scale, shear and rotation for display. The presets are
// the values of an untransformed layer and remain when no text layer is current. The constructor
// connects none of these six fields to a slot.
void QCanvasToolsTextToolWidget::updateTransformUI() {
    double x = 0.0, y = 0.0, scaleX = 100.0, scaleY = 100.0, shear = 0.0, degrees = 0.0;
    if (std::shared_ptr<LayerText> text = currentLayerText()) {
        // Works on a copy, because the extraction below changes the matrix it is called on.
        G3D::Matrix2D placement = text->transform();
        G3D::Vector2 scale;
        float shearFactor = 0.0f;
        // Scale and shear have to come out first, so that rotation() reads its angle from what is
        // left. If the extraction fails, 100, 100 and 0 stay. A scale of 1.5 shows as 150.
        if (placement.extractAndRemoveScalingAndShear(scale, shearFactor)) {
            scaleX = double(scale.x) * 100.0;
            scaleY = double(scale.y) * 100.0;
            shear = double(shearFactor);
        }
        float angle = 0.0f;
        placement.rotation(angle);
        // Radians to degrees: an angle of 1.5707964 becomes 90.
        degrees = double(angle * 180.0f / 3.1415927f);
        G3D::Vector2 position;
        placement.translate(position);
        x = double(position.x);
        y = double(position.y);
    }
    const struct {
        QDoubleSpinBox* box;
        double value;
    } fields[] = {{m_ui->positionXDoubleSpinBox, x}, {m_ui->positionYDoubleSpinBox, y},
                  {m_ui->scaleXDoubleSpinBox, scaleX},   {m_ui->scaleYDoubleSpinBox, scaleY},
                  {m_ui->shearDoubleSpinBox, shear},     {m_ui->rotateDoubleSpinBox, degrees}};
    // A degenerate matrix can produce NaN or infinity, which a spin box cannot show, so such a
    // field reads 0.
    for (const auto& field : fields)
        QtUtils::set(field.box, std::isfinite(field.value) ? field.value : 0.0, true);
}

void QCanvasToolsTextToolWidget::initTooltips() {
    logStream() << "QCanvasToolsTextToolWidget::initTooltips" << std::endl;
    const struct {
        std::initializer_list<QWidget*> widgets;
        const char* title;
        const char* text;
    } tips[] = {
        {{m_ui->fontLabel, m_ui->fontComboBox}, "Font Family",
         "The Typeface's 'Font Family' used by selected or new text.\n\nSelect via popup menu or enter 'font family' "
         "name in the text field."},
        {{m_ui->styleLabel, m_ui->styleComboBox}, "Font Style",
         "The Typeface's 'Font Family Style' used by selected or new text."},
        {{m_ui->sizeLabel, m_ui->sizeComboBox}, "Size",
         "The Type size used by selected or new text.\n\nSize in 'Point' units. Default 'Points = Pixels' and "
         "'72pt/inch'.\n\nSelect via popup menu or enter size in the text field."},
        {{m_ui->baselineLabel, m_ui->baselineDoubleSpinBox}, "Baseline Shift",
         "Move type up/down from line's natural baseline."},
        {{m_ui->leadingLabel_2, m_ui->leadingComboBox}, "Leading",
         "Adjust the space between lines of text.\n\n'Auto' uses global paragraph leading setting."},
        {{m_ui->kerningLabel, m_ui->kerningComboBox}, "Kerning", "Adjusts the space between 2 letters."},
        {{m_ui->trackingLabel, m_ui->trackingComboBox}, "Tracking",
         "Adjust the spacing equally between all letters or words selected."},
        {{m_ui->styleLabel_2}, "Faux Style Options",
         "Adjust style options.\n\nSome options may not function for all font files."},
        {{m_ui->fauxBoldToolButton}, "Faux Bold",
         "Additionally embolden type.\n\nMay not function for all font files and disable other font options."},
        {{m_ui->fauxItalicToolButton}, "Faux Italic",
         "Additionally italicise type.\n\nMay not function for all font files and disable other font options."},
        {{m_ui->allCapsToolButton}, "All Caps", "Capitalise all text."},
        {{m_ui->smallCapsToolButton}, "Small Caps", "Capitalise lowercase text, retaining smaller letter size."},
        {{m_ui->superscriptToolButton}, "Superscript", "Superscript text."},
        {{m_ui->subscriptToolButton}, "Subscript", "Subscript text."},
        {{m_ui->underlineToolButton}, "Underline", "Underline text."},
        {{m_ui->strikethroughToolButton}, "Strikethrough", "Strikethrough text."},
        {{m_ui->colourLabel, m_ui->colorSwatchViewFrame, m_ui->opacitySpinBox, m_ui->fromCurrentColorToolButton},
         "Colour",
         "Adjust colour and opacity percentage.\n\nDrag/click colour swatch to adjust.\n\n'From Current' sets text "
         "colour from current 'Canvas Tools Colour'."},
        {{m_ui->alignLabel, m_ui->alignLeftToolButton, m_ui->alignCenterToolButton, m_ui->alignRightToolButton},
         "Align", "Align text 'Left/Centre/Right' of text origin point."},
        {{m_ui->leftLabel, m_ui->leftDoubleSpinBox}, "Indent Left Margin", "Add space at start of paragraph."},
        {{m_ui->rightLabel, m_ui->rightDoubleSpinBox}, "Indent Right Margin", "Add space at end of paragraph."},
        {{m_ui->topLabel, m_ui->topDoubleSpinBox}, "Space Before Paragraph", "Add space above the paragraph."},
        {{m_ui->bottomLabel, m_ui->bottomDoubleSpinBox}, "Space After Paragraph", "Add space after the paragraph."},
        {{m_ui->autoLeadingLabel, m_ui->autoLeadingSpinBox}, "Auto Leading",
         "Line spacing for all paragraphs when using 'Auto' character Leading style."},
    };
    // A label and its controls get the same help, so pointing at either gives the same text. It is
    // stored as What's This text, not as a plain tooltip.
    for (const auto& tip : tips) {
        QString help;
        QtUtils::composeToolTip(help, tr(tip.title), tr(tip.text), QStringLiteral("Canvas_Text"));
        for (QWidget* w : tip.widgets)
            w->setWhatsThis(help);
    }
}

// ------------------------------------------------------------------ editing

void QCanvasToolsTextToolWidget::selectedCharacterStyleSheets(CharacterSheets& out) const {
    // Collects the runs an edit applies to, splitting them at the ends of the selection where
    // needed. The indices must be fetched before the sheet list is read, as the call may add
    // sheets. Leaves out unchanged when nothing is selected; there is no fallback to the tool's
    // style here.
    CanvasToolsSettings* tools = toolSettings();
    if (std::shared_ptr<LayerText> text = hasSelection(tools) ? currentLayerText() : nullptr) {
        std::deque<int> indices;
        text->characterStyleGetOrSplitAtSelection(tools->textSelectionStart(), tools->textSelectionEnd(), indices);
        appendSheets(indices, text->characterStyleSheets(), out);
    }
}

// The target list of nearly every character edit: the selected runs, or else the tool's own sheet.
// The edit then runs the same loop in both cases. A size set with no text layer current thus lands
// in the tool's sheet.
void QCanvasToolsTextToolWidget::getCharacterStyleSheets(CharacterSheets& out) const {
    const size_t before = out.size();
    selectedCharacterStyleSheets(out);
    CanvasToolsSettings* tools = toolSettings();
    // Compares with the size on entry instead of testing for empty, so that entries already in out
    // do not suppress the fallback.
    if (out.size() == before && tools && tools->textCurrentCharacterStyleSheet())
        out.push_back(tools->textCurrentCharacterStyleSheet());
}

// The same rule for paragraph edits: the sheets under the selection, split where needed, or else
// the tool's sheet.
void QCanvasToolsTextToolWidget::getParagraphStyleSheets(ParagraphSheets& out) const {
    const size_t before = out.size();
    CanvasToolsSettings* tools = toolSettings();
    if (std::shared_ptr<LayerText> text = hasSelection(tools) ? currentLayerText() : nullptr) {
        std::deque<int> indices;
        text->paragraphStyleGetOrSplitAtSelection(tools->textSelectionStart(), tools->textSelectionEnd(), indices);
        appendSheets(indices, text->paragraphStyleSheets(), out);
    }
    if (out.size() == before && tools && tools->textCurrentParagraphStyleSheet())
        out.push_back(tools->textCurrentParagraphStyleSheet());
}

// Common end of the edits that track whether anything changed. With changed false it does nothing,
// so setting a value that is already there costs no redraw. Pass refresh as false for a field the
// user types into: a refresh after the "1" of "12" would rewrite the field as "1 pt" before the
// "2" arrives.
void QCanvasToolsTextToolWidget::finishEdit(bool changed, bool refresh) {
    if (!changed)
        return;
    if (std::shared_ptr<LayerText> text = currentLayerText())
        text->setNeedsRedraw(true);
    notifyCanvasChanged();
    if (refresh)
        updateUI();
}

// Applies a font by installed family and style. A family that is not installed is ignored, which
// covers half-typed names and the empty text a mixed selection leaves in the box.
void QCanvasToolsTextToolWidget::setFont(const QString& family, const QString& style) {
    if (!QFontDatabase::families().contains(family))
        return;
    const QStringList styles = QFontDatabase::styles(family);
    if (styles.isEmpty())
        return;
    // Keeps the wanted style if the family has it, then tries "Regular", then takes the first one
    // listed, so changing the family does not fail over a style it lacks.
    const QString chosen = styles.contains(style)                        ? style
                           : styles.contains(QStringLiteral("Regular")) ? QStringLiteral("Regular")
                                                                         : styles.first();
    // Builds the family-style name that font sets are searched by: "Liberation Sans" with "Bold
    // Italic" becomes "LiberationSans-BoldItalic".
    const std::string name = (withoutSpaces(family) + QLatin1Char('-') + withoutSpaces(chosen)).toStdString();

    CharacterSheets targets;
    getCharacterStyleSheets(targets);
    // The index counts within the current layer's font set. Without a text layer there is no such
    // set; the font itself goes into the tool settings and the sheets get index 0.
    int index = 0;
    if (std::shared_ptr<LayerText> text = currentLayerText()) {
        index = text->fontSetGetOrCreateFont(name);
        text->setNeedsRedraw(true);
    } else if (CanvasToolsSettings* tools = toolSettings()) {
        tools->setTextCurrentFont(std::make_shared<LayerTextTypes::Font>(name));
    }
    for (const std::shared_ptr<CharacterStyleSheet>& sheet : targets)
        sheet->setFontIndex(index);
    // A refresh is needed even if the family was the only choice made, since the style list has to
    // be rebuilt for it.
    updateUI();
    notifyCanvasChanged();
}

void QCanvasToolsTextToolWidget::setSize(float points) {
    // Written as a negated range so that a NaN, for which both comparisons are false, is rejected
    // as well. This also stops the 0 that toFloat returns for text such as "72 pt". The limits
    // themselves are excluded.
    if (!(points > 0.5f && points < 9999.0f))
        return;
    CharacterSheets targets;
    getCharacterStyleSheets(targets);
    bool changed = false;
    for (const std::shared_ptr<CharacterStyleSheet>& sheet : targets) {
        if (!same(sheet->fontSize(), points)) {
            sheet->setFontSize(points);
            changed = true;
        }
    }
    finishEdit(changed, false);
}

void QCanvasToolsTextToolWidget::setLeading(float points, bool autoLeading) {
    // With auto leading on, points is neither checked nor stored: the text "Auto" arrives with 0
    // and row 0 with 24, and both must pass.
    if (!autoLeading && !(points > 0.1f && points < 9999.0f))
        return;
    CharacterSheets targets;
    getCharacterStyleSheets(targets);
    bool changed = false;
    for (const std::shared_ptr<CharacterStyleSheet>& sheet : targets) {
        if (!same(sheet->leading(), points) || sheet->autoLeading() != autoLeading) {
            sheet->setAutoLeading(autoLeading);
            // Auto leading keeps the stored value for when it is switched off.
            if (!autoLeading)
                sheet->setLeading(points);
            changed = true;
        }
    }
    finishEdit(changed, false);
}

void QCanvasToolsTextToolWidget::setTracking(int tracking) {
    // Both limits are allowed, so -200 and 200 are still set while 201 is ignored.
    if (tracking < -200 || tracking > 200)
        return;
    CharacterSheets targets;
    getCharacterStyleSheets(targets);
    bool changed = false;
    for (const std::shared_ptr<CharacterStyleSheet>& sheet : targets) {
        if (sheet->tracking() != tracking) {
            sheet->setTracking(tracking);
            changed = true;
        }
    }
    finishEdit(changed, false);
}

// Switches one type option on or off for all target sheets. Bold, italic, underline and
// strikethrough are separate flags; caps and script position are one field each with exclusive
// values, which is why there are two helpers below.
void QCanvasToolsTextToolWidget::setTextOptionMode(TextOptionMode mode, bool on) {
    if (mode < FauxBold || mode > Strikethrough)
        return;
    CharacterSheets targets;
    getCharacterStyleSheets(targets);
    bool changed = false;
    // A two-state mode: on sets it unless held; off clears it only when held.
    auto modal = [&](int current, int value, auto set) {
        // The off case tests the current value for a reason. When small caps replaces all caps,
        // the all caps button may still report off afterwards; the field then holds small caps,
        // does not match, and is left alone. Clearing it blindly would undo the new choice.
        if (on && current != value) {
            set(value);
            changed = true;
        } else if (!on && current == value) {
            set(0);
            changed = true;
        }
    };
    auto flag = [&](bool current, auto set) {
        if (current != on) {
            set(on);
            changed = true;
        }
    };
    for (const std::shared_ptr<CharacterStyleSheet>& s : targets) {
        CharacterStyleSheet* sheet = s.get();
        auto caps = [sheet](int v) { sheet->setFontCaps(LayerTextTypes::FontCaps(v)); };
        auto script = [sheet](int v) { sheet->setFontBaseline(LayerTextTypes::FontBaseline(v)); };
        switch (mode) {
        case FauxBold:
            flag(sheet->fauxBold(), [sheet](bool v) { sheet->setFauxBold(v); });
            break;
        case FauxItalic:
            flag(sheet->fauxItalic(), [sheet](bool v) { sheet->setFauxItalic(v); });
            break;
        case Underline:
            flag(sheet->underline(), [sheet](bool v) { sheet->setUnderline(v); });
            break;
        case Strikethrough:
            flag(sheet->strikethrough(), [sheet](bool v) { sheet->setStrikethrough(v); });
            break;
        case AllCaps:
            modal(sheet->fontCaps(), LayerTextTypes::FontCapsAll, caps);
            break;
        case SmallCaps:
            modal(sheet->fontCaps(), LayerTextTypes::FontCapsSmall, caps);
            break;
        case Superscript:
            modal(sheet->fontBaseline(), LayerTextTypes::FontBaselineSuperscript, script);
            break;
        case Subscript:
            modal(sheet->fontBaseline(), LayerTextTypes::FontBaselineSubscript, script);
            break;
        }
    }
    // Refreshes so that the exclusive partner follows: switching small caps on while all caps was
    // set must also release the all caps button.
    finishEdit(changed, true);
}

// Sets the fill colour of the target sheets. It does not end in finishEdit: both notifications go
// out even if no sheet changed, and the second one reaches the page through the palette.
void QCanvasToolsTextToolWidget::setColor(const G3D::Color3& colour) {
    CharacterSheets targets;
    getCharacterStyleSheets(targets);
    bool changed = false;
    for (const std::shared_ptr<CharacterStyleSheet>& sheet : targets) {
        G3D::Color4 fill;
        sheet->fillColor(fill);
        if (!same(fill.r, colour.r) || !same(fill.g, colour.g) || !same(fill.b, colour.b)) {
            // Only the RGB part is replaced. Each sheet keeps its own alpha, so runs with
            // different opacities stay different after a common recolouring.
            sheet->setFillColor(G3D::Color4(colour.r, colour.g, colour.b, fill.a));
            changed = true;
        }
    }
    if (changed) {
        if (std::shared_ptr<LayerText> text = currentLayerText())
            text->setNeedsRedraw(true);
    }
    notifyCanvasChanged();
    // Refreshes the palette, and with it this page.
    if (g_customApplication)
        g_customApplication->updateUI_toolsChanged();
}

// Compares before writing, so choosing the alignment already set causes neither a redraw nor a
// notification.
void QCanvasToolsTextToolWidget::setTextAlignMode(LayerTextTypes::TextAlignment alignment) {
    ParagraphSheets targets;
    getParagraphStyleSheets(targets);
    bool changed = false;
    for (const std::shared_ptr<ParagraphStyleSheet>& sheet : targets) {
        if (sheet->justification() != alignment) {
            sheet->setJustification(alignment);
            changed = true;
        }
    }
    finishEdit(changed, true);
}

void QCanvasToolsTextToolWidget::setParagraphValue(ParagraphValueMode mode, float points) {
    // The test relies on StartIndent being the first and SpaceAfter the last of the modes. The
    // chains below treat whatever is left over as SpaceAfter, so a new mode needs its own branch
    // in both of them.
    if (mode < StartIndent || mode > SpaceAfter)
        return;
    ParagraphSheets targets;
    getParagraphStyleSheets(targets);
    bool changed = false;
    for (const std::shared_ptr<ParagraphStyleSheet>& sheet : targets) {
        ParagraphStyleSheet* s = sheet.get();
        const float current = mode == StartIndent ? s->startIndent()
                              : mode == EndIndent ? s->endIndent()
                              : mode == SpaceBefore ? s->spaceBefore()
                                                    : s->spaceAfter();
        // An equal value is skipped, which keeps changed false when a refresh or a repeated entry
        // brings in what the sheet already holds.
        if (same(current, points))
            continue;
        if (mode == StartIndent)
            s->setStartIndent(points);
        else if (mode == EndIndent)
            s->setEndIndent(points);
        else if (mode == SpaceBefore)
            s->setSpaceBefore(points);
        else
            s->setSpaceAfter(points);
        changed = true;
    }
    finishEdit(changed, true);
}

// ------------------------------------------------------------------ slots

void QCanvasToolsTextToolWidget::setTabWidget(int) { updateUI(); }

// The new family comes from the signal and the style from the other box; setFont substitutes a
// style if the new family lacks it. setStyleComboBox below does the reverse.
void QCanvasToolsTextToolWidget::setFontComboBox(const QFont& font) {
    setFont(font.family(), m_ui->styleComboBox->currentText());
}

void QCanvasToolsTextToolWidget::setStyleComboBox(const QString& style) {
    setFont(m_ui->fontComboBox->currentText(), style);
}

// Runs on each change of the text, so typing 12 first sets 1 and then 12. It does not refresh, as
// that would rewrite the field being typed in.
void QCanvasToolsTextToolWidget::setSizeComboBox(const QString& text) { setSize(text.toFloat()); }

// A pick from the list is complete, so here the refresh is wanted, and it puts the value actually
// stored back into the box.
void QCanvasToolsTextToolWidget::setSizeComboBox(int index) {
    setSize(sizeComboBoxValue(index));
    updateUI();
}

void QCanvasToolsTextToolWidget::setBaselineDoubleSpinBox(double value) {
    // The open range keeps out a NaN too; negative shifts are valid and move the text the other
    // way.
    if (!(value > -9999.0 && value < 9999.0))
        return;
    const float points = float(value);
    CharacterSheets runs;
    // Uses the collector without the fallback because the two cases end differently: a change to
    // selected runs needs a redraw and a notification, while the tool's own sheet is not drawn yet
    // and needs neither.
    selectedCharacterStyleSheets(runs);
    if (!runs.empty()) {
        std::shared_ptr<LayerText> text = currentLayerText();
        for (const std::shared_ptr<CharacterStyleSheet>& sheet : runs) {
            if (!same(sheet->baselineShift(), points)) {
                sheet->setBaselineShift(points);
                if (text)
                    text->setNeedsRedraw(true);
            }
        }
        notifyCanvasChanged();
        return;
    }
    // No layer, no selection or a bare cursor: the style new text receives,
    // as for every other character edit.
    CanvasToolsSettings* tools = toolSettings();
    if (tools && tools->textCurrentCharacterStyleSheet())
        tools->textCurrentCharacterStyleSheet()->setBaselineShift(points);
}

void QCanvasToolsTextToolWidget::setLeadingComboBox(const QString& text) {
    // Accepts "auto" in any letter case. A picked "14 pt" parses as 0 without auto and is rejected
    // by setLeading; the index slot supplies the 14.
    setLeading(text.toFloat(), text.toLower() == QLatin1String("auto"));
}

void QCanvasToolsTextToolWidget::setLeadingComboBox(int index) {
    setLeading(sizeComboBoxValue(index), index == 0);
    updateUI();
}

void QCanvasToolsTextToolWidget::setKerningComboBox(int index) {
    if (index != 0 && index != 1)
        return;
    CharacterSheets targets;
    getCharacterStyleSheets(targets);
    bool changed = false;
    for (const std::shared_ptr<CharacterStyleSheet>& sheet : targets) {
        // Row 1 counts as set only if auto is off and the value is 0, so both fields are written
        // together. Row 0 merely turns auto on and leaves the stored kerning value as it is.
        if (index == 1 && (sheet->autoKerning() || sheet->kerning() != 0)) {
            sheet->setAutoKerning(false);
            sheet->setKerning(0);
            changed = true;
        } else if (index == 0 && !sheet->autoKerning()) {
            sheet->setAutoKerning(true);
            changed = true;
        }
    }
    finishEdit(changed, false);
}

// Applied as it is typed: entering 25 sets 2 and then 25, each through the range check in
// setTracking.
void QCanvasToolsTextToolWidget::setTrackingComboBox(const QString& text) { setTracking(text.toInt(nullptr, 10)); }

void QCanvasToolsTextToolWidget::setTrackingComboBox(int index) {
    // The row is used directly, with no offset as in the size box. A row of -1 changes nothing,
    // but the refresh still runs.
    if (index >= 0 && index < kTrackingCount)
        setTracking(kTrackings[index]);
    updateUI();
}

// These slots only forward the button's new state; setTextOptionMode decides whether it means a
// change.
void QCanvasToolsTextToolWidget::setFauxBoldToolButton(bool on) { setTextOptionMode(FauxBold, on); }
void QCanvasToolsTextToolWidget::setFauxItalicButton(bool on) { setTextOptionMode(FauxItalic, on); }
void QCanvasToolsTextToolWidget::setAllCapsToolButton(bool on) { setTextOptionMode(AllCaps, on); }
void QCanvasToolsTextToolWidget::setSmallCapsToolButton(bool on) { setTextOptionMode(SmallCaps, on); }
void QCanvasToolsTextToolWidget::setSuperscriptToolButton(bool on) { setTextOptionMode(Superscript, on); }
void QCanvasToolsTextToolWidget::setSubscriptToolButton(bool on) { setTextOptionMode(Subscript, on); }
void QCanvasToolsTextToolWidget::setUnderlineToolButton(bool on) { setTextOptionMode(Underline, on); }
void QCanvasToolsTextToolWidget::setStrikethroughToolButton(bool on) { setTextOptionMode(Strikethrough, on); }

// The swatch signal carries no colour; the picked value is read from the shared object.
void QCanvasToolsTextToolWidget::setColorFillSwatchWidget() { setColor(*m_textColor); }

void QCanvasToolsTextToolWidget::setOpacitySpinBox(int percent) {
    // A value of 50 is stored as alpha 0.5, and updateCharacterUI shows it as 50 again.
    const float alpha = float(percent) * 0.01f;
    CharacterSheets targets;
    getCharacterStyleSheets(targets);
    bool changed = false;
    for (const std::shared_ptr<CharacterStyleSheet>& sheet : targets) {
        G3D::Color4 fill;
        sheet->fillColor(fill);
        if (!same(fill.a, alpha)) {
            // The mirror of setColor: alpha is replaced and each sheet's own RGB is kept, so mixed
            // colours survive an opacity change.
            sheet->setFillColor(G3D::Color4(fill.r, fill.g, fill.b, alpha));
            changed = true;
        }
    }
    finishEdit(changed, false);
}

void QCanvasToolsTextToolWidget::setFromCurrentColorToolButton() {
    // Copies the tool colour once. Text does not follow later changes of that colour, and its
    // opacity is not affected.
    if (CanvasToolsSettings* tools = toolSettings())
        setColor(tools->currentToolColorRGB());
}

// The state that toggled passes is ignored by the three alignment slots: each applies its own
// alignment whichever way the button went.
void QCanvasToolsTextToolWidget::setAlignLeftToolButton(bool) { setTextAlignMode(LayerTextTypes::TextAlignmentLeft); }
void QCanvasToolsTextToolWidget::setAlignCenterToolButton(bool) {
    setTextAlignMode(LayerTextTypes::TextAlignmentCenter);
}
void QCanvasToolsTextToolWidget::setAlignRightToolButton(bool) {
    setTextAlignMode(LayerTextTypes::TextAlignmentRight);
}

// The spin boxes work in double, the sheets in float. The value is narrowed here so that the exact
// comparison in setParagraphValue sees two floats.
void QCanvasToolsTextToolWidget::setLeftDoubleSpinBox(double value) { setParagraphValue(StartIndent, float(value)); }
void QCanvasToolsTextToolWidget::setRightDoubleSpinBox(double value) { setParagraphValue(EndIndent, float(value)); }
void QCanvasToolsTextToolWidget::setTopDoubleSpinBox(double value) { setParagraphValue(SpaceBefore, float(value)); }
void QCanvasToolsTextToolWidget::setBottomDoubleSpinBox(double value) { setParagraphValue(SpaceAfter, float(value)); }

// Does not use the selection at all: with a text layer current every paragraph sheet of it gets
// the factor, and only without one does it go to the tool's sheet. An entry of 120 stores 1.2.
void QCanvasToolsTextToolWidget::setAutoLeadingSpinBox(int percent) {
    const float factor = float(percent) / 100.0f;
    if (std::shared_ptr<LayerText> text = currentLayerText()) {
        // The line spacing of auto leading is one for the whole layer.
        for (const std::shared_ptr<ParagraphStyleSheet>& sheet : text->paragraphStyleSheets()) {
            // The layer's list is walked directly here, not through appendSheets, so null entries
            // have to be skipped by hand.
            if (sheet)
                sheet->setAutoLeadingValue(factor);
        }
        text->setNeedsRedraw(true);
        notifyCanvasChanged();
        return;
    }
    // Nothing is drawn from the tool's sheet yet, so this path ends without a redraw or a
    // notification.
    CanvasToolsSettings* tools = toolSettings();
    if (tools && tools->textCurrentParagraphStyleSheet())
        tools->textCurrentParagraphStyleSheet()->setAutoLeadingValue(factor);
}
