#include "Plugins/USD/UsdaReader.h"

#include "Base/Matrix3.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <numbers>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <locale.h>

namespace fs = std::filesystem;

namespace {

// Thrown inside the parser only, caught at its boundary.
struct ParseError {
    std::string text;
};

// The heap bytes of a string beyond the object itself (short strings live
// inside it).
size_t heapBytes(const std::string& text) { return text.capacity() > 15 ? text.capacity() + 1 : 0; }

// A map entry's node: the tree links beside its key and value.
constexpr size_t kMapNodeBytes = 32;

// The memory the read layer keeps, counted as it is taken and bounded by
// kMaxLayerBytes: the parser and the composition of references share it.
class LayerBudget {
public:
    static std::string refusal() {
        return "reading it would keep more than " + std::to_string(UsdaReader::kMaxLayerBytes >> 20) +
               " MB of prims, properties and values";
    }
    bool fits(size_t bytes) const { return bytes <= UsdaReader::kMaxLayerBytes - m_kept; }
    // Counts bytes about to be kept; throws the refusal when they do not fit.
    void keep(size_t bytes) {
        if (!fits(bytes))
            throw ParseError{refusal()};
        m_kept += bytes;
    }
    void release(size_t bytes) { m_kept -= std::min(bytes, m_kept); }

private:
    size_t m_kept = 0;
};

// The work of one read, in steps (UsdaReader::kWorkPerByte says what a
// step is): charged before each loop whose count the file sets, so that a
// file past its limit is refused before the work is done.
class WorkMeter {
public:
    WorkMeter(size_t bytes, size_t done)
        : m_bytes(bytes), m_limit(UsdaReader::workLimit(bytes)), m_done(std::min(done, m_limit)) {}
    void charge(size_t steps) {
        if (steps > m_limit - m_done)
            throw ParseError{"the file asks for more work than its size allows: more than " + std::to_string(m_limit) +
                             " steps, " + std::to_string(UsdaReader::kWorkPerByte) + " for each of its " +
                             std::to_string(m_bytes) + " bytes and " + std::to_string(UsdaReader::kWorkFloor) +
                             " more"};
        m_done += steps;
    }
    // Characters of a path or name built or looked up.
    void chargeCharacters(size_t characters) { charge(1 + characters / UsdaReader::kCharactersPerStep); }
    size_t done() const { return m_done; }

private:
    size_t m_bytes;
    size_t m_limit;
    size_t m_done;
};

bool identifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '.' || c == '!';
}

class Parser {
public:
    Parser(const std::string& text, UsdaLayer& layer, LayerBudget& budget, WorkMeter& work)
        : m_text(text), m_layer(layer), m_budget(budget), m_work(work) {}

    void parseLayer() {
        if (m_text.compare(0, std::strlen(UsdaReader::kHeader), UsdaReader::kHeader) != 0)
            fail("the file does not start with \"#usda\"");
        m_pos = m_text.find('\n');
        if (m_pos == std::string::npos)
            m_pos = m_text.size();
        skipSpace();
        if (peek() == '(')
            parseMetadata(nullptr, &m_layerMetadata, 0);
        auto subLayers = m_layerMetadata.find("subLayers");
        if (subLayers != m_layerMetadata.end() && !subLayers->second.items.empty())
            fail("the layer is made of other files (subLayers), which are not followed");
        auto upAxis = m_layerMetadata.find("upAxis");
        if (upAxis != m_layerMetadata.end())
            m_layer.upAxis = upAxis->second.text;
        parsePrimBody(m_layer.root, 0, true);
    }

private:
    [[noreturn]] void fail(const std::string& what) {
        int line = 1;
        for (size_t i = 0; i < m_pos && i < m_text.size(); ++i)
            line += m_text[i] == '\n';
        throw ParseError{"line " + std::to_string(line) + ": " + what};
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }

    void skipSpace() {
        while (!atEnd()) {
            const char c = m_text[m_pos];
            if (c == '#') {
                while (!atEnd() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';') {
                ++m_pos;
            } else {
                break;
            }
        }
    }

    void expect(char c) {
        skipSpace();
        if (peek() != c)
            fail(std::string("expected '") + c + "'");
        ++m_pos;
    }

    std::string identifier() {
        m_work.charge(1);
        skipSpace();
        const size_t start = m_pos;
        while (!atEnd() && identifierChar(m_text[m_pos]))
            ++m_pos;
        if (start == m_pos)
            fail("expected a name");
        return m_text.substr(start, m_pos - start);
    }

    std::string quoted() {
        m_work.charge(1);
        skipSpace();
        const char quote = peek();
        if (quote != '"' && quote != '\'')
            fail("expected a string");
        const bool triple = m_text.compare(m_pos, 3, std::string(3, quote)) == 0;
        m_pos += triple ? 3 : 1;
        std::string out;
        while (true) {
            if (atEnd())
                fail("unterminated string");
            const char c = m_text[m_pos];
            if (triple ? m_text.compare(m_pos, 3, std::string(3, quote)) == 0 : c == quote) {
                m_pos += triple ? 3 : 1;
                return out;
            }
            if (!triple && c == '\n')
                fail("line end inside a string");
            if (c == '\\' && m_pos + 1 < m_text.size()) {
                const char next = m_text[m_pos + 1];
                out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
                m_pos += 2;
                continue;
            }
            out += c;
            ++m_pos;
        }
    }

    std::string delimited(char open, char close) {
        expect(open);
        // The line end is looked for only up to the close: a long line of
        // such values is read once, not once per value.
        const size_t end = m_text.find(close, m_pos);
        if (end == std::string::npos || std::memchr(m_text.data() + m_pos, '\n', end - m_pos) != nullptr)
            fail(std::string("unterminated '") + open + "'");
        std::string out = m_text.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        return out;
    }

    std::string asset() {
        skipSpace();
        if (m_text.compare(m_pos, 3, "@@@") == 0) {
            m_pos += 3;
            const size_t end = m_text.find("@@@", m_pos);
            if (end == std::string::npos)
                fail("unterminated asset path");
            std::string out = m_text.substr(m_pos, end - m_pos);
            m_pos = end + 3;
            return out;
        }
        return delimited('@', '@');
    }

    // Every value object kept costs far more than the text it came from:
    // what they keep is counted against the layer's bound, the room a list
    // grows into included.
    void addItem(UsdaValue& list, UsdaValue&& item) {
        const size_t before = list.items.capacity();
        keep(heapBytes(item.text) + (list.items.size() == before ? (before ? before : 1) * sizeof(UsdaValue) : 0));
        list.items.push_back(std::move(item));
    }
    void keep(size_t bytes) {
        if (!m_budget.fits(bytes))
            fail(LayerBudget::refusal());
        m_budget.keep(bytes);
    }
    // An array's numbers, counted as they grow; charged is what was counted
    // for them so far.
    void keepNumbers(const UsdaValue& array, size_t& charged) {
        const size_t now = array.numbers.bytes();
        if (now > charged)
            keep(now - charged);
        charged = now;
    }

    // Takes a number, or a tuple of numbers as wide as those before it, into
    // a compact array; false for anything else.
    bool absorb(UsdaValue& array, const UsdaValue& item) {
        if (item.kind == UsdaValue::Kind::Number) {
            if (array.width == 0)
                array.width = 1;
            if (array.width != 1)
                return false;
            array.numbers.push_back(item.number);
            return true;
        }
        if (item.kind != UsdaValue::Kind::List || item.items.empty())
            return false;
        for (const UsdaValue& n : item.items)
            if (n.kind != UsdaValue::Kind::Number)
                return false;
        if (array.width == 0)
            array.width = item.items.size();
        if (array.width != item.items.size())
            return false;
        for (const UsdaValue& n : item.items)
            array.numbers.push_back(n.number);
        // The tuple's own value objects are gone once it is taken in.
        m_budget.release(item.items.capacity() * sizeof(UsdaValue));
        return true;
    }

    static bool numberStart(char c) {
        return c == '-' || c == '+' || c == '.' || std::isdigit(static_cast<unsigned char>(c));
    }

    // The quick way for the bulk of an array: a plain number, or a tuple of
    // plain numbers as wide as those before it, read straight into the
    // array. False, with nothing read, for anything else.
    bool compactElement(UsdaValue& array) {
        const size_t start = m_pos;
        if (numberStart(peek())) {
            if (array.width > 1)
                return false;
            if (array.width == 0)
                reserveArray(array);
            array.width = 1;
            array.numbers.push_back(number());
            return true;
        }
        if (peek() != '(' || array.width == 1)
            return false;
        ++m_pos;
        double tuple[16];
        size_t count = 0;
        while (true) {
            skipSpace();
            if (count == 16 || !numberStart(peek())) {
                m_pos = start;
                return false;
            }
            tuple[count++] = number();
            skipSpace();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() != ')' || (array.width != 0 && array.width != count)) {
                m_pos = start;
                return false;
            }
            ++m_pos;
            break;
        }
        if (array.width == 0)
            reserveArray(array);
        array.width = count;
        for (size_t i = 0; i < count; ++i)
            array.numbers.push_back(tuple[i]);
        return true;
    }

    // An array of numbers holds no more numbers than there are commas in
    // its run of numeric text, plus one: room for that many at once, rather
    // than growing by doubling up to half again what it needs. The run ends
    // at the array's end or at the first text no number array holds (a
    // nested array, a string, a comment ...), so runs never overlap and a
    // string's commas reserve nothing.
    void reserveArray(UsdaValue& array) {
        const size_t end = std::min(m_text.find_first_of("[]\"'@<{#", m_pos), m_text.size());
        const size_t count =
            size_t(std::count(m_text.begin() + std::ptrdiff_t(m_pos), m_text.begin() + std::ptrdiff_t(end), ',')) + 1;
        // The room is counted once the element is in; it must fit first.
        if (!m_budget.fits(count * sizeof(float)))
            fail(LayerBudget::refusal());
        array.numbers.reserve(count);
    }

