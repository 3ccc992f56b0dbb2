#pragma once
// One text seen both ways: the UTF-8 bytes that the text-layer model counts
// its caret, selection and runs in, and the UTF-16 units that Qt's text
// classes count in. Every conversion between the two goes through this map,
// and so do the steps over whole characters (grapheme clusters, as Qt finds
// them), so that no edit or caret move lands inside a character.
//
// The text is decoded strictly: a byte that does not begin a well-formed
// UTF-8 sequence stands for one U+FFFD of its own, so any byte string has a
// total map and the UTF-16 text has exactly one unit per such byte.

#include <QString>

#include <string>
#include <vector>

class TextOffsetMap {
public:
    TextOffsetMap();
    explicit TextOffsetMap(const std::string& utf8);

    // The decoded text.
    const QString& text() const { return m_text; }
    int byteCount() const { return static_cast<int>(m_unitOfByte.size()) - 1; }
    int unitCount() const { return static_cast<int>(m_byteOfUnit.size()) - 1; }

    // The unit where the character holding the byte starts; offsets outside
    // the text are clamped to 0 and the end.
    int unitFromByte(int byte) const;
    // The byte where the character holding the unit starts (the second unit
    // of a surrogate pair maps to the pair's first byte); clamped likewise.
    int byteFromUnit(int unit) const;
    // Whether the offset is the first byte of a character or the end.
    bool isCharacterStart(int byte) const;

    // The next grapheme cluster boundary after the byte (the end at the end),
    // and the previous one before it (0 at the start).
    int nextCharacter(int byte) const;
    int previousCharacter(int byte) const;

private:
    QString m_text;
    // Both hold one entry past the end, for the end offset itself.
    std::vector<int> m_unitOfByte;
    std::vector<int> m_byteOfUnit;
};
