#include "UI/ClipDataOpening.h"

#include "Base/FileSystem.h"
#include "Core/Clip.h"
#include "Core/ClipData.h"
#include "Core/Project.h"
#include "Core/ThreadPool.h"
#include "UI/GuiThread.h"
#include "UI/QCustomApplication.h"

#include <QPointer>

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Waiter {
    QPointer<QObject> context;
    std::function<void()> then;
};

struct Pending {
    std::shared_ptr<ClipData> data;
    std::vector<Waiter> waiters;
};

// Openings queued and not yet heard of, by their data; interface thread
// only. Never destroyed: a job may still post to it while the program ends.
std::map<const ClipData*, Pending>& pendings()
{
    static auto* pending = new std::map<const ClipData*, Pending>();
    return *pending;
}

// On the interface thread: the opening of data is over.
void opened(const ClipData* data)
{
    auto found = pendings().find(data);
    if (found == pendings().end())
        return;
    Pending pending = std::move(found->second);
    pendings().erase(found);
    for (Waiter& waiter : pending.waiters)
        if (waiter.context && waiter.then)
            waiter.then();
}

} // namespace

namespace ClipDataOpening {

void openOnPool(const std::shared_ptr<ClipData>& data, std::function<void()> then)
{
    if (!data)
        return;
    ThreadPool* pool = g_customApplication ? g_customApplication->mediaOpeningPool() : nullptr;
    if (!pool) {
        std::mutex* libAV = g_customApplication ? g_customApplication->libAVMutex() : nullptr;
        {
            std::unique_lock<std::mutex> lock;
            if (libAV)
                lock = std::unique_lock<std::mutex>(*libAV);
            data->loadClip();
        }
        if (then)
            then();
        return;
    }
    pool->AddJob([data, then = std::move(then)] {
        data->loadClip();
        if (then)
            then();
    });
}

void open(const std::shared_ptr<ClipData>& data, bool buffer)
{
    if (!data)
        return;
    if (!g_customApplication || !g_customApplication->mediaOpeningPool() || !g_customApplication->threadPool()) {
        openOnPool(data, [data, buffer] {
            std::unique_lock<std::mutex> lock;
            if (std::mutex* libAV = g_customApplication ? g_customApplication->libAVMutex() : nullptr)
                lock = std::unique_lock<std::mutex>(*libAV);
            if (buffer && !data->isFailed())
                data->bufferClip();
        });
        return;
    }
    pendings()[data.get()].data = data;
    // The pools outlive neither the application nor its lock; the clip
    // worker decodes in the order the openings end.
    openOnPool(data, [data, buffer] {
        const ClipData* key = data.get();
        postToThreadOf(g_customApplication, [key] { opened(key); });
        if (buffer && !data->isFailed()) {
            std::shared_ptr<ClipData> queued = data;
            g_customApplication->asyncBufferClipData(queued);
        }
    });
}

bool isOpening(const ClipData& data) { return pendings().count(&data) != 0; }

bool whenOpened(const std::shared_ptr<ClipData>& data, QObject* context, std::function<void()> then)
{
    auto found = data ? pendings().find(data.get()) : pendings().end();
    if (found == pendings().end())
        return false;
    found->second.waiters.push_back({QPointer<QObject>(context), std::move(then)});
    return true;
}

std::shared_ptr<ClipData> forProject(Project& project, const std::string& path)
{
    if (path.empty() || !G3D::FileSystem::exists(path))
        return nullptr;
    if (std::shared_ptr<ClipData> known = project.clipData(path))
        return known;
    auto data = std::make_shared<ClipData>(path);
    open(data, true);
    project.addClipData(data);
    return data;
}

void takeDuration(Project& project, const std::string& clipUuid, const std::shared_ptr<ClipData>& data,
                  bool keepWhenRefused)
{
    if (!data)
        return;
    // The clip may be gone, or point at other media, by the time the media
    // has opened; the data is the project's only while the project is.
    auto give = [clipUuid, data, keepWhenRefused](Project& owner) {
        std::shared_ptr<Clip> clip = owner.clip(clipUuid);
        if (!clip || owner.clipData(data->filePath()) != data)
            return false;
        // ClipData keeps its path with slashes only.
        std::string media = clip->fullFilepath();
        std::replace(media.begin(), media.end(), '\\', '/');
        if (media != data->filePath())
            return false;
        if (keepWhenRefused && data->isFailed())
            return false;
        clip->setDuration(data->duration());
        return true;
    };
    if (!isOpening(*data)) {
        give(project);
        return;
    }
    whenOpened(data, g_customApplication, [give] {
        Project* open = g_customApplication ? g_customApplication->project() : nullptr;
        if (open && give(*open))
            g_customApplication->updateUI_projectChanged();
    });
}

} // namespace ClipDataOpening