    // An array that turned out to hold more than numbers: its numbers become
    // value objects like the rest.
    void spread(UsdaValue& array) {
        m_work.charge(array.numbers.size());
        UsdaNumbers numbers = std::move(array.numbers);
        const size_t width = array.width;
        array.numbers = UsdaNumbers();
        array.width = 0;
        array.kind = UsdaValue::Kind::List;
        for (size_t i = 0; width > 0 && i + width <= numbers.size(); i += width) {
            UsdaValue item;
            if (width == 1) {
                item.kind = UsdaValue::Kind::Number;
                item.number = numbers[i];
            } else {
                item.kind = UsdaValue::Kind::List;
                for (size_t k = 0; k < width; ++k) {
                    UsdaValue n;
                    n.kind = UsdaValue::Kind::Number;
                    n.number = numbers[i + k];
                    addItem(item, std::move(n));
                }
            }
            addItem(array, std::move(item));
        }
    }

    UsdaValue value(int depth) {
        if (depth > UsdaReader::kMaxDepth)
            fail("values nest too deeply");
        m_work.charge(1);
        skipSpace();
        UsdaValue v;
        const char c = peek();
        if (c == '[') {
            // Arrays of numbers or of tuples of numbers stay compact.
            ++m_pos;
            v.kind = UsdaValue::Kind::Numbers;
            size_t charged = 0;
            skipSpace();
            while (peek() != ']') {
                const size_t rounded = m_roundedToWhole;
                if (v.kind != UsdaValue::Kind::Numbers || !compactElement(v)) {
                    UsdaValue item = value(depth + 1);
                    if (v.kind == UsdaValue::Kind::Numbers && !absorb(v, item)) {
                        // The numbers become value objects, counted as such.
                        m_budget.release(charged);
                        charged = 0;
                        spread(v);
                    }
                    if (v.kind == UsdaValue::Kind::List)
                        addItem(v, std::move(item));
                }
                if (v.kind == UsdaValue::Kind::Numbers) {
                    keepNumbers(v, charged);
                    if (m_roundedToWhole != rounded)
                        v.numbers.setRoundedToWhole();
                }
                skipSpace();
                if (peek() == ',') {
                    ++m_pos;
                    skipSpace();
                } else if (peek() != ']') {
                    fail("expected ',' or the end of a list");
                }
            }
            ++m_pos;
            if (v.kind == UsdaValue::Kind::Numbers && v.width == 0)
                v.kind = UsdaValue::Kind::List;
        } else if (c == '(') {
            ++m_pos;
            v.kind = UsdaValue::Kind::List;
            skipSpace();
            while (peek() != ')') {
                addItem(v, value(depth + 1));
                skipSpace();
                if (peek() == ',') {
                    ++m_pos;
                    skipSpace();
                } else if (peek() != ')') {
                    fail("expected ',' or the end of a list");
                }
            }
            ++m_pos;
        } else if (c == '{') {
            // Dictionaries and time samples: read through, kept as one value.
            ++m_pos;
            v.kind = UsdaValue::Kind::Dictionary;
            skipSpace();
            while (peek() != '}') {
                if (atEnd())
                    fail("unterminated dictionary");
                const char k = peek();
                if (k == '"' || k == '\'')
                    quoted();
                else if (k == '-' || k == '+' || std::isdigit(static_cast<unsigned char>(k)))
                    number();
                else {
                    identifier();
                    skipSpace();
                    if (m_text.compare(m_pos, 2, "[]") == 0)
                        m_pos += 2;
                    skipSpace();
                    if (peek() != '=' && peek() != ':')
                        identifier();
                }
                skipSpace();
                if (peek() != '=' && peek() != ':')
                    fail("expected '=' or ':' in a dictionary");
                ++m_pos;
                addItem(v, value(depth + 1));
                skipSpace();
                if (peek() == ',') {
                    ++m_pos;
                    skipSpace();
                }
            }
            ++m_pos;
        } else if (c == '"' || c == '\'') {
            v.kind = UsdaValue::Kind::String;
            v.text = quoted();
        } else if (c == '@') {
            v.kind = UsdaValue::Kind::Asset;
            v.text = asset();
            skipSpace();
            if (peek() == '<') {
                UsdaValue path;
                path.kind = UsdaValue::Kind::Path;
                path.text = delimited('<', '>');
                v.items.push_back(path);
            }
        } else if (c == '<') {
            v.kind = UsdaValue::Kind::Path;
            v.text = delimited('<', '>');
        } else if (c == '-' || c == '+' || c == '.' || std::isdigit(static_cast<unsigned char>(c))) {
            v.kind = UsdaValue::Kind::Number;
            v.number = number();
        } else {
            v.text = identifier();
            if (v.text == "None") {
                v.kind = UsdaValue::Kind::None;
            } else if (const int special = nonFinite(v.text)) {
                // Kept as what they are: whoever takes the value refuses it.
                v.kind = UsdaValue::Kind::Number;
                v.number = special > 0 ? HUGE_VAL : std::numeric_limits<double>::quiet_NaN();
            } else {
                v.kind = UsdaValue::Kind::Token;
            }
        }
        return v;
    }

    // A word that names an infinity (1) or not a number (-1), in any case as
    // the numbers themselves may be written ("-Inf"), or 0.
    static int nonFinite(const std::string& word) {
        const auto is = [&](const char* name) {
            return word.size() == std::strlen(name) && std::equal(word.begin(), word.end(), name, [](char a, char b) {
                       return std::tolower(static_cast<unsigned char>(a)) == b;
                   });
        };
        return is("inf") || is("infinity") ? 1 : is("nan") ? -1 : 0;
    }

    // Whether a number's text, as from_chars took it, is a whole number:
    // every digit right of the point, once the exponent has moved it, is 0.
    static bool wholeAsWritten(const char* first, const char* last) {
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        if (first != last && (*first == '-' || *first == '+'))
            ++first;
        const char* p = first;
        while (p != last && digit(*p))
            ++p;
        const long long integerDigits = p - first;
        const char* fraction = p;
        long long fractionDigits = 0;
        if (p != last && *p == '.') {
            fraction = ++p;
            while (p != last && digit(*p))
                ++p;
            fractionDigits = p - fraction;
        }
        long long exponent = 0;
        if (p != last && (*p == 'e' || *p == 'E')) {
            ++p;
            bool negative = false;
            if (p != last && (*p == '-' || *p == '+'))
                negative = *p++ == '-';
            for (; p != last && digit(*p); ++p)
                exponent = std::min(exponent * 10 + (*p - '0'), 1LL << 40);
            if (negative)
                exponent = -exponent;
        }
        const long long point = integerDigits + exponent;
        for (long long i = std::max(point, 0LL); i < integerDigits + fractionDigits; ++i)
            if ((i < integerDigits ? first[i] : fraction[i - integerDigits]) != '0')
                return false;
        return true;
    }

