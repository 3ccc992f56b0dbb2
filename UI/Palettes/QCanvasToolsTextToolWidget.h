#pragma once
// The text tool's page: the character, paragraph and placement values of the
// selected text of the text layer being edited, or of the text tool's
// defaults that new text receives when no text layer is edited or nothing is
// selected. Edits go to the project's working copy of the layer; the canvas
// view turns the whole text edit into one undo step when the tool completes,
// so the page itself adds nothing to the undo history.
//
// The page warns once per layer about fonts that are not installed and about
// text imported from PSD files. A warning box runs its own event loop from
// inside updateUI, so the layer is recorded before the box opens and a
// refresh that arrives while one is running returns at once.

#include "UI/Palettes/QCanvasToolsOptionPage.h"

#include <QList>
#include <QString>

#include <deque>
#include <memory>
#include <set>
#include <string>

class DrawSkiaCanvasLayerText;
class Layer;
class LayerText;
class QCurrentColorSwatchWidget;
class QFont;
class Ui_CanvasToolsTextToolWidget;

namespace G3D {
class Color3;
}

namespace LayerTextTypes {
class CharacterStyleSheet;
class ParagraphStyleSheet;
enum TextAlignment : int;
} // namespace LayerTextTypes

class QCanvasToolsTextToolWidget : public QCanvasToolsOptionPage {
    Q_OBJECT
public:
    enum TextOptionMode : int {
        FauxBold = 0,
        FauxItalic = 1,
        AllCaps = 2,
        SmallCaps = 3,
        Superscript = 4,
        Subscript = 5,
        Underline = 6,
        Strikethrough = 7,
    };
    enum ParagraphValueMode : int { StartIndent = 0, EndIndent = 1, SpaceBefore = 2, SpaceAfter = 3 };

    explicit QCanvasToolsTextToolWidget(QWidget* parent);
    ~QCanvasToolsTextToolWidget() override;

    // Nothing while hidden or while a refresh is already running; otherwise
    // the warnings, then the current tab only.
    void updateUI() override;
    void initTooltips() override;
    void updateCharacterUI();
    void updateParagraphUI();
    void updateTransformUI();

    // The working copy of the current panel's current text layer (made on
    // the first call of an edit), or null.
    std::shared_ptr<Layer> currentLayer() const;
    std::shared_ptr<LayerText> currentLayerText() const;

    // Without spaces, hyphens and underscores.
    static std::string normalizeFontString(const std::string& name);
    // The first candidate whose normalised, ASCII lower-cased name contains
    // the wanted one's, as UTF-8; empty for no candidates or no match. An
    // empty wanted name gives the first candidate.
    static std::string findClosestFontString(const QList<QString>& candidates, const std::string& wanted);
    // Points of a size or leading list index; 24 for "Other", "Auto" and any
    // index outside the list.
    static float sizeComboBoxValue(int index);

    // The targets of an edit: the runs of the selection (split at its ends),
    // else the text tool's default style sheet. They append to out.
    void getCharacterStyleSheets(std::deque<std::shared_ptr<LayerTextTypes::CharacterStyleSheet>>& out) const;
    void getParagraphStyleSheets(std::deque<std::shared_ptr<LayerTextTypes::ParagraphStyleSheet>>& out) const;

    void setFont(const QString& family, const QString& style);
    void setSize(float points);
    void setLeading(float points, bool autoLeading);
    void setTracking(int tracking);
    void setTextOptionMode(TextOptionMode mode, bool on);
    void setColor(const G3D::Color3& colour);
    void setTextAlignMode(LayerTextTypes::TextAlignment alignment);
    void setParagraphValue(ParagraphValueMode mode, float points);

    QCurrentColorSwatchWidget* colorSwatchWidget() const { return m_colorSwatchWidget; }

public slots:
    void setTabWidget(int index);
    void setFontComboBox(const QFont& font);
    void setStyleComboBox(const QString& style);
    void setSizeComboBox(const QString& text);
    void setSizeComboBox(int index);
    void setBaselineDoubleSpinBox(double value);
    void setLeadingComboBox(const QString& text);
    void setLeadingComboBox(int index);
    void setKerningComboBox(int index);
    void setTrackingComboBox(const QString& text);
    void setTrackingComboBox(int index);
    void setFauxBoldToolButton(bool on);
    void setFauxItalicButton(bool on);
    void setAllCapsToolButton(bool on);
    void setSmallCapsToolButton(bool on);
    void setSuperscriptToolButton(bool on);
    void setSubscriptToolButton(bool on);
    void setUnderlineToolButton(bool on);
    void setStrikethroughToolButton(bool on);
    void setColorFillSwatchWidget();
    void setOpacitySpinBox(int percent);
    void setFromCurrentColorToolButton();
    void setAlignLeftToolButton(bool on);
    void setAlignCenterToolButton(bool on);
    void setAlignRightToolButton(bool on);
    void setLeftDoubleSpinBox(double value);
    void setRightDoubleSpinBox(double value);
    void setTopDoubleSpinBox(double value);
    void setBottomDoubleSpinBox(double value);
    void setAutoLeadingSpinBox(int percent);

private:
    // The runs of the selection only, split at its ends.
    void selectedCharacterStyleSheets(std::deque<std::shared_ptr<LayerTextTypes::CharacterStyleSheet>>& out) const;
    // The style sheets the tabs show: those the selection touches, else the default.
    void shownCharacterStyleSheets(std::deque<std::shared_ptr<LayerTextTypes::CharacterStyleSheet>>& out) const;
    void shownParagraphStyleSheets(std::deque<std::shared_ptr<LayerTextTypes::ParagraphStyleSheet>>& out) const;
    void showWarnings(const Layer& layer);
    // After an edit that changed something: the redraw flag, the canvas
    // notification and, when asked, a refresh of the page.
    void finishEdit(bool changed, bool refresh);

    std::unique_ptr<Ui_CanvasToolsTextToolWidget> m_ui;
    QCurrentColorSwatchWidget* m_colorSwatchWidget = nullptr;
    std::shared_ptr<G3D::Color3> m_textColor;
    std::shared_ptr<DrawSkiaCanvasLayerText> m_layerTextDrawer;
    std::set<std::string> m_missingFontsLayers;
    std::set<std::string> m_importedTextLayers;
    bool m_refreshing = false;
};
