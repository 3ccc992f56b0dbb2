/*
 * Paints the timeline in separate pieces: the panel row with the audio tracks, the ruler, the side
 * bar and the corner time. They line up because they read the same four sizes and repeat the same
 * row spacing, so they need matching offsets and zoom from the caller. Thumbnails and waveforms
 * come from jobs on a pool: a paint queues what it lacks, shows a placeholder and returns true,
 * and a later paint collects the result. A waveform image belongs to its worker until the worker
 * sets the done flag, and a change of zoom drops the stored waveforms. Zoom is in pixels per frame
 * throughout.
 */
#include "App/Drawing/DrawSkiaTimeline.h"

#include "App/Drawing/DrawSkiaPanelThumbnailCache.h"
#include "App/Drawing/DrawSkiaStyle.h"
#include "Base/Color3.h"
#include "Core/AudioWaveform.h"
#include "Core/Clip.h"
#include "Core/ClipData.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"
#include "Core/ThreadPool.h"
#include "Core/Track.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <thread>

namespace {

// Each double-size icon sits two places after its normal one, and drawSideBar relies on that by
// adding 2. The file list below must keep the same order.
enum TimelineIcon {
    AudioActive = 0,
    AudioInactive = 1,
    AudioActive2x = 2,
    AudioInactive2x = 3,
    LockActive = 4,
    LockInactive = 5,
    LockActive2x = 6,
    LockInactive2x = 7,
    TimelineIconCount = 8,
};

const char* const kTimelineIconFiles[TimelineIconCount] = {
    "symbols/paletteTrackAudioActive.png",    "symbols/paletteTrackAudioInactive.png",
    "symbols/paletteTrackAudioActive@2x.png", "symbols/paletteTrackAudioInactive@2x.png",
    "symbols/paletteTrackLockActive.png",     "symbols/paletteTrackLockInactive.png",
    "symbols/paletteTrackLockActive@2x.png",  "symbols/paletteTrackLockInactive@2x.png",
};

constexpr uint32_t kTrackBackground = 0xff4d4d4d;
constexpr uint32_t kPlaceholder = 0xff646464;

// The waveform's colours: the first at the bottom edge, the second at the top.
constexpr unsigned char kWaveBottom[3] = {39, 48, 44};
constexpr unsigned char kWaveTop[3] = {97, 109, 104};

// How a cell is painted in one state. The two alphas also set the strength of a clip's waveform:
// textAlpha when the clip is wide enough for a label, lineAlpha when it is not. brighten is read
// for clips alone.
struct CellLook {
    uint32_t top;
    uint32_t bottom;
    uint32_t text;
    int textAlpha;
    uint32_t line;
    int lineAlpha;
    uint32_t outline;
    int brighten;
};

// Panel cells: plain, selected, current.
const CellLook kPanelLooks[3] = {
    {0xff59606d, 0xff454c59, 0xffffffff, 170, 0xffffffff, 40, 0xff8c8c8c, 0},
    {0xff99a5bb, 0xff717d93, 0xff000000, 255, 0xff000000, 100, 0xff000000, 0},
    {0xffbcc9df, 0xff94a1b7, 0xff000000, 255, 0xff000000, 100, 0xff000000, 0},
};

// Clips: plain, primary (first selected), other selected.
const CellLook kClipLooks[3] = {
    {0xff557c5c, 0xff416848, 0xffffffff, 170, 0xffffffff, 40, 0xff8c8c8c, 0},
    {0xffb1dfbe, 0xff89b796, 0xff000000, 255, 0xff000000, 100, 0xff000000, 30},
    {0xff89b796, 0xff618f6e, 0xff000000, 255, 0xff000000, 100, 0xff000000, 10},
};

QColor withAlpha(uint32_t argb, int alpha) {
    return DrawSkiaBase::color(argb, alpha);
}

void fillGradient(QPainter* painter, const QRectF& rect, uint32_t top, uint32_t bottom) {
    // Both points share x = 0, so the colour changes from top to bottom only, and the ends follow
    // the rectangle's own edges.
    QLinearGradient gradient(QPointF(0, rect.top()), QPointF(0, rect.bottom()));
    gradient.setColorAt(0, QColor::fromRgba(top));
    gradient.setColorAt(1, QColor::fromRgba(bottom));
    painter->fillRect(rect, gradient);
}

bool integral(double v) {
    return v == std::floor(v);
}

// Whether the painter draws in whole device pixels, one per logical pixel.
bool unscaled(const QPainter* painter) {
    const QTransform& m = painter->transform();
    // Transform types are ordered by complexity, so this accepts no transform or a plain shift and
    // turns away scaling and rotation. The shift must be whole too, or the filled strips would
    // fall between pixels.
    return m.type() <= QTransform::TxTranslate && integral(m.dx()) && integral(m.dy());
}

// The fast path leaves the painter's pen alone while the slow one replaces it, so callers must set
// their own pen before drawing with one.
void line(QPainter* painter, QPointF a, QPointF b, const QColor& color, float width = 1.0f) {
    if (width == 1.0f && unscaled(painter) && integral(a.x()) && integral(a.y()) && integral(b.x()) &&
        integral(b.y()) && (a.x() == b.x() || a.y() == b.y())) {
        // A level or upright line as the strip of pixels an aliased drawLine
        // covers, both ends included: the raster engine hands a stroked
        // line to its thread pool, and waking it for every line of a paint
        // costs more than the painting.
        const double left = std::min(a.x(), b.x()), top = std::min(a.y(), b.y());
        // The added 1 covers the end pixel: a line from (10, 5) to (20, 5) fills 11 x 1 pixels,
        // and two equal points fill a single one.
        painter->fillRect(QRectF(left, top, std::abs(a.x() - b.x()) + 1, std::abs(a.y() - b.y()) + 1), color);
        return;
    }
    QPen pen(color);
    pen.setWidthF(width);
    painter->setPen(pen);
    painter->drawLine(a, b);
}

void strokeRect(QPainter* painter, const QRectF& rect, const QColor& color, float width = 1.0f) {
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    // The smallest sizes are left to drawRect, since the strips need two separate sides and two
    // separate rows.
    if (width == 1.0f && unscaled(painter) && w >= 2 && h >= 1 && integral(x) && integral(y) && integral(w) &&
        integral(h)) {
        // The outline as four one-pixel strips, the same pixels an aliased
        // drawRect gives unscaled, for the same reason as line's.
        painter->fillRect(QRectF(x, y, w + 1, 1), color);
        // The strips do not overlap, so a translucent colour is not blended twice at the corners.
        // A rectangle of 10 x 4 covers 11 x 5 pixels; with a height of 1 the two rows touch and no
        // side strips are needed.
        painter->fillRect(QRectF(x, y + h, w + 1, 1), color);
        if (h > 1) {
            painter->fillRect(QRectF(x, y + 1, 1, h - 1), color);
            painter->fillRect(QRectF(x + w, y + 1, 1, h - 1), color);
        }
        return;
    }
    QPen pen(color);
    pen.setWidthF(width);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect);
}