    // A number as written: "inf", "-inf" and "nan" as themselves, and one
    // beyond a double's range as an infinity (or zero, when too small), so
    // that no field takes it for another value. A number whose text is not
    // whole but whose double is (1e-400) is counted in m_roundedToWhole, so
    // that no count or index takes it.
    double number() {
        m_work.charge(1);
        skipSpace();
        size_t start = m_pos;
        if (peek() == '+')
            start = ++m_pos;
        bool plain = true;
        while (!atEnd() && (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '.' ||
                            m_text[m_pos] == '-' || m_text[m_pos] == '+')) {
            plain = plain && (std::isdigit(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '-');
            ++m_pos;
        }
        double out = 0.0;
        const char* first = m_text.data() + start;
        const char* last = m_text.data() + m_pos;
        const auto result = std::from_chars(first, last, out);
        if (result.ptr != last || (result.ec != std::errc() && result.ec != std::errc::result_out_of_range))
            fail("not a number");
        if (result.ec == std::errc::result_out_of_range)
            out = outOfRange(first, last);
        if (!plain && std::isfinite(out) && out == std::trunc(out) && !wholeAsWritten(first, last))
            ++m_roundedToWhole;
        return out;
    }

    // The value of a number too large or too small for a double: the
    // infinity or the zero with its sign, as strtod gives it in the C
    // locale (the program's own locale may write numbers otherwise).
    static double outOfRange(const char* first, const char* last) {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
        const std::string digits(first, last);
        return strtod_l(digits.c_str(), nullptr, c);
    }

    // "( key = value ... )" after a layer, prim or property.
    void parseMetadata(UsdaPrim* prim, std::map<std::string, UsdaValue>* into, int depth) {
        expect('(');
        skipSpace();
        while (peek() != ')') {
            if (atEnd())
                fail("unterminated metadata");
            if (peek() == '"' || peek() == '\'') {
                quoted();
                skipSpace();
                continue;
            }
            std::string key = identifier();
            if (key == "prepend" || key == "append" || key == "add" || key == "delete" || key == "reorder")
                key = identifier();
            expect('=');
            UsdaValue v = value(depth + 1);
            if (prim && (key == "references" || key == "payload" || key == "inherits" || key == "specializes"))
                takeReferences(*prim, key, v);
            if (into) {
                keep(kMapNodeBytes + sizeof(std::string) + sizeof(UsdaValue) + heapBytes(key));
                (*into)[key] = std::move(v);
            }
            skipSpace();
        }
        ++m_pos;
    }

    void takeReferences(UsdaPrim& prim, const std::string& key, const UsdaValue& v) {
        std::vector<const UsdaValue*> items;
        if (v.kind == UsdaValue::Kind::List)
            for (const UsdaValue& item : v.items)
                items.push_back(&item);
        else
            items.push_back(&v);
        for (const UsdaValue* item : items) {
            if (item->kind == UsdaValue::Kind::Asset && !item->text.empty())
                fail("the " + key + " to the file \"" + item->text +
                     "\" cannot be followed: only references within one file are read");
            std::string path = item->kind == UsdaValue::Kind::Path ? item->text
                               : !item->items.empty()              ? item->items.front().text
                                                                   : std::string();
            if (!path.empty()) {
                keep(sizeof(std::string) + heapBytes(path));
                prim.internalReferences.push_back(path);
            }
        }
    }

    void parsePrimBody(UsdaPrim& prim, int depth, bool top) {
        if (depth > UsdaReader::kMaxDepth)
            fail("prims nest too deeply");
        while (true) {
            skipSpace();
            if (atEnd()) {
                if (top)
                    return;
                fail("unterminated prim");
            }
            if (peek() == '}') {
                if (top)
                    fail("unexpected '}'");
                ++m_pos;
                return;
            }
            const size_t start = m_pos;
            const std::string word = identifier();
            if (word == "def" || word == "over" || word == "class") {
                parsePrim(prim, word, depth);
            } else if (top) {
                m_pos = start;
                fail("expected a prim");
            } else if (word == "variantSet" || word == "variants") {
                // Variants are not composed: their contents are skipped.
                skipSpace();
                if (peek() == '"')
                    quoted();
                expect('=');
                skipBlock();
            } else if (word == "reorder") {
                identifier();
                expect('=');
                value(depth);
            } else {
                m_pos = start;
                parseProperty(prim, depth);
            }
        }
    }

    void skipBlock() {
        expect('{');
        int level = 1;
        while (level > 0) {
            if (atEnd())
                fail("unterminated block");
            const char c = peek();
            if (c == '"' || c == '\'') {
                quoted();
                continue;
            }
            if (c == '#') {
                skipSpace();
                continue;
            }
            level += c == '{' ? 1 : c == '}' ? -1 : 0;
            if (level > UsdaReader::kMaxDepth)
                fail("blocks nest too deeply");
            ++m_pos;
        }
    }

    void parsePrim(UsdaPrim& parent, const std::string& specifier, int depth) {
        if (++m_primCount > UsdaReader::kMaxPrims)
            fail("the file holds more than " + std::to_string(UsdaReader::kMaxPrims) + " prims");
        auto prim = std::make_shared<UsdaPrim>();
        prim->specifier = specifier;
        skipSpace();
        if (peek() != '"')
            prim->typeName = identifier();
        prim->name = quoted();
        skipSpace();
        if (peek() == '(')
            parseMetadata(prim.get(), nullptr, depth);
        keep(sizeof(UsdaPrim) + 2 * sizeof(void*) + heapBytes(prim->name) + heapBytes(prim->typeName) +
             sizeof(std::shared_ptr<UsdaPrim>));
        expect('{');
        parsePrimBody(*prim, depth + 1, false);
        parent.children.push_back(prim);
    }

    void parseProperty(UsdaPrim& prim, int depth) {
        auto property = std::make_shared<UsdaProperty>();
        std::string word = identifier();
        while (word == "custom" || word == "uniform" || word == "varying" || word == "config" || word == "prepend" ||
               word == "append" || word == "add" || word == "delete")
            word = identifier();
        const bool relationship = word == "rel";
        if (!relationship) {
            property->typeName = word;
            if (m_text.compare(m_pos, 2, "[]") == 0) {
                property->typeName += "[]";
                m_pos += 2;
            }
        }
        std::string name = identifier();
        bool connection = false;
        bool samples = false;
        if (name.size() > 8 && name.compare(name.size() - 8, 8, ".connect") == 0) {
            name.resize(name.size() - 8);
            connection = true;
        } else if (name.size() > 12 && name.compare(name.size() - 12, 12, ".timeSamples") == 0) {
            name.resize(name.size() - 12);
            samples = true;
        }
        property->name = name;
        skipSpace();
        if (peek() == '=') {
            ++m_pos;
            UsdaValue v = value(depth);
            if (relationship || connection) {
                if (v.kind == UsdaValue::Kind::Path)
                    property->targets.push_back(v.text);
                for (const UsdaValue& item : v.items)
                    if (item.kind == UsdaValue::Kind::Path)
                        property->targets.push_back(item.text);
                // The list's values go; the paths stay.
                for (const std::string& target : property->targets)
                    keep(sizeof(std::string) + heapBytes(target));
            } else if (!samples) {
                property->value = std::move(v);
                property->hasValue = true;
            } else if (!v.items.empty()) {
                // A still model takes the first pose of an animated value.
                property->value = v.items.front();
                property->hasValue = true;
            }
        }
        skipSpace();
        if (peek() == '(')
            parseMetadata(nullptr, &property->metadata, depth);
        // A later line for the same name (the connection after the value)
        // adds to what was read.
        // Nothing shares a property while its file is read: it is updated in
        // place, at the cost of the new line alone.
        keep(sizeof(UsdaProperty) + 2 * sizeof(void*) + kMapNodeBytes + sizeof(std::string) +
             sizeof(std::shared_ptr<UsdaProperty>) + 2 * heapBytes(name) + heapBytes(property->typeName));
        auto found = prim.properties.find(name);
        if (found == prim.properties.end()) {
            prim.properties.emplace(name, std::move(property));
            return;
        }
        UsdaProperty& merged = *found->second;
        m_work.charge(property->targets.size() + property->metadata.size());
        if (property->hasValue) {
            merged.value = std::move(property->value);
            merged.hasValue = true;
            merged.typeName = std::move(property->typeName);
        }
        merged.targets.insert(merged.targets.end(), std::make_move_iterator(property->targets.begin()),
                              std::make_move_iterator(property->targets.end()));
        for (auto& [key, v] : property->metadata)
            merged.metadata[key] = std::move(v);
    }

    const std::string& m_text;
    UsdaLayer& m_layer;
    size_t m_pos = 0;
    size_t m_primCount = 0;
    LayerBudget& m_budget;
    WorkMeter& m_work;
    // Numbers read whose text is not whole although their double is.
    size_t m_roundedToWhole = 0;
    std::map<std::string, UsdaValue> m_layerMetadata;
};

// The prim at an absolute path under root ("/A/B"), or null.
template <typename Prim>
Prim* findPrim(Prim& root, const std::string& path) {
    if (path.empty() || path.front() != '/')
        return nullptr;
    // A property path names its prim.
    const std::string primPath = path.substr(0, path.find('.'));
    Prim* prim = &root;
    size_t start = 1;
    while (prim && start < primPath.size()) {
        size_t end = primPath.find('/', start);
        if (end == std::string::npos)
            end = primPath.size();
        const std::string name = primPath.substr(start, end - start);
        Prim* next = nullptr;
        for (const std::shared_ptr<UsdaPrim>& c : prim->children)
            if (c->name == name) {
                next = c.get();
                break;
            }
        prim = next;
        start = end + 1;
    }
    return prim == &root ? nullptr : prim;
}

// Finds prims by path through an index of each prim's children by name,
// built the first time the prim is passed: a path costs its names, however
// many children the prims on its way hold. A name given twice finds the
// first child of that name, as a scan in order would.
class PrimFinder {
public:
    explicit PrimFinder(WorkMeter& work) : m_work(work) {}

    UsdaPrim* child(const UsdaPrim& parent, std::string_view name) {
        m_work.chargeCharacters(name.size());
        auto [index, made] = m_index.try_emplace(&parent);
        if (made) {
            m_work.charge(parent.children.size());
            index->second.reserve(parent.children.size());
            for (const std::shared_ptr<UsdaPrim>& c : parent.children)
                index->second.try_emplace(std::string_view(c->name), c.get());
        }
        auto found = index->second.find(name);
        return found == index->second.end() ? nullptr : found->second;
    }

    // The prim at an absolute path ("/A/B", a property path naming its
    // prim), or null.
    UsdaPrim* find(const UsdaPrim& root, std::string_view path) {
        if (path.empty() || path.front() != '/')
            return nullptr;
        path = path.substr(0, path.find('.'));
        const UsdaPrim* prim = &root;
        UsdaPrim* found = nullptr;
        size_t start = 1;
        while (start < path.size()) {
            size_t end = path.find('/', start);
            if (end == std::string_view::npos)
                end = path.size();
            found = child(*prim, path.substr(start, end - start));
            if (!found)
                return nullptr;
            prim = found;
            start = end + 1;
        }
        return found;
    }

    // Children were added to the prim from position first on: an index made
    // already takes their names in, at the cost of the new children alone.
    void added(const UsdaPrim& parent, size_t first) {
        auto index = m_index.find(&parent);
        if (index == m_index.end())
            return;
        m_work.charge(parent.children.size() - std::min(first, parent.children.size()));
        for (size_t i = first; i < parent.children.size(); ++i)
            index->second.try_emplace(std::string_view(parent.children[i]->name), parent.children[i].get());
    }

private:
    WorkMeter& m_work;
    // Names point into the children's own names, which do not change.
    std::unordered_map<const UsdaPrim*, std::unordered_map<std::string_view, UsdaPrim*>> m_index;
};

// Takes in the contents of referenced prims of the same file: their
// properties where the prim has none of that name, their type when it has
// none, and their children. Each prim is composed once, before anything
// takes it in, and what it takes in is shared, not copied, so the work
// grows with the prims of the file. What the composed layer stands for (the
// tree a walk from the root visits, every shared subtree counted where it
// appears) is counted as it is composed and bounded.
class Composer {
public:
    Composer(UsdaLayer& layer, LayerBudget& budget, WorkMeter& work)
        : m_layer(layer), m_budget(budget), m_work(work), m_finder(work) {}

