#include "UI/QUpdateAssetThumbnailsThread.h"

#include "UI/AssetEntryPreview.h"

#include <mutex>

QUpdateAssetThumbnailsThread::QUpdateAssetThumbnailsThread(
    float ratio, const std::map<std::string, std::shared_ptr<AssetEntry>>& assets)
    : pixelRatio(ratio), m_assets(assets)
{
}

void QUpdateAssetThumbnailsThread::run()
{
    for (const auto& [path, entry] : m_assets) {
        if (isInterruptionRequested())
            return;
        if (!entry)
            continue;
        {
            std::lock_guard<std::mutex> lock(entry->mutex);
            if (entry->preview)
                continue;
        }
        // Made from a copy, outside the entry's lock, which the interface
        // thread takes to draw the palette: a decode that waits for its
        // reader holds only this thread. Stored under the lock, unless one
        // was stored meanwhile.
        auto made = std::make_shared<AssetEntry>(*entry);
        made->preview = std::make_shared<AssetEntryPreview>();
        AssetEntryPreview::generateAssetPreview(made, pixelRatio);
        {
            std::lock_guard<std::mutex> lock(entry->mutex);
            if (!entry->preview)
                entry->preview = made->preview;
        }
        QThread::usleep(2000);
    }
}
