#pragma once

#include <QSettings>
#include <QString>

#include <optional>

// A settings object that goes out of scope with changes writes the whole
// settings file out and syncs it to disk. A layout switch or a close stores
// the layout through a dozen widgets' saves, each with its own object, and so
// wrote the file a dozen times and more within one event-loop turn. While a
// SettingsSession lives, those saves write through its one object instead:
// the file is written where a save syncs, and once more at the session's end
// when something is still unwritten. One per thread; a nested session joins
// the running one.
class SettingsSession {
public:
    SettingsSession() {
        if (!s_current) {
            m_own.emplace();
            s_current = &*m_own;
        }
    }
    ~SettingsSession() {
        if (m_own)
            s_current = nullptr;
    }
    SettingsSession(const SettingsSession&) = delete;
    SettingsSession& operator=(const SettingsSession&) = delete;

    static QSettings* current() { return s_current; }

private:
    std::optional<QSettings> m_own;
    static inline thread_local QSettings* s_current = nullptr;
};

// The settings object one save or load goes through: the running session's,
// or an object of its own when there is none or when the session's object is
// inside a group (a caller reading or writing there calls this one). A group
// left open is closed again, so the next user of the shared object starts at
// the top.
class SessionSettings {
public:
    SessionSettings() {
        QSettings* shared = SettingsSession::current();
        if (!shared || !shared->group().isEmpty())
            m_own.emplace();
        m_group = get().group();
    }
    ~SessionSettings() {
        QSettings& settings = get();
        while (settings.group() != m_group && !settings.group().isEmpty())
            settings.endGroup();
    }
    SessionSettings(const SessionSettings&) = delete;
    SessionSettings& operator=(const SessionSettings&) = delete;

    QSettings& get() { return m_own ? *m_own : *SettingsSession::current(); }

private:
    std::optional<QSettings> m_own;
    QString m_group;
};

// Writes a key only when its stored value differs (read back as the type of
// the new value). A save that changes nothing then leaves nothing for the next
// sync to write, and that sync costs a look at the file instead of writing it
// whole again.
inline void storeSetting(QSettings& settings, const QString& key, const QVariant& value) {
    if (settings.contains(key)) {
        QVariant stored = settings.value(key);
        if (stored.metaType() == value.metaType() || stored.convert(value.metaType()))
            if (stored == value)
                return;
    }
    settings.setValue(key, value);
}
