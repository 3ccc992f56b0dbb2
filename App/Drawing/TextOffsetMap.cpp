/*
 * Decodes a UTF-8 string once, in the constructor, into UTF-16 text and two offset tables, one for
 * each direction. The conversions are then clamped table lookups, and the character steps turn a
 * byte into a unit, let Qt find the grapheme boundary in the decoded text and turn the result back
 * into a byte. The text and both tables must describe the same string, so they are filled
 * together, one code point at a time.
 */
#include "App/Drawing/TextOffsetMap.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The well-formed UTF-8 sequence at i (no overlong forms, no surrogates,
// nothing above U+10FFFF): its length and code point, or 0 when the byte
// does not begin one.
int decodeSequence(const std::string& s, size_t i, char32_t& codePoint) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only begin overlong forms, so two-byte leads start at C2. The narrowed
    // second-byte ranges below reject the remaining overlong forms (E0, F0), the surrogates (ED)
    // and values above U+10FFFF (F4).
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // Must come before any byte after the lead is read, since a sequence may be cut off by the end
    // of the string.
    if (i + size_t(length) > s.size())
        return 0;
    const unsigned char second = byte(i + 1);
    if (second < low || second > high)
        return 0;
    for (int k = 2; k < length; ++k) {
        if (!isContinuation(byte(i + size_t(k))))
            return 0;
    }
    // The mask keeps the lead's payload bits: 5, 4 or 3 for lengths 2, 3 and 4. E2 82 AC gives 2,
    // then 0x82, then 0x20AC.
    char32_t value = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k)
        value = (value << 6) | (byte(i + size_t(k)) & 0x3F);
    codePoint = value;
    return length;
}

} // namespace

// The single 0 is the end entry, so both counts are 0 and a lookup still has an element to return.
TextOffsetMap::TextOffsetMap() : m_unitOfByte(1, 0), m_byteOfUnit(1, 0) {}

TextOffsetMap::TextOffsetMap(const std::string& utf8) {
    m_unitOfByte.reserve(utf8.size() + 1);
    m_byteOfUnit.reserve(utf8.size() + 1);
    m_text.reserve(static_cast<qsizetype>(utf8.size()));
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t codePoint = 0;
        int length = decodeSequence(utf8, i, codePoint);
        if (length == 0) {
            // Only one byte is consumed, so decoding resumes at the very next one: a cut-off E2 82
            // becomes two replacement characters.
            codePoint = QChar::ReplacementCharacter;
            length = 1;
        }
        const int unit = static_cast<int>(m_text.size());
        for (int k = 0; k < length; ++k)
            m_unitOfByte.push_back(unit);
        // For "a" followed by the four-byte U+1F600, the unit table is 0 1 1 1 1 3 and the byte
        // table 0 1 1 5.
        const int units = QChar::requiresSurrogates(codePoint) ? 2 : 1;
        for (int k = 0; k < units; ++k)
            m_byteOfUnit.push_back(static_cast<int>(i));
        if (units == 2) {
            m_text.append(QChar(QChar::highSurrogate(codePoint)));
            m_text.append(QChar(QChar::lowSurrogate(codePoint)));
        } else {
            m_text.append(QChar(static_cast<char16_t>(codePoint)));
        }
        i += size_t(length);
    }
    m_unitOfByte.push_back(static_cast<int>(m_text.size()));
    m_byteOfUnit.push_back(static_cast<int>(utf8.size()));
}

int TextOffsetMap::unitFromByte(int byte) const {
    return m_unitOfByte[size_t(std::clamp(byte, 0, byteCount()))];
}

int TextOffsetMap::byteFromUnit(int unit) const {
    return m_byteOfUnit[size_t(std::clamp(unit, 0, unitCount()))];
}

bool TextOffsetMap::isCharacterStart(int byte) const {
    if (byte < 0 || byte > byteCount())
        return false;
    // The round trip lands on the start of the code point, so only a start maps to itself. With
    // the five bytes above, byte 3 goes to unit 1 and back to byte 1. A combining mark's first
    // byte counts as a start too.
    return byte == byteCount() || byteFromUnit(unitFromByte(byte)) == byte;
}

int TextOffsetMap::nextCharacter(int byte) const {
    const int unit = unitFromByte(byte);
    if (unit >= unitCount())
        return byteCount();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
    finder.setPosition(unit);
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? byteCount() : byteFromUnit(static_cast<int>(next));
}

int TextOffsetMap::previousCharacter(int byte) const {
    // A byte inside a character steps back to that character's start.
    byte = std::clamp(byte, 0, byteCount());
    const int unit = unitFromByte(byte);
    // This returns the code point's start, which may still lie within a grapheme cluster.
    if (byteFromUnit(unit) != byte)
        return byteFromUnit(unit);
    if (unit <= 0)
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
    finder.setPosition(unit);
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? 0 : byteFromUnit(static_cast<int>(previous));
}
