#include "Core/LayerText.h"

#include "Base/PSDTextEngine.h"
#include "Core/rapidjsonUtils.h"

#include <algorithm>
#include <vector>

using LayerTextTypes::Adjustments;
using LayerTextTypes::AdjustmentsList;
using LayerTextTypes::CharacterStyleSheet;
using LayerTextTypes::Engine;
using LayerTextTypes::ParagraphStyleSheet;
using LayerTextTypes::Resources;
using LayerTextTypes::RunLengthList;

struct LayerTextData {
    bool needsRedraw = false;
    int apiVersion = LayerTextAPIVersionNative;
    G3D::Matrix2D transform = G3D::Matrix2D::identity();
    std::shared_ptr<Resources> resources = std::make_shared<Resources>();
    std::shared_ptr<Engine> engine = std::make_shared<Engine>();

    LayerTextData() = default;
    LayerTextData(const LayerTextData& other)
        : needsRedraw(other.needsRedraw), apiVersion(other.apiVersion), transform(other.transform),
          resources(std::make_shared<Resources>(*other.resources)), engine(std::make_shared<Engine>(*other.engine)) {}
    LayerTextData& operator=(const LayerTextData& other) {
        needsRedraw = other.needsRedraw;
        apiVersion = other.apiVersion;
        transform = other.transform;
        resources = std::make_shared<Resources>(*other.resources);
        engine = std::make_shared<Engine>(*other.engine);
        return *this;
    }

    bool operator==(const LayerTextData& other) const {
        return apiVersion == other.apiVersion && transform == other.transform && *resources == *other.resources &&
               *engine == *other.engine;
    }

    void streamOut(std::string& out) const;
    void streamIn(const std::string& text);
};

// The text layer's document: "API", "transform", "resources", "engine".
namespace {

const char* const kApiKey = "API";
const char* const kTransformKey = "transform";
const char* const kResourcesKey = "resources";
const char* const kEngineKey = "engine";
constexpr int kTransformElements = 9;

void matrixElements(const G3D::Matrix2D& m, float (&out)[kTransformElements]) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            out[3 * r + c] = m.row(r)[c];
        }
    }
}

template <class Record>
void addRecord(rapidjson::Document& document, const char* key, const Record& record) {
    std::string text;
    record.streamOut(text);
    rapidjson::Document recordDocument;
    if (rapidjsonUtils::parseObject(recordDocument, text)) {
        rapidjson::Document::AllocatorType& allocator = document.GetAllocator();
        document.AddMember(rapidjson::Value(key, allocator), rapidjson::Value(recordDocument, allocator), allocator);
    }
}

template <class Record>
void readRecord(const rapidjson::Document& document, const char* key, Record& record) {
    const rapidjson::Value::ConstMemberIterator it = document.FindMember(key);
    if (it != document.MemberEnd() && it->value.IsObject()) {
        record.streamIn(rapidjsonUtils::toCompactText(it->value));
    }
}

} // namespace

void LayerTextData::streamOut(std::string& out) const {
    rapidjson::Document document;
    rapidjsonUtils::makeObject(document);
    rapidjsonUtils::add_if_non_default(document, kApiKey, apiVersion, int(LayerTextAPIVersionNative));
    float elements[kTransformElements];
    float identity[kTransformElements];
    matrixElements(transform, elements);
    matrixElements(G3D::Matrix2D::identity(), identity);
    rapidjsonUtils::add_array_if_non_default(document, kTransformKey, elements, identity, kTransformElements);
    addRecord(document, kResourcesKey, *resources);
    addRecord(document, kEngineKey, *engine);
    out += rapidjsonUtils::toCompactText(document);
}

