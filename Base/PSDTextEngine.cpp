/*
 * Turns a buffer of text engine data into a tree of PTValue nodes by recursive descent. parseData
 * puts a cursor at the start and reads the root dictionary; for each key parseValue peeks at the
 * first character of the value and hands over to the dictionary, array, text or single-line
 * reader, and the first two call parseValue again for their own entries. All of them move the one
 * shared m_position, so each has to leave it just behind what it consumed. Broken data is reported
 * by throwing Malformed, which parseData turns into false and an empty root.
 */
#include "Base/PSDTextEngine.h"

#include <cstdlib>
#include <ostream>

// PTValue

PTValue PTValue::makeString(const std::string& value) {
    PTValue v;
    v.kind = String;
    v.string = value;
    return v;
}

PTValue PTValue::makeDict(const Dict& value) {
    PTValue v;
    v.kind = Dictionary;
    v.dictionary = value;
    return v;
}

PTValue PTValue::makeArray(const List& value) {
    PTValue v;
    v.kind = Array;
    v.array = value;
    return v;
}

// Gathers digits, minus signs and points until a space ends the number, and skips other
// characters, so the brackets of an array that was kept as a string do no harm: with count 2, "[
// 0.5 -1 ]" gives 0.5 and -1.
void PTValue::toFloats(float* out, int count) const {
    int stored = 0;
    std::string number;
    for (char c : string) {
        if (stored >= count) {
            return;
        }
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            number += c;
        } else if (c == ' ') {
            // Without this test each extra space would store a 0, which is what atof makes of an
            // empty string.
            if (!number.empty()) {
                out[stored++] = static_cast<float>(std::atof(number.c_str()));
                number.clear();
            }
        }
    }
}

bool PTValue::toBool() const { return string == "true"; }

// FMPSDTextEngineParser

