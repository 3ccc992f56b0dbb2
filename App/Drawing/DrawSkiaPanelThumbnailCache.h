#pragma once
// The panel thumbnails of one drawer (grid, map, timeline), made on the
// drawer's pool and collected at a later draw. Per panel uuid it keeps the
// completion flag of a queued job, the thumbnail image, and the preview
// object the thumbnail was made from, so that a new preview (a new object)
// makes a new thumbnail.
//
// Belongs to the painting thread and takes no lock. A job touches only its
// own flag and image (held by shared pointers) and sets the flag last; the
// image is read only after its flag became true.

#include <QImage>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>

class Panel;
class SimpleImage;
class ThreadPool;

class DrawSkiaPanelThumbnailCache {
public:
    // Fills image with the panel's thumbnail of that height, then sets done.
    using Job = void (*)(std::shared_ptr<std::atomic<bool>> done, std::shared_ptr<SimpleImage> image,
                         const std::shared_ptr<Panel>& panel, int height);

    struct Result {
        // An image with pixels, or null.
        std::shared_ptr<SimpleImage> image;
        // A job for the panel is queued or running.
        bool pending = false;
    };

    // The panel's thumbnail when one is ready; otherwise queues a job at the
    // back of the pool (unless one is already under way) and gives none.
    Result take(const std::shared_ptr<Panel>& panel, int height, ThreadPool& pool, Job job);

    // Drops the flags and thumbnails; the preview identities stay.
    void clear();
    // Drops what is kept for panels not in the list, the removed ones, once
    // there is more of it than panels: each draw calls it with the panels
    // it draws from, so the cache never outgrows the project.
    void keepOnly(const std::deque<std::shared_ptr<Panel>>& panels);

private:
    std::map<std::string, std::shared_ptr<std::atomic<bool>>> m_flags;
    std::map<std::string, std::shared_ptr<SimpleImage>> m_thumbnails;
    // Weak, so a freed preview never compares equal to a new one.
    std::map<std::string, std::weak_ptr<SimpleImage>> m_previews;
};

// The refresh icons of a cell whose thumbnail is being made, from the
// resource folder's "/Pixmaps/symbols/"; a missing file draws nothing.
class DrawSkiaRefreshIcons {
public:
    DrawSkiaRefreshIcons();
    // The dark icon for marked cells; the double-resolution file at any
    // ratio but 1.
    const QImage& icon(bool dark, float pixelRatio) const;

private:
    QImage m_icons[4];
};

// The job all three drawers queue: Panel::thumbnailRawImageWithHeight, then
// done becomes true.
void generatePanelThumbnailJob(std::shared_ptr<std::atomic<bool>> done, std::shared_ptr<SimpleImage> image,
                               const std::shared_ptr<Panel>& panel, int height);
