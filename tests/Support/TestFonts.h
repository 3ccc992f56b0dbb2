#pragma once
// The fonts the test tree brings with it, copied at build time from Debian's
// fonts-dejavu-core, fonts-liberation2 and fonts-texgyre into the build's
// tests/fonts folder: DejaVu Sans (regular, bold) and Sans Mono, Liberation
// Sans (regular, bold) and Serif (regular, bold, italic), and TeX Gyre
// Heros, the interface's font. The tests' fontconfig (tests/fontconfig)
// knows these faces and no other, so whatever else the machine has
// installed does not decide a result.

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QString>

namespace TestFonts {

// Model font names (family "-" style) of the brought faces.
inline constexpr const char* kSans = "DejaVuSans-Book";
inline constexpr const char* kSansBold = "DejaVuSans-Bold";
inline constexpr const char* kSerif = "LiberationSerif-Regular";
inline constexpr const char* kSerifItalic = "LiberationSerif-Italic";
// The family names QFontDatabase lists for them.
inline constexpr const char* kSansFamily = "DejaVu Sans";
inline constexpr const char* kSerifFamily = "Liberation Serif";

// Registers every brought face once per process (a GUI application must
// exist); false when a face is missing or does not load.
inline bool registerAll() {
    static const bool registered = [] {
        const QDir folder(QStringLiteral(QUARVEL_BINARY_DIR "/tests/fonts"));
        const QStringList files = folder.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
        if (files.size() < 5)
            return false;
        for (const QString& file : files) {
            if (QFontDatabase::addApplicationFont(folder.absoluteFilePath(file)) < 0)
                return false;
        }
        return true;
    }();
    return registered;
}

} // namespace TestFonts