    void compose() { compose(m_layer.root, 0); }

private:
    struct State {
        bool composing = false;
        bool composed = false;
        // The longest chain of references that starts in the prim's subtree.
        int referenceHeight = 0;
        // Prims of the prim's expanded subtree, the prim included.
        size_t expanded = 0;
        // The characters of their paths below the prim's own.
        size_t pathCharacters = 0;
    };

    // Only references can take a file past the bound: the parser bounds the
    // prims the file holds itself.
    [[noreturn]] static void tooManyPrims() {
        throw ParseError{"references make more than " + std::to_string(UsdaReader::kMaxPrims) + " prims"};
    }

    [[noreturn]] static void referencesTooDeep() {
        throw ParseError{"references nest too deeply (more than " + std::to_string(UsdaReader::kMaxReferenceDepth) +
                         " prims referencing one another in a chain)"};
    }

    // level: the references followed to get here. Plain nesting leaves it.
    const State& compose(UsdaPrim& prim, int level) {
        State& state = m_states[&prim];
        if (state.composed)
            return state;
        // Reached again from inside itself: a prim that references one of
        // its own ancestors.
        if (state.composing)
            throw ParseError{"the prim \"" + prim.name + "\" takes itself in through its references"};
        if (level > UsdaReader::kMaxReferenceDepth)
            referencesTooDeep();
        state.composing = true;
        int height = 0;
        // A prim named again in the same prim's references adds nothing new:
        // it is taken in once.
        std::unordered_set<const UsdaPrim*> takenIn;
        size_t takenPrims = 0;
        for (const std::string& path : prim.internalReferences) {
            m_work.charge(1);
            UsdaPrim* target = m_finder.find(m_layer.root, path);
            if (!target)
                throw ParseError{"the reference <" + path + "> names no prim of the file"};
            if (target == &prim)
                throw ParseError{"the prim <" + path + "> references itself"};
            if (m_states[target].composing)
                throw ParseError{"the reference <" + path + "> leads back to a prim that references it"};
            if (!takenIn.insert(target).second)
                continue;
            const State& taken = compose(*target, level + 1);
            height = std::max(height, taken.referenceHeight + 1);
            // Counted, and refused, before anything is taken in: the target's
            // prims below it.
            takenPrims += taken.expanded - 1;
            if (takenPrims > UsdaReader::kMaxPrims)
                tooManyPrims();
            // Each property is looked at, taken or not: counted either way.
            m_propertiesLooked += target->properties.size();
            if (m_propertiesLooked > UsdaReader::kMaxReferencedProperties)
                throw ParseError{"references take in more than " +
                                 std::to_string(UsdaReader::kMaxReferencedProperties) +
                                 " properties, counted at every reference"};
            m_work.charge(target->properties.size() + target->children.size());
            for (const auto& [name, property] : target->properties)
                if (!prim.properties.contains(name)) {
                    m_budget.keep(kMapNodeBytes + sizeof(std::string) + sizeof(std::shared_ptr<UsdaProperty>) +
                                  heapBytes(name));
                    prim.properties.emplace(name, property);
                }
            if (prim.typeName.empty())
                prim.typeName = target->typeName;
            // The list grows as a vector does, to at least twice its room.
            const size_t room = prim.children.capacity();
            const size_t needed = prim.children.size() + target->children.size();
            if (needed > room)
                m_budget.keep((std::max(needed, 2 * room) - room) * sizeof(std::shared_ptr<UsdaPrim>));
            const size_t first = prim.children.size();
            prim.children.insert(prim.children.end(), target->children.begin(), target->children.end());
            m_finder.added(prim, first);
            m_referenced = m_referenced || !target->children.empty();
        }
        prim.internalReferences = std::vector<std::string>();
        // The root is no prim of the file: the bound counts the prims below it.
        const size_t self = &prim == &m_layer.root ? 0 : 1;
        size_t expanded = self;
        size_t pathCharacters = 0;
        m_work.charge(prim.children.size());
        for (size_t i = 0; i < prim.children.size(); ++i) {
            const State& child = compose(*prim.children[i], level);
            height = std::max(height, child.referenceHeight);
            expanded += child.expanded;
            if (expanded > UsdaReader::kMaxPrims)
                tooManyPrims();
            // Every prim of the child's subtree has "/" and the child's name
            // in its path.
            pathCharacters += child.pathCharacters + child.expanded * (prim.children[i]->name.size() + 1);
            if (pathCharacters > UsdaReader::kMaxPathCharacters)
                throw ParseError{std::string(m_referenced ? "references make the paths of the prims longer than "
                                                          : "the paths of the prims are longer than ") +
                                 std::to_string(UsdaReader::kMaxPathCharacters) + " characters in all"};
        }
        if (height > UsdaReader::kMaxReferenceDepth)
            referencesTooDeep();
        State& done = m_states[&prim];
        done.referenceHeight = height;
        done.expanded = expanded;
        done.pathCharacters = pathCharacters;
        done.composing = false;
        done.composed = true;
        return done;
    }

    UsdaLayer& m_layer;
    LayerBudget& m_budget;
    WorkMeter& m_work;
    PrimFinder m_finder;
    // Some prim took another's children in: the file's own prims no longer
    // account for all of the tree.
    bool m_referenced = false;
    size_t m_propertiesLooked = 0;
    // Node-based: a state stays where it is while others are added.
    std::unordered_map<const UsdaPrim*, State> m_states;
};

} // namespace

const UsdaProperty* UsdaPrim::property(const std::string& name) const {
    auto found = properties.find(name);
    return found == properties.end() ? nullptr : found->second.get();
}

const UsdaPrim* UsdaPrim::child(const std::string& name) const {
    for (const std::shared_ptr<UsdaPrim>& c : children)
        if (c->name == name)
            return c.get();
    return nullptr;
}

const UsdaPrim* UsdaLayer::find(const std::string& path) const { return findPrim(root, path); }

void UsdaNumbers::push_back(double value) {
    if (!m_wide && double(float(value)) == value) {
        m_floats.push_back(float(value));
        return;
    }
    if (!m_wide) {
        m_doubles.assign(m_floats.begin(), m_floats.end());
        m_floats = std::vector<float>();
        m_wide = true;
    }
    m_doubles.push_back(value);
}

void UsdaNumbers::reserve(size_t count) {
    if (m_wide)
        m_doubles.reserve(count);
    else
        m_floats.reserve(count);
}

bool UsdaReader::parse(const std::string& text, UsdaLayer& layer, std::string& errors) {
    if (text.compare(0, std::strlen(kCrateMagic), kCrateMagic) == 0) {
        errors += "This is a binary USD file (crate); only USD text files are read.\n";
        return false;
    }
    if (text.compare(0, 2, "PK") == 0) {
        errors += "This is a USD package (usdz); only USD text files are read.\n";
        return false;
    }
    std::string reason;
    try {
        LayerBudget budget;
        WorkMeter work(text.size(), 0);
        Parser(text, layer, budget, work).parseLayer();
        Composer(layer, budget, work).compose();
        layer.textBytes = text.size();
        layer.work = work.done();
        return true;
    } catch (const ParseError& error) {
        reason = error.text;
    } catch (const std::bad_alloc&) {
        reason = "there is not enough memory to hold it";
    } catch (const std::exception& error) {
        reason = error.what();
    }
    errors += "The USD text could not be read: " + reason + ".\n";
    layer.root = UsdaPrim();
    return false;
}

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

bool numbers(const UsdaValue& v, std::vector<double>& out, size_t count) {
    out.clear();
    if (v.kind != UsdaValue::Kind::List || v.items.size() != count)
        return false;
    for (const UsdaValue& item : v.items) {
        if (item.kind != UsdaValue::Kind::Number)
            return false;
        out.push_back(item.number);
    }
    return true;
}

G3D::Vector3 vector3(const UsdaValue& v, const G3D::Vector3& fallback) {
    std::vector<double> n;
    return numbers(v, n, 3) ? G3D::Vector3(float(n[0]), float(n[1]), float(n[2])) : fallback;
}

G3D::Matrix4 rotationAbout(int axis, double degrees) {
    const float c = float(std::cos(degrees * kRadiansPerDegree));
    const float s = float(std::sin(degrees * kRadiansPerDegree));
    G3D::Matrix4 m;
    const int a = (axis + 1) % 3;
    const int b = (axis + 2) % 3;
    m[a][a] = c;
    m[a][b] = -s;
    m[b][a] = s;
    m[b][b] = c;
    return m;
}

