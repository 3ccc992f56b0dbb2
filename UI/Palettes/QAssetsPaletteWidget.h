#pragma once
// The "Asset Libraries" palette: the tree of the asset libraries' folders and
// files (primitive, DAZ, the project's own, the external ones), a pane of
// information about the current entry, and tool buttons that make, rename,
// delete and reveal folders and files on disk. The entries themselves are
// the application's (Application::assets(), assetRoot()); the palette keeps
// only its tree items, keyed by the entries' full paths.

#include "Core/AssetEntry.h"
#include "UI/Palettes/QPaletteWidget.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class AudioPreview;
class ClipData;
class QAction;
class QAssetsTreeWidget;
class QDrag;
class QMimeData;
class QLabel;
class QMenu;
class QPreviewImageLabel;
class QUpdateAssetThumbnailsThread;
class QTreeWidgetItem;
class Ui_AssetsPaletteWidget;

class QAssetsPaletteWidget : public QPaletteWidget {
    Q_OBJECT
public:
    explicit QAssetsPaletteWidget(QWidget* parent = nullptr);
    ~QAssetsPaletteWidget() override;

    QString paletteName() const override;
    QString paletteInfo() const override;
    QSize minSize() const override;
    QSize maxSize() const override;
    QSize defaultSize() const override;
    QPoint defaultPosition() const override;
    bool dockable() const override;
    int orientationType() const override;
    void selectWidget() override;
    void updateUI_projectChanged() override;
    void updateUI_assetsChanged() override;
    void updateUI_panelChanged() override;
    void updateUI_canvasChanged() override;
    void updateUI_stageChanged() override;
    void updateUI_stageSelectionChanged() override;
    void updateUI_toolsChanged() override;
    // Updates the list when it belongs to the open project, else rebuilds it.
    void updateUI() override;
    void initTooltips() override;

    void updateLibraryPaths();
    void updateAssetTree(std::shared_ptr<AssetEntry> entry);
    void updateInfoUI();
    void updateButtonBarUI();

    // "5 Items" for a library or folder; bytes as "1.0 MB", "1024.0 KB" or
    // "512.0 Bytes" otherwise.
    static QString sizeText(AssetEntryType type, int64_t size);
    // Microseconds as minutes:seconds:milliseconds, hours dropped.
    static QString durationText(int64_t duration);
    // The pane's type text; codec is an audio preview's codec name.
    static QString typeText(AssetEntryType type, const std::string& extension, const std::string& codec);
    // "hh:mm  dd/MM/yyyy" in local time.
    static QString timeText(int64_t seconds);

    Ui_AssetsPaletteWidget* ui() const { return m_ui.get(); }
    QAssetsTreeWidget* assetTree() const { return m_assetTree; }
    QMenu* moreMenu() const { return m_moreMenu; }
    QAction* groupLibrariesAction() const { return m_groupLibrariesAction; }
    QAction* showColumnAction(int column) const;
    QAction* rebuildAction() const { return m_rebuildAction; }
    // The nine values of the pane: Label, Filename, Library, Type, Modified,
    // Created, Dimensions, Size, Path.
    QLabel* valueLabel(int row) const { return m_values[row]; }
    QTreeWidgetItem* itemOf(const std::string& path) const;
    QPreviewImageLabel* previewImageLabel() const { return m_previewImageLabel; }
    // The running preview thread, null when none runs.
    QUpdateAssetThumbnailsThread* thumbnailsThread() const { return m_thumbnailsThread; }
    // The player of the audio asset last previewed; empty before one.
    std::shared_ptr<AudioPreview> audioPreview() const { return m_audioPreview; }
    // The decoded audio of the current audio entry, which the pane measures
    // and the preview plays; empty before one.
    std::shared_ptr<ClipData> previewClipData() const { return m_previewClip; }
    // What a preview keeps of an audio asset: 15 seconds of 44.1 kHz stereo
    // 16-bit samples.
    static constexpr size_t kPreviewClipBytes = 2646000;
    // The entry of a tree item by its key; null when the key is unknown.
    std::shared_ptr<AssetEntry> entryOf(const QTreeWidgetItem* item) const;

