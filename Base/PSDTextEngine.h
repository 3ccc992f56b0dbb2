#pragma once
// The text engine data of PSD text layers: a PostScript-like notation of
// nested dictionaries and arrays with UTF-16 strings, parsed into PTValue trees.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

// One node of parsed text engine data. Only the member that the kind names
// is filled; a copy is deep.
class PTValue {
public:
    enum Kind : int32_t { Empty = 0, String = 1, Dictionary = 2, Array = 3 };
    using Dict = std::map<std::string, PTValue>;
    using List = std::vector<PTValue>;

    int32_t kind = Empty;
    std::string string;
    Dict dictionary;
    List array;

    static PTValue makeString(const std::string& value);
    static PTValue makeDict(const Dict& value);
    static PTValue makeArray(const List& value);

    // Reads up to count space-terminated numbers of the text into out;
    // elements not reached keep their values.
    void toFloats(float* out, int count) const;
    // True exactly when the text is "true".
    bool toBool() const;

    // Deep equality, used by the tests of the trees' travel between processes.
    bool operator==(const PTValue& other) const = default;
};

// Parses one buffer of text engine data. The buffer is read, never kept.
class FMPSDTextEngineParser {
public:
    // Deeper nesting than this is refused: real engine data nests about ten levels.
    static constexpr int kMaxNestingDepth = 64;

    // Diagnostic lines go to log when one is given.
    explicit FMPSDTextEngineParser(std::ostream* log = nullptr) : m_log(log) {}

    // Parses the whole buffer. False when the data is malformed or truncated;
    // the root dictionary is then left empty and no text layer should be made.
    bool parseData(const uint8_t* data, size_t length);

    const PTValue::Dict& rootDictionary() const { return m_root; }
    size_t rootEntryCount() const { return m_root.size(); }
    const std::string& lastText() const { return m_lastText; }

    // Writes the parsed tree as indented text.
    void printParsedProperties(std::ostream& log) const;

    static void appendUtf16CodeUnitToUtf8(std::string& out, uint16_t unit);

private:
    struct Malformed {};

    void note(const std::string& line) const;
    uint8_t nextChar();
    uint16_t nextShort();
    void scanTillNextRealChar();
    int peekToNextRealChar();
    std::string scanNextWord();
    std::string scanToEndOfLine();
    PTValue scanSingleLineWithTag(const std::string& key);
    std::string parseTextTag();
    PTValue::Dict parseDictionaryWithName(const std::string& name, int depth);
    PTValue::List parseArrayWithName(const std::string& name, int depth);
    PTValue parseValue(const std::string& key, bool insideArrayElement, int depth);

    std::ostream* m_log = nullptr;
    const uint8_t* m_data = nullptr; // the caller's buffer, only during parseData
    size_t m_length = 0;
    size_t m_position = 0;
    std::string m_lastText;
    // The last word of the data when no blank followed it (such a word is not returned).
    std::string m_unterminatedTail;
    PTValue::Dict m_root;
};
