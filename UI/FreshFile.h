// Opening a ".temp" file afresh for a Qt writer.
#pragma once

#include <QFile>

#include <string>

// Opens file for writing on path made afresh (G3D::SaveFile::createFresh):
// a link or FIFO already at that name is removed, never written through or
// opened. False with the system's reason in reason ("Is a directory"), and
// then nothing of this call is left at path.
bool openFreshFile(QFile& file, const std::string& path, std::string& reason);