void text(QPainter* painter, const DrawSkiaStyle& style, float size, const QColor& color, QPointF at,
          const std::string& value) {
    painter->setFont(DrawSkiaBase::sizedFont(style.typefaceThin, size, painter));
    painter->setPen(color);
    // The point is the left end of the text's baseline, not its top corner, so callers give a y
    // near the bottom of the label.
    painter->drawText(at, QString::fromStdString(value));
}

// An item from xa to x1 seen in a view from the side bar's edge to width:
// false when hidden, else its drawn left edge and width.
bool visibleSpan(int xa, int x1, int sideBar, int width, int& x0, int& w) {
    if (x1 < sideBar || std::max(xa, sideBar) >= width)
        return false;
    // Only the left side is cut: with the side bar at 100, an item from 40 to 300 gives x0 = 100
    // and w = 200. The right side may run past the view, so w is not the width on screen. An item
    // ending exactly at the side bar passes with w = 0.
    x0 = std::max(xa, sideBar);
    w = x1 - x0;
    return true;
}

// A duration in microseconds in pixels: the product of time and frame rate
// as a 64-bit integer, then scaled in float.
int microsecondsToPixels(long long microseconds, int fps, float zoom) {
    // Two seconds at 24 frames per second and zoom 2 give 48,000,000, then x 2 / 1,000,000 = 96
    // pixels. Multiplying as integers first keeps the time exact up to the conversion to float.
    const long long frameMicroseconds = microseconds * static_cast<long long>(fps);
    return static_cast<int>(static_cast<float>(frameMicroseconds) * zoom / 1000000.0f);
}

} // namespace

class DrawSkiaTimeline::Data {
public:
    std::shared_ptr<ThreadPool> pool = std::make_shared<ThreadPool>(-1);
    // No positive zoom equals -1, so the first draw with one stores its own.
    double zoom = -1.0;
    // An entry exists from the queuing of a job until the paint that collects it. While its flag
    // is false the image of the same path in waveforms is being written by a worker and must not
    // be read.
    std::map<std::string, std::shared_ptr<std::atomic<bool>>> waveformFlags;
    std::map<std::string, std::shared_ptr<SimpleImage>> waveforms;
    DrawSkiaPanelThumbnailCache thumbnails;
    QImage icons[TimelineIconCount];

    struct Waveform {
        std::shared_ptr<SimpleImage> image;
        bool pending = false;
    };