    // ---- Placing and dragging assets ----
    // What a placement brings in, sorted by type for a viewport mode. A
    // model is (library, path in it, group path); a skipped asset is known
    // by its path in its library.
    struct Placement {
        std::vector<std::shared_ptr<AssetEntry>> images;
        std::vector<std::shared_ptr<AssetEntry>> layeredImages;
        std::vector<std::shared_ptr<AssetEntry>> panels;
        std::vector<std::tuple<std::string, std::string, std::string>> geometry;
        std::vector<std::string> skipped;
    };
    // Folders are walked breadth first; what they hold that the mode cannot
    // place is passed over, while a selected asset the mode cannot place is
    // skipped (and named to the user).
    static Placement sortForPlacement(const std::vector<std::shared_ptr<AssetEntry>>& selected, int viewportMode);
    // Places the selected assets into the current panel (layers, models) or
    // adds them as panels; the layers and models are one "Add Assets" step.
    void addAsset(bool inPlace);
    // The drag data of one asset: its key under its type's MIME type; null
    // for a library or an unknown file, which are never dragged alone.
    static QMimeData* assetMimeData(const AssetEntry& entry, const std::string& key);
    // The drag data of a list: count, then type name and path of each.
    static QMimeData* assetsMimeData(const std::vector<std::shared_ptr<AssetEntry>>& entries);
    // Run a drag of one asset or of a list; each returns when the drag ends.
    void dragAsset(std::shared_ptr<AssetEntry> entry, const std::string& key);
    void dragAssets(std::vector<std::shared_ptr<AssetEntry>>& entries);
    // Runs a drag that has its data and pixmap; tests install one that
    // records instead of entering the drag's own event loop.
    using DragRunner = std::function<void(QDrag& drag)>;
    void setDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }

    // The project's own library folder, ending in "/"; empty without a project.
    std::string projectLibraryFolder() const;
    // Asks for a name through the workspace's dialog runner, as a sheet on
    // the palette's window; false when cancelled.
    bool askName(const QString& label, const QString& initial, QString& text);
    void refuseName(const QString& title, const QString& text);

public slots:
    void setRefreshToolButton();
    void setManageToolButton();
    void setAddGroupToolButton();
    void setRenameToolButton();
    void setDeleteToolButton();
    void setShowInFinderToolButton();
    void setCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void setItemExpanded(QTreeWidgetItem* item);
    void setItemCollapsed(QTreeWidgetItem* item);
    void showMoreButtonMenu();
    void setGroupLibrariesAction();
    void setShowLibraryColumnAction();
    void setShowTypeColumnAction();
    void setShowModifiedColumnAction();
    void setShowSizeColumnAction();
    void setShowPathColumnAction();
    void setRebuildAction();
    void finishProgressBarSlot();
    void setGeneratePreviewToolButton();
    void setAddToolButton();
    void setAddInPlaceToolButton();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The decoded audio of the file at path: the one kept when it is that
    // file's, else a new one whose decoding is queued on the pool.
    std::shared_ptr<ClipData> previewClip(const std::string& path);
    void buildTree();
    void buildInfoPane();
    void buildMoreMenu();
    void applyRetinaIcons();
    void clearTree();
    void removeVanishedEntries();
    void setWidgetExpanded(QTreeWidgetItem* item, bool expanded);
    void toggleColumn(bool& flag);
    QString libraryText(const std::string& libraryId) const;
    QIcon typeIcon(AssetEntryType type);

    std::unique_ptr<Ui_AssetsPaletteWidget> m_ui;
    QAssetsTreeWidget* m_assetTree = nullptr;
    std::map<std::string, QTreeWidgetItem*> m_assetItems;
    // The scan's entry bound is told once a session, not at every refresh.
    bool m_scanLimitTold = false;
    // The project library's folder when the libraries were last listed.
    std::string m_listedLocalLibrary;
    QMenu* m_moreMenu = nullptr;
    QAction* m_groupLibrariesAction = nullptr;
    QMenu* m_showColumnsMenu = nullptr;
    QAction* m_showLibraryColumnAction = nullptr;
    QAction* m_showTypeColumnAction = nullptr;
    QAction* m_showModifiedColumnAction = nullptr;
    QAction* m_showSizeColumnAction = nullptr;
    QAction* m_showPathColumnAction = nullptr;
    QAction* m_rebuildAction = nullptr;
    QLabel* m_values[9] = {};
    bool m_showLibraryColumn = false;
    bool m_showTypeColumn = true;
    bool m_showModifiedColumn = true;
    bool m_showSizeColumn = true;
    bool m_showPathColumn = false;
    std::map<std::string, std::string> m_libraryLabels;
    std::string m_assetsProjectUuid;
    std::map<int, QIcon> m_icons;
    QUpdateAssetThumbnailsThread* m_thumbnailsThread = nullptr;
    QPreviewImageLabel* m_previewImageLabel = nullptr;
    std::shared_ptr<AudioPreview> m_audioPreview;
    std::shared_ptr<ClipData> m_previewClip;
    DragRunner m_dragRunner;
};
