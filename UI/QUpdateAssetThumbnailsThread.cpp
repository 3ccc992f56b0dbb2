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
        // Made from a copy of what a preview reads of its entry (its file
        // and kind, which a scan sets once; a rescan meanwhile writes the
        // entry's other fields), outside the entry's lock, which the
        // interface thread takes to draw the palette: a decode that waits
        // for its reader holds only this thread. Stored under the lock,
        // unless one was stored meanwhile.
        auto made = std::make_shared<AssetEntry>();
        made->filePath = entry->filePath;
        made->name = entry->name;
        made->extension = entry->extension;
        made->previewPath = entry->previewPath;
        made->type = entry->type;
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