void LayerTextData::streamIn(const std::string& text) {
    rapidjson::Document document;
    if (!rapidjsonUtils::parseObject(document, text)) {
        return;
    }
    apiVersion = rapidjsonUtils::get_or(document, kApiKey, int(LayerTextAPIVersionNative));
    float identity[kTransformElements];
    float elements[kTransformElements];
    matrixElements(G3D::Matrix2D::identity(), identity);
    rapidjsonUtils::read_exact_array(document, kTransformKey, elements, identity, kTransformElements);
    transform = G3D::Matrix2D(elements);
    readRecord(document, kResourcesKey, *resources);
    readRecord(document, kEngineKey, *engine);
}

// Run lists: positions and lengths in bytes; run i covers [start(i), end(i)).
namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Moves a position inside a multi-byte character back to the character's start.
int characterStart(const std::string& text, int position) {
    while (position > 0 && position < int(text.size()) && isContinuationByte(text[size_t(position)])) {
        --position;
    }
    return position;
}

int runStart(const RunLengthList& lengths, int index) {
    int start = 0;
    for (int i = 0; i < index && i < int(lengths.size()); ++i) {
        start += lengths[size_t(i)];
    }
    return start;
}

// The first run whose end is at or after the position; -1 when none.
int runAtLocation(const RunLengthList& lengths, int position) {
    if (position < 0) {
        return -1;
    }
    int end = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
        end += lengths[i];
        if (end >= position) {
            return int(i);
        }
    }
    return -1;
}

// The paragraph lists (with adjustments) or the style lists (without) seen
// as one list of runs, so that both kinds share every run operation.
template <class Sheet>
struct Runs {
    RunLengthList& lengths;
    std::deque<std::shared_ptr<Sheet>>& sheets;
    AdjustmentsList* adjustments; // null for style runs

    int count() const { return int(lengths.size()); }
    int start(int i) const { return runStart(lengths, i); }
    int end(int i) const { return runStart(lengths, i) + lengths[size_t(i)]; }

    std::shared_ptr<Sheet> sheet(int i) const {
        return i >= 0 && size_t(i) < sheets.size() ? sheets[size_t(i)] : nullptr;
    }
    std::shared_ptr<Adjustments> adjustment(int i) const {
        if (adjustments && i >= 0 && size_t(i) < adjustments->size() && (*adjustments)[size_t(i)]) {
            return (*adjustments)[size_t(i)];
        }
        return std::make_shared<Adjustments>();
    }

    // Gives every run a sheet (and adjustments) so that nothing is ever
    // inserted past the end of a shorter list.
    void pad() {
        while (sheets.size() < lengths.size()) {
            sheets.push_back(std::make_shared<Sheet>());
        }
        if (adjustments) {
            while (adjustments->size() < lengths.size()) {
                adjustments->push_back(std::make_shared<Adjustments>());
            }
        }
    }

    void insert(int at, int length, std::shared_ptr<Sheet> sheet, std::shared_ptr<Adjustments> adjustment) {
        lengths.insert(lengths.begin() + at, length);
        sheets.insert(sheets.begin() + at, sheet ? sheet : std::make_shared<Sheet>());
        if (adjustments) {
            adjustments->insert(adjustments->begin() + at, adjustment ? adjustment : std::make_shared<Adjustments>());
        }
    }

    void erase(int from, int to) {
        lengths.erase(lengths.begin() + from, lengths.begin() + to);
        sheets.erase(sheets.begin() + std::min<size_t>(size_t(from), sheets.size()),
                     sheets.begin() + std::min<size_t>(size_t(to), sheets.size()));
        if (adjustments) {
            adjustments->erase(adjustments->begin() + std::min<size_t>(size_t(from), adjustments->size()),
                               adjustments->begin() + std::min<size_t>(size_t(to), adjustments->size()));
        }
    }

    void clear() {
        lengths.clear();
        sheets.clear();
        if (adjustments) {
            adjustments->clear();
        }
    }

    void append(int length, std::shared_ptr<Sheet> sheet, std::shared_ptr<Adjustments> adjustment) {
        insert(count(), length, sheet, adjustment);
    }