namespace {

bool isBlank(uint8_t c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

bool endsWith(const std::string& s, const char* suffix) {
    const std::string tail(suffix);
    // The size is compared first because the unsigned difference would wrap for a string shorter
    // than the suffix.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A carriage return counts as a blank, so a line cut at its line feed also loses the "\r" of a
// "\r\n" ending. An all-blank string comes back empty: the first loop moves begin up to end and
// the second does not run.
std::string trimmed(const std::string& s) {
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && isBlank(static_cast<uint8_t>(s[begin]))) {
        ++begin;
    }
    while (end > begin && isBlank(static_cast<uint8_t>(s[end - 1]))) {
        --end;
    }
    return s.substr(begin, end - begin);
}

// Keys whose values are UTF-16 texts in parentheses.
bool isTextKey(const std::string& key) {
    return key == "/Text" || key == "/Name" || key == "/NoStart" || key == "/NoEnd";
}

const char* const kDictionaryOpen = "<<";
const char* const kDictionaryClose = ">>";

} // namespace

bool FMPSDTextEngineParser::parseData(const uint8_t* data, size_t length) {
    m_data = data;
    // A null buffer counts as an empty one: the first scanNextWord then finds no "<<" and the
    // parse fails like that of truncated data.
    m_length = data ? length : 0;
    m_position = 0;
    m_unterminatedTail.clear();
    m_root.clear();
    bool ok = true;
    try {
        m_root = parseDictionaryWithName("Base", 0);
    } catch (const Malformed&) {
        m_root.clear();
        ok = false;
    }
    // Dropped after success and after Malformed alike, since the caller may free its buffer once
    // the call returns.
    m_data = nullptr;
    m_length = 0;
    return ok;
}

uint8_t FMPSDTextEngineParser::nextChar() {
    if (m_position >= m_length) {
        throw Malformed();
    }
    return m_data[m_position++];
}

uint16_t FMPSDTextEngineParser::nextShort() {
    // The second test covers a position past the end, where the unsigned difference would wrap to
    // a huge number.
    if (m_length - m_position < 2 || m_position > m_length) {
        throw Malformed();
    }
    // High byte first: the bytes FE FF give 0xFEFF, the mark parseTextTag expects.
    const uint16_t value = static_cast<uint16_t>((m_data[m_position] << 8) | m_data[m_position + 1]);
    m_position += 2;
    return value;
}

void FMPSDTextEngineParser::scanTillNextRealChar() {
    while (m_position < m_length && isBlank(m_data[m_position])) {
        ++m_position;
    }
    if (m_position >= m_length) {
        throw Malformed(); // the data ended while blanks were skipped
    }
}

// Looks ahead with a copy of the cursor, so the value's own reader still starts right behind the
// key. The end of the data is -1, which no byte can be.
int FMPSDTextEngineParser::peekToNextRealChar() {
    size_t p = m_position;
    while (p < m_length && isBlank(m_data[p])) {
        ++p;
    }
    if (p >= m_length) {
        note("ran off the end in peekToNextRealChar");
        return -1;
    }
    return m_data[p];
}

// An empty result means that the data ended, as a word that was found has at least one character.
// This includes a last word with no blank behind it, which is put into m_unterminatedTail instead.
std::string FMPSDTextEngineParser::scanNextWord() {
    while (m_position < m_length && isBlank(m_data[m_position])) {
        ++m_position;
    }
    if (m_position >= m_length) {
        note("running off the end! at " + std::to_string(m_position) + " of " + std::to_string(m_length));
        return std::string();
    }
    const size_t begin = m_position;
    while (m_position < m_length && !isBlank(m_data[m_position])) {
        ++m_position;
    }
    const std::string word(reinterpret_cast<const char*>(m_data + begin), m_position - begin);
    if (m_position >= m_length) {
        note("We're done!");
        m_unterminatedTail = word;
        return std::string();
    }
    // Exactly one blank is consumed, which leaves the cursor on the "(" of a text that directly
    // follows its key.
    ++m_position; // the blank that ends the word
    return word;
}

// The end of the data also ends a line, so the result may be empty but Malformed is not thrown
// here.
std::string FMPSDTextEngineParser::scanToEndOfLine() {
    const size_t begin = m_position;
    while (m_position < m_length && m_data[m_position] != '\n') {
        ++m_position;
    }
    const std::string line(reinterpret_cast<const char*>(m_data + begin), m_position - begin);
    if (m_position < m_length) {
        ++m_position; // the line feed
    }
    return trimmed(line);
}

PTValue FMPSDTextEngineParser::scanSingleLineWithTag(const std::string& key) {
    if (isTextKey(key)) {
        return PTValue::makeString(parseTextTag());
    }
    return PTValue::makeString(trimmed(scanToEndOfLine()));
}

// Writes one to three bytes by the size of the unit: 0x00E9 becomes C3 A9 and 0x20AC becomes E2 82
// AC.
void FMPSDTextEngineParser::appendUtf16CodeUnitToUtf8(std::string& out, uint16_t unit) {
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

std::string FMPSDTextEngineParser::parseTextTag() {
    // No blanks are skipped here: the parenthesis must be the very next byte, and the byte order
    // mark must follow it.
    if (nextChar() != '(' || nextShort() != 0xFEFF) {
        throw Malformed();
    }
    std::string text;
    for (;;) {
        // Ends only at a closing parenthesis: data that ends inside a text throws.
        const uint16_t unit = nextShort();
        // A carriage return directly before the closing parenthesis ends the text and is not part
        // of it; any other one is kept. The parenthesis is a single byte, so it is looked at on
        // its own and not as half of a unit.
        if (unit == 0x000D) {
            if (m_position < m_length && m_data[m_position] == ')') {
                ++m_position;
                break;
            }
            text += '\r';
        } else if (unit == 0x005C) {
            // The escaped character is one byte, not two: 00 5C 28 stands for "(". Reading a whole
            // unit here would shift every later unit by one byte.
            text += static_cast<char>(nextChar()); // an escaped "(", ")" or backslash
        } else if (unit == 0x290A) {
            // The closing parenthesis is a single byte too, so without a carriage return before
            // it, it is read together with the line feed, 29 0A, as one unit.
            break; // ")" and a line feed
        } else {
            appendUtf16CodeUnitToUtf8(text, unit);
        }
    }
    m_lastText = text;
    return text;
}

PTValue FMPSDTextEngineParser::parseValue(const std::string& key, bool insideArrayElement, int depth) {
    const int next = peekToNextRealChar();
    if (next < 0) {
        throw Malformed(); // a key without a value at the end of the data
    }
    // One "<" is enough to choose the dictionary reader, which then insists on the whole word
    // "<<"; a value such as "<a" therefore fails the parse and does not become a string.
    if (next == '<') {
        return PTValue::makeDict(parseDictionaryWithName(key, depth + 1));
    }
    // The key decides whether a bracket opens a list, and it still has its slash here. "/FontSet
    // [" is read as an array, while "/Values [ 0 1 ]" stays the string "[ 0 1 ]", which toFloats
    // can read. Inside an array element only keys ending in "Array" open one.
    const bool opensArray = insideArrayElement
                                ? endsWith(key, "Array")
                                : (endsWith(key, "/Children") || endsWith(key, "Set") || endsWith(key, "Array"));
    if (next == '[' && opensArray) {
        return PTValue::makeArray(parseArrayWithName(key, depth + 1));
    }
    return scanSingleLineWithTag(key);
}

PTValue::Dict FMPSDTextEngineParser::parseDictionaryWithName(const std::string&, int depth) {
    // The limit bounds the recursion, and with it the stack that hostile or broken data can use:
    // depth 64 is still read, 65 throws.
    if (depth > kMaxNestingDepth || scanNextWord() != kDictionaryOpen) {
        throw Malformed();
    }
    PTValue::Dict entries;
    for (;;) {
        const std::string key = scanNextWord();
        if (key == kDictionaryClose) {
            return entries;
        }
        if (key.empty()) {
            // The end of the data. Only the outermost dictionary may end so,
            // and only when its closing word was the last of the data.
            if (depth == 0 && m_unterminatedTail == kDictionaryClose) {
                return entries;
            }
            throw Malformed();
        }
        if (key[0] != '/') {
            throw Malformed();
        }
        // The slash is cut off the stored name. When a key occurs twice in one dictionary, the
        // later value replaces the earlier one.
        entries[key.substr(1)] = parseValue(key, false, depth);
    }
}

PTValue::List FMPSDTextEngineParser::parseArrayWithName(const std::string&, int depth) {
    if (depth > kMaxNestingDepth) {
        throw Malformed();
    }
    scanTillNextRealChar();
    if (nextChar() != '[') {
        throw Malformed();
    }
    PTValue::List elements;
    // Takes the rest of the opening line whatever it holds, so for an array of dictionaries the
    // first "<<" has to stand on a later line.
    const std::string rest = scanToEndOfLine();
    if (rest == "]") {
        return elements;
    }
    if (!rest.empty() && rest.back() == ']') {
        // Inline: every piece that a space ends is one element.
        const std::string items = rest.substr(0, rest.size() - 1);
        // For "[ 3 5 ]" the trimmed rest is "3 5 ]" and items is "3 5 ", which gives the elements
        // "3" and "5". They stay strings; nothing is converted here.
        size_t begin = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i] == ' ') {
                elements.push_back(PTValue::makeString(items.substr(begin, i - begin)));
                begin = i + 1;
            }
        }
        return elements;
    }
    // An array of dictionaries, one "<< ... >>" per element.
    if (scanNextWord() != kDictionaryOpen) {
        throw Malformed();
    }
    // One dictionary is reused for all elements: it is filled key by key, copied into the list at
    // ">>" and cleared for the next.
    PTValue::Dict element;
    for (;;) {
        const std::string key = scanNextWord();
        if (key == "]") {
            return elements; // the element being read is dropped
        }
        if (key.empty()) {
            throw Malformed(); // the data ended inside the array
        }
        if (key == kDictionaryClose) {
            // An element without entries is not stored, so an index in the list can be lower than
            // the element's place in the data.
            if (!element.empty()) {
                elements.push_back(PTValue::makeDict(element));
                element.clear();
            }
            const std::string following = scanNextWord();
            if (following == "]") {
                return elements;
            }
            if (following != kDictionaryOpen) {
                throw Malformed();
            }
            continue;
        }
        if (key[0] != '/') {
            throw Malformed();
        }
        element[key.substr(1)] = parseValue(key, true, depth);
    }
}

