#pragma once

#include <functional>

class QObject;

// True on the thread that made the application object. Job and pool threads
// ask this before handing work over; QThread::currentThread() would make Qt
// keep a record of every pool thread that asks, and a pool thread still
// running when Qt's own teardown has passed never gives that record back.
bool onGuiThread();

// Runs work later on the thread of context, through its event queue, from
// any thread; nothing runs once context has gone. Whatever work holds is
// handed over in a way the race checker sees (Qt's queue is invisible to it).
void postToThreadOf(QObject* context, std::function<void()> work);