G3D::Matrix4 xformOp(const UsdaPrim& prim, std::string op) {
    static const std::string kInvert = "!invert!";
    static const std::string kOpPrefix = "xformOp:";
    bool invert = false;
    if (op.compare(0, kInvert.size(), kInvert) == 0) {
        invert = true;
        op.erase(0, kInvert.size());
    }
    G3D::Matrix4 m;
    // Only "xformOp:" attributes are operations; any other name moves nothing.
    if (op.compare(0, kOpPrefix.size(), kOpPrefix) != 0)
        return m;
    const UsdaProperty* property = prim.property(op);
    if (!property || !property->hasValue)
        return m;
    const UsdaValue& v = property->value;
    const size_t suffix = op.find(':', kOpPrefix.size());
    const std::string kind =
        op.substr(kOpPrefix.size(), suffix == std::string::npos ? std::string::npos : suffix - kOpPrefix.size());
    std::vector<double> n;
    if (kind == "transform") {
        if (v.kind == UsdaValue::Kind::List && v.items.size() == 4) {
            for (int r = 0; r < 4; ++r) {
                if (!numbers(v.items[r], n, 4))
                    return G3D::Matrix4();
                // USD's rows are our columns.
                for (int c = 0; c < 4; ++c)
                    m[c][r] = float(n[c]);
            }
        }
    } else if (kind == "translate") {
        m = G3D::Matrix4::translation(vector3(v, G3D::Vector3(0, 0, 0)));
    } else if (kind == "scale") {
        m = G3D::Matrix4::scale(vector3(v, G3D::Vector3(1, 1, 1)));
    } else if (kind == "rotateX" || kind == "rotateY" || kind == "rotateZ") {
        if (v.kind == UsdaValue::Kind::Number)
            m = rotationAbout(kind[6] - 'X', v.number);
    } else if (kind.size() == 9 && kind.compare(0, 6, "rotate") == 0) {
        // rotateXYZ turns about X first: the first letter acts first.
        const G3D::Vector3 angles = vector3(v, G3D::Vector3(0, 0, 0));
        const float a[3] = {angles.x, angles.y, angles.z};
        for (int i = 0; i < 3; ++i) {
            const int axis = kind[6 + i] - 'X';
            if (axis < 0 || axis > 2)
                return G3D::Matrix4();
            m = rotationAbout(axis, a[axis]) * m;
        }
    } else if (kind == "orient") {
        if (numbers(v, n, 4)) {
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2] + n[3] * n[3]);
            if (len > 0) {
                const double w = n[0] / len, x = n[1] / len, y = n[2] / len, z = n[3] / len;
                m = G3D::Matrix4(float(1 - 2 * (y * y + z * z)), float(2 * (x * y - w * z)), float(2 * (x * z + w * y)),
                                 0, float(2 * (x * y + w * z)), float(1 - 2 * (x * x + z * z)),
                                 float(2 * (y * z - w * x)), 0, float(2 * (x * z - w * y)), float(2 * (y * z + w * x)),
                                 float(1 - 2 * (x * x + y * y)), 0, 0, 0, 0, 1);
            }
        }
    }
    return invert ? m.inverse() : m;
}

struct Texturing {
    G3D::Color4 colour = G3D::Color4(0.18f, 0.18f, 0.18f, 1.0f);
    std::string texture;
    bool found = false;
};

// Texture files taken only from inside the file's folder. The folder is
// resolved once; a name that climbs out of it as written is turned away
// before the file system is asked, and each name is resolved once however
// many materials give it.
class TextureFolder {
public:
    TextureFolder(const std::string& folder, WorkMeter& work) : m_folder(folder), m_work(work) {}

    // The file of a texture name, or empty when it lies outside the folder.
    const std::string& file(const std::string& name) {
        static const std::string kNone;
        if (name.empty() || m_folder.empty() || name.size() > kMaxNameBytes || name.find('\0') != std::string::npos)
            return kNone;
        m_work.chargeCharacters(name.size());
        auto found = m_files.find(name);
        if (found != m_files.end())
            return found->second;
        if (m_files.size() >= UsdaReader::kMaxTextureNames)
            throw ParseError{"the file names more than " + std::to_string(UsdaReader::kMaxTextureNames) +
                             " texture files"};
        return m_files.emplace(name, resolve(name)).first->second;
    }

private:
    // Longer than any path the system can open.
    static constexpr size_t kMaxNameBytes = 4096;

    std::string resolve(const std::string& name) {
        fs::path folder = fs::path(m_folder).lexically_normal();
        if (folder.has_relative_path() && folder.filename().empty())
            folder = folder.parent_path();
        const fs::path inside = (folder / fs::path(name)).lexically_normal().lexically_relative(folder);
        if (inside.empty() || *inside.begin() == ".." || inside == ".")
            return std::string();
        std::error_code error;
        if (!m_resolved) {
            m_resolved = true;
            const fs::path base = fs::weakly_canonical(folder, error);
            m_base = base.string();
            m_baseFolders = size_t(std::distance(base.begin(), base.end()));
            if (error)
                m_base.clear();
        }
        if (m_base.empty())
            return std::string();
        // The file system walks the path from the root once for each folder
        // on the way.
        const size_t folders = m_baseFolders + size_t(std::distance(inside.begin(), inside.end()));
        m_work.charge(UsdaReader::kStepsPerTextureFile + UsdaReader::kStepsPerTextureFolder * folders * folders);
        // Links inside the folder may still lead out of it.
        const std::string path = fs::weakly_canonical(fs::path(m_base) / inside, error).string();
        const std::string base = m_base + "/";
        return !error && path.compare(0, base.size(), base) == 0 ? path : std::string();
    }

    std::string m_folder;
    WorkMeter& m_work;
    bool m_resolved = false;
    std::string m_base;
    size_t m_baseFolders = 0;
    std::unordered_map<std::string, std::string> m_files;
};

// An array of numbers of a mesh read in place: numbers of width 1, or
// tuples of width numbers.
struct NumbersView {
    const UsdaNumbers* numbers = nullptr;
    size_t width = 1;
    size_t size() const { return numbers ? numbers->size() / width : 0; }
    bool empty() const { return size() == 0; }
    int integer(size_t i) const { return int((*numbers)[i]); }
    float at(size_t i, size_t k) const { return float((*numbers)[i * width + k]); }
};

struct MeshShape;

// What a mesh prim gives, read and checked once however many places take it
// in; the arrays stay in the layer.
struct MeshSource {
    enum class Fault { None, Unreadable, Mismatched, NotWhole };
    Fault fault = Fault::None;
    // The points, counts and indices as checked, shared by the sources that
    // share those arrays.
    const MeshShape* shape = nullptr;
    NumbersView points, counts, indices;
    NumbersView normals, normalIndices;
    std::string normalMode;
    NumbersView st, stIndices;
    std::string stMode;
    bool leftHanded = false;
    bool sided = false;
    bool twoSided = false;
    size_t triangles = 0;
};

// The properties a mesh is read from. Prims that take a mesh in through
// references share these: one key for all of them.
constexpr const char* kMeshProperties[] = {
    "points",           "faceVertexCounts",         "faceVertexIndices", "normals",
    "primvars:normals", "primvars:normals:indices", "primvars:st",       "primvars:st:indices",
    "primvars:st0",     "primvars:st0:indices",     "primvars:UVMap",    "primvars:UVMap:indices",
    "primvars:uv",      "primvars:uv:indices",      "orientation",       "doubleSided"};
constexpr size_t kMeshPropertyCount = std::size(kMeshProperties);

// Whether points, counts and indices make a mesh, and its triangles.
struct MeshShape {
    MeshSource::Fault fault = MeshSource::Fault::None;
    // NotWhole: the property whose numbers are not whole numbers of int
    // range.
    const char* field = nullptr;
    size_t triangles = 0;
};

struct MeshKey {
    std::array<const UsdaProperty*, kMeshPropertyCount> properties{};
    // A mesh prim with none of those properties is a key of its own.
    const UsdaPrim* bare = nullptr;
    bool operator==(const MeshKey&) const = default;
};

struct MeshKeyHash {
    size_t operator()(const MeshKey& key) const {
        size_t h = std::hash<const UsdaPrim*>()(key.bare);
        for (const UsdaProperty* p : key.properties)
            h = h * 1000003u ^ std::hash<const UsdaProperty*>()(p);
        return h;
    }
};

// A number a field can take as a float without becoming another value.
bool representable(double n) { return std::isfinite(n) && std::fabs(n) <= double(std::numeric_limits<float>::max()); }

// Whether every number of a value (a number, a tuple, an array or lists of
// them) is representable.
bool representable(const UsdaValue& v) {
    if (v.kind == UsdaValue::Kind::Number)
        return representable(v.number);
    if (v.kind == UsdaValue::Kind::Numbers) {
        for (size_t i = 0; i < v.numbers.size(); ++i)
            if (!representable(v.numbers[i]))
                return false;
        return true;
    }
    if (v.kind == UsdaValue::Kind::List)
        for (const UsdaValue& item : v.items)
            if (!representable(item))
                return false;
    return true;
}

// A number read as another value would make another model (an index of
// nan read as 0, an invisible material, a collapsed mesh): the file is
// refused, naming where the number stands.
[[noreturn]] void refuseNumber(const std::string& prim, const std::string& field) {
    throw ParseError{"the prim " + prim +
                     " has a number that is infinite, not a number or beyond the range of a float in " + field};
}

// The prim a target names, without the property a target may add.
std::string primPathOf(const std::string& target) { return target.substr(0, target.find('.')); }

struct Builder {
    Builder(const UsdaLayer& layer, const std::string& folder, G3D::ArticulatedModel& model, std::string& errors,
            WorkMeter& work)
        : layer(layer), work(work), textures(folder, work), model(model), errors(errors), finder(work) {}

    const UsdaLayer& layer;
    WorkMeter& work;
    TextureFolder textures;
    G3D::ArticulatedModel& model;
    std::string& errors;
    PrimFinder finder;
    size_t vertices = 0;
    // Set once a bound of the model is reached: nothing more is added.
    bool full = false;
    std::map<const UsdaPrim*, std::shared_ptr<G3D::UniversalMaterial>> materials;
    // A mesh without a bound material has its own, the same wherever it is
    // taken in.
    std::unordered_map<const UsdaPrim*, std::shared_ptr<G3D::UniversalMaterial>> displayMaterials;

