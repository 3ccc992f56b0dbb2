#include "Core/LayerTextTypes.h"

#include "Core/LayerTextFields.h"
#include "Base/PSDTextEngine.h"

#include <algorithm>
#include <cstdlib>

namespace LayerTextTypes {

using LayerTextFields::findEntry;

using LayerTextFields::ArrayRead;
using LayerTextFields::DataOf;

namespace {

template <class List>
List deepCopy(const List& list) {
    using Record = typename List::value_type::element_type;
    List copy;
    for (const auto& element : list) {
        copy.push_back(element ? std::make_shared<Record>(*element) : nullptr);
    }
    return copy;
}

template <class T>
std::shared_ptr<T> deepCopy(const std::shared_ptr<T>& record) {
    return record ? std::make_shared<T>(*record) : std::make_shared<T>();
}

// The start of a PSD engine string: "(" and the UTF-16 byte-order mark.
const std::string kPsdStringStart("(\xFE\xFF", 3);

} // namespace

// The data records: fields in declaration order with their JSON and PSD keys.

struct FontData {
    std::string name = "Arial-Regular";
    int fontType = 0;
    int script = 0;
    int synthetic = 0;
};

template <class A, class B, class V>
requires DataOf<A, FontData>
static void visitFields(A& a, B& b, V& v) {
    v.field("name", "Name", a.name, b.name);
    v.field("fontType", "FontType", a.fontType, b.fontType);
    v.field("script", "Script", a.script, b.script);
    v.field("synthetic", "Synthetic", a.synthetic, b.synthetic);
}

struct KinsokuData {
    std::string name = "PhotoshopKinsokuHard";
    // PSD engine strings: "(", byte-order mark, big-endian UTF-16 (hanging has no closing ")").
    std::string hanging = kPsdStringStart + std::string("\x30\x01\x30\x02", 4);
    std::string keep = kPsdStringStart + std::string("\x20\x15\x20\x25\x29", 5);
    std::string noEnd = "‘“（〔［｛〈《「『【([{￥＄£＠§〒＃";
    std::string noStart =
        "、。，．・：；？！ー―’”）〕］｝〉》」』】ヽヾゝゞ々ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ゛゜?!)]},.:;℃℉¢％‰";
};

template <class A, class B, class V>
requires DataOf<A, KinsokuData>
static void visitFields(A& a, B& b, V& v) {
    v.field("name", "Name", a.name, b.name);
    v.field("hanging", "Hanging", a.hanging, b.hanging);
    v.field("keep", "Keep", a.keep, b.keep);
    v.field("noEnd", "NoEnd", a.noEnd, b.noEnd);
    v.field("noStart", "NoStart", a.noStart, b.noStart);
}

struct GridInfoData {
    bool alignLineHeightToGridFlags = false;
    int gridColorType = 1;
    float gridColorValues[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool gridIsOn = false;
    float gridLeading = 22.0f;
    int gridLeadingFillColorType = 1;
    float gridLeadingFillColorValues[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float gridSize = 18.0f;
    bool showGrid = false;
};

template <class A, class B, class V>
requires DataOf<A, GridInfoData>
static void visitFields(A& a, B& b, V& v) {
    v.field("alignLineHeightToGridFlags", "AlignLineHeightToGridFlags", a.alignLineHeightToGridFlags,
            b.alignLineHeightToGridFlags);
    v.field("gridColorType", "GridColorType", a.gridColorType, b.gridColorType);
    v.array("gridColorValues", "GridColorValues", a.gridColorValues, b.gridColorValues, ArrayRead::Exact);
    v.field("gridIsOn", "GridIsOn", a.gridIsOn, b.gridIsOn);
    v.field("gridLeading", "GridLeading", a.gridLeading, b.gridLeading);
    v.field("gridLeadingFillColorType", "GridLeadingFillColorType", a.gridLeadingFillColorType,
            b.gridLeadingFillColorType);
    v.array("gridLeadingFillColorValues", "GridLeadingFillColorValues", a.gridLeadingFillColorValues,
            b.gridLeadingFillColorValues, ArrayRead::Exact);
    v.field("gridSize", "GridSize", a.gridSize, b.gridSize);
    v.field("showGrid", "ShowGrid", a.showGrid, b.showGrid);
}

struct RenderedData {
    int cookieShapeType = 1;
    float cookieTransformPoint0[2] = {0.0f, 0.0f};
    float cookieTransformPoint1[2] = {0.0f, 0.0f};
    float cookieTransformPoint2[2] = {0.0f, 0.0f};
    int cookieleadingType = 7;
    float cookiePointBase[2] = {0.0f, 0.0f};
    int linesWritingDirection = 0;
    int shapeType = 1;
    int writingDirection = 0;
    int version = 0;
};

template <class A, class B, class V>
requires DataOf<A, RenderedData>
static void visitFields(A& a, B& b, V& v) {
    v.field("cookieShapeType", "CookieShapeType", a.cookieShapeType, b.cookieShapeType);
    v.array("cookieTransformPoint0", "CookieTransformPoint0", a.cookieTransformPoint0, b.cookieTransformPoint0,
            ArrayRead::Exact);
    v.array("cookieTransformPoint1", "CookieTransformPoint1", a.cookieTransformPoint1, b.cookieTransformPoint1,
            ArrayRead::Exact);
    v.array("cookieTransformPoint2", "CookieTransformPoint2", a.cookieTransformPoint2, b.cookieTransformPoint2,
            ArrayRead::Exact);
    v.field("cookieleadingType", "CookieleadingType", a.cookieleadingType, b.cookieleadingType);
    v.array("cookiePointBase", "CookiePointBase", a.cookiePointBase, b.cookiePointBase, ArrayRead::Exact);
    v.field("linesWritingDirection", "LinesWritingDirection", a.linesWritingDirection, b.linesWritingDirection);
    v.field("shapeType", "ShapeType", a.shapeType, b.shapeType);
    v.field("writingDirection", "WritingDirection", a.writingDirection, b.writingDirection);
    v.field("version", "Version", a.version, b.version);
}

struct AdjustmentsData {
    float axis[3] = {1.0f, 0.0f, 1.0f};
    float xy[2] = {0.0f, 0.0f};
};

template <class A, class B, class V>
requires DataOf<A, AdjustmentsData>
static void visitFields(A& a, B& b, V& v) {
    v.array("axis", "Axis", a.axis, b.axis, ArrayRead::Exact);
    v.array("xy", "XY", a.xy, b.xy, ArrayRead::Exact);
}

struct ResourcesData {
    FontList fontSet{std::make_shared<Font>()};
    std::deque<std::shared_ptr<Kinsoku>> kinsokuSet{std::make_shared<Kinsoku>(Kinsoku::Hard()),
                                                    std::make_shared<Kinsoku>(Kinsoku::Soft())};
    std::deque<std::string> mojiKumiSet{kPsdStringStart, kPsdStringStart, kPsdStringStart, kPsdStringStart};
    ParagraphStyleSheetList paragraphSheetSet{std::make_shared<ParagraphStyleSheet>("Normal RGB")};
    CharacterStyleSheetList styleSheetSet{std::make_shared<CharacterStyleSheet>("Normal RGB")};
    float smallCapSize = 0.7f;
    float subscriptPosition = 0.333f;
    float subscriptSize = 0.583f;
    float superscriptPosition = 0.333f;
    float superscriptSize = 0.583f;
    int theNormalParagraphSheet = 0;
    int theNormalStyleSheet = 0;

    ResourcesData() = default;
    ResourcesData(const ResourcesData& other)
        : fontSet(deepCopy(other.fontSet)), kinsokuSet(deepCopy(other.kinsokuSet)), mojiKumiSet(other.mojiKumiSet),
          paragraphSheetSet(deepCopy(other.paragraphSheetSet)), styleSheetSet(deepCopy(other.styleSheetSet)),
          smallCapSize(other.smallCapSize), subscriptPosition(other.subscriptPosition),
          subscriptSize(other.subscriptSize), superscriptPosition(other.superscriptPosition),
          superscriptSize(other.superscriptSize), theNormalParagraphSheet(other.theNormalParagraphSheet),
          theNormalStyleSheet(other.theNormalStyleSheet) {}
    ResourcesData& operator=(const ResourcesData& other) {
        if (this != &other) {
            ResourcesData copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    ResourcesData& operator=(ResourcesData&&) = default;
};

template <class A, class B, class V>
requires DataOf<A, ResourcesData>
static void visitFields(A& a, B& b, V& v) {
    v.records("fontSet", a.fontSet, b.fontSet);
    v.records("kinsokuSet", a.kinsokuSet, b.kinsokuSet);
    v.strings("mojiKumiSet", a.mojiKumiSet, b.mojiKumiSet);
    v.records("paragraphSheetSet", a.paragraphSheetSet, b.paragraphSheetSet);
    v.records("styleSheetSet", a.styleSheetSet, b.styleSheetSet);
    v.field("smallCapSize", "SmallCapSize", a.smallCapSize, b.smallCapSize);
    v.field("subscriptPosition", "SubscriptPosition", a.subscriptPosition, b.subscriptPosition);
    v.field("subscriptSize", "SubscriptSize", a.subscriptSize, b.subscriptSize);
    v.field("superscriptPosition", "SuperscriptPosition", a.superscriptPosition, b.superscriptPosition);
    v.field("superscriptSize", "SuperscriptSize", a.superscriptSize, b.superscriptSize);
    v.field("theNormalParagraphSheet", "TheNormalParagraphSheet", a.theNormalParagraphSheet, b.theNormalParagraphSheet);
    v.field("theNormalStyleSheet", "TheNormalStyleSheet", a.theNormalStyleSheet, b.theNormalStyleSheet);
}

struct EngineData {
    std::string text;
    ParagraphStyleSheetList paragraphStyleSheets{std::make_shared<ParagraphStyleSheet>()};
    AdjustmentsList paragraphAdjustments{std::make_shared<Adjustments>()};
    RunLengthList paragraphRunLengths{0};
    std::shared_ptr<Adjustments> paragraphRunDefaultAdjustments = std::make_shared<Adjustments>();
    int paragraphRunDefaultStyleSheet = 0;
    int paragraphRunIsJoinable = 1;
    CharacterStyleSheetList characterStyleSheets{std::make_shared<CharacterStyleSheet>()};
    RunLengthList styleRunLengths{0};
    int styleRunArrayIsJoinable = 2;
    int antiAlias = 4;
    bool useFractionalGlyphWidths = true;
    std::shared_ptr<GridInfo> gridInfo = std::make_shared<GridInfo>();
    std::shared_ptr<Rendered> rendered = std::make_shared<Rendered>();

    EngineData() = default;
    EngineData(const EngineData& other)
        : text(other.text), paragraphStyleSheets(deepCopy(other.paragraphStyleSheets)),
          paragraphAdjustments(deepCopy(other.paragraphAdjustments)), paragraphRunLengths(other.paragraphRunLengths),
          paragraphRunDefaultAdjustments(deepCopy(other.paragraphRunDefaultAdjustments)),
          paragraphRunDefaultStyleSheet(other.paragraphRunDefaultStyleSheet),
          paragraphRunIsJoinable(other.paragraphRunIsJoinable),
          characterStyleSheets(deepCopy(other.characterStyleSheets)), styleRunLengths(other.styleRunLengths),
          styleRunArrayIsJoinable(other.styleRunArrayIsJoinable), antiAlias(other.antiAlias),
          useFractionalGlyphWidths(other.useFractionalGlyphWidths), gridInfo(deepCopy(other.gridInfo)),
          rendered(deepCopy(other.rendered)) {}
    EngineData& operator=(const EngineData& other) {
        if (this != &other) {
            EngineData copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    EngineData& operator=(EngineData&&) = default;
};

template <class A, class B, class V>
requires DataOf<A, EngineData>
static void visitFields(A& a, B& b, V& v) {
    v.field("text", nullptr, a.text, b.text);
    v.records("paragraphRunStyleSheet", a.paragraphStyleSheets, b.paragraphStyleSheets);
    v.records("paragraphRunAdjustments", a.paragraphAdjustments, b.paragraphAdjustments);
    v.ints("paragraphRunLengthArray", a.paragraphRunLengths, b.paragraphRunLengths);
    v.nested("paragraphRunDefaultAdjustments", a.paragraphRunDefaultAdjustments, b.paragraphRunDefaultAdjustments);
    v.field("paragraphRunDefaultStyleSheet", nullptr, a.paragraphRunDefaultStyleSheet, b.paragraphRunDefaultStyleSheet);
    v.field("paragraphRunIsJoinable", nullptr, a.paragraphRunIsJoinable, b.paragraphRunIsJoinable);
    v.records("styleRunArray", a.characterStyleSheets, b.characterStyleSheets);
    v.ints("styleRunLengthArray", a.styleRunLengths, b.styleRunLengths);
    v.field("styleRunArrayIsJoinable", nullptr, a.styleRunArrayIsJoinable, b.styleRunArrayIsJoinable);
    v.field("antiAlias", "AntiAlias", a.antiAlias, b.antiAlias);
    v.field("useFractionalGlyphWidths", "UseFractionalGlyphWidths", a.useFractionalGlyphWidths,
            b.useFractionalGlyphWidths);
    v.nested("gridInfo", a.gridInfo, b.gridInfo);
    v.nested("rendered", a.rendered, b.rendered);
}

// The class shells: every constructor makes the data record, copies are deep,
// and comparison and JSON forward to the field lists above.
#define LAYERTEXT_RECORD_SHELL(Class)                                                                                  \
    Class::Class() : d(std::make_unique<Class##Data>()) {}                                                             \
    Class::Class(const Class& other) : d(std::make_unique<Class##Data>(*other.d)) {}                                   \
    Class::Class(const PTValue& node) : Class() { readPsd(*d, node); }                                                 \
    Class& Class::operator=(const Class& other) {                                                                      \
        *d = *other.d;                                                                                                 \
        return *this;                                                                                                  \
    }                                                                                                                  \
    Class::~Class() = default;                                                                                         \
    bool Class::operator==(const Class& other) const { return LayerTextFields::equalFields(*d, *other.d); }            \
    bool Class::operator!=(const Class& other) const { return !(*this == other); }                                     \
    void Class::streamOut(std::string& out) const { LayerTextFields::writeJson(*d, out); }                             \
    void Class::streamIn(const std::string& text) { LayerTextFields::readJson(*d, text); }

namespace {

template <class Data>
void readPsd(Data& data, const PTValue& node) {
    LayerTextFields::readPsdFields(data, node.dictionary);
}

template <class List, class Make>
void readPsdList(const PTValue& node, List& list, Make make) {
    list.clear();
    for (const PTValue& element : node.array) {
        list.push_back(make(element));
    }
}

void readPsd(ResourcesData& data, const PTValue& node) {
    LayerTextFields::readPsdFields(data, node.dictionary);
    for (const auto& [key, value] : node.dictionary) {
        if (key == "FontSet") {
            readPsdList(value, data.fontSet, [](const PTValue& e) { return std::make_shared<Font>(e); });
        } else if (key == "KinsokuSet") {
            readPsdList(value, data.kinsokuSet, [](const PTValue& e) { return std::make_shared<Kinsoku>(e); });
        } else if (key == "ParagraphSheetSet") {
            readPsdList(value, data.paragraphSheetSet,
                        [](const PTValue& e) { return std::make_shared<ParagraphStyleSheet>(e); });
        } else if (key == "StyleSheetSet") {
            readPsdList(value, data.styleSheetSet,
                        [](const PTValue& e) { return std::make_shared<CharacterStyleSheet>(e); });
        } else if (key == "MojiKumiSet") {
            data.mojiKumiSet.clear();
            for (const PTValue& element : value.array) {
                if (const PTValue* name = findEntry(element.dictionary, "InternalName")) {
                    data.mojiKumiSet.push_back(name->string);
                }
            }
        }
    }
}

// The bytes of one UTF-8 sequence starting with this byte (1 for a stray continuation byte).
int utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

// PSD run lengths count UTF-16 code units; ours count bytes of the UTF-8
// text. Each unit became one UTF-8 sequence (a four-byte one stands for two
// units); units past the text's end (the final return the parser drops) count one byte.
void convertUtf16RunLengths(const std::string& text, RunLengthList& lengths) {
    size_t position = 0;
    int owed = 0; // units of a four-byte sequence already taken by the previous run
    for (int& length : lengths) {
        if (length <= 0) {
            continue;
        }
        int units = length - owed;
        owed = 0;
        int bytes = 0;
        while (units > 0) {
            if (position >= text.size()) {
                bytes += units;
                break;
            }
            int sequence = utf8SequenceLength(static_cast<unsigned char>(text[position]));
            if (position + sequence > text.size()) {
                sequence = int(text.size() - position);
            }
            const int sequenceUnits = sequence == 4 ? 2 : 1;
            position += sequence;
            bytes += sequence;
            units -= sequenceUnits;
        }
        if (units < 0) {
            owed = -units;
        }
        length = bytes;
    }
}

// The parser drops the return that ends every PSD text, which the run
// lengths still count: fit each list to the text so that runs cover it exactly.
void fitRunLengths(const std::string& text, RunLengthList& lengths) {
    if (lengths.empty()) {
        return;
    }
    const int size = int(text.size());
    int covered = 0;
    for (int& length : lengths) {
        length = std::clamp(length, 0, size - covered);
        covered += length;
    }
    lengths.back() += size - covered;
}

void readPsd(EngineData& data, const PTValue& node) {
    LayerTextFields::readPsdFields(data, node.dictionary);
    for (const auto& [key, value] : node.dictionary) {
        if (key == "Editor") {
            if (const PTValue* text = findEntry(value.dictionary, "Text")) {
                data.text = text->string;
            }
        } else if (key == "GridInfo") {
            data.gridInfo = std::make_shared<GridInfo>(value);
        } else if (key == "Rendered") {
            data.rendered = std::make_shared<Rendered>(value);
        } else if (key == "ParagraphRun") {
            if (const PTValue* defaults = findEntry(value.dictionary, "DefaultRunData")) {
                if (const PTValue* adjustments = findEntry(defaults->dictionary, "Adjustments")) {
                    data.paragraphRunDefaultAdjustments = std::make_shared<Adjustments>(*adjustments);
                }
                if (const PTValue* sheet = findEntry(defaults->dictionary, "ParagraphSheet")) {
                    if (const PTValue* index = findEntry(sheet->dictionary, "DefaultStyleSheet")) {
                        data.paragraphRunDefaultStyleSheet = std::atoi(index->string.c_str());
                    }
                }
            }
            if (const PTValue* joinable = findEntry(value.dictionary, "IsJoinable")) {
                data.paragraphRunIsJoinable = std::atoi(joinable->string.c_str());
            }
            if (const PTValue* runs = findEntry(value.dictionary, "RunArray")) {
                data.paragraphAdjustments.clear();
                data.paragraphStyleSheets.clear();
                for (const PTValue& run : runs->array) {
                    if (const PTValue* adjustments = findEntry(run.dictionary, "Adjustments")) {
                        data.paragraphAdjustments.push_back(std::make_shared<Adjustments>(*adjustments));
                    }
                    if (const PTValue* sheet = findEntry(run.dictionary, "ParagraphSheet")) {
                        data.paragraphStyleSheets.push_back(std::make_shared<ParagraphStyleSheet>(*sheet));
                    }
                }
            }
            if (const PTValue* lengths = findEntry(value.dictionary, "RunLengthArray")) {
                data.paragraphRunLengths.clear();
                for (const PTValue& length : lengths->array) {
                    data.paragraphRunLengths.push_back(std::atoi(length.string.c_str()));
                }
            }
        } else if (key == "StyleRun") {
            if (const PTValue* joinable = findEntry(value.dictionary, "IsJoinable")) {
                data.styleRunArrayIsJoinable = std::atoi(joinable->string.c_str());
            }
            if (const PTValue* runs = findEntry(value.dictionary, "RunArray")) {
                data.characterStyleSheets.clear();
                for (const PTValue& run : runs->array) {
                    if (const PTValue* sheet = findEntry(run.dictionary, "StyleSheet")) {
                        data.characterStyleSheets.push_back(std::make_shared<CharacterStyleSheet>(*sheet));
                    }
                }
            }
            if (const PTValue* lengths = findEntry(value.dictionary, "RunLengthArray")) {
                data.styleRunLengths.clear();
                for (const PTValue& length : lengths->array) {
                    data.styleRunLengths.push_back(std::atoi(length.string.c_str()));
                }
            }
        }
    }
    convertUtf16RunLengths(data.text, data.paragraphRunLengths);
    convertUtf16RunLengths(data.text, data.styleRunLengths);
    fitRunLengths(data.text, data.paragraphRunLengths);
    fitRunLengths(data.text, data.styleRunLengths);
}

} // namespace

LAYERTEXT_RECORD_SHELL(Font)
LAYERTEXT_RECORD_SHELL(Kinsoku)
LAYERTEXT_RECORD_SHELL(GridInfo)
LAYERTEXT_RECORD_SHELL(Rendered)
LAYERTEXT_RECORD_SHELL(Adjustments)
LAYERTEXT_RECORD_SHELL(Resources)
LAYERTEXT_RECORD_SHELL(Engine)

#undef LAYERTEXT_RECORD_SHELL

Font::Font(const std::string& name) : Font() { d->name = name; }

const std::string& Font::name() const { return d->name; }

std::pair<std::string, std::string> Font::splitToFamilyStyle() const {
    const size_t dash = d->name.rfind('-');
    if (dash == std::string::npos) {
        return {d->name, std::string()};
    }
    return {d->name.substr(0, dash), d->name.substr(dash + 1)};
}

Kinsoku Kinsoku::Hard() { return Kinsoku(); }

Kinsoku Kinsoku::Soft() {
    Kinsoku soft;
    soft.d->name = "PhotoshopKinsokuSoft";
    soft.d->noEnd = "‘“（〔［｛〈《「『【";
    soft.d->noStart = "、。，．・：；？！’”）〕］｝〉》」』】ヽヾゝゞ々";
    return soft;
}

FontList& Resources::fontSet() { return d->fontSet; }
const FontList& Resources::fontSet() const { return d->fontSet; }

std::string& Engine::text() { return d->text; }
const std::string& Engine::text() const { return d->text; }
ParagraphStyleSheetList& Engine::paragraphStyleSheets() { return d->paragraphStyleSheets; }
const ParagraphStyleSheetList& Engine::paragraphStyleSheets() const { return d->paragraphStyleSheets; }
AdjustmentsList& Engine::paragraphAdjustments() { return d->paragraphAdjustments; }
const AdjustmentsList& Engine::paragraphAdjustments() const { return d->paragraphAdjustments; }
RunLengthList& Engine::paragraphRunLengths() { return d->paragraphRunLengths; }
const RunLengthList& Engine::paragraphRunLengths() const { return d->paragraphRunLengths; }
CharacterStyleSheetList& Engine::characterStyleSheets() { return d->characterStyleSheets; }
const CharacterStyleSheetList& Engine::characterStyleSheets() const { return d->characterStyleSheets; }
RunLengthList& Engine::styleRunLengths() { return d->styleRunLengths; }
const RunLengthList& Engine::styleRunLengths() const { return d->styleRunLengths; }

} // namespace LayerTextTypes
