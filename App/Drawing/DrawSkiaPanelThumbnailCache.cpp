/*
 * Makes panel thumbnails on a thread pool and hands them to a later draw. take runs the cycle for
 * one uuid: it queues a job and reports it pending, collects the image once the job's flag is
 * true, then serves the stored image until the preview changes. An entry in m_flags means a job
 * not yet collected, which is what stops a second one from being queued.
 */
#include "App/Drawing/DrawSkiaPanelThumbnailCache.h"

#include "App/Drawing/DrawSkiaBase.h"
#include "Core/Panel.h"
#include "Core/SimpleImage.h"
#include "Core/ThreadPool.h"

#include <algorithm>
#include <set>

DrawSkiaRefreshIcons::DrawSkiaRefreshIcons() {
    // icon() relies on this order: 2 is added for dark and 1 for double resolution, so dark at
    // ratio 2 reads entry 3.
    static const char* const kFiles[4] = {
        "symbols/panelPreviewRefresh.png",
        "symbols/panelPreviewRefresh@2x.png",
        "symbols/panelPreviewRefreshDark.png",
        "symbols/panelPreviewRefreshDark@2x.png",
    };
    for (int i = 0; i < 4; ++i)
        m_icons[i] = DrawSkiaBase::loadPixmap(kFiles[i]);
}

const QImage& DrawSkiaRefreshIcons::icon(bool dark, float pixelRatio) const {
    return m_icons[(dark ? 2 : 0) + (pixelRatio == 1.0f ? 0 : 1)];
}

void generatePanelThumbnailJob(std::shared_ptr<std::atomic<bool>> done, std::shared_ptr<SimpleImage> image,
                               const std::shared_ptr<Panel>& panel, int height) {
    if (panel && image)
        panel->thumbnailRawImageWithHeight(image, height);
    // Set even when nothing was drawn; otherwise take would report the panel pending for good.
    if (done)
        done->store(true);
}

DrawSkiaPanelThumbnailCache::Result DrawSkiaPanelThumbnailCache::take(const std::shared_ptr<Panel>& panel,
                                                                      int height, ThreadPool& pool, Job job) {
    Result result;
    if (!panel)
        return result;
    const std::string& uuid = panel->uuid();

    const auto flag = m_flags.find(uuid);
    if (flag != m_flags.end()) {
        if (!flag->second->load()) {
            result.pending = true;
            return result;
        }
        const auto stored = m_thumbnails.find(uuid);
        if (stored != m_thumbnails.end() && DrawSkiaBase::hasPixels(stored->second.get()))
            result.image = stored->second;
        // If the job left no pixels, the result is empty and not pending, and with the flag gone
        // the next call queues a new job.
        m_flags.erase(flag);
        return result;
    }

    const std::shared_ptr<SimpleImage> preview = panel->previewImageCompressed();
    std::shared_ptr<SimpleImage> image;
    const auto stored = m_thumbnails.find(uuid);
    if (stored != m_thumbnails.end())
        image = stored->second;
    const auto madeFrom = m_previews.find(uuid);
    if (image && madeFrom != m_previews.end() && madeFrom->second.lock() != preview)
        image.reset();
    // The height is not compared: an image made at another height is still returned until clear
    // drops it, so drawPanel checks the height itself.
    if (DrawSkiaBase::hasPixels(image.get())) {
        result.image = image;
        return result;
    }

    auto done = std::make_shared<std::atomic<bool>>(false);
    // A new image per job, so a job queued before clear never writes into this one.
    auto target = std::make_shared<SimpleImage>();
    m_previews[uuid] = preview;
    m_flags[uuid] = done;
    m_thumbnails[uuid] = target;
    std::shared_ptr<Panel> held = panel;
    pool.AddJob([job, done, target, held, height] { job(done, target, held, height); });
    result.pending = true;
    return result;
}

void DrawSkiaPanelThumbnailCache::clear() {
    m_flags.clear();
    m_thumbnails.clear();
}

void DrawSkiaPanelThumbnailCache::keepOnly(const std::deque<std::shared_ptr<Panel>>& panels) {
    const size_t most = std::max({m_flags.size(), m_thumbnails.size(), m_previews.size()});
    if (most <= panels.size())
        return;
    std::set<std::string> kept;
    for (const std::shared_ptr<Panel>& panel : panels)
        if (panel)
            kept.insert(panel->uuid());
    // A job still running for a dropped panel holds its own flag and image.
    auto drop = [&kept](auto& map) {
        // Erasing invalidates the iterator, so the next one comes from erase's return value.
        for (auto it = map.begin(); it != map.end();)
            it = kept.count(it->first) ? std::next(it) : map.erase(it);
    };
    drop(m_flags);
    drop(m_thumbnails);
    drop(m_previews);
}