namespace {

// Each level indents its children by four more spaces. The recursion goes as deep as the tree,
// which the parser keeps within its nesting limit.
void printPTValue(std::ostream& log, const PTValue& value, int indent) {
    const std::string pad(static_cast<size_t>(indent), ' ');
    switch (value.kind) {
    case PTValue::Array:
        log << pad << "ARRAY (" << value.array.size() << "):" << '\n';
        for (size_t i = 0; i < value.array.size(); ++i) {
            log << pad << "  [" << i << "] =>" << '\n';
            printPTValue(log, value.array[i], indent + 4);
        }
        break;
    case PTValue::Dictionary:
        log << pad << "DICT:" << '\n';
        for (const auto& [key, child] : value.dictionary) {
            log << pad << "  key: " << key << " =>" << '\n';
            printPTValue(log, child, indent + 4);
        }
        break;
    case PTValue::String: log << pad << "STRING: '" << value.string << "'" << '\n'; break;
    default: log << pad << "EMPTY" << '\n'; break;
    }
}

} // namespace

void FMPSDTextEngineParser::note(const std::string& line) const {
    if (m_log)
        *m_log << line << '\n';
}

void FMPSDTextEngineParser::printParsedProperties(std::ostream& log) const {
    // The map is sorted by key, so the output does not follow the order of the data.
    for (const auto& [key, value] : m_root) {
        log << "=== " << key << " ===" << '\n';
        printPTValue(log, value, 1);
    }
}