    // The waveform of a media file: collected once its job has finished,
    // queued when there is none and the audio exists.
    Waveform takeWaveform(const std::string& path, const std::shared_ptr<ClipData>& clipData,
                          double microsecondsPerColumn, int height) {
        // Three outcomes: an image, pending while a job is under way, or neither when there is no
        // audio to read or the finished job left no pixels. In that last case the flag is gone, so
        // a later call with clip data queues the file again.
        Waveform result;
        const auto flag = waveformFlags.find(path);
        if (flag != waveformFlags.end()) {
            if (!flag->second->load()) {
                result.pending = true;
                return result;
            }
            const auto stored = waveforms.find(path);
            if (stored != waveforms.end() && DrawSkiaBase::hasPixels(stored->second.get()))
                result.image = stored->second;
            waveformFlags.erase(flag);
            return result;
        }
        const auto stored = waveforms.find(path);
        if (stored != waveforms.end() && DrawSkiaBase::hasPixels(stored->second.get())) {
            result.image = stored->second;
            return result;
        }
        // Without clip data nothing is queued and the result is not pending, which draw shows as a
        // missing file.
        if (!clipData)
            return result;
        logStream() << path << "\n";
        auto done = std::make_shared<std::atomic<bool>>(false);
        auto image = std::make_shared<SimpleImage>();
        // The key is the path alone, without scale or height. Clips of one file thus share one
        // waveform, and draw has to clear the store when the scale changes and compare the height
        // before drawing.
        waveformFlags[path] = done;
        waveforms[path] = image;
        // The job holds its own references to the flag, the image and the clip data. The maps can
        // be cleared while it runs; it then finishes into an image that nobody collects.
        pool->AddJob([done, image, clipData, microsecondsPerColumn, height] {
            DrawSkiaTimeline::generateAudioWaveform(done, image, clipData, microsecondsPerColumn, height,
                                                    kWaveBottom[0], kWaveBottom[1], kWaveBottom[2], kWaveTop[0],
                                                    kWaveTop[1], kWaveTop[2]);
        });
        result.pending = true;
        return result;
    }
};

DrawSkiaTimeline::DrawSkiaTimeline() : d(new Data) {
    for (int i = 0; i < TimelineIconCount; ++i)
        d->icons[i] = loadPixmap(kTimelineIconFiles[i]);
}

DrawSkiaTimeline::~DrawSkiaTimeline() {
    delete d;
}

void DrawSkiaTimeline::setYHeaderSize(int size) {
    m_headerSize = size;
}
void DrawSkiaTimeline::setXSiderBarSize(int size) {
    m_sideBarSize = size;
}
void DrawSkiaTimeline::setYPanelSize(int size) {
    m_panelSize = size;
}
// Stored waveforms keep the height they were made with, and draw shows none whose height differs.
// After a change here they come back only once clearAudioWaveformPreviews has dropped the old
// ones.
void DrawSkiaTimeline::setYAudioSize(int size) {
    m_audioSize = size;
}
int DrawSkiaTimeline::yHeaderSize() const {
    return m_headerSize;
}
int DrawSkiaTimeline::xSiderBarSize() const {
    return m_sideBarSize;
}
int DrawSkiaTimeline::yPanelSize() const {
    return m_panelSize;
}
int DrawSkiaTimeline::yAudioSize() const {
    return m_audioSize;
}

void DrawSkiaTimeline::clearPanelThumbanailPreviews() {
    d->thumbnails.clear();
}

// Does not stop running jobs. Both maps go together, since a flag without its image or the reverse
// would mislead takeWaveform.
void DrawSkiaTimeline::clearAudioWaveformPreviews() {
    d->waveformFlags.clear();
    d->waveforms.clear();
}

void DrawSkiaTimeline::waitForJobs() {
    d->pool->WaitAll();
}

// ---------------------------------------------------------------- jobs

void DrawSkiaTimeline::generateAudioWaveform(std::shared_ptr<std::atomic<bool>> done,
                                             std::shared_ptr<SimpleImage> image, std::shared_ptr<ClipData> clipData,
                                             double microsecondsPerColumn, int height, unsigned char r1,
                                             unsigned char g1, unsigned char b1, unsigned char r2, unsigned char g2,
                                             unsigned char b2) {
    // Runs on a pool thread. Missing clip data skips the work but still reaches the flag at the
    // end.
    if (clipData) {
        const auto timeout = [&] {
            logStream() << "generateAudioWaveform timeout! \"" << clipData->filePath() << "\"\n";
        };
        if (clipData->isFailed()) {
            timeout();
        } else {
            long long waited = 0;
            // Polls every 100 ms and occupies its pool thread meanwhile. waited adds up the
            // requested sleeps, not measured time, so the real wait can be somewhat longer than
            // the limit.
            while (!clipData->isLoaded() && waited <= kWaveformWaitMicroseconds) {
                if (clipData->isFailed())
                    break;
                logStream() << "Still Loading/Buffering\n";
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                waited += 100000;
            }
            if (clipData->isFailed() || !clipData->isLoaded())
                timeout();
        }
        // Reached after a failure or a timeout as well, so the generator has to cope with a clip
        // that is not fully loaded.
        AudioWaveform::generateFromClip(image, clipData, microsecondsPerColumn, height, r1, g1, b1, r2, g2, b2);
    }
    // Has to be the last step: the paint thread reads the image as soon as it sees true, and the
    // atomic store makes the finished pixels visible to it. If the flag stayed false, the clip
    // would be reported as pending for good.
    if (done)
        done->store(true);
}

