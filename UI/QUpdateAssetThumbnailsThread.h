#pragma once
// Makes the previews of the asset entries that have none, one entry at a
// time under the entry's mutex, over a copy of the asset map taken on the
// main thread when the thread is made (the map itself changes on the main
// thread meanwhile). Stops between entries once interruption is requested.

#include "Core/AssetEntry.h"

#include <QThread>

#include <map>
#include <memory>
#include <string>

class QUpdateAssetThumbnailsThread : public QThread {
    Q_OBJECT
public:
    QUpdateAssetThumbnailsThread(float pixelRatio, const std::map<std::string, std::shared_ptr<AssetEntry>>& assets);

    float pixelRatio = 1.0f;

protected:
    void run() override;

private:
    const std::map<std::string, std::shared_ptr<AssetEntry>> m_assets;
};
