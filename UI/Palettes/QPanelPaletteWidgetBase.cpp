/*
 * Gives a palette its own thread pool for thumbnail jobs and drops the queued ones on request or
 * at destruction.
 */
#include "UI/Palettes/QPanelPaletteWidgetBase.h"

#include "Core/ThreadPool.h"

#include <QThreadPool>

#include <chrono>

QPanelPaletteWidgetBase::QPanelPaletteWidgetBase(QWidget* parent) : QPaletteWidget(parent)
{
    m_threadPool = new QThreadPool(this);
    // Thumbnails come in bursts: idle threads end as the program's others do.
    m_threadPool->setExpiryTimeout(
        int(std::chrono::duration_cast<std::chrono::milliseconds>(ThreadPool::idleLimit).count()));
}

QPanelPaletteWidgetBase::~QPanelPaletteWidgetBase()
{
    // clear removes jobs that have not started; the wait lets running ones finish first.
    m_threadPool->clear();
    m_threadPool->waitForDone();
}

void QPanelPaletteWidgetBase::clearThumbnailJobs()
{
    m_threadPool->clear();
    m_thumbnailQueue.clear();
}
