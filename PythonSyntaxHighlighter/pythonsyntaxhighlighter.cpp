/*
 * Colours each block in three passes, where a later pass paints over an earlier one. The
 * constructor fills the style table and then builds the ordered rules from the word lists and some
 * fixed patterns. highlightBlock scans the line with those rules, hands the text to matchMultiline
 * for triple-quoted strings, and last paints the matches of the search expression. The block state
 * links the blocks: a run reads what the block before stored and stores its own, so a long string
 * goes on across lines.
 */
#include "PythonSyntaxHighlighter/pythonsyntaxhighlighter.h"

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QList>
#include <QRegExp>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace {

// Length of both triple quotes. Their patterns are literal text, so a match has exactly this
// length.
const int kDelimiterLength = 3;

} // namespace

struct PythonSyntaxHighlighterData {
    // A highlighting rule: a pattern, the capture it colours and the format.
    struct Rule {
        // The pattern is compiled once here and reused for each block. QRegExp remembers its last
        // match, which highlightBlock reads through pos and cap right after indexIn.
        Rule(const QString& pattern, int index, const QTextCharFormat& ruleFormat)
            : patternText(pattern), expression(pattern, Qt::CaseSensitive, QRegExp::RegExp), captureIndex(index),
              format(ruleFormat) {}

        QString patternText;
        QRegExp expression;
        int captureIndex = 0;
        QTextCharFormat format;
    };

    QStringList keywordList;
    // Operators and braces are regular expression fragments, not plain words, so an entry with a
    // special character such as + or ( carries its own backslashes.
    QStringList operatorList;
    QStringList braceList;
    QStringList builtinList;
    QStringList exceptionList;
    QString searchText;
    QTextCharFormat searchFormat;
    QHash<QString, QTextCharFormat> styleFormats;
    QList<Rule> rules;
    QRegExp tripleSingleQuotes;
    QRegExp tripleDoubleQuotes;

    QTextCharFormat style(const QString& name) const { return styleFormats.value(name); }
};

// Modifiers are looked for as substrings, ignoring case, so "bold italic" sets both and a text
// with none of the three words leaves the font alone. An empty background leaves that property
// unset, so the editor's ground shows through.
QTextCharFormat PythonSyntaxHighlighter::getTextCharFormat(const QString& colour, const QString& modifiers,
                                                           const QString& background) {
    QTextCharFormat format;
    format.setForeground(QBrush(QColor::fromString(colour), Qt::SolidPattern));
    if (!background.isEmpty())
        format.setBackground(QBrush(QColor::fromString(background), Qt::SolidPattern));
    if (modifiers.contains(QLatin1String("bold"), Qt::CaseInsensitive))
        format.setFontWeight(700);
    if (modifiers.contains(QLatin1String("italic"), Qt::CaseInsensitive))
        format.setFontItalic(true);
    if (modifiers.contains(QLatin1String("underline"), Qt::CaseInsensitive))
        format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    return format;
}

