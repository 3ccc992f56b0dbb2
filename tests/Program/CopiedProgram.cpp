/*
 * Lays out a private program folder under root, with one reader replaced by a shell script. make()
 * stops at the first failing step, sets error and leaves behind what it had already made.
 */
#include "CopiedProgram.h"

#include "QuarvelProcess.h"

#include <QDir>
#include <QFile>

QString CopiedProgram::built(const QString& name) { return QStringLiteral(QUARVEL_BINARY_DIR "/bin/") + name; }

bool CopiedProgram::make(const QString& root, const QString& reader, const QString& body, QString& error) {
    const QString build = QStringLiteral(QUARVEL_BINARY_DIR);
    // Set first, because program() builds its path from it.
    m_bin = root + "/bin";
    // mkpath also creates root, which the links need. Copy and link refuse to overwrite, so a root
    // already laid out fails here.
    if (!QDir().mkpath(m_bin) || !QFile::copy(QuarvelProcess::programPath(), program()) ||
        !QFile::link(build + "/lib", root + "/lib") || !QFile::link(build + "/Resources", root + "/Resources")) {
        error = "the program's folder could not be made in " + root;
        return false;
    }
    QFile::setPermissions(program(), QFile::permissions(QuarvelProcess::programPath()));
    // The readers not stood in for are the build's own.
    for (const QString& other :
         {QStringLiteral("QuarvelModelReader"), QStringLiteral("QuarvelPictureReader"), QStringLiteral("QuarvelClipReader")})
        if (other != reader && QFile::exists(built(other)) && !QFile::link(built(other), m_bin + "/" + other)) {
            // A reader that was not built is skipped above; only a failed link ends here.
            error = "the reader " + other + " could not be linked";
            return false;
        }
    // Opening it for writing creates the marker, which stays empty.
    QFile marker(root + "/CMakeCache.txt");
    QFile standIn(m_bin + "/" + reader);
    if (!marker.open(QIODevice::WriteOnly) || !standIn.open(QIODevice::WriteOnly)) {
        error = "the stand-in reader could not be written";
        return false;
    }
    standIn.write(("#!/bin/sh\n" + body).toUtf8());
    // Closing flushes the script and ends the write access, since Linux refuses to execute a file
    // still open for writing.
    standIn.close();
    standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}
