#pragma once
// The base of the palettes that show the project's panels as cells: the zoom
// (the minimum cell width), the seven show flags of a cell, the cell-size
// queries each palette defines, and the pool and queue of thumbnail jobs that
// are cleared whenever the cell layout changes. Main thread only.

#include "UI/Palettes/QPaletteWidget.h"

#include <QSemaphore>

#include <map>
#include <memory>
#include <string>

class QThreadPool;

class QPanelPaletteWidgetBase : public QPaletteWidget {
    Q_OBJECT
public:
    explicit QPanelPaletteWidgetBase(QWidget* parent = nullptr);
    ~QPanelPaletteWidgetBase() override;

    enum ShowFlag { ShowThumbnails, ShowTitle, ShowInfo, ShowAction, ShowDialogue, ShowCamera, ShowNotes, ShowCount };
    bool showFlag(ShowFlag flag) const { return m_show[flag]; }
    void setShowFlag(ShowFlag flag, bool on) { m_show[flag] = on; }
    const bool* showFlags() const { return m_show; }

    int zoom() const { return m_zoom; }
    void setZoom(int zoom) { m_zoom = zoom; }

    virtual int thumbnailWidth() const = 0;
    virtual int thumbnailHeight() const = 0;
    virtual int widgetWidth() const = 0;
    virtual int widgetHeight() const = 0;

    // Per panel uuid a semaphore the thumbnail job releases when done.
    std::map<std::string, std::shared_ptr<QSemaphore>>& thumbnailQueue() { return m_thumbnailQueue; }
    QThreadPool* threadPool() const { return m_threadPool; }
    // Drops queued thumbnail jobs and forgets their semaphores.
    void clearThumbnailJobs();


    static constexpr int kDefaultZoom = 230;

protected:
    QThreadPool* m_threadPool = nullptr;

private:
    int m_zoom = kDefaultZoom;
    bool m_show[ShowCount] = {true, true, true, false, false, false, false};
    std::map<std::string, std::shared_ptr<QSemaphore>> m_thumbnailQueue;
};