PythonSyntaxHighlighter::PythonSyntaxHighlighter(QTextDocument* parent)
    : QSyntaxHighlighter(parent), m_data(std::make_unique<PythonSyntaxHighlighterData>()) {
    PythonSyntaxHighlighterData& d = *m_data;
    d.keywordList = {"and",    "assert", "break", "class", "continue", "def",  "del",    "elif",
                     "else",   "except", "exec",  "finally", "for",    "from", "global", "if",
                     "import", "in",     "is",    "lambda",  "not",    "or",   "pass",   "raise",
                     "return", "try",    "while", "yield",   "None",   "True", "False"};
    // A short operator may stand before a longer one that starts with it: "==" is then painted as
    // two "=" matches, one per step, and looks the same because all operators share one style.
    d.operatorList = {"=",   "==", "!=", "<",   "<=",  ">", ">=", "\\+", "-",
                      "\\*", "/",  "//", "%",   "\\*\\*", "\\+=", "-=", "\\*=", "/=", "%=",
                      "\\^", "\\|", "&", "~",   ">>",  "<<"};
    d.braceList = {":", ";", ",", "@", "{", "}", "\\(", "\\)", "\\[", "\\]"};
    d.builtinList = {"abs",        "divmod",    "input",      "open",     "staticmethod", "all",      "enumerate",
                     "int",        "ord",       "str",        "any",      "eval",         "isinstance", "pow",
                     "sum",        "basestring", "execfile",  "issubclass", "print",      "super",    "bin",
                     "file",       "iter",      "property",   "tuple",    "bool",         "filter",   "len",
                     "range",      "type",      "bytearray",  "float",    "list",         "raw_input", "unichr",
                     "callable",   "format",    "locals",     "reduce",   "unicode",      "chr",      "frozenset",
                     "long",       "reload",    "vars",       "classmethod", "getattr",   "map",      "repr",
                     "xrange",     "cmp",       "globals",    "max",      "reversed",     "zip",      "compile",
                     "hasattr",    "memoryview", "round",     "__import__", "complex",    "hash",     "min",
                     "set",        "apply",     "delattr",    "help",     "next",         "setattr",  "buffer",
                     "dict",       "hex",       "object",     "slice",    "coerce",       "dir",      "id",
                     "oct",        "sorted",    "intern"};
    d.exceptionList = {"BaseException", "SystemExit", "KeyboardInterrupt", "GeneratorExit", "Exception",
                       "StopIteration", "ArithmeticError", "FloatingPointError", "OverflowError",
                       "ZeroDivisionError", "AssertionError", "AttributeError", "BufferError", "EOFError",
                       "ImportError", "LookupError", "IndexError", "KeyError", "MemoryError", "NameError",
                       "UnboundLocalError", "OSError", "BlockingIOError", "ChildProcessError", "ConnectionError",
                       "BrokenPipeError", "ConnectionAbortedError", "ConnectionRefusedError",
                       "ConnectionResetError", "FileExistsError", "FileNotFoundError", "InterruptedError",
                       "IsADirectoryError", "NotADirectoryError", "PermissionError", "ProcessLookupError",
                       "TimeoutError", "ReferenceError", "RuntimeError", "NotImplementedError", "SyntaxError",
                       "IndentationError", "TabError", "SystemError", "TypeError", "ValueError", "UnicodeError",
                       "UnicodeDecodeError", "UnicodeEncodeError", "UnicodeTranslateError", "Warning",
                       "DeprecationWarning", "PendingDeprecationWarning", "RuntimeWarning", "SyntaxWarning",
                       "UserWarning", "FutureWarning", "ImportWarning", "UnicodeWarning", "BytesWarning",
                       "ResourceWarning"};

    const struct {
        const char* name;
        const char* colour;
        const char* modifiers;
        const char* background;
    } styles[] = {
        // The editor's ground is dark: each colour is the light member of its
        // family, so every run reads at 4.5:1 or better.
        {"keyword", "orange", "bold", ""},        {"operator", "plum", "bold", ""},
        {"builtins", "lightblue", "underline", ""}, {"brace", "tomato", "bold", ""},
        {"string", "violet", "", ""},             {"stringlong", "violet", "bold", ""},
        {"comment", "mediumseagreen", "bold", ""}, {"special", "mediumturquoise", "bold", ""},
        {"numbers", "cyan", "", ""},              {"bugs", "yellow", "bold", "darkred"},
        {"hackish", "cornflowerblue", "bold", ""}, {"except", "cornflowerblue", "underline", ""},
        {"private", "white", "italic", ""},       {"bytes", "lightsteelblue", "", ""},
    };
    // Has to run before the first call of add: a rule copies its format, so a style inserted later
    // would not reach the rules already built.
    for (const auto& s : styles)
        d.styleFormats.insert(QString::fromLatin1(s.name),
                              getTextCharFormat(QString::fromLatin1(s.colour), QString::fromLatin1(s.modifiers),
                                                QString::fromLatin1(s.background)));

    d.searchText = QString();
    d.searchFormat = getTextCharFormat(QStringLiteral("black"), QStringLiteral("bold"), QStringLiteral("yellow"));
    d.tripleSingleQuotes.setPattern(QStringLiteral("'''"));
    d.tripleDoubleQuotes.setPattern(QStringLiteral("\"\"\""));

    // Capture 0 is the whole match; the scan in highlightBlock steps forward by the length of this
    // capture.
    auto add = [&d](const QString& pattern, const char* style) {
        d.rules.append(PythonSyntaxHighlighterData::Rule(pattern, 0, d.style(QString::fromLatin1(style))));
    };
    // The word boundaries keep a listed word from matching inside a longer one: "in" is not found
    // in "int". The width 0 tells arg to add no padding.
    const QString word = QStringLiteral("\\b%1\\b");
    for (const QString& w : d.keywordList)
        add(word.arg(w, 0), "keyword");
    for (const QString& o : d.operatorList)
        add(QStringLiteral("%1").arg(o, 0), "operator");
    for (const QString& b : d.braceList)
        add(QStringLiteral("%1").arg(b, 0), "brace");
    for (const QString& e : d.exceptionList)
        add(word.arg(e, 0), "except");
    // Has to stand before the private rule, whose pattern fits __init__ as well; a name like
    // _cache fails here and goes on to that rule.
    add(QStringLiteral("\\b__[\\w_]+__\\b"), "hackish");
    add(QStringLiteral("\\b_[\\w_]+\\b"), "private");
    for (const QString& b : d.builtinList)
        add(word.arg(b, 0), "builtins");
    // The private pattern wants at least one more word character after the underscore, so a lone _
    // is left for this rule.
    add(QStringLiteral("\\b_\\b"), "special");
    add(QStringLiteral("\\bself\\b"), "special");
    add(QStringLiteral("(b|B|br|Br|bR|BR|rb|rB|Rb|RB)\"[^\"\\\\]*(\\\\.[^\"\\\\]*)*\""), "bytes");
    add(QStringLiteral("(b|B|br|Br|bR|BR|rb|rB|Rb|RB)'[^'\\\\]*(\\\\.[^'\\\\]*)*'"), "bytes");
    // A run without quotes or backslashes, then any number of escaped characters, each with
    // another such run. So "a\"b" is one match, as the escaped quote does not end it. A string
    // left open on its line does not match at all.
    add(QStringLiteral("[uUrR]?\"[^\"\\\\]*(\\\\.[^\"\\\\]*)*\""), "string");
    add(QStringLiteral("[uUrR]?'[^'\\\\]*(\\\\.[^'\\\\]*)*'"), "string");
    // The integer pattern must end at a word boundary, so it cannot stop after the 0 of 0x1F or
    // the 1 of 1e5; these go on to the two patterns below.
    add(QStringLiteral("\\b[+-]?[0-9]+[lL]?\\b"), "numbers");
    add(QStringLiteral("\\b[+-]?0[xX][0-9A-Fa-f]+[lL]?\\b"), "numbers");
    add(QStringLiteral("\\b[+-]?[0-9]+(?:\\.[0-9]+)?(?:[eE][+-]?[0-9]+)?\\b"), "numbers");
    // Python gives ? and $ no meaning outside strings and comments, so one met in code is made to
    // stand out.
    add(QStringLiteral("\\?"), "bugs");
    add(QStringLiteral("\\$"), "bugs");
    // The scan gets to a # only when no earlier match has covered it, so the one in "a # b" stays
    // part of the string.
    add(QStringLiteral("#[^\\n]*"), "comment");
}

