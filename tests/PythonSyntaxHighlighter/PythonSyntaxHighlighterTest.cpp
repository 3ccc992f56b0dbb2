// The Python highlighter: which style each run of a line takes, how
// triple-quoted strings carry across lines through the block state, and the
// search pass, including an expression that matches the empty string.

#include "PythonSyntaxHighlighter/pythonsyntaxhighlighter.h"

#include "../Support/Contrast.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <string>
#include <vector>

namespace PythonSyntaxHighlighterTestCases {

namespace {

// The style of each character of a block, by name ('.' for none), read back
// from the formats the highlighter left in the block's layout.
std::string styleString(const PythonSyntaxHighlighter& highlighter, const QTextBlock& block) {
    const char* const names[] = {"keyword", "operator", "builtins", "brace",   "string",  "stringlong", "comment",
                                 "special", "numbers",  "bugs",     "hackish", "except",  "private",    "bytes"};
    const char letters[] = "kobBslcSnghepy";
    std::string out(size_t(block.length() - 1), '.');
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        char letter = '?';
        if (range.format == highlighter.searchFormat())
            letter = '*';
        for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i)
            if (range.format == highlighter.styleFormat(QString::fromLatin1(names[i])))
                letter = letters[i];
        for (int c = range.start; c < range.start + range.length && c < int(out.size()); ++c)
            out[size_t(c)] = letter;
    }
    return out;
}

struct Highlighted {
    QTextDocument document;
    PythonSyntaxHighlighter* highlighter;
    explicit Highlighted(const QString& text) : highlighter(new PythonSyntaxHighlighter(&document)) { set(text); }
    // The first highlighting waits for the event loop; run it at once.
    void set(const QString& text) {
        document.setPlainText(text);
        highlighter->rehighlight();
    }
    std::string line(int i) const { return styleString(*highlighter, document.findBlockByNumber(i)); }
    int state(int i) const { return document.findBlockByNumber(i).userState(); }
};

} // namespace

TEST(PythonSyntaxHighlighter, EachRunTakesTheFirstRuleThatMatchesWhereItStarts) {
    // k keyword, o operator, b builtins, B brace, s string, l stringlong,
    // c comment, S special, n numbers, g bugs, h hackish, e except,
    // p private, y bytes, . none.
    const struct {
        const char* code;
        const char* styles;
    } cases[] = {
        {"elif x == 3.14:", "kkkk...oo.n.nnB"},
        {"with a as b:", "...........B"},
        {"open(f)", "bbbbB.B"},
        {"__import__", "hhhhhhhhhh"},
        {"self._x = _", "SSSS.pp.o.S"},
        {"? $", "g.g"},
        {"s = 'a#b' # c 'd'", "..o.sssss.ccccccc"},
        {"b'x' u\"y\" f'z'", "yyyy.ssss..sss"},
        {"0xffl 10L 1e-5", "nnnnn.nnn.nnnn"},
        {"a - b", "..o.."},
        {"@property", "Bbbbbbbbb"},
        {"except ValueError:", "kkkkkk.eeeeeeeeeeB"},
    };
    for (const auto& c : cases) {
        Highlighted h(QString::fromUtf8(c.code));
        EXPECT_EQ(h.line(0), c.styles) << c.code;
    }
    Highlighted h{QString()};
    EXPECT_EQ(h.highlighter->ruleCount(), 221);
}

TEST(PythonSyntaxHighlighter, TripleQuotedStringsCarryAcrossBlocks) {
    Highlighted h(QStringLiteral("x = \"\"\"doc\"\"\" + 1\n"
                                 "y = \"\"\"open\n"
                                 "inside # not a comment\n"
                                 "end\"\"\" ; z = '''again\n"
                                 "still"));
    EXPECT_EQ(h.line(0), "..o.lllllllll.o.n");
    EXPECT_EQ(h.state(0), 0);
    EXPECT_EQ(h.line(1), "..o.lllllll");
    EXPECT_EQ(h.state(1), 2);
    EXPECT_EQ(h.line(2), std::string(22, 'l'));
    EXPECT_EQ(h.state(2), 2);
    // The ''' pass runs first and takes the block: the closing """ before
    // it is left to the line rules.
    EXPECT_EQ(h.line(3).substr(0, 3), "...");
    EXPECT_EQ(h.line(3).substr(13), "llllllll");
    EXPECT_EQ(h.state(3), 1);
    EXPECT_EQ(h.line(4), "lllll");
    EXPECT_EQ(h.state(4), 1);
}

TEST(PythonSyntaxHighlighter, SearchMatchesOverrideAndAnEmptyMatchStillEnds) {
    Highlighted h{QString()};
    h.highlighter->SetSearchRegEx(QStringLiteral("ab"));
    h.set(QStringLiteral("ab = 'ab'"));
    EXPECT_EQ(h.line(0), "**.o.s**s");

    // "x*" matches the empty string at every position without an x.
    h.highlighter->SetSearchRegEx(QStringLiteral("x*"));
    h.set(QStringLiteral("a xx b"));
    EXPECT_EQ(h.line(0), "..**..");
}

TEST(PythonSyntaxHighlighter, EveryStyleReadsOnTheEditorsDarkGround) {
    // The script editor's text areas are #2c2c2c; a style with a ground of
    // its own is read against that.
    Highlighted h{QString()};
    for (const char* name : {"keyword", "operator", "builtins", "brace", "string", "stringlong", "comment", "special",
                             "numbers", "bugs", "hackish", "except", "private", "bytes"}) {
        const QTextCharFormat format = h.highlighter->styleFormat(QString::fromLatin1(name));
        ASSERT_TRUE(format.foreground().color().isValid()) << name;
        const QColor ground = format.background().style() == Qt::NoBrush ? QColor(0x2c, 0x2c, 0x2c)
                                                                         : format.background().color();
        EXPECT_GE(Contrast::ratio(format.foreground().color(), ground), 4.5) << name;
    }
}

} // namespace PythonSyntaxHighlighterTestCases