// ---------------------------------------------------------------- tracks

bool DrawSkiaTimeline::draw(const DrawSkiaStyle& style, QPainter* painter, const Project* project, int width,
                            int height, int xOffset, int yOffset, float zoom, float pixelRatio,
                            bool drawAudioTracks) {
    if (!painter || !project)
        return false;
    // A waveform's columns are spaced for one zoom, so an old one would have the wrong horizontal
    // scale. Widening a float to double is exact, so an unchanged zoom compares equal and keeps
    // the store. Thumbnails do not depend on zoom and stay.
    if (!(static_cast<double>(zoom) == d->zoom)) {
        clearAudioWaveformPreviews();
        d->zoom = zoom;
    }
    const std::shared_ptr<const ProjectSettings> settings = project->settings();
    if (!settings)
        return false;
    const int S = m_sideBarSize;
    const int P = m_panelSize;
    const int A = m_audioSize;
    const int y0 = yOffset + m_headerSize;
    bool pending = false;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, true);

    painter->fillRect(QRectF(QPointF(S, y0), QPointF(width, y0 + P)), color(kTrackBackground));
    line(painter, QPointF(S, y0), QPointF(width, y0), withAlpha(0xffffffff, 12));
    line(painter, QPointF(S, y0 + P), QPointF(width, y0 + P), withAlpha(0xffffffff, 12));

    // Panel cells.
    const int h = P - 19;
    // Thumbnails are made in device pixels: a height of 80 at a pixel ratio of 2 asks for 160.
    const int hp = static_cast<int>(h * pixelRatio);
    const std::deque<int32_t>& ends = settings->timingPanelDurationsList();
    const auto& panels = project->panels();
    d->thumbnails.keepOnly(panels);
    const std::string& currentUuid = project->currentPanelUuid();
    const auto& selection = project->currentSelectedPanelsUuids();
    for (size_t i = 0; i < ends.size(); ++i) {
        // The list is read as running end frames, not as lengths: {24, 60} puts the first panel at
        // frames 0 to 24 and the second at 24 to 60.
        const int start = i == 0 ? 0 : ends[i - 1];
        const int end = ends[i];
        // Panels without length take no room and are skipped, as are list entries beyond the
        // panels and null panels.
        if (end - start <= 0 || i >= panels.size() || !panels[i])
            continue;
        const std::shared_ptr<Panel>& panel = panels[i];
        // With S = 100, xOffset = -50 and zoom 2, frames 24 to 60 start at 100 + 48 - 50 = 98 and
        // end at 98 + 72 = 170. The side bar then cuts the cell to x0 = 100, w = 70.
        const int xa = static_cast<int>(static_cast<float>(S) + static_cast<float>(start) * zoom + xOffset);
        const int x1 = xa + static_cast<int>(static_cast<float>(end - start) * zoom);
        int x0 = 0;
        int w = 0;
        if (!visibleSpan(xa, x1, S, width, x0, w))
            continue;

        PanelTagColor tag = PanelTagColorNone;
        const bool tagged = settings->panelTagColor(panel->uuid(), tag) && tag != PanelTagColorNone;
        const uint32_t tagArgb = argb(namedTagColour(tag));
        int state = 0;
        // The state is the index into kPanelLooks, and being current outranks being selected.
        if (panel->uuid() == currentUuid) {
            state = 2;
        } else {
            const auto found = selection.find(panel->uuid());
            if (found != selection.end() && found->second)
                state = 1;
        }
        const CellLook& look = kPanelLooks[state];
        const QRectF cell(QPointF(x0, y0), QPointF(x1, y0 + P));

        fillGradient(painter, cell, look.top, look.bottom);
        if (tagged)
            painter->fillRect(cell, withAlpha(tagArgb, 22));
        // Slivers under 4 pixels get no thumbnail and do not ask the cache for one, so a timeline
        // zoomed far out does not queue jobs for them.
        if (w >= 4) {
            int tw = w;
            // The thumbnail keeps the canvas aspect: 1920 x 1080 at a height of 80 gives 142. A
            // narrower cell limits it, and a canvas without height falls back to the cell's full
            // width.
            if (panel->canvasHeight() > 0)
                tw = std::min(w, static_cast<int>(static_cast<float>(panel->canvasWidth()) /
                                                  static_cast<float>(panel->canvasHeight()) * h));
            const QRectF area(x0, y0 + 2, tw, h);
            QImage image;
            bool waiting = false;
            const std::shared_ptr<SimpleImage> preview = panel->previewImageCompressed();
            if (hasData(preview.get())) {
                const DrawSkiaPanelThumbnailCache::Result found =
                    d->thumbnails.take(panel, hp, *d->pool, generatePanelThumbnailJob);
                waiting = found.pending;
                if (found.image && found.image->height == hp) {
                    // Takes just the columns that fit, so a narrow cell shows the left part of the
                    // picture at its true scale instead of a squeezed one. A width of 40 at a
                    // pixel ratio of 2 uses the first 80 columns. A cell cut by the side bar also
                    // starts from column 0.
                    const int columns = std::min(found.image->width, static_cast<int>(tw * pixelRatio));
                    image = imageFromSimpleImage(*found.image, PixelAlpha::Opaque, columns, hp);
                }
            }
            if (!image.isNull()) {
                drawImageAt(painter, image, area.x(), area.y(), area.width(), area.height(), pixelRatio);
            } else {
                painter->fillRect(area, withAlpha(kPlaceholder, 100));
                // The paint counts as pending even when the cell is too narrow for the words. A
                // panel without preview data gets the plain placeholder and does not count, as no
                // job is coming for it.
                if (waiting) {
                    pending = true;
                    if (w >= 10) {
                        painter->save();
                        painter->setClipRect(area);
                        text(painter, style, 9, QColor(Qt::white), QPointF(x0 + 4, y0 + 21), "Generating");
                        text(painter, style, 9, QColor(Qt::white), QPointF(x0 + 4, y0 + 32), "Preview...");
                        painter->restore();
                    }
                }
            }
            strokeRect(painter, area, withAlpha(look.line, look.lineAlpha));
        }
        line(painter, QPointF(x0, y0 + P - 15), QPointF(x1, y0 + P - 15), withAlpha(look.line, look.lineAlpha));
        // Drawn one pixel inside the cell so that the outline at the end does not cover it. The
        // width of 1.5 takes strokeRect's pen path.
        if (tagged)
            strokeRect(painter, QRectF(x0 + 1, y0 + 1, w - 2, P - 2), withAlpha(tagArgb, 110), 1.5f);
        if (w >= 10) {
            painter->save();
            painter->setClipRect(QRectF(x0 + 3, y0, w - 6, P));
            text(painter, style, 10, withAlpha(look.text, look.textAlpha), QPointF(x0 + 3, y0 + P - 3), panel->name());
            painter->restore();
        }
        strokeRect(painter, cell, withAlpha(look.outline, 200));
    }

    // Audio tracks.
    if (drawAudioTracks) {
        const int fps = settings->framesPerSecond();
        // The media time that one device pixel column covers: at 25 frames per second, zoom 2 and
        // a pixel ratio of 2 it is 1,000,000 / 25 / 2 / 2 = 10,000 microseconds.
        const double columnMicroseconds = 1000000.0 / fps / zoom / pixelRatio;
        const int hw = static_cast<int>((A - 15) * pixelRatio);
        // The first track lies 20 below the panel row and each further one 10 below the last.
        // drawSideBar repeats these numbers, and its labels part from their tracks if one side
        // changes alone.
        int ty = y0 + P + 20;
        for (const std::shared_ptr<Track>& track : project->tracks()) {
            if (!track)
                continue;
            // A row scrolled out of the view costs nothing, its clips' waveforms
            // included.
            if (ty >= height || ty + A < 0) {
                // A skipped row still takes its room; without this the rows after it would move
                // up.
                ty += A + 10;
                continue;
            }
            painter->fillRect(QRectF(QPointF(S, ty), QPointF(width, ty + A)), color(kTrackBackground));
            line(painter, QPointF(S, ty), QPointF(width, ty), withAlpha(0xffffffff, 12));
            line(painter, QPointF(S, ty + A), QPointF(width, ty + A), withAlpha(0xffffffff, 12));

            const auto& selected = track->selectedClips();
            for (const std::string& clipUuid : track->clips()) {
                const std::shared_ptr<const Clip> clip = project->clip(clipUuid);
                if (!clip)
                    continue;
                const int xa = S + xOffset + microsecondsToPixels(clip->timelineIn(), fps, zoom);
                const int length = microsecondsToPixels(clip->timelineOut() - clip->timelineIn(), fps, zoom);
                const int x1 = xa + length;
                int x0 = 0;
                int w = 0;
                if (!visibleSpan(xa, x1, S, width, x0, w))
                    continue;
                int state = 0;
                // The order of the selection matters: the first clip is the primary one with the
                // strongest look, the others get the third.
                if (!selected.empty() && selected.front() == clipUuid)
                    state = 1;
                else if (std::find(selected.begin(), selected.end(), clipUuid) != selected.end())
                    state = 2;
                const CellLook& look = kClipLooks[state];
                const QRectF rect(QPointF(x0, ty), QPointF(x1, ty + A));

                fillGradient(painter, rect, look.top, look.bottom);
                line(painter, QPointF(x0, ty + A - 15), QPointF(x1, ty + A - 15), withAlpha(look.line, look.lineAlpha));
                const bool labelled = w >= 10;
                if (labelled) {
                    painter->save();
                    painter->setClipRect(QRectF(x0 + 3, ty, w - 6, A));
                    text(painter, style, 10, withAlpha(look.text, look.textAlpha), QPointF(x0 + 3, ty + A - 3),
                         clip->label());
                    painter->restore();
                }

                // Waveform.
                std::shared_ptr<ClipData> clipData;
                const auto found = project->clipDatas().find(clip->fullFilepath());
                if (found != project->clipDatas().end())
                    clipData = found->second;
                const Data::Waveform wave = d->takeWaveform(clip->fullFilepath(), clipData, columnMicroseconds, hw);
                // An image of the wrong height draws nothing and shows no message either, since
                // the messages belong to the case without an image.
                if (wave.image) {
                    if (wave.image->height == hw) {
                        // The part of the clip behind the side bar, in logical pixels. Example: S
                        // = 100, xa = 60, length 300, an image 1000 wide and a pixel ratio of 2
                        // give hidden = 40 and span = min(300, 500) = 300.
                        const int hidden = std::max(0, -(xa - S));
                        const int span =
                            std::min(length, static_cast<int>(static_cast<float>(wave.image->width) / pixelRatio));
                        if (span > hidden) {
                            // The waveform starts at the media's beginning, so the crop skips the
                            // hidden part and the clip's in point. Continuing the example with an
                            // in point of 1 second, 25 frames per second and zoom 2: 80 + 100 =
                            // 180. The crop is then min(520, 820) = 520 columns wide, drawn over
                            // 260 pixels from x0.
                            const int cropX = static_cast<int>(hidden * pixelRatio) +
                                              static_cast<int>(static_cast<float>(clip->clipIn() * fps) * zoom *
                                                               pixelRatio / 1000000.0f);
                            const int cropWidth =
                                std::min(static_cast<int>((span - hidden) * pixelRatio), wave.image->width - cropX);
                            // An in point beyond the waveform's end leaves no columns, and the
                            // crop is not attempted.
                            if (cropX >= 0 && cropWidth > 0) {
                                std::shared_ptr<SimpleImage> part = wave.image->crop(cropX, 0, cropWidth, hw);
                                if (part && look.brighten)
                                    part->fastRGBAOffset(look.brighten);
                                const QImage shown =
                                    part ? imageFromSimpleImage(*part, PixelAlpha::Premultiplied) : QImage();
                                painter->save();
                                // The opacity is undone by the restore below, so the clip's
                                // outline and the marks after it keep their full strength.
                                painter->setOpacity((labelled ? look.textAlpha : look.lineAlpha) / 255.0);
                                drawImageAt(painter, shown, x0, ty, span - hidden, A - 15, pixelRatio);
                                painter->restore();
                            }
                        }
                    }
                } else {
                    // Clip data means a waveform can still come, so the paint is pending. A
                    // missing file has no job to wait for and gets the red message instead.
                    if (clipData)
                        pending = true;
                    if (labelled) {
                        painter->save();
                        painter->setClipRect(rect);
                        const QColor tone = clipData ? QColor::fromRgba(0xff282828) : QColor::fromRgba(0xffdc3c3c);
                        text(painter, style, 9, tone, QPointF(x0 + 3, ty + 11), clipData ? "Generating" : "Clip File");
                        text(painter, style, 9, tone, QPointF(x0 + 3, ty + 20), clipData ? "Preview..." : "Missing.");
                        painter->restore();
                    }
                }
                if (!clip->enabled()) {
                    line(painter, rect.topLeft(), rect.bottomRight(), QColor::fromRgba(0xffff0000));
                    line(painter, rect.topRight(), rect.bottomLeft(), QColor::fromRgba(0xffff0000));
                }
                strokeRect(painter, rect, withAlpha(look.outline, 200));
            }
            const QRectF row(QPointF(S, ty), QPointF(width, ty + A));
            // The veils for locked and disabled tracks go on after the clips, so they dim the
            // whole row with its contents.
            if (track->locked())
                painter->fillRect(row, withAlpha(0xffc8c8c8, 30));
            if (!track->enabled()) {
                line(painter, QPointF(S, ty + 2), QPointF(width, ty + A - 4), withAlpha(0xffff3232, 150));
                line(painter, QPointF(S, ty + A - 2), QPointF(width, ty - 4), withAlpha(0xffff3232, 150));
                painter->fillRect(row, withAlpha(0xffc83232, 20));
            }
            ty += A + 10;
        }
    }
    painter->restore();
    return pending;
}