    // Cuts the first run that strictly contains the position in two; the
    // piece after the cut shares or copies the run's sheet and adjustments.
    void cutAt(int position, bool copySheets) {
        pad();
        for (int k = 0; k < count(); ++k) {
            const int s = start(k);
            const int e = s + lengths[size_t(k)];
            if (s < position && position < e) {
                lengths[size_t(k)] = position - s;
                std::shared_ptr<Sheet> pieceSheet = sheet(k);
                std::shared_ptr<Adjustments> pieceAdjustment = adjustment(k);
                if (copySheets) {
                    pieceSheet = pieceSheet ? std::make_shared<Sheet>(*pieceSheet) : nullptr;
                    pieceAdjustment = std::make_shared<Adjustments>(*pieceAdjustment);
                }
                insert(k + 1, e - position, pieceSheet, pieceAdjustment);
                return;
            }
        }
    }

    // Shortens the runs over [start, start + count); true when a run was emptied.
    bool shorten(int from, int length) {
        bool emptied = false;
        int position = from;
        int remaining = length;
        int s = 0;
        for (size_t i = 0; i < lengths.size() && remaining > 0; ++i) {
            const int e = s + lengths[i];
            if (s <= position && position < e) {
                const int cut = std::min(e, position + remaining) - position;
                lengths[i] -= cut;
                if (lengths[i] == 0) {
                    emptied = true;
                }
                if (cut >= remaining) {
                    break;
                }
                position = e;
                remaining -= cut;
            }
            s = e;
        }
        return emptied;
    }

    // Keeps only the runs of positive length, each with its own sheet and adjustments.
    void dropEmptyRuns() {
        const RunLengthList oldLengths = lengths;
        const std::shared_ptr<Sheet> firstSheet = sheet(0);
        const std::shared_ptr<Adjustments> firstAdjustment = adjustment(0);
        std::vector<std::shared_ptr<Sheet>> keptSheets;
        std::vector<std::shared_ptr<Adjustments>> keptAdjustments;
        RunLengthList keptLengths;
        for (int i = 0; i < int(oldLengths.size()); ++i) {
            if (oldLengths[size_t(i)] > 0) {
                keptLengths.push_back(oldLengths[size_t(i)]);
                keptSheets.push_back(sheet(i));
                keptAdjustments.push_back(adjustment(i));
            }
        }
        clear();
        for (size_t i = 0; i < keptLengths.size(); ++i) {
            append(keptLengths[i], keptSheets[i], keptAdjustments[i]);
        }
        if (count() == 0) {
            append(0, firstSheet, firstAdjustment);
        }
    }

    // Joins run p with run p + 1, keeping run p's sheet and adjustments.
    void joinWithNext(int p) {
        pad();
        lengths[size_t(p)] += lengths[size_t(p) + 1];
        if (!sheets[size_t(p)]) {
            sheets[size_t(p)] = std::make_shared<Sheet>();
        }
        if (adjustments && !(*adjustments)[size_t(p)]) {
            (*adjustments)[size_t(p)] = std::make_shared<Adjustments>();
        }
        erase(p + 1, p + 2);
    }

    void touchedBySelection(int selectionStart, int selectionEnd, std::deque<int>& out) const {
        int s = 0;
        for (int i = 0; i < count(); ++i) {
            const int e = s + lengths[size_t(i)];
            if ((s <= selectionStart && e > selectionEnd) || (selectionStart < e && e <= selectionEnd)) {
                out.push_back(i);
            }
            s = e;
        }
    }

