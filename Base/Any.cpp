#include "Base/Any.h"

#include "Base/SaveFile.h"
#include "Base/StringUtils.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace G3D {

namespace {

const char* typeName(Any::Type type) {
    switch (type) {
    case Any::NIL: return "nil";
    case Any::NUMBER: return "number";
    case Any::ARRAY: return "array";
    case Any::BOOLEAN: return "boolean";
    case Any::STRING: return "string";
    case Any::TABLE: return "table";
    }
    return "unknown";
}

bool nameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

void quote(const std::string& text, std::string& out) {
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    out += '"';
}

bool plainKey(const std::string& key) {
    if (key.empty() || !nameStart(key[0]) || key == "nil" || key == "true" || key == "false" || key == "inf" ||
        key == "nan")
        return false;
    for (char c : key)
        if (!nameChar(c))
            return false;
    return true;
}

} // namespace

// Reads one value from text; raises Any::ParseError with the source and
// line of the offending token.
class AnyTextReader {
public:
    AnyTextReader(const std::string& text, const std::string& source) : m_text(text), m_source(source) {}

    Any readDocument() {
        Any value = readValue(0);
        skipSpace();
        if (m_pos < m_text.size())
            fail("Unexpected text after the value");
        return value;
    }

private:
    [[noreturn]] void fail(const std::string& message) const {
        throw Any::ParseError(m_source + ":" + std::to_string(m_line) + ": " + message);
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    void advance() {
        if (m_text[m_pos] == '\n')
            ++m_line;
        ++m_pos;
    }

    void skipSpace() {
        while (!atEnd()) {
            const char c = peek();
            if (std::isspace(static_cast<unsigned char>(c))) {
                advance();
            } else if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/') {
                while (!atEnd() && peek() != '\n')
                    advance();
            } else if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '*') {
                const int startLine = m_line;
                advance();
                advance();
                while (!atEnd() && !(peek() == '*' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/'))
                    advance();
                if (atEnd()) {
                    m_line = startLine;
                    fail("Unterminated comment");
                }
                advance();
                advance();
            } else {
                return;
            }
        }
    }

    std::string readName() {
        std::string name;
        while (!atEnd()) {
            if (nameChar(peek())) {
                name += peek();
                advance();
            } else if (peek() == ':' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == ':' &&
                       m_pos + 2 < m_text.size() && nameStart(m_text[m_pos + 2])) {
                name += "::";
                advance();
                advance();
            } else {
                break;
            }
        }
        return name;
    }

    std::string readString() {
        advance(); // the opening quote
        std::string text;
        while (true) {
            if (atEnd())
                fail("Unterminated string");
            const char c = peek();
            if (c == '"') {
                advance();
                return text;
            }
            if (c == '\\') {
                advance();
                if (atEnd())
                    fail("Unterminated string");
                switch (peek()) {
                case '"': text += '"'; break;
                case '\\': text += '\\'; break;
                case 'n': text += '\n'; break;
                case 't': text += '\t'; break;
                case 'r': text += '\r'; break;
                default: fail(std::string("Unknown escape \\") + peek() + " in a string");
                }
                advance();
                continue;
            }
            text += c;
            advance();
        }
    }

    double readNumber() {
        const size_t start = m_pos;
        if (peek() == '-' || peek() == '+')
            advance();
        if (m_text.compare(m_pos, 3, "inf") == 0 && !(m_pos + 3 < m_text.size() && nameChar(m_text[m_pos + 3]))) {
            m_pos += 3;
            return m_text[start] == '-' ? -INFINITY : INFINITY;
        }
        size_t digits = 0;
        while (std::isdigit(static_cast<unsigned char>(peek()))) {
            advance();
            ++digits;
        }
        if (peek() == '.') {
            advance();
            while (std::isdigit(static_cast<unsigned char>(peek()))) {
                advance();
                ++digits;
            }
        }
        if (digits == 0) {
            m_pos = start;
            fail("Expected a value");
        }
        if (peek() == 'e' || peek() == 'E') {
            advance();
            if (peek() == '-' || peek() == '+')
                advance();
            if (!std::isdigit(static_cast<unsigned char>(peek())))
                fail("Malformed number exponent");
            while (std::isdigit(static_cast<unsigned char>(peek())))
                advance();
        }
        if (nameChar(peek()))
            fail("Malformed number");
        return std::strtod(m_text.substr(start, m_pos - start).c_str(), nullptr);
    }

    Any located(Any value, int line) const {
        value.m_source = m_source;
        value.m_line = line;
        return value;
    }

    Any readValue(int depth) {
        if (depth > Any::kMaxDepth)
            fail("Values nested more than " + std::to_string(Any::kMaxDepth) + " deep");
        skipSpace();
        if (atEnd())
            fail("Expected a value, found the end of the text");
        const int line = m_line;
        const char c = peek();
        if (c == '"')
            return located(Any(readString()), line);
        if (c == '-' || c == '+' || c == '.' || std::isdigit(static_cast<unsigned char>(c)))
            return located(Any(readNumber()), line);
        std::string name;
        if (nameStart(c)) {
            name = readName();
            if (name == "nil")
                return located(Any(), line);
            if (name == "true" || name == "false")
                return located(Any(name == "true"), line);
            if (name == "inf")
                return located(Any(double(INFINITY)), line);
            if (name == "nan")
                return located(Any(double(NAN)), line);
            skipSpace();
        }
        if (peek() == '(')
            return readArray(name, line, depth);
        if (peek() == '{')
            return readTable(name, line, depth);
        if (!name.empty())
            fail("Expected \"(\" or \"{\" after " + name);
        fail(std::string("Unexpected character '") + c + "'");
    }

    Any readArray(const std::string& name, int line, int depth) {
        Any array = located(Any(Any::ARRAY, name), line);
        advance();
        while (true) {
            skipSpace();
            if (peek() == ')') {
                advance();
                return array;
            }
            array.m_elements.push_back(readValue(depth + 1));
            skipSpace();
            if (peek() == ',') {
                advance();
            } else if (peek() != ')') {
                if (atEnd())
                    fail("Unterminated array");
                fail("Expected \",\" or \")\" in an array");
            }
        }
    }

    Any readTable(const std::string& name, int line, int depth) {
        Any table = located(Any(Any::TABLE, name), line);
        advance();
        while (true) {
            skipSpace();
            if (peek() == '}') {
                advance();
                return table;
            }
            std::string key;
            if (peek() == '"')
                key = readString();
            else if (nameStart(peek()))
                key = readName();
            else if (atEnd())
                fail("Unterminated table");
            else
                fail("Expected a key in a table");
            skipSpace();
            if (peek() != '=')
                fail("Expected \"=\" after the key " + key);
            advance();
            table.set(key, readValue(depth + 1));
            skipSpace();
            if (peek() == ',' || peek() == ';') {
                advance();
            } else if (peek() != '}') {
                if (atEnd())
                    fail("Unterminated table");
                fail("Expected \",\", \";\" or \"}\" in a table");
            }
        }
    }

    const std::string& m_text;
    const std::string& m_source;
    size_t m_pos = 0;
    int m_line = 1;
};

Any::Any(double number) : m_type(NUMBER), m_number(number) {}

Any::Any(bool value) : m_type(BOOLEAN), m_boolean(value) {}

Any::Any(const std::string& text) : m_type(STRING), m_string(text) {}

Any::Any(Type type, const std::string& name) : m_type(type), m_name(name) {}

int Any::size() const {
    if (m_type == ARRAY)
        return static_cast<int>(m_elements.size());
    if (m_type == TABLE)
        return static_cast<int>(m_entries.size());
    return 0;
}

void Any::append(const Any& value) {
    verifyType(ARRAY);
    m_elements.push_back(value);
}

const Any& Any::operator[](int i) const {
    verifyType(ARRAY);
    verify(i >= 0 && i < size(), format("Index %d out of bounds for an array of %d elements", i, size()));
    return m_elements[static_cast<size_t>(i)];
}

double Any::number() const {
    verifyType(NUMBER);
    return m_number;
}

bool Any::boolean() const {
    verifyType(BOOLEAN);
    return m_boolean;
}

const std::string& Any::string() const {
    verifyType(STRING);
    return m_string;
}

bool Any::containsKey(const std::string& key) const {
    if (m_type != TABLE)
        return false;
    for (const Entry& entry : m_entries)
        if (entry.first == key)
            return true;
    return false;
}

const Any& Any::operator[](const std::string& key) const {
    verifyType(TABLE);
    for (const Entry& entry : m_entries)
        if (entry.first == key)
            return entry.second;
    verify(false, "Missing key \"" + key + "\"");
    return *this;
}

void Any::set(const std::string& key, const Any& value) {
    verifyType(TABLE);
    for (Entry& entry : m_entries)
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    m_entries.emplace_back(key, value);
}

const std::vector<Any::Entry>& Any::table() const {
    verifyType(TABLE);
    return m_entries;
}

std::string Any::where() const {
    if (m_line <= 0)
        return std::string();
    return m_source + ":" + std::to_string(m_line) + ": ";
}

void Any::verify(bool condition, const std::string& message) const {
    if (!condition)
        throw ParseError(where() + message);
}

void Any::verifyType(Type type) const {
    verify(m_type == type, format("Expected a value of type %s, found %s", typeName(type), typeName(m_type)));
}

void Any::verifyNameBeginsWith(const std::string& prefix) const {
    verify(beginsWith(m_name, prefix), "Name must begin with " + prefix);
}

void Any::verifySize(int expected) const {
    verify(size() == expected, format("Expected %d elements, found %d", expected, size()));
}

bool Any::parse(const std::string& text, const std::string& source, Any& out, std::string& errors) {
    try {
        out = AnyTextReader(text, source).readDocument();
        return true;
    } catch (const ParseError& e) {
        errors += e.message() + "\n";
        return false;
    }
}

bool Any::load(const std::string& path, Any& out, std::string& errors) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        errors += "Cannot open \"" + path + "\".\n";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return parse(text, path, out, errors);
}

