// libFuzzer target for imported workspace layouts: the bytes are a layout
// file, read as the import reads it, and every window record of every layout
// in it is placed on two screens. Positions and sizes stay within the
// layout bound, whatever the file says, so that placing them cannot
// overflow. Built by tests/fuzz/run-workspace-layout-fuzz, and replayed in
// the suite.

#include "UI/WorkspaceLayouts.h"
#include "tests/fuzz/CoreFilesFuzz.h"

#include <QSettings>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = writeFuzzFile("layout.zqw", data, size);
    QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
    const std::vector<QRect> screens = {QRect(0, 0, 1280, 800), QRect(1280, -200, 1920, 1080)};
    constexpr int bound = WorkspaceLayouts::kMaxLayoutCoordinate;
    for (const QString& layout : settings.childGroups()) {
        for (const auto& record : WorkspaceLayouts::readPaletteWindows(settings, layout + "/PaletteWindows")) {
            if (record.position.x() < -bound || record.position.x() > bound || record.position.y() < -bound ||
                record.position.y() > bound || record.size.width() < 0 || record.size.width() > bound ||
                record.size.height() < 0 || record.size.height() > bound)
                std::abort();
            const QSize placed = WorkspaceLayouts::paletteWindowSizeOnScreens(record.size, screens);
            if (placed.width() < 1 || placed.width() > 1920 || placed.height() < 1 || placed.height() > 1080)
                std::abort();
            (void)WorkspaceLayouts::paletteWindowOnScreen(record.position, placed.width(), screens);
        }
    }
    return 0;
}