// ---------------------------------------------------------------- ruler, side bar, corner

std::vector<DrawSkiaTimeline::RulerTick> DrawSkiaTimeline::rulerTicks(int width, int sideBarWidth, int xOffset,
                                                                        int framesPerSecond, float zoom) {
    struct Sequence {
        double interval;
        bool drawn;
        // The phase can be longer than the interval: the ticks of one second start at a ten-second
        // mark, so the two sequences meet.
        double phaseOf; // the interval whose phase the ticks start at
        uint32_t colour;
        int lineWidth;
        int length;
        bool labelled;
    };
    const int S = sideBarWidth;
    const double pps = static_cast<double>(framesPerSecond) * zoom;
    // Seconds, ten seconds, minutes and ten minutes. The order matters: drawHeader paints in this
    // order, so where marks coincide the coarser tick and its label end up on top. The zoom limits
    // drop the one-second ticks, and the finer labels, when they would crowd.
    const Sequence sequences[] = {
        {pps, zoom >= 0.08f, 10 * pps, 0xff646464, 1, 4, zoom >= 5.0f},
        {10 * pps, true, 10 * pps, 0xff787878, 1, 9, zoom >= 0.3f},
        {60 * pps, true, 60 * pps, 0xff787878, 2, 12, zoom >= 0.08f},
        {600 * pps, true, 600 * pps, 0xffa0a0a0, 2, 12, true},
    };
    std::vector<RulerTick> ticks;
    for (const Sequence& sequence : sequences) {
        // A zero or negative rate has no ticks (and would never advance).
        if (!sequence.drawn || !(sequence.interval > 0.0) || !std::isfinite(sequence.interval))
            continue;
        double position = S;
        // Starts at or before the first visible mark, because a negative offset leaves a negative
        // remainder. With 25 frames per second, zoom 2, S = 100 and xOffset = -130 the one-second
        // ticks run from -30 by 50; those at -30, 20 and 70 are skipped and 120 is the first one
        // kept.
        if (sequence.interval >= 1.0)
            position = S + std::fmod(static_cast<double>(xOffset), sequence.phaseOf);
        int last = 0;
        for (;; position += sequence.interval) {
            if (!(position < width))
                break;
            const int x = static_cast<int>(position);
            // Leaves out ticks on or behind the side bar, and those less than 4 pixels after the
            // last one kept in the same sequence. At 2 pixels per second every other tick remains.
            if (x <= S || x < last + 4)
                continue;
            RulerTick tick;
            tick.x = x;
            tick.length = sequence.length;
            tick.lineWidth = sequence.lineWidth;
            tick.colour = sequence.colour;
            tick.labelled = sequence.labelled;
            // Uses the unrounded position; the whole pixel in x would give a frame that is
            // slightly off at small zooms.
            tick.frame = rulerTickFrame(position, S, xOffset, zoom);
            ticks.push_back(tick);
            last = x;
        }
    }
    return ticks;
}

