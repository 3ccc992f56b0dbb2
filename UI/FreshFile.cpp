#include "UI/FreshFile.h"

#include "Base/SaveFile.h"

#include <unistd.h>

bool openFreshFile(QFile& file, const std::string& path, std::string& reason) {
    const int fd = G3D::SaveFile::createFresh(path, reason);
    if (fd < 0)
        return false;
    // The writer writes through the descriptor made afresh, never by name.
    if (file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        return true;
    reason = file.errorString().toStdString();
    ::close(fd);
    QFile::remove(QString::fromStdString(path));
    return false;
}
