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
#include <QTemporaryDir>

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

} // namespace