    // What the walk works out once per prim, not once per place it is taken
    // in: the local transform, the bound material, the mesh's arrays.
    // std::map nodes stay put: prims keep pointers to their transforms.
    struct Local {
        G3D::Matrix4 matrix;
        bool resets = false;
    };
    std::unordered_map<const UsdaPrim*, const Local*> locals;
    // Prims that take an order in through references share it and, mostly,
    // its operations: the transform is worked out once per order and set of
    // operation properties. What telling them apart and working them out
    // costs is counted against kMaxOperations.
    std::unordered_map<const UsdaProperty*, std::vector<std::string>> orderNames;
    std::map<std::pair<const UsdaProperty*, std::vector<const UsdaProperty*>>, Local> transforms;
    size_t operations = 0;
    // Operations whose numbers were checked, shared by the prims that take
    // them in.
    std::unordered_set<const UsdaProperty*> checkedOperations;
    // A bound material and the path that named it.
    struct Bound {
        const UsdaPrim* prim = nullptr;
        std::string path;
    };
    // Node-based: the walk holds pointers to what it found.
    std::unordered_map<const UsdaPrim*, Bound> bindings;
    std::unordered_map<MeshKey, MeshSource, MeshKeyHash> sources;
    // Node-based, as sources point at them.
    std::map<std::pair<std::array<const UsdaProperty*, 3>, const UsdaPrim*>, MeshShape> shapes;
    // Array properties checked, and whether their numbers are whole.
    std::unordered_map<const UsdaProperty*, bool> arrays;
    // A mesh whose points leave a float's range in one place leaves it in
    // every place of the same transform: decided once for each.
    std::set<std::pair<const MeshSource*, std::array<uint32_t, 16>>> outOfRange;

    // Meshes left out, each fault of each mesh said once, with the number of
    // places it was met.
    // NotWhole leaves the mesh out, PrimvarNotWhole only the primvar.
    enum class Fault { Unreadable, Mismatched, OutOfRange, NotWhole, PrimvarNotWhole };
    struct LeftOut {
        std::string path;
        Fault fault;
        std::string field;
        size_t times = 0;
    };
    std::vector<LeftOut> leftOut;
    std::map<std::pair<const void*, Fault>, size_t> leftOutIndex;

    // A fault of the points, counts or indices is one fault wherever those
    // arrays are taken; points out of range, one for each source.
    void leave(const MeshSource& source, Fault fault, const std::string& path) {
        const void* what = fault == Fault::OutOfRange ? static_cast<const void*>(&source) : source.shape;
        note(what, fault, path, source.shape && source.shape->field ? source.shape->field : "");
    }
    // what: the arrays, source or property the fault is one of.
    void note(const void* what, Fault fault, const std::string& path, const std::string& field) {
        auto [found, made] = leftOutIndex.try_emplace({what, fault}, leftOut.size());
        if (made)
            leftOut.push_back({path, fault, field, 0});
        ++leftOut[found->second].times;
    }

    void reportLeftOut() {
        for (const LeftOut& mesh : leftOut) {
            work.chargeCharacters(mesh.path.size());
            if (mesh.fault == Fault::NotWhole || mesh.fault == Fault::PrimvarNotWhole) {
                errors += "The mesh " + mesh.path +
                          " has a number that is not a whole number within the range of an int in " + mesh.field +
                          (mesh.fault == Fault::NotWhole ? "; it was left out" : "; that primvar was not taken");
                if (mesh.fault == Fault::NotWhole && mesh.times > 1)
                    errors += " in all " + std::to_string(mesh.times) + " places the file takes it in";
                errors += ".\n";
                continue;
            }
            const char* why = mesh.fault == Fault::Unreadable ? "has no readable points, face counts or indices"
                              : mesh.fault == Fault::Mismatched
                                  ? "has face counts or indices that do not match its points"
                                  : "has points that are infinite, not numbers or beyond "
                                    "the range of a float once moved into place";
            errors += "The mesh " + mesh.path + " " + why + "; it was left out";
            if (mesh.times > 1)
                errors += " in all " + std::to_string(mesh.times) + " places the file takes it in";
            errors += ".\n";
        }
    }

    std::shared_ptr<G3D::UniversalMaterial> material(const Bound* binding, const UsdaPrim& mesh,
                                                     const std::string& path) {
        const UsdaPrim* bound = binding ? binding->prim : nullptr;
        if (bound) {
            auto found = materials.find(bound);
            if (found != materials.end())
                return found->second;
        } else {
            auto found = displayMaterials.find(&mesh);
            if (found != displayMaterials.end())
                return found->second;
        }
        G3D::UniversalMaterial::Specification description;
        Texturing texturing;
        if (bound)
            readSurface(*bound, binding->path, texturing);
        if (!texturing.found)
            if (const UsdaProperty* display = mesh.property("primvars:displayColor")) {
                // An array of colours gives its first; a single colour itself.
                const UsdaValue& v = display->value;
                G3D::Vector3 c(0.18f, 0.18f, 0.18f);
                if (v.kind == UsdaValue::Kind::Numbers && v.width == 3 && v.numbers.size() >= 3) {
                    for (size_t i = 0; i < 3; ++i)
                        if (!representable(v.numbers[i]))
                            refuseNumber(path, "primvars:displayColor");
                    c = G3D::Vector3(float(v.numbers[0]), float(v.numbers[1]), float(v.numbers[2]));
                } else {
                    std::vector<double> n;
                    if (numbers(v, n, 3) && !representable(v))
                        refuseNumber(path, "primvars:displayColor");
                    c = vector3(v, c);
                }
                texturing.colour = G3D::Color4(c.x, c.y, c.z, 1.0f);
            }
        description.lambertianConstant = texturing.colour;
        description.lambertianFilename = texturing.texture;
        auto made = G3D::UniversalMaterial::create(bound ? bound->name : mesh.name + "_display", description);
        if (bound)
            materials[bound] = made;
        else
            displayMaterials[&mesh] = made;
        return made;
    }

    void readSurface(const UsdaPrim& material, const std::string& materialPath, Texturing& out) {
        const UsdaPrim* shader = nullptr;
        std::string shaderPath;
        if (const UsdaProperty* surface = material.property("outputs:surface"))
            if (!surface->targets.empty()) {
                shader = finder.find(layer.root, surface->targets.front());
                shaderPath = primPathOf(surface->targets.front());
            }
        work.charge(material.children.size());
        if (!shader)
            for (const std::shared_ptr<UsdaPrim>& child : material.children)
                if (const UsdaProperty* id = child->property("info:id"))
                    if (id->value.text == "UsdPreviewSurface") {
                        shader = child.get();
                        shaderPath = materialPath + "/" + child->name;
                    }
        if (!shader)
            return;
        out.found = true;
        if (const UsdaProperty* diffuse = shader->property("inputs:diffuseColor")) {
            if (diffuse->hasValue) {
                std::vector<double> n;
                if (numbers(diffuse->value, n, 3) && !representable(diffuse->value))
                    refuseNumber(shaderPath, "inputs:diffuseColor");
                const G3D::Vector3 c = vector3(diffuse->value, G3D::Vector3(out.colour.r, out.colour.g, out.colour.b));
                out.colour = G3D::Color4(c.x, c.y, c.z, out.colour.a);
            }
            if (!diffuse->targets.empty())
                if (const UsdaPrim* texture = finder.find(layer.root, diffuse->targets.front()))
                    if (const UsdaProperty* file = texture->property("inputs:file"))
                        out.texture = textures.file(file->value.text);
        }
        if (const UsdaProperty* opacity = shader->property("inputs:opacity"))
            if (opacity->hasValue && opacity->value.kind == UsdaValue::Kind::Number) {
                if (!representable(opacity->value.number))
                    refuseNumber(shaderPath, "inputs:opacity");
                out.colour.a = float(std::clamp(opacity->value.number, 0.0, 1.0));
            }
    }

    void countOperations(size_t count) {
        operations += count;
        if (operations > UsdaReader::kMaxOperations)
            throw ParseError{"the transforms of the prims come to more than " +
                             std::to_string(UsdaReader::kMaxOperations) + " operations"};
        work.charge(count);
    }

    // The names of the operation properties an order reads, each once.
    const std::vector<std::string>& namesOf(const UsdaProperty& order) {
        auto [found, made] = orderNames.try_emplace(&order);
        if (made) {
            static const std::string kInvert = "!invert!";
            countOperations(order.value.items.size());
            std::unordered_set<std::string_view> seen;
            for (const UsdaValue& op : order.value.items) {
                std::string_view name(op.text);
                if (name.compare(0, kInvert.size(), kInvert) == 0)
                    name.remove_prefix(kInvert.size());
                if (name.compare(0, 8, "xformOp:") == 0 && seen.insert(name).second)
                    found->second.emplace_back(name);
            }
        }
        return found->second;
    }

    const Local* localOf(const UsdaPrim& prim, const std::string& path) {
        const UsdaProperty* order = prim.property("xformOpOrder");
        if (!order)
            return nullptr;
        auto [known, first] = locals.try_emplace(&prim, nullptr);
        if (!first)
            return known->second;
        const std::vector<std::string>& names = namesOf(*order);
        countOperations(names.size());
        std::pair<const UsdaProperty*, std::vector<const UsdaProperty*>> key{order, {}};
        key.second.reserve(names.size());
        for (const std::string& name : names)
            key.second.push_back(prim.property(name));
        auto [found, made] = transforms.try_emplace(std::move(key));
        if (made) {
            countOperations(order->value.items.size());
            // An order may name one operation many times: each is read and
            // checked once, and only the products are per entry.
            std::unordered_map<std::string_view, G3D::Matrix4> matrices;
            for (const UsdaValue& op : order->value.items) {
                if (op.text == "!resetXformStack!") {
                    found->second.resets = true;
                    continue;
                }
                auto [matrix, fresh] = matrices.try_emplace(op.text);
                if (fresh) {
                    checkOperation(prim, op.text, path);
                    matrix->second = xformOp(prim, op.text);
                }
                found->second.matrix = found->second.matrix * matrix->second;
            }
        }
        known->second = &found->second;
        return known->second;
    }