    int getOrCreate(int selectionStart, int selectionEnd) {
        if (count() == 0) {
            return -1;
        }
        for (int i = 0; i < count(); ++i) {
            if (start(i) == selectionStart && end(i) == selectionEnd) {
                return i;
            }
        }
        int j = -1;
        for (int i = 0; i < count() && j < 0; ++i) {
            if (start(i) < selectionEnd && selectionEnd <= end(i)) {
                j = i;
            }
        }
        int s = -1;
        for (int i = 0; i <= j && s < 0; ++i) {
            if (start(i) <= selectionStart && selectionStart < end(i)) {
                s = i;
            }
        }
        if (j < 0 || s < 0) {
            return -1;
        }
        cutAt(selectionStart, false);
        cutAt(selectionEnd, false);

        int d = -1;
        for (int i = 0; i < count() && d < 0; ++i) {
            if (start(i) >= selectionStart && end(i) <= selectionEnd) {
                d = i;
            }
        }
        std::shared_ptr<Sheet> sourceSheet;
        std::shared_ptr<Adjustments> sourceAdjustment;
        if (d >= 0) {
            int stop = count();
            for (int i = d + 1; i < count(); ++i) {
                if (end(i) > selectionEnd) {
                    stop = i;
                    break;
                }
            }
            // A selection at the very start has no run before it: it keeps
            // the style of the text it replaces.
            const int source = d > 0 ? d - 1 : d;
            sourceSheet = sheet(source);
            sourceAdjustment = adjustment(source);
            erase(d, stop);
        } else {
            sourceSheet = sheet(s);
            sourceAdjustment = adjustment(s);
        }

        int r = 0;
        int sum = 0;
        for (int n = 1; n <= count(); ++n) {
            sum += lengths[size_t(n - 1)];
            if (sum == selectionStart) {
                r = n;
                break;
            }
        }
        insert(r, selectionEnd - selectionStart,
               sourceSheet ? std::make_shared<Sheet>(*sourceSheet) : std::make_shared<Sheet>(),
               std::make_shared<Adjustments>(*sourceAdjustment));
        return r;
    }

    void split(int selectionStart, int selectionEnd, std::deque<int>& out) {
        cutAt(selectionStart, true);
        cutAt(selectionEnd, true);
        int s = 0;
        for (int i = 0; i < count(); ++i) {
            const int e = s + lengths[size_t(i)];
            if (s >= selectionStart && e <= selectionEnd) {
                out.push_back(i);
            }
            s = e;
        }
    }
};

// A selection inside the text, with both ends on character starts; false when outside.
bool clipSelection(const std::string& text, int& start, int& end) {
    if (start < 0 || end < start || end > int(text.size())) {
        return false;
    }
    start = characterStart(text, start);
    end = characterStart(text, end);
    return true;
}

} // namespace

// LayerText

LayerText::LayerText() : d(std::make_unique<LayerTextData>()) {}

LayerText::LayerText(const LayerText& other) : d(std::make_unique<LayerTextData>(*other.d)) {}

LayerText& LayerText::operator=(const LayerText& other) {
    if (this != &other) {
        *d = *other.d;
    }
    return *this;
}

LayerText::~LayerText() = default;

bool LayerText::operator==(const LayerText& other) const { return *d == *other.d; }
bool LayerText::operator!=(const LayerText& other) const { return !(*d == *other.d); }

void LayerText::streamOut(std::string& out) const { d->streamOut(out); }
void LayerText::streamIn(const std::string& text) { d->streamIn(text); }

LayerTextAPIVersion LayerText::apiVersion() const { return static_cast<LayerTextAPIVersion>(d->apiVersion); }
void LayerText::setApiVersion(LayerTextAPIVersion version) { d->apiVersion = version; }
const G3D::Matrix2D& LayerText::transform() const { return d->transform; }

void LayerText::setTransform(const G3D::Matrix2D& transform) {
    d->transform = transform;
    d->transform.setRow(2, G3D::Vector3(0.0f, 0.0f, 1.0f));
}

const std::string& LayerText::text() const { return d->engine->text(); }

void LayerText::insertText(const std::string& text, int position) {
    Engine& engine = *d->engine;
    std::string& content = engine.text();
    if (position < 0 || position > int(content.size())) {
        return;
    }
    position = characterStart(content, position);
    content.insert(size_t(position), text);
    const int added = int(text.size());
    for (RunLengthList* lengths : {&engine.styleRunLengths(), &engine.paragraphRunLengths()}) {
        const int run = runAtLocation(*lengths, position);
        if (run >= 0) {
            (*lengths)[size_t(run)] += added;
        }
    }
    d->needsRedraw = true;
}

