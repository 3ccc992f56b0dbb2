#pragma once
// A popup listing the brush library as nested submenus. Choosing a preset gives
// a copy of it to the paint brush (paint tool current) or else to the eraser
// brush. Also offers a new preset from the current brush, and reset, clear,
// import and export of the library. Rebuilt from the library at every opening,
// so it never shows a stale library. Import and export open their dialogs once
// the menu has closed. GUI thread only.

#include <QMenu>

#include <map>
#include <memory>

class BrushFolder;
class BrushPreset;

class QBrushPresetMenu : public QMenu {
    Q_OBJECT
public:
    explicit QBrushPresetMenu(QWidget* parent);
    QBrushPresetMenu(const QString& title, QWidget* parent);

    void addBrushFolder(const std::shared_ptr<BrushFolder>& folder, QMenu* menu);

public slots:
    void menuShow();
    void setBrushPresetAction();
    void setAddPushButton();
    void setClearAction();
    void setResetAction();
    void setImportAction();
    void setExportAction();

private:
    void runPending();

    std::map<QAction*, std::shared_ptr<BrushPreset>> m_presetActions;
    bool m_pendingImport = false;
    bool m_pendingExport = false;
};
