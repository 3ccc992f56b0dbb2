#include "UI/Palettes/QPanelPaletteWidgetBase.h"

#include <QThreadPool>

QPanelPaletteWidgetBase::QPanelPaletteWidgetBase(QWidget* parent) : QPaletteWidget(parent)
{
    m_threadPool = new QThreadPool(this);
}

QPanelPaletteWidgetBase::~QPanelPaletteWidgetBase()
{
    m_threadPool->clear();
    m_threadPool->waitForDone();
}

void QPanelPaletteWidgetBase::clearThumbnailJobs()
{
    m_threadPool->clear();
    m_thumbnailQueue.clear();
}
