#pragma once
// Colours Python source in a script editor tab, block by block: an ordered
// list of single-line rules scanned left to right (the first rule matching
// at a position takes its whole match), then triple-quoted strings carried
// from block to block through the block state (0 outside, 1 inside ''', 2
// inside """), then the matches of an optional search expression. Owned by
// the document it highlights. GUI thread only.

#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <memory>

class QTextDocument;
struct PythonSyntaxHighlighterData;

class PythonSyntaxHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    enum BlockState : int { StateOutside = 0, StateInSingleQuotes = 1, StateInDoubleQuotes = 2 };

    explicit PythonSyntaxHighlighter(QTextDocument* parent);
    ~PythonSyntaxHighlighter() override;

    // Stored only: blocks highlighted after the call show it.
    void SetSearchRegEx(const QString& expression);

    // The named style ("keyword", "string", ...); an empty format for a
    // name not in the table.
    QTextCharFormat styleFormat(const QString& name) const;
    QTextCharFormat searchFormat() const;
    int ruleCount() const;

    static QTextCharFormat getTextCharFormat(const QString& colour, const QString& modifiers,
                                             const QString& background);

protected:
    void highlightBlock(const QString& text) override;

private:
    std::unique_ptr<PythonSyntaxHighlighterData> m_data;
};