// Defined here, where the data struct is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
PythonSyntaxHighlighter::~PythonSyntaxHighlighter() = default;

// The text is compiled in highlightBlock, once per block; an empty one turns the search pass off.
void PythonSyntaxHighlighter::SetSearchRegEx(const QString& expression) { m_data->searchText = expression; }

QTextCharFormat PythonSyntaxHighlighter::styleFormat(const QString& name) const { return m_data->style(name); }
QTextCharFormat PythonSyntaxHighlighter::searchFormat() const { return m_data->searchFormat; }
int PythonSyntaxHighlighter::ruleCount() const { return int(m_data->rules.size()); }

namespace {

// Marks the triple-quoted strings of one delimiter kind; true when the block
// ends inside one.
using SetFormat = std::function<void(int, int, const QTextCharFormat&)>;

// Delimiter and inState must belong to the same kind. Take x = '''a''' + '''b from outside: the
// first opener is at 4 and its end at 8, so 8 + 3 - 4 = 7 characters are painted; the next opener
// at 14 has no end, so the last 4 are painted and blockState becomes inState.
bool matchMultiline(const SetFormat& setFormat, int previousState, const QString& text, QRegExp& delimiter,
                    int inState, const QTextCharFormat& style, int& blockState) {
    int start = 0;
    int closingFrom = 0;
    // A block that begins inside the string has no opener: painting starts at 0 and the first
    // delimiter closes it. Otherwise the search for the end starts behind the opener, which would
    // else be taken as its own end.
    if (previousState != inState) {
        start = delimiter.indexIn(text, 0);
        if (start < 0)
            return blockState == inState;
        closingFrom = start + kDelimiterLength;
    }
    while (start >= 0) {
        const int end = delimiter.indexIn(text, closingFrom);
        int length = 0;
        if (end >= 0) {
            length = end + kDelimiterLength - start;
            blockState = PythonSyntaxHighlighter::StateOutside;
        } else {
            // The string stays open, so all the rest of the block belongs to it. An empty line
            // inside a string paints nothing but still passes the state on.
            length = int(text.length()) - start;
            blockState = inState;
        }
        setFormat(start, length, style);
        start = delimiter.indexIn(text, start + length);
        closingFrom = start + kDelimiterLength;
    }
    return blockState == inState;
}

} // namespace

