#pragma once
// The Asset Libraries palette's preview picture of the current entry.

#include <QLabel>

#include <memory>
#include <string>

class AssetEntry;
class QAssetsPaletteWidget;

class QPreviewImageLabel : public QLabel {
    Q_OBJECT
public:
    QPreviewImageLabel(QWidget* parent, QAssetsPaletteWidget* palette);

    // Shows the entry's preview picture; without one the label keeps what
    // it showed. The caller holds the entry's mutex.
    void setAsset(std::shared_ptr<AssetEntry> entry, const std::string& key);

    const std::string& assetKey() const { return m_assetKey; }

private:
    QAssetsPaletteWidget* m_assetsPalette = nullptr;
    std::shared_ptr<AssetEntry> m_asset;
    std::string m_assetKey;
};
