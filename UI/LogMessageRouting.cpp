/*
 * Points Qt, libav and the model importer at one log descriptor on construction, and undoes those
 * steps in reverse on destruction.
 */
#include "UI/LogMessageRouting.h"

#include "Base/ModelImportLog.h"
#include "Core/LibavLog.h"
#include "Core/Log.h"

#include <QByteArray>
#include <QString>

namespace {

void writeQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The pattern Qt's own handler uses (QT_MESSAGE_PATTERN included).
    const QByteArray text = qFormatLogMessage(type, context, message).toUtf8();
    // Length in UTF-8 bytes, not QString units: "é" counts as 2.
    writeLogMessage(text.constData(), size_t(text.size()));
}

} // namespace

LogMessageRouting::LogMessageRouting(int fd) {
    // Set before the handlers, so a message routed at once already finds its descriptor.
    setLogMessageFd(fd);
    m_previousQtHandler = qInstallMessageHandler(writeQtMessage);
    LibavLog::route(true);
    ModelImportLog::route(writeLogMessage, writeLogMessageRepeats);
}

LogMessageRouting::~LogMessageRouting() {
    ModelImportLog::route(nullptr);
    LibavLog::route(false);
    qInstallMessageHandler(m_previousQtHandler);
    // Last, after the three routes into the log are undone.
    setLogMessageFd(-1);
}