void LayerText::deleteText(int start, int end) {
    Engine& engine = *d->engine;
    std::string& content = engine.text();
    if (start == end || start == -1 || end == -1 || content.empty()) {
        return;
    }
    if (start > end) {
        std::swap(start, end);
    }
    const int length = int(content.size());
    start = characterStart(content, std::clamp(start, 0, length));
    end = characterStart(content, std::clamp(end, 0, length));
    if (start >= end) {
        return;
    }
    const bool removedReturn = content.find('\r', size_t(start)) < size_t(end);
    content.erase(size_t(start), size_t(end - start));

    Runs<CharacterStyleSheet> styles{engine.styleRunLengths(), engine.characterStyleSheets(), nullptr};
    if (styles.shorten(start, end - start)) {
        styles.dropEmptyRuns();
    }
    Runs<ParagraphStyleSheet> paragraphs{engine.paragraphRunLengths(), engine.paragraphStyleSheets(),
                                         &engine.paragraphAdjustments()};
    if (paragraphs.shorten(start, end - start)) {
        paragraphs.dropEmptyRuns();
    }

    // When the removed return ended the paragraph that the text before the
    // span belongs to, that paragraph now runs on into the next run: join
    // them. When the text before the span still ends with a return, whole
    // paragraphs were removed and every survivor keeps its own style.
    if (start > 0 && removedReturn && content[size_t(start) - 1] != '\r') {
        int q = -1;
        int s = 0;
        for (int i = 0; i < paragraphs.count() && q < 0; ++i) {
            const int e = s + paragraphs.lengths[size_t(i)];
            if (s <= start - 1 && start - 1 < e) {
                q = i;
            }
            s = e;
        }
        if (q >= 0 && q + 1 < paragraphs.count()) {
            paragraphs.joinWithNext(q);
        }
    }
    d->needsRedraw = true;
}

LayerTextTypes::FontList& LayerText::fontSet() { return d->resources->fontSet(); }
const LayerTextTypes::FontList& LayerText::fontSet() const { return d->resources->fontSet(); }

int LayerText::fontSetGetOrCreateFont(const std::string& name) {
    LayerTextTypes::FontList& fonts = d->resources->fontSet();
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i] && fonts[i]->name() == name) {
            return int(i);
        }
    }
    fonts.push_back(std::make_shared<LayerTextTypes::Font>(name));
    return int(fonts.size()) - 1;
}

const LayerTextTypes::ParagraphStyleSheetList& LayerText::paragraphStyleSheets() const {
    return d->engine->paragraphStyleSheets();
}

const RunLengthList& LayerText::paragraphStyleRunLengths() const { return d->engine->paragraphRunLengths(); }

const LayerTextTypes::CharacterStyleSheetList& LayerText::characterStyleSheets() const {
    return d->engine->characterStyleSheets();
}

const RunLengthList& LayerText::characterStyleRunLengths() const { return d->engine->styleRunLengths(); }

