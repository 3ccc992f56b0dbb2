/*
 * Splits a reply at its first line feed; an empty body gives two empty strings.
 */
#include "UI/UpdateReply.h"

namespace UpdateReply {

Parsed parse(const QByteArray& body) {
    // Cut before the search, so a line end beyond the limit counts as none.
    const QByteArray kept = body.left(kMaxBytes);
    const qsizetype lineEnd = kept.indexOf('\n');
    if (lineEnd < 0)
        return {QString::fromUtf8(kept), QString()};
    return {QString::fromUtf8(kept.left(lineEnd + 1)), QString::fromUtf8(kept.mid(lineEnd + 1))};
}

} // namespace UpdateReply
