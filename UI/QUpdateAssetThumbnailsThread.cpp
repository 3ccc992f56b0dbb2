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
            entry->preview = std::make_shared<AssetEntryPreview>();
            AssetEntryPreview::generateAssetPreview(entry, pixelRatio);
        }
        QThread::usleep(2000);
    }
}