void LayerText::mergeDuplicateParagraphs() {
    Engine& engine = *d->engine;
    if (engine.paragraphRunLengths().empty() || engine.paragraphStyleSheets().empty()) {
        return;
    }
    const RunLengthList lengths = engine.paragraphRunLengths();
    const LayerTextTypes::ParagraphStyleSheetList sheets = engine.paragraphStyleSheets();
    const AdjustmentsList adjustments = engine.paragraphAdjustments();
    Runs<ParagraphStyleSheet> merged{engine.paragraphRunLengths(), engine.paragraphStyleSheets(),
                                     &engine.paragraphAdjustments()};
    merged.clear();

    const std::string& text = engine.text();
    int pendingLength = 0;
    std::shared_ptr<ParagraphStyleSheet> pendingSheet;
    std::shared_ptr<Adjustments> pendingAdjustment;
    int start = 0;
    const size_t runs = std::min(lengths.size(), sheets.size());
    for (size_t i = 0; i < runs; ++i) {
        const std::shared_ptr<ParagraphStyleSheet>& sheet = sheets[i];
        const std::shared_ptr<Adjustments> adjustment =
            i < adjustments.size() && adjustments[i] ? adjustments[i] : std::make_shared<Adjustments>();
        const bool sheetDiffers = pendingSheet && (!sheet || *pendingSheet != *sheet);
        const bool startsParagraph = start > 0 && start <= int(text.size()) && text[size_t(start) - 1] == '\r';
        if (sheetDiffers || startsParagraph) {
            merged.append(pendingLength, pendingSheet, pendingAdjustment);
            pendingLength = 0;
        }
        pendingLength += lengths[i];
        pendingSheet = sheet;
        pendingAdjustment = adjustment;
        start += lengths[i];
    }
    if (pendingLength != 0) {
        merged.append(pendingLength, pendingSheet, pendingAdjustment);
    }
}

void LayerText::setResourcesData(const PTValue& resourceDict) {
    d->resources = std::make_shared<Resources>(resourceDict);
}

void LayerText::setEngineData(const PTValue& engineDict) { d->engine = std::make_shared<Engine>(engineDict); }

bool LayerText::needsRedraw() const { return d->needsRedraw; }
void LayerText::setNeedsRedraw(bool needsRedraw) { d->needsRedraw = needsRedraw; }

// Runs at a position or a selection

int LayerText::paragraphStyleAtLocation(int position) const {
    return runAtLocation(d->engine->paragraphRunLengths(), position);
}

int LayerText::characterStyleAtLocation(int position) const {
    return runAtLocation(d->engine->styleRunLengths(), position);
}

int LayerText::paragraphStyleEndLocation(int index) const {
    const RunLengthList& lengths = d->engine->paragraphRunLengths();
    if (index < 0) {
        return 0;
    }
    if (index >= int(lengths.size())) {
        return int(d->engine->text().size());
    }
    return runStart(lengths, index) + lengths[size_t(index)];
}

int LayerText::paragraphStyleStartLocation(int index) const {
    const RunLengthList& lengths = d->engine->paragraphRunLengths();
    if (index < 0 || index >= int(lengths.size())) {
        return -1;
    }
    return runStart(lengths, index);
}

void LayerText::paragraphStylesAtSelection(int start, int end, std::deque<int>& out) const {
    Engine& engine = *d->engine;
    if (!clipSelection(engine.text(), start, end)) {
        return;
    }
    Runs<ParagraphStyleSheet> runs{engine.paragraphRunLengths(), engine.paragraphStyleSheets(),
                                   &engine.paragraphAdjustments()};
    runs.touchedBySelection(start, end, out);
}

void LayerText::characterStylesAtSelection(int start, int end, std::deque<int>& out) const {
    Engine& engine = *d->engine;
    if (!clipSelection(engine.text(), start, end)) {
        return;
    }
    Runs<CharacterStyleSheet> runs{engine.styleRunLengths(), engine.characterStyleSheets(), nullptr};
    runs.touchedBySelection(start, end, out);
}

int LayerText::paragraphStyleGetOrCreateAtSelection(int start, int end) {
    Engine& engine = *d->engine;
    if (!clipSelection(engine.text(), start, end)) {
        return -1;
    }
    Runs<ParagraphStyleSheet> runs{engine.paragraphRunLengths(), engine.paragraphStyleSheets(),
                                   &engine.paragraphAdjustments()};
    return runs.getOrCreate(start, end);
}

int LayerText::characterStyleGetOrCreateAtSelection(int start, int end) const {
    Engine& engine = *d->engine;
    if (!clipSelection(engine.text(), start, end)) {
        return -1;
    }
    Runs<CharacterStyleSheet> runs{engine.styleRunLengths(), engine.characterStyleSheets(), nullptr};
    return runs.getOrCreate(start, end);
}

