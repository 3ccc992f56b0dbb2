#pragma once
// The Asset Libraries palette's preview picture of the current entry; a drag
// started on it carries the shown entry, once the pointer has moved more
// than 8 pixels from the press.

#include <QLabel>
#include <QPoint>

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
    bool pressed() const { return m_pressed; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QAssetsPaletteWidget* m_assetsPalette = nullptr;
    bool m_pressed = false;
    QPoint m_pressPosition;
    std::shared_ptr<AssetEntry> m_asset;
    std::string m_assetKey;
};
