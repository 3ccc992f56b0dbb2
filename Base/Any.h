#pragma once
// The engine's structured value: nil, a boolean, a number, a string, a
// named array of values or a named table of keyed values, and the text
// syntax that reads and writes such values.
//
// The text syntax (files ending ".any"):
//
//   value   = "nil" | "true" | "false" | number | string | array | table
//   number  = an optional sign, digits with an optional fraction and an
//             optional exponent ("-1.5e3"); "inf", "-inf" and "nan" too
//   string  = text in double quotes; \" \\ \n \t \r are the only escapes
//   array   = [name] "(" [value {"," value} [","]] ")"
//   table   = [name] "{" [entry {("," | ";") entry} [("," | ";")]] "}"
//   entry   = key "=" value, key being a name or a string; a key given
//             twice keeps its last value
//   name    = a letter or "_", then letters, digits, "_" or "::"
//
// Whitespace separates tokens; "//" starts a comment to the end of the line
// and "/*" one up to "*/". Tables keep their keys in the order written.
// Values nest at most kMaxDepth deep, so that a hostile file cannot exhaust
// the stack. Every value read from text remembers its source and line, which
// the checks put in front of their messages.
//
// The verify operations raise Any::ParseError (derived from std::exception)
// with a readable message; whoever reads a value catches it at its boundary.
// parse and load catch it themselves and return false with the message.

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace G3D {

class Any {
public:
    enum Type {
        NIL,
        NUMBER,
        ARRAY,
        BOOLEAN,
        STRING,
        TABLE,
    };

    static constexpr int kMaxDepth = 200;

    class ParseError : public std::exception {
    public:
        explicit ParseError(std::string message) : m_message(std::move(message)) {}
        const char* what() const noexcept override { return m_message.c_str(); }
        const std::string& message() const { return m_message; }

    private:
        std::string m_message;
    };

    // A nil value.
    Any() = default;
    Any(double number);
    explicit Any(bool value);
    explicit Any(const std::string& text);
    explicit Any(const char* text) : Any(std::string(text ? text : "")) {}
    // An empty value of the given type with a name (the word written before
    // an array or a table).
    Any(Type type, const std::string& name);

    Type type() const { return m_type; }
    const std::string& name() const { return m_name; }
    // Elements of an array, entries of a table; 0 for any other type.
    int size() const;
    // Appends to an array; raises ParseError for any other type.
    void append(const Any& value);
    // Element i of an array; raises ParseError outside 0..size-1.
    const Any& operator[](int i) const;
    // The number held; raises ParseError for any other type.
    double number() const;
    // Raise ParseError for any other type.
    bool boolean() const;
    const std::string& string() const;

    // Tables. set replaces the value of a key already there, else appends.
    bool containsKey(const std::string& key) const;
    // Raises ParseError for a missing key or a value that is no table.
    const Any& operator[](const std::string& key) const;
    void set(const std::string& key, const Any& value);
    using Entry = std::pair<std::string, Any>;
    const std::vector<Entry>& table() const;

    // Where the value was read: the source given to parse and the line, 0
    // for a value made in memory.
    const std::string& source() const { return m_source; }
    int line() const { return m_line; }
    // "source:line: " for a value read from text, empty otherwise.
    std::string where() const;

    // Each raises ParseError, with where() in front, when its condition does
    // not hold.
    void verify(bool condition, const std::string& message) const;
    void verifyType(Type type) const;
    void verifyNameBeginsWith(const std::string& prefix) const;
    void verifySize(int size) const;

    // The text of one value; false, with one "\n"-ended line naming the
    // source and line appended to errors, when it is not well formed.
    static bool parse(const std::string& text, const std::string& source, Any& out, std::string& errors);
    static bool load(const std::string& path, Any& out, std::string& errors);
    // The value as text that parse reads back to an equal value.
    std::string unparse() const;
    // Writes the text through a ".temp" file moved into place; false with a
    // line appended to errors when the file could not be written.
    bool save(const std::string& path, std::string& errors) const;

    // Equal types, names, contents (tables in order); sources not compared.
    bool operator==(const Any& other) const;
    bool operator!=(const Any& other) const { return !(*this == other); }

private:
    friend class AnyTextReader;
    void unparse(std::string& out, int indent) const;

    Type m_type = NIL;
    std::string m_name;
    double m_number = 0.0;
    bool m_boolean = false;
    std::string m_string;
    std::vector<Any> m_elements;
    std::vector<Entry> m_entries;
    std::string m_source;
    int m_line = 0;
};

} // namespace G3D