void LayerText::paragraphStyleGetOrSplitAtSelection(int start, int end, std::deque<int>& out) const {
    Engine& engine = *d->engine;
    if (!clipSelection(engine.text(), start, end)) {
        return;
    }
    Runs<ParagraphStyleSheet> runs{engine.paragraphRunLengths(), engine.paragraphStyleSheets(),
                                   &engine.paragraphAdjustments()};
    runs.split(start, end, out);
}

void LayerText::characterStyleGetOrSplitAtSelection(int start, int end, std::deque<int>& out) const {
    Engine& engine = *d->engine;
    if (!clipSelection(engine.text(), start, end)) {
        return;
    }
    Runs<CharacterStyleSheet> runs{engine.styleRunLengths(), engine.characterStyleSheets(), nullptr};
    runs.split(start, end, out);
}

bool LayerText::setParagraphStyleSheet(int index, std::shared_ptr<ParagraphStyleSheet> sheet,
                                       std::shared_ptr<Adjustments> adjustments) {
    Engine& engine = *d->engine;
    if (index < 0 || size_t(index) >= engine.paragraphStyleSheets().size()) {
        return false;
    }
    engine.paragraphStyleSheets()[size_t(index)] = std::move(sheet);
    if (size_t(index) < engine.paragraphAdjustments().size()) {
        engine.paragraphAdjustments()[size_t(index)] = std::move(adjustments);
    }
    return true;
}

bool LayerText::setCharacterStyleSheet(int index, std::shared_ptr<CharacterStyleSheet> sheet) {
    Engine& engine = *d->engine;
    if (index < 0 || size_t(index) >= engine.characterStyleSheets().size()) {
        return false;
    }
    engine.characterStyleSheets()[size_t(index)] = std::move(sheet);
    return true;
}

void LayerText::splitParagraphsOnBreaks() {
    Engine& engine = *d->engine;
    if (engine.paragraphRunLengths().empty() || engine.paragraphStyleSheets().empty()) {
        return;
    }
    const RunLengthList lengths = engine.paragraphRunLengths();
    const LayerTextTypes::ParagraphStyleSheetList sheets = engine.paragraphStyleSheets();
    const AdjustmentsList adjustments = engine.paragraphAdjustments();
    Runs<ParagraphStyleSheet> split{engine.paragraphRunLengths(), engine.paragraphStyleSheets(),
                                    &engine.paragraphAdjustments()};
    split.clear();

    // The run each byte came from; bytes past the old runs belong to the last one.
    const std::string& text = engine.text();
    const size_t runs = std::min(lengths.size(), sheets.size());
    std::vector<size_t> runOfByte(text.size(), runs - 1);
    size_t position = 0;
    for (size_t i = 0; i < runs; ++i) {
        for (int k = 0; k < lengths[i] && position < text.size(); ++k) {
            runOfByte[position++] = i;
        }
    }
    auto adjustmentOf = [&adjustments](size_t i) {
        return i < adjustments.size() && adjustments[i] ? adjustments[i] : std::make_shared<Adjustments>();
    };
    int count = 0;
    for (size_t p = 0; p < text.size(); ++p) {
        const char c = text[p];
        if (c != '\r' && c != '\n') {
            ++count;
            continue;
        }
        // A return and the line feed after it end one paragraph together.
        int breakLength = 1;
        if (c == '\r' && p + 1 < text.size() && text[p + 1] == '\n') {
            breakLength = 2;
        }
        const size_t run = runOfByte[p];
        split.append(count + breakLength, sheets[run], adjustmentOf(run));
        count = 0;
        p += size_t(breakLength - 1);
    }
    if (count > 0) {
        const size_t run = runOfByte[text.size() - 1];
        split.append(count, sheets[run], adjustmentOf(run));
    }
    if (split.count() == 0) {
        split.append(0, sheets[0], adjustmentOf(0));
    }
}