long long DrawSkiaTimeline::rulerTickFrame(double position, int sideBarWidth, int xOffset, float zoom) {
    if (!(zoom > 0.0f) || !std::isfinite(position))
        return 0;
    // Ticks step by whole seconds from a whole-second phase, so the frame is
    // whole up to rounding error in the position.
    return std::llround((position - sideBarWidth - xOffset) / static_cast<double>(zoom));
}

namespace {

std::string timeText(long long t, long long frame) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d : %02d : %02d", static_cast<int>(t / 1000000 / 60),
                  static_cast<int>(t / 1000000 % 60), static_cast<int>(frame));
    return buffer;
}

} // namespace

std::string DrawSkiaTimeline::rulerFrameText(long long frame, int framesPerSecond) {
    // A rate below 1 counts as 1, which keeps the divisions valid. Frame 1530 at 25 per second is
    // 61 seconds and 5 frames, written "01 : 01 : 05". Minutes do not roll over into hours.
    const long long fps = std::max(1, framesPerSecond);
    const long long seconds = frame / fps;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d : %02d : %02d", static_cast<int>(seconds / 60),
                  static_cast<int>(seconds % 60), static_cast<int>(frame % fps));
    return buffer;
}

std::string DrawSkiaTimeline::cornerTimeText(long long microseconds, int framesPerSecond) {
    const long long fps = std::max(1, framesPerSecond);
    const auto frame = static_cast<long long>(std::ceil(static_cast<double>(microseconds) * fps / 1000000.0));
    return timeText(microseconds, frame % fps);
}