    // The numbers of an operation the order names, checked once.
    void checkOperation(const UsdaPrim& prim, const std::string& op, const std::string& path) {
        static const std::string kInvert = "!invert!";
        const std::string name = op.compare(0, kInvert.size(), kInvert) == 0 ? op.substr(kInvert.size()) : op;
        if (name.compare(0, 8, "xformOp:") != 0)
            return;
        const UsdaProperty* property = prim.property(name);
        if (!property || !property->hasValue || !checkedOperations.insert(property).second)
            return;
        if (!representable(property->value))
            refuseNumber(path, name);
    }

    const Bound* bindingOf(const UsdaPrim& prim, const Bound* inherited) {
        const UsdaProperty* rel = prim.property("material:binding");
        if (!rel || rel->targets.empty())
            return inherited;
        auto [found, made] = bindings.try_emplace(&prim);
        if (made)
            found->second = Bound{finder.find(layer.root, rel->targets.front()), primPathOf(rel->targets.front())};
        return found->second.prim ? &found->second : inherited;
    }

    void walk(const UsdaPrim& prim, const G3D::Matrix4& parent, const Bound* binding, const std::string& path,
              int depth) {
        // Composed references nest prims below their own nesting.
        if (full || depth > UsdaReader::kMaxDepth * (UsdaReader::kMaxReferenceDepth + 1) || prim.specifier == "class")
            return;
        work.chargeCharacters(path.size());
        if (const UsdaProperty* visibility = prim.property("visibility"))
            if (visibility->value.text == "invisible")
                return;
        G3D::Matrix4 world = parent;
        if (const Local* local = localOf(prim, path))
            world = (local->resets ? G3D::Matrix4() : parent) * local->matrix;
        binding = bindingOf(prim, binding);
        if (prim.typeName == "Mesh")
            addMesh(prim, world, binding, path);
        for (const std::shared_ptr<UsdaPrim>& child : prim.children)
            walk(*child, world, binding, path + "/" + child->name, depth + 1);
    }

    // An empty array reads as a list without items.
    static bool emptyArray(const UsdaValue& v) { return v.kind == UsdaValue::Kind::List && v.items.empty(); }

    // An array of numbers of the given width, or an empty one; false for
    // anything else.
    static bool numbersOf(const UsdaProperty* property, size_t width, NumbersView& out) {
        out = NumbersView{nullptr, width};
        if (!property || !property->hasValue)
            return false;
        const UsdaValue& v = property->value;
        if (emptyArray(v))
            return true;
        if (v.kind != UsdaValue::Kind::Numbers || v.width != width)
            return false;
        out.numbers = &v.numbers;
        return true;
    }

    static std::string interpolation(const UsdaProperty* property) {
        auto found =
            property ? property->metadata.find("interpolation") : std::map<std::string, UsdaValue>::const_iterator();
        return property && found != property->metadata.end() ? found->second.text : std::string("vertex");
    }

    // The element of a primvar for one face corner, or -1 when the primvar
    // does not fit the mesh.
    static int element(const std::string& mode, size_t face, size_t corner, int point, size_t count,
                       const NumbersView& indices) {
        size_t i = mode == "faceVarying" ? corner : mode == "uniform" ? face : mode == "constant" ? 0 : size_t(point);
        if (!indices.empty()) {
            if (i >= indices.size())
                return -1;
            const int j = indices.integer(i);
            return j >= 0 && size_t(j) < count ? j : -1;
        }
        return i < count ? int(i) : -1;
    }

    // An array property's numbers, checked once however many meshes take it:
    // a number a float cannot hold refuses the file; true when every number
    // is a whole number of int range, as an index or a count must be.
    bool wholeNumbers(const UsdaProperty* property, const NumbersView& view, const std::string& path) {
        if (!property || !view.numbers)
            return true;
        auto [found, made] = arrays.try_emplace(property, true);
        if (made)
            work.charge(view.numbers->size());
        if (made)
            for (size_t i = 0; i < view.numbers->size(); ++i) {
                const double n = (*view.numbers)[i];
                if (!representable(n))
                    refuseNumber(path, property->name);
                found->second = found->second && n >= INT32_MIN && n <= INT32_MAX && n == std::trunc(n);
            }
        if (made && view.numbers->roundedToWhole())
            found->second = false;
        return found->second;
    }

    // A primvar's indices: taken when they are whole numbers of int range,
    // else the primvar does not fit the mesh and is not taken.
    void primvarIndices(const UsdaPrim& prim, const std::string& name, const std::string& path, NumbersView& values,
                        NumbersView& indices) {
        const UsdaProperty* property = prim.property(name);
        if (numbersOf(property, 1, indices) && !wholeNumbers(property, indices, path)) {
            values = NumbersView{nullptr, values.width};
            indices = NumbersView{};
            // Said once for the indices, however many meshes share them.
            note(property, Fault::PrimvarNotWhole, path, name);
        }
    }

    // Checked and read once per set of mesh properties, and the arrays once
    // however many sets share them; path is the first place the mesh is met,
    // named by a refusal.
    const MeshSource& sourceOf(const UsdaPrim& prim, const std::string& path) {
        work.charge(kMeshPropertyCount);
        MeshKey key;
        bool any = false;
        for (size_t i = 0; i < kMeshPropertyCount; ++i)
            any = (key.properties[i] = prim.property(kMeshProperties[i])) != nullptr || any;
        if (!any)
            key.bare = &prim;
        auto [found, made] = sources.try_emplace(key);
        MeshSource& source = found->second;
        if (!made)
            return source;
        // Points beyond a float leave the mesh out once moved into place;
        // the counts and indices are never taken for other numbers.
        const UsdaProperty* pointsProperty = prim.property("points");
        const UsdaProperty* countsProperty = prim.property("faceVertexCounts");
        const UsdaProperty* indicesProperty = prim.property("faceVertexIndices");
        const bool readable = numbersOf(pointsProperty, 3, source.points);
        const bool counted = numbersOf(countsProperty, 1, source.counts);
        const bool indexed = numbersOf(indicesProperty, 1, source.indices);
        const bool wholeCounts = wholeNumbers(countsProperty, source.counts, path);
        const bool wholeIndices = wholeNumbers(indicesProperty, source.indices, path);
        // A mesh with none of the arrays is a fault of its own.
        const bool none = !pointsProperty && !countsProperty && !indicesProperty;
        auto [shape, first] =
            shapes.try_emplace({{pointsProperty, countsProperty, indicesProperty}, none ? &prim : nullptr});
        source.shape = &shape->second;
        if (first) {
            if (!readable || !counted || !indexed) {
                shape->second.fault = MeshSource::Fault::Unreadable;
            } else if (!wholeCounts || !wholeIndices) {
                shape->second.fault = MeshSource::Fault::NotWhole;
                shape->second.field = wholeCounts ? "faceVertexIndices" : "faceVertexCounts";
            } else {
                validate(source, shape->second);
            }
        }
        source.fault = shape->second.fault;
        source.triangles = shape->second.triangles;
        if (source.fault != MeshSource::Fault::None)
            return source;
        const UsdaProperty* normalsProperty = prim.property("normals");
        if (!normalsProperty)
            normalsProperty = prim.property("primvars:normals");
        if (numbersOf(normalsProperty, 3, source.normals))
            wholeNumbers(normalsProperty, source.normals, path);
        if (normalsProperty && normalsProperty == prim.property("primvars:normals"))
            primvarIndices(prim, "primvars:normals:indices", path, source.normals, source.normalIndices);
        source.normalMode = interpolation(normalsProperty);

        const UsdaProperty* stProperty = nullptr;
        std::string stName;
        for (const char* name : {"primvars:st", "primvars:st0", "primvars:UVMap", "primvars:uv"})
            if ((stProperty = prim.property(name))) {
                stName = name;
                break;
            }
        if (numbersOf(stProperty, 2, source.st))
            wholeNumbers(stProperty, source.st, path);
        if (stProperty)
            primvarIndices(prim, stName + ":indices", path, source.st, source.stIndices);
        source.stMode = interpolation(stProperty);

        if (const UsdaProperty* orientation = prim.property("orientation"))
            source.leftHanded = orientation->value.text == "leftHanded";
        if (const UsdaProperty* sided = prim.property("doubleSided")) {
            if (sided->value.kind == UsdaValue::Kind::Number && !representable(sided->value.number))
                refuseNumber(path, "doubleSided");
            source.sided = true;
            source.twoSided = sided->value.kind == UsdaValue::Kind::Number && sided->value.number != 0;
        }
        return source;
    }

    // Every count is checked before any is used: none negative, none
    // reaching past the indices, all of them using every index.
    void validate(const MeshSource& source, MeshShape& shape) {
        const NumbersView& counts = source.counts;
        const NumbersView& indices = source.indices;
        // The counts are walked twice: checked, then their triangles added.
        work.charge(2 * counts.size() + indices.size());
        size_t corners = 0;
        bool valid = true;
        for (size_t f = 0; f < counts.size() && valid; ++f) {
            const int count = counts.integer(f);
            if (count < 0 || size_t(count) > indices.size() - corners)
                valid = false;
            else
                corners += size_t(count);
        }
        valid = valid && corners == indices.size();
        for (size_t i = 0; i < indices.size() && valid; ++i) {
            const int index = indices.integer(i);
            valid = index >= 0 && size_t(index) < source.points.size();
        }
        if (!valid) {
            shape.fault = MeshSource::Fault::Mismatched;
            return;
        }
        for (size_t f = 0; f < counts.size(); ++f) {
            const int count = counts.integer(f);
            shape.triangles += count >= 3 ? size_t(count - 2) : 0;
        }
    }

    static bool finite(const G3D::ArticulatedModel::Vertex& v) {
        return v.position.isFinite() && v.normal.isFinite() && std::isfinite(v.texCoord0.x) &&
               std::isfinite(v.texCoord0.y);
    }

