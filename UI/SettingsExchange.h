#pragma once
// One key list serves both directions of a settings record. Reading passes
// the field's present value as the default and converts with the settings
// library's own conversions (a text that is not a number reads as 0, with
// no fallback and no range check); writing stores the value when it differs
// from the stored one.

#include "UI/SettingsSession.h"

#include <QSettings>
#include <QString>

#include <algorithm>
#include <string>

// Opens a settings array for reading and returns how many elements to read:
// the stored count, but never more than the elements the file holds, so a
// damaged or hostile "size" cannot make a reader loop or allocate without end.
inline int beginBoundedReadArray(QSettings& settings, const QString& name) {
    settings.beginGroup(name);
    const int present = int(settings.childGroups().size());
    settings.endGroup();
    return std::clamp(settings.beginReadArray(name), 0, present);
}

class SettingsExchange {
public:
    SettingsExchange(QSettings& settings, bool loading) : m_settings(settings), m_loading(loading) {}

    bool loading() const { return m_loading; }
    QSettings& settings() { return m_settings; }

    template <class Set>
    void flag(const char* key, bool value, Set set) {
        if (m_loading)
            set(m_settings.value(QLatin1String(key), value).toBool());
        else
            storeSetting(m_settings, QLatin1String(key), value);
    }
    void flag(const char* key, bool& field) {
        flag(key, field, [&field](bool v) { field = v; });
    }

    // Also every enumeration, by its integer value.
    template <class Set>
    void integer(const char* key, int value, Set set) {
        if (m_loading)
            set(m_settings.value(QLatin1String(key), value).toInt());
        else
            storeSetting(m_settings, QLatin1String(key), value);
    }
    void integer(const char* key, int& field) {
        integer(key, field, [&field](int v) { field = v; });
    }

    // Held as a float, passed through the file as a double.
    template <class Set>
    void real(const char* key, float value, Set set) {
        if (m_loading)
            set(static_cast<float>(m_settings.value(QLatin1String(key), double(value)).toDouble()));
        else
            storeSetting(m_settings, QLatin1String(key), double(value));
    }
    void real(const char* key, float& field) {
        real(key, field, [&field](float v) { field = v; });
    }

    // Held and passed through the file as a single-precision number.
    template <class Set>
    void single(const char* key, float value, Set set) {
        if (m_loading)
            set(m_settings.value(QLatin1String(key), value).toFloat());
        else
            storeSetting(m_settings, QLatin1String(key), value);
    }
    void single(const char* key, float& field) {
        single(key, field, [&field](float v) { field = v; });
    }

    // UTF-8 text.
    template <class Set>
    void text(const char* key, const std::string& value, Set set) {
        if (m_loading)
            set(m_settings.value(QLatin1String(key), QString::fromStdString(value)).toString().toStdString());
        else
            storeSetting(m_settings, QLatin1String(key), QString::fromStdString(value));
    }

private:
    QSettings& m_settings;
    bool m_loading;
};