void DrawSkiaTimeline::drawHeader(const DrawSkiaStyle& style, QPainter* painter, const Project* project, int width,
                                  int xOffset, float zoom, long long) {
    if (!painter || !project || !project->settings())
        return;
    const int S = m_sideBarSize;
    const int H = m_headerSize;
    const int fps = project->settings()->framesPerSecond();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->fillRect(QRectF(QPointF(S, 0), QPointF(width, H)), color(0xff3c3c3c));
    line(painter, QPointF(S, H), QPointF(width, H), color(0xff505050));

    const std::vector<RulerTick> ticks = rulerTicks(width, S, xOffset, fps, zoom);
    for (const RulerTick& tick : ticks) {
        line(painter, QPointF(tick.x, H - tick.length), QPointF(tick.x, H), color(tick.colour),
             static_cast<float>(tick.lineWidth));
        if (!tick.labelled)
            continue;
        // Clears a patch of 60 x 12 before writing, so a coarser label replaces a finer one
        // beneath it instead of mixing with it.
        painter->fillRect(QRectF(QPointF(tick.x - 1, 0), QPointF(tick.x + 59, 12)), color(0xff3c3c3c));
        text(painter, style, 10, color(0xffb4b4b4), QPointF(tick.x - 1, 11), rulerFrameText(tick.frame, fps));
    }
    line(painter, QPointF(0, H), QPointF(width, H), withAlpha(0xffffffff, 40));
    painter->restore();
}

