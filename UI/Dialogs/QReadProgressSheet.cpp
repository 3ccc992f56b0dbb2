#include "UI/Dialogs/QReadProgressSheet.h"

#include "Base/ReaderProcess.h"
#include "Core/Log.h"
#include "Core/ThreadPool.h"
#include "UI/QCustomApplication.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

QReadProgressSheet::QReadProgressSheet(QWidget* parent, const QString& label) : QDialog(parent, Qt::Sheet) {
    const QString app = g_customApplication ? g_customApplication->appName() : QStringLiteral("Quarvel");
    setWindowTitle(app + QStringLiteral(": Processing..."));
    resize(400, 100);
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
    m_label = new QLabel(label, this);
    m_label->setGeometry(20, 10, 361, 23);
    // A reader says nothing of its progress: the bar only shows it is busy.
    m_bar = new QProgressBar(this);
    m_bar->setGeometry(20, 35, 361, 23);
    m_bar->setRange(0, 0);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setGeometry(290, 64, 91, 28);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

namespace {

// A read under way and the sheets that wait for it; on the interface thread
// only, as is the list of them by key.
struct Reading {
    std::vector<QPointer<QReadProgressSheet>> sheets;
    // Set once no sheet waits for the read any more: the readers it waits
    // for are stopped (its worker's ReaderProcess::CancelScope).
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
};
std::map<const void*, std::shared_ptr<Reading>>& readings() {
    static std::map<const void*, std::shared_ptr<Reading>> underWay;
    return underWay;
}

// Reads that ended, handed from their workers to the interface thread. The
// hand-off is this queue under its own lock, not the captures of a queued
// call: what read owns is then seen to pass between the threads.
struct Ended {
    const void* key;
    std::function<void()> read;
};
struct EndedReads {
    std::mutex lock;
    std::vector<Ended> reads;
};
EndedReads& endedReads() {
    static EndedReads ended;
    return ended;
}

// On the interface thread: each ended read's sheets are answered. What
// read owns lives until its key is free again, so that no new thing made
// at the same address is taken for it.
void takeEnded() {
    std::vector<Ended> taken;
    {
        EndedReads& ended = endedReads();
        const std::lock_guard<std::mutex> guard(ended.lock);
        taken.swap(ended.reads);
    }
    for (const Ended& one : taken) {
        const auto found = readings().find(one.key);
        if (found == readings().end())
            continue;
        const std::shared_ptr<Reading> reading = found->second;
        readings().erase(found);
        bool waited = false;
        for (const QPointer<QReadProgressSheet>& waiting : reading->sheets)
            if (waiting) {
                waiting->accept();
                waited = true;
            }
        if (!waited)
            logStream() << "A cancelled read ended.\n";
    }
}

} // namespace

bool QReadProgressSheet::underWay(const void* key) { return readings().count(key) > 0; }

bool QReadProgressSheet::run(const QString& label, const void* key, std::function<void()> read) {
    if (!read)
        return true;
    ThreadPool* pool = g_customApplication ? g_customApplication->pictureReadingPool() : nullptr;
    if (!pool) {
        read();
        return true;
    }
    QReadProgressSheet sheet(g_customApplication->currentWorkSpaceWindow(), label);
    std::shared_ptr<Reading>& entry = readings()[key];
    if (!entry) {
        entry = std::make_shared<Reading>();
        // The worker reaches the sheets only through the interface thread's
        // event queue, where one already gone (cancelled) is seen as gone.
        pool->AddJob([read = std::move(read), key, cancelled = entry->cancelled]() mutable {
            {
                const G3D::ReaderProcess::CancelScope scope(cancelled.get());
                read();
            }
            {
                EndedReads& ended = endedReads();
                const std::lock_guard<std::mutex> guard(ended.lock);
                ended.reads.push_back({key, std::move(read)});
            }
            QMetaObject::invokeMethod(qApp, &takeEnded, Qt::QueuedConnection);
        });
    }
    // The entry may leave the list while the sheet shows.
    const std::shared_ptr<Reading> reading = entry;
    reading->sheets.emplace_back(&sheet);
    if (sheet.exec() == QDialog::Accepted)
        return true;
    std::vector<QPointer<QReadProgressSheet>>& sheets = reading->sheets;
    sheets.erase(
        std::remove_if(sheets.begin(), sheets.end(),
                       [&](const QPointer<QReadProgressSheet>& waiting) { return !waiting || waiting == &sheet; }),
        sheets.end());
    if (sheets.empty())
        reading->cancelled->store(true);
    logStream() << "Read cancelled: " << label.toStdString() << "\n";
    return false;
}
