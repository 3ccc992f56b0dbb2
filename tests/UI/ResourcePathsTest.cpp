// Every resource path that the code and the forms name (":/..." literals,
// icon sets and style sheet urls) is compiled into the program, and every
// picture among them loads: a misspelt name would show a blank button.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QStringList>

#include <map>

namespace ResourcePathsTestCases {

namespace {

// The folders of the libraries that build the program.
const char* const kCodeFolders[] = {"Base",     "Core", "ZQE",  "Viewport", "App",     "Commands",
                                    "Commands-Qt", "UI", "Main", "Plugins",  "Connect", "PythonSyntaxHighlighter"};

// A path as the program opens it: the exact name, or a picture whose file
// name adds the suffix (the image reader tries the known suffixes).
bool compiledIn(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return true;
    return QImageReader(path).canRead();
}

// Resource paths named in one file, each with its first line.
void collect(const QString& file, std::map<QString, QString>& named)
{
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    static const QRegularExpression literal(QStringLiteral(R"([">:(]:(/[A-Za-z0-9_@./-]+))"));
    int number = 0;
    while (!source.atEnd()) {
        const QString line = QString::fromUtf8(source.readLine());
        ++number;
        for (auto it = literal.globalMatch(line); it.hasNext();) {
            QString path = it.next().captured(1);
            while (path.endsWith(QLatin1Char('.')))
                path.chop(1);
            // A folder prefix that code completes at run time.
            if (path.endsWith(QLatin1Char('/')))
                continue;
            named.emplace(QLatin1Char(':') + path, file.section(QLatin1Char('/'), -3) + QLatin1Char(':') +
                                                       QString::number(number));
        }
    }
}

std::map<QString, QString> namedResources()
{
    std::map<QString, QString> named;
    for (const char* folder : kCodeFolders) {
        QDirIterator it(QString::fromUtf8(QUARVEL_SOURCE_DIR) + QLatin1Char('/') + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            collect(it.next(), named);
    }
    return named;
}

} // namespace

TEST(ResourcePathsTest, EveryNamedResourceIsCompiledInAndEveryPictureLoads)
{
    const std::map<QString, QString> named = namedResources();
    // The walk found the code: the tree names a few hundred resources.
    ASSERT_GT(named.size(), 150u);
    QStringList faults;
    for (const auto& [path, where] : named) {
        if (!compiledIn(path)) {
            faults << path + QStringLiteral(" is missing (") + where + QLatin1Char(')');
            continue;
        }
        if (QFileInfo(path).isDir())
            continue;
        QImageReader reader(path);
        if (reader.canRead() && reader.read().isNull())
            faults << path + QStringLiteral(" does not load: ") + reader.errorString();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST(ResourcePathsTest, AMisspeltNameIsReportedMissing)
{
    // The check is no wider than the program's own lookup: one letter off,
    // or the suffix of another picture, is not found.
    EXPECT_TRUE(compiledIn(QStringLiteral(":/PaletteIcons/PaletteIconPlay")));
    EXPECT_TRUE(compiledIn(QStringLiteral(":/handle.png")));
    EXPECT_FALSE(compiledIn(QStringLiteral(":/PaletteIcons/PaletteIconPlya")));
    EXPECT_FALSE(compiledIn(QStringLiteral(":/PaletteIcons/PaletteIconPlay@3x")));
    EXPECT_FALSE(compiledIn(QStringLiteral(":/Ul_Elements/downArrow")));
    std::map<QString, QString> named;
    collect(QString::fromUtf8(QUARVEL_SOURCE_DIR) + QStringLiteral("/UI/Workspaces/QWorkspaceStyleSheet.cpp"), named);
    EXPECT_EQ(named.count(QStringLiteral(":/Ul_Elements/downarrow")), 1u);
}

} // namespace ResourcePathsTestCases
