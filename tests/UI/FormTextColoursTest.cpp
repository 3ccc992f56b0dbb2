// The text colours the forms set inline (rich text spans and style sheets in
// the .ui files) read on the workspace's dark ground at 4.5:1 or better.

#include "../Support/Contrast.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace FormTextColoursTestCases {

TEST(FormTextColoursTest, EveryInlineTextColourReadsOnTheDarkGround)
{
    const QColor ground(0x34, 0x34, 0x34);
    // "color:" that is not the tail of "background-color:" and friends.
    static const QRegularExpression text(QStringLiteral(R"((?<![-\w])color:\s*(#[0-9a-fA-F]{6}|#[0-9a-fA-F]{3})\b)"));
    QStringList faults;
    int seen = 0;
    QDirIterator it(QStringLiteral(QUARVEL_SOURCE_DIR "/UI"), {QStringLiteral("*.ui")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile form(it.next());
        ASSERT_TRUE(form.open(QIODevice::ReadOnly | QIODevice::Text)) << form.fileName().toStdString();
        const QString content = QString::fromUtf8(form.readAll());
        for (auto match = text.globalMatch(content); match.hasNext();) {
            const QColor colour(match.next().captured(1));
            ++seen;
            if (Contrast::ratio(colour, ground) < 4.5)
                faults << form.fileName().section(QLatin1Char('/'), -2) + QStringLiteral(": ") + colour.name();
        }
    }
    EXPECT_GT(seen, 0);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace FormTextColoursTestCases
