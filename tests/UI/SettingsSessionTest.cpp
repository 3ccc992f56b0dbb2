// The shared settings object of a layout switch or a close: the saves within
// it reach the disk where something syncs and at its end, not each time one
// save's object goes; outside it, every save reaches the disk as before. Each
// test points the settings at its own folder and reads the file on disk.

#include "UI/SettingsSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

class SettingsSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_old = QSettings().fileName();
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, m_dir.path());
        m_file = QSettings().fileName();
        ASSERT_TRUE(m_file.startsWith(m_dir.path()));
    }
    void TearDown() override {
        QSettings().clear();
        QSettings().sync();
        // The folder the other tests use: the user scope's folder of the
        // file name seen before, two levels up (organisation, file).
        const QString oldRoot = QFileInfo(QFileInfo(m_old).path()).path();
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, oldRoot);
    }

    // What the file on disk holds now, read past every settings object.
    QByteArray onDisk() const {
        QFile file(m_file);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ino_t inode() const {
        struct stat info {};
        return ::stat(QFile::encodeName(m_file).constData(), &info) == 0 ? info.st_ino : 0;
    }

    QTemporaryDir m_dir;
    QString m_old;
    QString m_file;
};

TEST_F(SettingsSessionTest, WithoutASessionEverySaveReachesTheDiskAtOnce) {
    {
        SessionSettings save;
        save.get().setValue(QStringLiteral("UI/Canvas/Palette/size"), 7);
    }
    EXPECT_TRUE(onDisk().contains("size=7"));
}

TEST_F(SettingsSessionTest, WithinASessionSavesWaitForASyncAndTheEnd) {
    {
        const SettingsSession session;
        {
            SessionSettings save;
            save.get().beginGroup(QStringLiteral("UI/Canvas/Docks"));
            save.get().setValue(QStringLiteral("first"), 1);
            // The group is left open on purpose: the session's object must
            // be back at the top for the next save.
        }
        EXPECT_FALSE(onDisk().contains("first=1"));
        {
            SessionSettings next;
            EXPECT_TRUE(next.get().group().isEmpty());
            EXPECT_EQ(next.get().value(QStringLiteral("UI/Canvas/Docks/first")).toInt(), 1);
            next.get().setValue(QStringLiteral("UI/Canvas/workspace/second"), 2);
            next.get().sync();
        }
        EXPECT_TRUE(onDisk().contains("first=1"));
        EXPECT_TRUE(onDisk().contains("second=2"));
        {
            SessionSettings last;
            last.get().setValue(QStringLiteral("UI/Canvas/workspace/third"), 3);
        }
        EXPECT_FALSE(onDisk().contains("third=3"));
    }
    EXPECT_TRUE(onDisk().contains("third=3"));
}

TEST_F(SettingsSessionTest, ASaveCalledInsideAnOpenGroupKeepsItsOwnKeysAndTheCallersGroup) {
    const SettingsSession session;
    SessionSettings outer;
    QSettings& settings = outer.get();
    settings.beginGroup(QStringLiteral("UI/Canvas/PaletteWindows"));
    {
        SessionSettings inner;
        EXPECT_NE(&inner.get(), &settings);
        EXPECT_TRUE(inner.get().group().isEmpty());
        inner.get().setValue(QStringLiteral("UI/Canvas/Palette/size"), 5);
    }
    EXPECT_EQ(settings.group(), QStringLiteral("UI/Canvas/PaletteWindows"));
    settings.setValue(QStringLiteral("window"), 4);
    settings.endGroup();
    EXPECT_EQ(settings.value(QStringLiteral("UI/Canvas/Palette/size")).toInt(), 5);
    EXPECT_EQ(settings.value(QStringLiteral("UI/Canvas/PaletteWindows/window")).toInt(), 4);
    EXPECT_FALSE(settings.contains(QStringLiteral("UI/Canvas/PaletteWindows/UI/Canvas/Palette/size")));
}

TEST_F(SettingsSessionTest, AnUnchangedValueLeavesNothingToWriteAndAChangedOneIsWritten) {
    const QString key = QStringLiteral("UI/Canvas/Palette/");
    {
        QSettings settings;
        settings.setValue(key + QStringLiteral("size"), QSize(239, 491));
        settings.setValue(key + QStringLiteral("show"), true);
        settings.setValue(key + QStringLiteral("zoom"), 3);
        settings.setValue(key + QStringLiteral("name"), QStringLiteral("abc"));
    }
    const QByteArray before = onDisk();
    ASSERT_TRUE(before.contains("zoom=3"));
    const ino_t written = inode();
    {
        // Read back from the file as text ("true", "3"), compared as the
        // values' own types: nothing differs, so nothing is written.
        SessionSettings save;
        storeSetting(save.get(), key + QStringLiteral("size"), QSize(239, 491));
        storeSetting(save.get(), key + QStringLiteral("show"), true);
        storeSetting(save.get(), key + QStringLiteral("zoom"), 3);
    }
    // Every write replaces the file by a new one.
    EXPECT_EQ(inode(), written);
    EXPECT_EQ(onDisk(), before);
    struct Case {
        const char* name;
        QVariant value;
        const char* written;
    };
    const Case cases[] = {
        {"size", QSize(240, 491), "size=@Size(240 491)"},
        {"show", false, "show=false"},
        {"zoom", 4, "zoom=4"},
        // A stored text that is no number is replaced, not taken for 0.
        {"name", 0, "name=0"},
        {"fresh", 0, "fresh=0"},
    };
    for (const Case& c : cases) {
        {
            SessionSettings save;
            storeSetting(save.get(), key + QLatin1String(c.name), c.value);
        }
        EXPECT_TRUE(onDisk().contains(c.written)) << c.name;
    }
}

} // namespace