void Any::unparse(std::string& out, int indent) const {
    const std::string pad(static_cast<size_t>(indent) * 4, ' ');
    switch (m_type) {
    case NIL: out += "nil"; return;
    case BOOLEAN: out += m_boolean ? "true" : "false"; return;
    case NUMBER:
        if (std::isnan(m_number))
            out += "nan";
        else if (std::isinf(m_number))
            out += m_number < 0 ? "-inf" : "inf";
        else
            out += format("%.17g", m_number);
        return;
    case STRING: quote(m_string, out); return;
    case ARRAY:
        out += m_name + "(";
        for (size_t i = 0; i < m_elements.size(); ++i) {
            if (i)
                out += ", ";
            m_elements[i].unparse(out, indent);
        }
        out += ")";
        return;
    case TABLE:
        out += m_name.empty() ? "{" : m_name + " {";
        if (m_entries.empty()) {
            out += "}";
            return;
        }
        out += "\n";
        for (const Entry& entry : m_entries) {
            out += pad + "    ";
            if (plainKey(entry.first))
                out += entry.first;
            else
                quote(entry.first, out);
            out += " = ";
            entry.second.unparse(out, indent + 1);
            out += ",\n";
        }
        out += pad + "}";
        return;
    }
}

std::string Any::unparse() const {
    std::string out;
    unparse(out, 0);
    return out;
}

bool Any::save(const std::string& path, std::string& errors) const {
    const std::string text = unparse() + "\n";
    SaveFile file(path);
    file.write(text.data(), static_cast<int64>(text.size()));
    if (file.commit() != SaveFile::Result::Saved) {
        errors += "Cannot write \"" + path + "\"" +
                  (file.failureReason().empty() ? std::string() : ": " + file.failureReason()) + ".\n";
        return false;
    }
    return true;
}

bool Any::operator==(const Any& other) const {
    if (m_type != other.m_type || m_name != other.m_name)
        return false;
    switch (m_type) {
    case NIL: return true;
    case BOOLEAN: return m_boolean == other.m_boolean;
    case NUMBER: return m_number == other.m_number || (std::isnan(m_number) && std::isnan(other.m_number));
    case STRING: return m_string == other.m_string;
    case ARRAY: return m_elements == other.m_elements;
    case TABLE: return m_entries == other.m_entries;
    }
    return false;
}

} // namespace G3D