    void addMesh(const UsdaPrim& prim, const G3D::Matrix4& world, const Bound* binding, const std::string& path) {
        const MeshSource& source = sourceOf(prim, path);
        if (source.fault != MeshSource::Fault::None) {
            leave(source,
                  source.fault == MeshSource::Fault::Unreadable ? Fault::Unreadable
                  : source.fault == MeshSource::Fault::NotWhole ? Fault::NotWhole
                                                                : Fault::Mismatched,
                  path);
            return;
        }
        const size_t triangles = source.triangles;
        if (triangles == 0)
            return;
        std::pair<const MeshSource*, std::array<uint32_t, 16>> placement{&source, {}};
        std::memcpy(placement.second.data(), &world[0][0], sizeof(placement.second));
        if (outOfRange.contains(placement)) {
            leave(source, Fault::OutOfRange, path);
            return;
        }
        if (model.meshArray().size() >= UsdaReader::kMaxMeshes) {
            errors += "The model has more than " + std::to_string(UsdaReader::kMaxMeshes) + " meshes; the mesh " +
                      path + " and those after it were left out.\n";
            full = true;
            return;
        }
        // Every vertex built counts, kept or not: a mesh left out costs its
        // building once per transform.
        if (triangles * 3 > UsdaReader::kMaxVertices - vertices) {
            errors += "The meshes of the model, kept or left out, have more than " +
                      std::to_string(UsdaReader::kMaxVertices) + " vertices; the mesh " + path +
                      " and those after it were left out.\n";
            full = true;
            return;
        }

        // The faces walked, each vertex built, checked and indexed, and each
        // triangle given its normal: all at every place the mesh is taken in.
        work.charge(source.counts.size() + 3 * (triangles * 3) + triangles);
        const G3D::Matrix4 normalMatrix = world.inverse().transpose();
        const bool leftHanded = source.leftHanded;
        G3D::Array<G3D::ArticulatedModel::Vertex> vertexArray;
        vertexArray.reserve(triangles * 3);
        auto vertex = [&](size_t face, size_t corner) {
            const int point = source.indices.integer(corner);
            G3D::ArticulatedModel::Vertex v;
            const size_t p = size_t(point);
            const G3D::Vector4 wp =
                world * G3D::Vector4(source.points.at(p, 0), source.points.at(p, 1), source.points.at(p, 2), 1.0f);
            v.position = G3D::Vector3(wp.x, wp.y, wp.z);
            const int n = element(source.normalMode, face, corner, point, source.normals.size(), source.normalIndices);
            if (n >= 0) {
                const size_t q = size_t(n);
                const G3D::Vector4 wn = normalMatrix * G3D::Vector4(source.normals.at(q, 0), source.normals.at(q, 1),
                                                                    source.normals.at(q, 2), 0.0f);
                // In double: a large normal matrix must not overflow the length.
                const double length = std::sqrt(double(wn.x) * wn.x + double(wn.y) * wn.y + double(wn.z) * wn.z);
                if (length > 0 && std::isfinite(length))
                    v.normal = G3D::Vector3(float(wn.x / length), float(wn.y / length), float(wn.z / length)) *
                               (leftHanded ? -1.0f : 1.0f);
            }
            const int t = element(source.stMode, face, corner, point, source.st.size(), source.stIndices);
            if (t >= 0)
                v.texCoord0 = G3D::Vector2(source.st.at(size_t(t), 0), 1.0f - source.st.at(size_t(t), 1));
            vertexArray.append(v);
        };
        size_t start = 0;
        for (size_t face = 0; face < source.counts.size(); ++face) {
            const size_t count = size_t(source.counts.integer(face));
            for (size_t k = 1; k + 1 < count; ++k) {
                vertex(face, start);
                vertex(face, start + (leftHanded ? k + 1 : k));
                vertex(face, start + (leftHanded ? k : k + 1));
            }
            start += count;
        }
        // Missing normals: the face's own.
        if (source.normals.empty())
            for (size_t i = 0; i + 2 < size_t(vertexArray.size()); i += 3) {
                const G3D::Vector3 n = G3D::ArticulatedModel::triangleNormal(
                    vertexArray[i].position, vertexArray[i + 1].position, vertexArray[i + 2].position);
                for (size_t k = 0; k < 3; ++k)
                    vertexArray[i + k].normal = n.isZero() ? G3D::Vector3(0, 1, 0) : n;
            }
        vertices += vertexArray.size();
        // Points beyond a float's range, read or made so by the transforms,
        // would give the stage infinite bounds.
        for (const G3D::ArticulatedModel::Vertex& v : vertexArray)
            if (!finite(v)) {
                outOfRange.insert(placement);
                leave(source, Fault::OutOfRange, path);
                return;
            }

        // The path names the mesh once; its part and geometry take the
        // prim's own name.
        G3D::ArticulatedModel::Part* part = model.addPart(prim.name);
        std::shared_ptr<G3D::ArticulatedModel::Geometry> geometry = model.addGeometry(prim.name);
        G3D::ArticulatedModel::Mesh* mesh = model.addMesh(path, part, geometry, material(binding, prim, path));
        if (source.sided)
            mesh->twoSided = source.twoSided;
        mesh->indexArray.reserve(vertexArray.size());
        for (int i = 0; i < vertexArray.size(); ++i)
            mesh->indexArray.append(i);
        geometry->vertexArray = std::move(vertexArray);
    }
};

} // namespace

G3D::Matrix4 UsdaReader::localTransform(const UsdaPrim& prim) {
    G3D::Matrix4 local;
    if (const UsdaProperty* order = prim.property("xformOpOrder"))
        for (const UsdaValue& op : order->value.items)
            if (op.text != "!resetXformStack!")
                local = local * xformOp(prim, op.text);
    return local;
}

namespace {

std::shared_ptr<G3D::ArticulatedModel> buildModel(const UsdaLayer& layer, const std::string& name,
                                                  const std::string& folder, std::string& errors, WorkMeter& work);
std::shared_ptr<G3D::ArticulatedModel> readTextFile(const std::string& path, std::string& errors, size_t* work);

} // namespace

std::shared_ptr<G3D::ArticulatedModel> UsdaReader::toModel(const UsdaLayer& layer, const std::string& name,
                                                           const std::string& folder, std::string& errors,
                                                           size_t* work) {
    WorkMeter meter(layer.textBytes, layer.work);
    struct Report {
        const WorkMeter& meter;
        size_t* work;
        ~Report() {
            if (work)
                *work = meter.done();
        }
    } report{meter, work};
    try {
        return buildModel(layer, name, folder, errors, meter);
    } catch (const ParseError& refusal) {
        errors += "The USD file could not be read: " + refusal.text + ".\n";
    } catch (const std::bad_alloc&) {
        errors += "The USD model could not be built: there is not enough memory to hold it.\n";
    } catch (const std::exception& error) {
        errors += std::string("The USD model could not be built: ") + error.what() + ".\n";
    }
    return nullptr;
}

namespace {

std::shared_ptr<G3D::ArticulatedModel> buildModel(const UsdaLayer& layer, const std::string& name,
                                                  const std::string& folder, std::string& errors, WorkMeter& work) {
    auto model = G3D::ArticulatedModel::createEmpty(name);
    G3D::Matrix4 up;
    // Our stage is Y-up: a Z-up file is turned upright.
    if (layer.upAxis == "Z")
        up = rotationAbout(0, -90.0);
    Builder builder{layer, folder, *model, errors, work};
    for (const std::shared_ptr<UsdaPrim>& prim : layer.root.children)
        builder.walk(*prim, up, nullptr, "/" + prim->name, 0);
    builder.reportLeftOut();
    if (model->meshArray().empty()) {
        errors += "The USD file holds no mesh this reader can take.\n";
        return nullptr;
    }
    // As the engine cleans what it reads: normals made where missing, bounds
    // computed; each geometry with its own meshes.
    model->cleanGeometries(G3D::ArticulatedModel::Geometry::CleanGeometrySettings());
    return model;
}

} // namespace

std::shared_ptr<G3D::ArticulatedModel> UsdaReader::readFile(const std::string& path, std::string& errors,
                                                            size_t* work) {
    try {
        return readTextFile(path, errors, work);
    } catch (const std::bad_alloc&) {
        errors += "The USD file \"" + path + "\" could not be read: there is not enough memory to hold it.\n";
    } catch (const std::exception& error) {
        errors += "The USD file \"" + path + "\" could not be read: " + error.what() + ".\n";
    }
    return nullptr;
}

namespace {

std::shared_ptr<G3D::ArticulatedModel> readTextFile(const std::string& path, std::string& errors, size_t* work) {
    std::error_code error;
    const uintmax_t size = fs::file_size(fs::path(path), error);
    if (error) {
        errors += "The USD file \"" + path + "\" could not be opened.\n";
        return nullptr;
    }
    if (size > UsdaReader::kMaxFileBytes) {
        errors += "The USD file \"" + path + "\" is larger than " + std::to_string(UsdaReader::kMaxFileBytes >> 20) +
                  " MB, the most a model read from USD text may take; it was not read.\n";
        return nullptr;
    }
    std::ifstream file(path, std::ios::binary);
    std::string text(size_t(size), '\0');
    if (!file.read(text.data(), std::streamsize(size))) {
        errors += "The USD file \"" + path + "\" could not be read.\n";
        return nullptr;
    }
    UsdaLayer layer;
    std::string lines;
    if (!UsdaReader::parse(text, layer, lines)) {
        errors += "\"" + path + "\": " + lines;
        return nullptr;
    }
    // The text is not needed once parsed.
    text = std::string();
    return UsdaReader::toModel(layer, fs::path(path).stem().string(), fs::path(path).parent_path().string(), errors,
                               work);
}

} // namespace
