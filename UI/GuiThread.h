#pragma once

// True on the thread that made the application object. Job and pool threads
// ask this before handing work over; QThread::currentThread() would make Qt
// keep a record of every pool thread that asks, and a pool thread still
// running when Qt's own teardown has passed never gives that record back.
bool onGuiThread();