void DrawSkiaTimeline::drawSideBar(const DrawSkiaStyle& style, QPainter* painter, const Project* project, int height,
                                   int yOffset, float pixelRatio, bool drawAudioTracks) {
    if (!painter)
        return;
    const int S = m_sideBarSize;
    const int H = m_headerSize;
    const int P = m_panelSize;
    const int A = m_audioSize;
    const int y0 = yOffset + H;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->fillRect(QRectF(QPointF(0, H), QPointF(S, height)), color(0xff373737));
    // Draws the box of one row with its label. The clip keeps a long track name 5 pixels off the
    // right edge, and it is lifted before the two border lines so that they reach the full width.
    const auto labelBox = [&](int top, int bottom, const std::string& label, bool clipped) {
        fillGradient(painter, QRectF(QPointF(0, top), QPointF(S, bottom)), 0xff414141, 0xff373737);
        painter->save();
        if (clipped)
            painter->setClipRect(QRectF(QPointF(0, top), QPointF(S - 5, bottom)));
        text(painter, style, 10, withAlpha(0xffffffff, 200), QPointF(5, top + 20), label);
        painter->restore();
        line(painter, QPointF(0, top), QPointF(S, top), withAlpha(0xffffffff, 25));
        line(painter, QPointF(0, bottom), QPointF(S, bottom), withAlpha(0xffffffff, 25));
    };
    labelBox(y0, y0 + P, "Panels:", false);

    // Without a project the side bar still shows its background and the panel label.
    if (drawAudioTracks && project) {
        // Must match the row positions in draw, null tracks included, which take no room in
        // either. Rows outside the view are not skipped here.
        int ty = y0 + P + 20;
        for (const std::shared_ptr<Track>& track : project->tracks()) {
            if (!track)
                continue;
            labelBox(ty, ty + A, track->label() + ":", true);
            // The icons start 25 below the row's top, under the label, and are 16 high, so lower
            // rows leave them out.
            if (A >= 40) {
                const bool doubled = pixelRatio > 1.0f;
                const int audio = track->enabled() ? AudioActive : AudioInactive;
                const int lock = track->locked() ? LockActive : LockInactive;
                drawImageAt(painter, d->icons[doubled ? audio + 2 : audio], 9, ty + 25, 16, 16, pixelRatio);
                drawImageAt(painter, d->icons[doubled ? lock + 2 : lock], 30, ty + 25, 16, 16, pixelRatio);
            }
            ty += A + 10;
        }
    }
    painter->restore();
}

void DrawSkiaTimeline::drawCorner(const DrawSkiaStyle& style, QPainter* painter, long long timeMicroseconds,
                                  int framesPerSecond) {
    if (!painter)
        return;
    const int S = m_sideBarSize;
    const int H = m_headerSize;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    // Covers the square that the other pieces leave free, as the ruler's background starts at S
    // and the side bar's at H.
    painter->fillRect(QRectF(QPointF(0, 0), QPointF(S, H)), color(0xff323232));
    line(painter, QPointF(0, H), QPointF(S, H), color(0xff464646));
    painter->setFont(sizedFont(style.typefaceThin, 11, painter));
    painter->setPen(withAlpha(0xffffffff, 200));
    drawAlignedText(painter, QString::fromStdString(cornerTimeText(timeMicroseconds, framesPerSecond)),
                    static_cast<float>(S / 2), 16.0f, TextAlign::Center);
    painter->restore();
}
