#include "Core/LayerTextStyleSheets.h"

#include "Core/LayerTextFields.h"
#include "Base/PSDTextEngine.h"

#include <cstdlib>

namespace LayerTextTypes {

using LayerTextFields::findEntry;

using LayerTextFields::ArrayRead;
using LayerTextFields::DataOf;

struct ParagraphStyleSheetData {
    std::string name;
    int justification = TextAlignmentLeft;
    float autoLeading = 1.2f;
    int leadingType = 0;
    bool autoHyphenate = true;
    int hyphenatedWordSize = 6;
    int consecutiveHyphens = 8;
    int postHyphen = 2;
    int preHyphen = 2;
    float firstLineIndent = 0.0f;
    float startIndent = 0.0f;
    float endIndent = 0.0f;
    float spaceAfter = 0.0f;
    float spaceBefore = 0.0f;
    bool everyLineComposer = false;
    bool hanging = false;
    float zone = 36.0f;
    float glyphSpacing[3] = {1.0f, 1.0f, 1.0f};
    float letterSpacing[3] = {0.0f, 0.0f, 0.0f};
    float wordSpacing[3] = {0.8f, 1.0f, 1.33f};
    bool burasagari = false;
    int kinsokuOrder = 0;

    bool operator==(const ParagraphStyleSheetData& other) const;
    void streamOut(std::string& out) const;
    void streamIn(const std::string& text);
};

// Fields in declaration order: JSON key, PSD key (in "Properties").
// Justification is imported by hand: the PSD engine numbers its alignments differently.
template <class A, class B, class V>
requires DataOf<A, ParagraphStyleSheetData>
static void visitFields(A& a, B& b, V& v) {
    v.field("name", nullptr, a.name, b.name);
    v.field("justification", nullptr, a.justification, b.justification);
    v.field("autoLeading", "AutoLeading", a.autoLeading, b.autoLeading);
    v.field("leadingType", "LeadingType", a.leadingType, b.leadingType);
    v.field("autoHyphenate", "AutoHyphenate", a.autoHyphenate, b.autoHyphenate);
    v.field("hyphenatedWordSize", "HyphenatedWordSize", a.hyphenatedWordSize, b.hyphenatedWordSize);
    v.field("consecutiveHyphens", "ConsecutiveHyphens", a.consecutiveHyphens, b.consecutiveHyphens);
    v.field("postHyphen", "PostHyphen", a.postHyphen, b.postHyphen);
    v.field("preHyphen", "PreHyphen", a.preHyphen, b.preHyphen);
    v.field("firstLineIndent", "FirstLineIndent", a.firstLineIndent, b.firstLineIndent);
    v.field("startIndent", "StartIndent", a.startIndent, b.startIndent);
    v.field("endIndent", "EndIndent", a.endIndent, b.endIndent);
    v.field("spaceAfter", "SpaceAfter", a.spaceAfter, b.spaceAfter);
    v.field("spaceBefore", "SpaceBefore", a.spaceBefore, b.spaceBefore);
    v.field("everyLineComposer", "EveryLineComposer", a.everyLineComposer, b.everyLineComposer);
    v.field("hanging", "Hanging", a.hanging, b.hanging);
    v.field("zone", "Zone", a.zone, b.zone);
    v.array("glyphSpacing", "GlyphSpacing", a.glyphSpacing, b.glyphSpacing, ArrayRead::Lenient);
    v.array("letterSpacing", "LetterSpacing", a.letterSpacing, b.letterSpacing, ArrayRead::Lenient);
    v.array("wordSpacing", "WordSpacing", a.wordSpacing, b.wordSpacing, ArrayRead::Lenient);
    v.field("burasagari", "Burasagari", a.burasagari, b.burasagari);
    v.field("kinsokuOrder", "KinsokuOrder", a.kinsokuOrder, b.kinsokuOrder);
}

bool ParagraphStyleSheetData::operator==(const ParagraphStyleSheetData& other) const {
    return LayerTextFields::equalFields(*this, other);
}

void ParagraphStyleSheetData::streamOut(std::string& out) const { LayerTextFields::writeJson(*this, out); }

void ParagraphStyleSheetData::streamIn(const std::string& text) { LayerTextFields::readJson(*this, text); }

struct CharacterStyleSheetData {
    std::string name;
    int font = 0;
    float fontSize = 48.0f;
    int fillColorType = 1;
    float fillColorValues[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    bool fillFirst = true;
    bool fillFlag = true;
    int strokeColorType = 1;
    float strokeColorValues[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    float outlineWidth = 1.0f;
    bool strokeFlag = false;
    bool autoKerning = true;
    int kerning = 0;
    bool autoLeading = true;
    float leading = 0.0f;
    bool fauxBold = false;
    bool fauxItalic = false;
    bool strikethrough = false;
    int fontCaps = FontCapsNormal;
    int characterDirection = 0;
    bool underline = false;
    int yUnderline = 1;
    float horizontalScale = 1.0f;
    float verticalScale = 1.0f;
    int fontBaseline = FontBaselineNormal;
    int baselineDirection = 1;
    float baselineShift = 0.0f;
    int tracking = 0;
    int language = 0;
    bool dLigatures = false;
    int diacriticPos = 2;
    bool ligatures = true;
    bool noBreak = false;
    int styleRunAlignment = 2;
    bool hindiNumbers = false;
    int kashida = 1;
    float tsume = 0.0f;

    bool operator==(const CharacterStyleSheetData& other) const;
    void streamOut(std::string& out) const;
    void streamIn(const std::string& text);
};

// Fields in declaration order: JSON key, PSD key (in "StyleSheetData").
// The colours sit in sub-dictionaries of the PSD node and are imported by hand.
template <class A, class B, class V>
requires DataOf<A, CharacterStyleSheetData>
static void visitFields(A& a, B& b, V& v) {
    v.field("name", nullptr, a.name, b.name);
    v.field("font", "Font", a.font, b.font);
    v.field("fontSize", "FontSize", a.fontSize, b.fontSize);
    v.field("fillColorType", nullptr, a.fillColorType, b.fillColorType);
    v.array("fillColorValues", nullptr, a.fillColorValues, b.fillColorValues, ArrayRead::Exact);
    v.field("fillFirst", "FillFirst", a.fillFirst, b.fillFirst);
    v.field("fillFlag", "FillFlag", a.fillFlag, b.fillFlag);
    v.field("strokeColorType", nullptr, a.strokeColorType, b.strokeColorType);
    v.array("strokeColorValues", nullptr, a.strokeColorValues, b.strokeColorValues, ArrayRead::Exact);
    v.field("outlineWidth", "OutlineWidth", a.outlineWidth, b.outlineWidth);
    v.field("strokeFlag", "StrokeFlag", a.strokeFlag, b.strokeFlag);
    v.field("autoKerning", "AutoKerning", a.autoKerning, b.autoKerning);
    v.field("kerning", "Kerning", a.kerning, b.kerning);
    v.field("autoLeading", "AutoLeading", a.autoLeading, b.autoLeading);
    v.field("leading", "Leading", a.leading, b.leading);
    v.field("fauxBold", "FauxBold", a.fauxBold, b.fauxBold);
    v.field("fauxItalic", "FauxItalic", a.fauxItalic, b.fauxItalic);
    v.field("strikethrough", "Strikethrough", a.strikethrough, b.strikethrough);
    v.field("fontCaps", "FontCaps", a.fontCaps, b.fontCaps);
    v.field("characterDirection", "CharacterDirection", a.characterDirection, b.characterDirection);
    v.field("underline", "Underline", a.underline, b.underline);
    v.field("yUnderline", "YUnderline", a.yUnderline, b.yUnderline);
    v.field("horizontalScale", "HorizontalScale", a.horizontalScale, b.horizontalScale);
    v.field("verticalScale", "VerticalScale", a.verticalScale, b.verticalScale);
    v.field("fontBaseline", "FontBaseline", a.fontBaseline, b.fontBaseline);
    v.field("baselineDirection", "BaselineDirection", a.baselineDirection, b.baselineDirection);
    v.field("baselineShift", "BaselineShift", a.baselineShift, b.baselineShift);
    v.field("tracking", "Tracking", a.tracking, b.tracking);
    v.field("language", "Language", a.language, b.language);
    v.field("dLigatures", "DLigatures", a.dLigatures, b.dLigatures);
    v.field("diacriticPos", "DiacriticPos", a.diacriticPos, b.diacriticPos);
    v.field("ligatures", "Ligatures", a.ligatures, b.ligatures);
    v.field("noBreak", "NoBreak", a.noBreak, b.noBreak);
    v.field("styleRunAlignment", "StyleRunAlignment", a.styleRunAlignment, b.styleRunAlignment);
    v.field("hindiNumbers", "HindiNumbers", a.hindiNumbers, b.hindiNumbers);
    v.field("kashida", "Kashida", a.kashida, b.kashida);
    v.field("tsume", "Tsume", a.tsume, b.tsume);
}

bool CharacterStyleSheetData::operator==(const CharacterStyleSheetData& other) const {
    return LayerTextFields::equalFields(*this, other);
}

void CharacterStyleSheetData::streamOut(std::string& out) const { LayerTextFields::writeJson(*this, out); }

void CharacterStyleSheetData::streamIn(const std::string& text) { LayerTextFields::readJson(*this, text); }

namespace {

// The PSD engine numbers right alignment 1 and centred 2; ours are the other way round.
int justificationFromPsd(int psdValue, int defaultValue) {
    switch (psdValue) {
    case 0: return TextAlignmentLeft;
    case 1: return TextAlignmentRight;
    case 2: return TextAlignmentCenter;
    case 3:
    case 4:
    case 5:
    case 6: return psdValue;
    default: return defaultValue;
    }
}

void readPsdColor(const PTValue::Dict& properties, const char* key, int& type, float (&values)[4]) {
    const PTValue* color = findEntry(properties, key);
    if (!color) {
        return;
    }
    if (const PTValue* t = findEntry(color->dictionary, "Type")) {
        type = std::atoi(t->string.c_str());
    }
    if (const PTValue* v = findEntry(color->dictionary, "Values")) {
        v->toFloats(values, 4);
    }
}

} // namespace

// ParagraphStyleSheet

ParagraphStyleSheet::ParagraphStyleSheet() : d(std::make_unique<ParagraphStyleSheetData>()) {}

ParagraphStyleSheet::ParagraphStyleSheet(const std::string& name) : ParagraphStyleSheet() { d->name = name; }

ParagraphStyleSheet::ParagraphStyleSheet(const ParagraphStyleSheet& other)
    : d(std::make_unique<ParagraphStyleSheetData>(*other.d)) {}

ParagraphStyleSheet::ParagraphStyleSheet(const PTValue& node) : ParagraphStyleSheet() {
    if (const PTValue* name = findEntry(node.dictionary, "Name")) {
        d->name = name->string;
    }
    const PTValue* properties = findEntry(node.dictionary, "Properties");
    if (!properties) {
        return;
    }
    LayerTextFields::readPsdFields(*d, properties->dictionary);
    if (const PTValue* j = findEntry(properties->dictionary, "Justification")) {
        d->justification = justificationFromPsd(std::atoi(j->string.c_str()), d->justification);
    }
}

ParagraphStyleSheet& ParagraphStyleSheet::operator=(const ParagraphStyleSheet& other) {
    *d = *other.d;
    return *this;
}

ParagraphStyleSheet::~ParagraphStyleSheet() = default;

bool ParagraphStyleSheet::operator==(const ParagraphStyleSheet& other) const { return *d == *other.d; }
bool ParagraphStyleSheet::operator!=(const ParagraphStyleSheet& other) const { return !(*d == *other.d); }
void ParagraphStyleSheet::streamOut(std::string& out) const { d->streamOut(out); }
void ParagraphStyleSheet::streamIn(const std::string& text) { d->streamIn(text); }

TextAlignment ParagraphStyleSheet::justification() const { return static_cast<TextAlignment>(d->justification); }
void ParagraphStyleSheet::setJustification(TextAlignment value) { d->justification = value; }
float ParagraphStyleSheet::autoLeadingValue() const { return d->autoLeading; }
void ParagraphStyleSheet::setAutoLeadingValue(float value) { d->autoLeading = value; }
float ParagraphStyleSheet::firstLineIndent() const { return d->firstLineIndent; }
void ParagraphStyleSheet::setFirstLineIndent(float value) { d->firstLineIndent = value; }
float ParagraphStyleSheet::startIndent() const { return d->startIndent; }
void ParagraphStyleSheet::setStartIndent(float value) { d->startIndent = value; }
float ParagraphStyleSheet::endIndent() const { return d->endIndent; }
void ParagraphStyleSheet::setEndIndent(float value) { d->endIndent = value; }
float ParagraphStyleSheet::spaceAfter() const { return d->spaceAfter; }
void ParagraphStyleSheet::setSpaceAfter(float value) { d->spaceAfter = value; }
float ParagraphStyleSheet::spaceBefore() const { return d->spaceBefore; }
void ParagraphStyleSheet::setSpaceBefore(float value) { d->spaceBefore = value; }

// CharacterStyleSheet

CharacterStyleSheet::CharacterStyleSheet() : d(std::make_unique<CharacterStyleSheetData>()) {}

CharacterStyleSheet::CharacterStyleSheet(const std::string& name) : CharacterStyleSheet() { d->name = name; }

CharacterStyleSheet::CharacterStyleSheet(const CharacterStyleSheet& other)
    : d(std::make_unique<CharacterStyleSheetData>(*other.d)) {}

CharacterStyleSheet::CharacterStyleSheet(const PTValue& node) : CharacterStyleSheet() {
    if (const PTValue* name = findEntry(node.dictionary, "Name")) {
        d->name = name->string;
    }
    const PTValue* data = findEntry(node.dictionary, "StyleSheetData");
    if (!data) {
        return;
    }
    LayerTextFields::readPsdFields(*d, data->dictionary);
    readPsdColor(data->dictionary, "FillColor", d->fillColorType, d->fillColorValues);
    readPsdColor(data->dictionary, "StrokeColor", d->strokeColorType, d->strokeColorValues);
}

CharacterStyleSheet& CharacterStyleSheet::operator=(const CharacterStyleSheet& other) {
    *d = *other.d;
    return *this;
}

CharacterStyleSheet::~CharacterStyleSheet() = default;

bool CharacterStyleSheet::operator==(const CharacterStyleSheet& other) const { return *d == *other.d; }
bool CharacterStyleSheet::operator!=(const CharacterStyleSheet& other) const { return !(*d == *other.d); }
void CharacterStyleSheet::streamOut(std::string& out) const { d->streamOut(out); }
void CharacterStyleSheet::streamIn(const std::string& text) { d->streamIn(text); }

int CharacterStyleSheet::fontIndex() const { return d->font; }
void CharacterStyleSheet::setFontIndex(int value) { d->font = value; }
float CharacterStyleSheet::fontSize() const { return d->fontSize; }
void CharacterStyleSheet::setFontSize(float value) { d->fontSize = value; }
FontCaps CharacterStyleSheet::fontCaps() const { return static_cast<FontCaps>(d->fontCaps); }
void CharacterStyleSheet::setFontCaps(FontCaps value) { d->fontCaps = value; }
FontBaseline CharacterStyleSheet::fontBaseline() const { return static_cast<FontBaseline>(d->fontBaseline); }
void CharacterStyleSheet::setFontBaseline(FontBaseline value) { d->fontBaseline = value; }
bool CharacterStyleSheet::underline() const { return d->underline; }
void CharacterStyleSheet::setUnderline(bool value) { d->underline = value; }
bool CharacterStyleSheet::strikethrough() const { return d->strikethrough; }
void CharacterStyleSheet::setStrikethrough(bool value) { d->strikethrough = value; }
bool CharacterStyleSheet::fauxItalic() const { return d->fauxItalic; }
void CharacterStyleSheet::setFauxItalic(bool value) { d->fauxItalic = value; }
bool CharacterStyleSheet::fauxBold() const { return d->fauxBold; }
void CharacterStyleSheet::setFauxBold(bool value) { d->fauxBold = value; }
bool CharacterStyleSheet::autoKerning() const { return d->autoKerning; }
void CharacterStyleSheet::setAutoKerning(bool value) { d->autoKerning = value; }
int CharacterStyleSheet::kerning() const { return d->kerning; }
void CharacterStyleSheet::setKerning(int value) { d->kerning = value; }
int CharacterStyleSheet::tracking() const { return d->tracking; }
void CharacterStyleSheet::setTracking(int value) { d->tracking = value; }
bool CharacterStyleSheet::autoLeading() const { return d->autoLeading; }
void CharacterStyleSheet::setAutoLeading(bool value) { d->autoLeading = value; }
float CharacterStyleSheet::leading() const { return d->leading; }
void CharacterStyleSheet::setLeading(float value) { d->leading = value; }
float CharacterStyleSheet::baselineShift() const { return d->baselineShift; }
void CharacterStyleSheet::setBaselineShift(float value) { d->baselineShift = value; }

const float* CharacterStyleSheet::fillColor() const { return d->fillColorValues; }

void CharacterStyleSheet::fillColor(G3D::Color4& out) const {
    out.a = d->fillColorValues[0];
    out.r = d->fillColorValues[1];
    out.g = d->fillColorValues[2];
    out.b = d->fillColorValues[3];
}

void CharacterStyleSheet::setFillColor(const G3D::Color4& color) {
    d->fillColorValues[0] = color.a;
    d->fillColorValues[1] = color.r;
    d->fillColorValues[2] = color.g;
    d->fillColorValues[3] = color.b;
}

} // namespace LayerTextTypes
