#pragma once
// The update service's reply body: its first line, line end included, is
// the message id and the rest is the message, both UTF-8. A body without a
// line end is all id and no message. Untrusted: only the first kMaxBytes
// count, and nothing in it is ever interpreted.

#include <QByteArray>
#include <QString>

namespace UpdateReply {

inline constexpr qsizetype kMaxBytes = 64 * 1024;

struct Parsed {
    QString id;
    QString message;
};

Parsed parse(const QByteArray& body);

} // namespace UpdateReply