void PythonSyntaxHighlighter::highlightBlock(const QString& text) {
    PythonSyntaxHighlighterData& d = *m_data;
    const int length = int(text.length());
    for (int p = 0; p < length; ++p) {
        for (PythonSyntaxHighlighterData::Rule& rule : d.rules) {
            // The search runs on past p, so a hit further right is dropped. The whole line is
            // passed rather than a cut one, so that \b can see the character before p.
            const int found = rule.expression.indexIn(text, p, QRegExp::CaretAtZero);
            if (found != p)
                continue;
            const int s = rule.expression.pos(rule.captureIndex);
            const int n = int(rule.expression.cap(rule.captureIndex).length());
            setFormat(s, n, rule.format);
            // Stops on the last painted character, as the loop adds one: "def" at 0 sets p to 2
            // and the scan goes on at 3. A rule must therefore consume at least one character, or
            // p would never advance.
            p = s + n - 1;
            break;
        }
    }

    setCurrentBlockState(StateOutside);
    int blockState = StateOutside;
    // This is -1 when no block comes before, which equals neither string state and so counts as
    // outside.
    const int previous = previousBlockState();
    const QTextCharFormat longString = d.style(QStringLiteral("stringlong"));
    // setFormat is a protected member, so the free function gets it through this wrapper.
    const SetFormat self = [this](int start, int count, const QTextCharFormat& format) {
        setFormat(start, count, format);
    };
    // The double-quote pass is skipped when the block ends inside a ''' string, so that its state
    // is kept. When the first call returns false, blockState is StateOutside for the second.
    if (!matchMultiline(self, previous, text, d.tripleSingleQuotes, StateInSingleQuotes, longString, blockState))
        matchMultiline(self, previous, text, d.tripleDoubleQuotes, StateInDoubleQuotes, longString, blockState);
    // A state that differs from the stored one makes QSyntaxHighlighter go on to the next block,
    // which is how opening or closing a string recolours the lines below.
    setCurrentBlockState(blockState);

    if (!d.searchText.isEmpty()) {
        // Runs last, so that a hit shows inside strings and comments too. An invalid expression
        // never matches and paints nothing.
        QRegExp search(d.searchText, Qt::CaseSensitive, QRegExp::RegExp);
        int from = 0;
        while (from <= length) {
            const int at = search.indexIn(text, from);
            if (at < 0)
                break;
            const int n = search.matchedLength();
            setFormat(at, n, d.searchFormat);
            // An empty match moves on by one character, so the pass ends.
            from = at + std::max(n, 1);
        }
    }
}
