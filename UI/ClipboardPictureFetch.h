#pragma once
// Another application's clipboard picture, asked for off the interface
// thread. Qt's own clipboard asks the copying application for the bytes and
// waits for them on the interface thread; on X11 this asks instead on a
// connection of its own, from whichever thread calls it, and can be
// cancelled. The owner's answers are outside input: every length, format
// and count in them is checked.

#include <QByteArray>

#include <atomic>
#include <cstddef>
#include <vector>

namespace ClipboardPictureFetch {

// How long an answer of the copying application is waited for, as Qt waits.
inline constexpr int kAnswerWaitMs = 5000;

enum class Fetched {
    Picture,    // bytes hold the picture of the first type offered
    NotOffered, // none of the types is offered
    Nothing,    // the copying application sent nothing, or the transfer broke off
    TooLarge,   // the picture is larger than maxBytes
    Cancelled,
};

// Whether fetch serves this platform's clipboard; elsewhere Qt's is used.
bool available();

// Asks the CLIPBOARD selection's owner for the first of types (MIME names)
// that it offers, waiting at most kAnswerWaitMs for each of its answers and
// stopping soon after cancelled is set.
Fetched fetch(const std::vector<const char*>& types, size_t maxBytes, const std::atomic<bool>& cancelled,
              QByteArray& bytes);

} // namespace ClipboardPictureFetch
