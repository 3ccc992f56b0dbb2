#pragma once
// The "&Edit" menu: undo and redo through the workspace's queues, showing
// the label of the step they would take, and the clipboard. One key works on
// whatever the canvas shows: Cut, Copy and Paste decide from the current
// tool, the current and selected layers and the quick-mask selection what to
// take and in which clipboard format, and the pastes build one undoable
// command per target panel. In stage mode they cut, copy and paste the
// selected stage entries (the stage-model record) and paste stage attribute
// records onto the selected entry. Find and replace shows the application's
// panel-name tool window; the preferences open the application's
// preferences dialog. Copy Special puts the transform, the attributes or
// both of the selected stage entry on the clipboard as one stage attribute
// record, which Paste applies to another entry.

#include "UI/Workspaces/QWorkspaceMenu.h"

#include <string>
#include <vector>

class Canvas;
class Layer;
class QAction;
class Stage;
class StageEntry;
class StageMaterial;
namespace G3D {
class BinaryOutput;
}

class QWorkspaceEditMenu : public QWorkspaceMenu {
    Q_OBJECT
public:
    QWorkspaceEditMenu(QWidget* parent, QWorkspaceWidget* workspace);
    ~QWorkspaceEditMenu() override = default;

    QAction* undoAction() const { return m_undo; }
    QAction* redoAction() const { return m_redo; }
    QAction* cutAction() const { return m_cut; }
    QAction* copyAction() const { return m_copy; }
    QAction* pasteAction() const { return m_paste; }
    QAction* pasteInPlaceAction() const { return m_inPlace; }
    QAction* pasteToSelectedPanelsAction() const { return m_toSelectedPanels; }
    QMenu* pasteSpecialMenu() const { return m_pasteSpecial; }
    QMenu* copySpecialMenu() const { return m_copySpecial; }
    QAction* copySpecialTransformAttributesMenuAction() const { return m_copyTransformAttributes; }
    QAction* copySpecialTransformMenuAction() const { return m_copyTransform; }
    QAction* copySpecialAttributesMenuAction() const { return m_copyAttributes; }
    QAction* copySpecialNoneAction() const { return m_copyNone; }

    // The stage attribute record: the eight transform entries (and the
    // look-at point of a camera), and the entries of the entry's kind
    // followed by its custom material.
    static void streamTransformAttributes(G3D::BinaryOutput& output, std::shared_ptr<StageEntry> entry);
    void streamOtherAttributes(G3D::BinaryOutput& output, std::shared_ptr<StageEntry> entry, const Stage* stage);
    // The stage material a model or decal names, other than "default", when
    // the current panel's stage holds it; null otherwise.
    std::shared_ptr<StageMaterial> getCustomMaterial(std::shared_ptr<StageEntry> entry);
    QAction* findReplacePanelsNameAction() const { return m_findReplacePanelsName; }
    QAction* preferencesAction() const { return m_preferences; }

    // The pastes, each into the listed panels.
    void pasteImage(const std::vector<std::string>& targets);
    void pasteImageInPlace(const std::vector<std::string>& targets);
    void pasteLayers(const std::vector<std::string>& targets);
    void pasteLayersData(const std::vector<std::string>& targets);
    void pasteText(const std::vector<std::string>& targets);
    // Local image files on the clipboard (a file manager's copy) become
    // layers of the first target, as a drop of them would.
    void pasteFiles(const std::vector<std::string>& targets);

public slots:
    void updateMenuShow() override;
    void updateMenuHide() override;
    void pasteSpecialMenuShowAction();
    void copySpecialMenuShowAction();

    void setUndoMenuAction();
    void setRedoMenuAction();
    void setCutMenuAction();
    void setCopyMenuAction();
    void copySpecialTransformAttributesAction();
    void copySpecialTransformAction();
    void copySpecialAttributesAction();
    void setPasteMenuAction();
    void setPasteInPlaceMenuAction();
    void setPasteToSelectedPanelsMenuAction();
    void setFindReplacePanelsNameMenuAction();
    void setPreferencesAction();

private:
    // Cut without selected text: the selected layers, the masked area of
    // the current layer, or the current layer.
    void cutLayers(Canvas& canvas);
    // The current panel's canvas when the canvas is shown and loaded.
    Canvas* shownCanvas() const;
    // Whether the text tool has a selection in the current text layer.
    bool textSelected(const Canvas& canvas) const;
    // The current panel's stage when the stage is shown and loaded.
    Stage* shownStage() const;
    // The stage branches of Cut, Copy and Paste; false when the stage is not
    // shown, so that the canvas branches run.
    bool cutStageEntries();
    bool copyStageEntries();
    bool pasteStageEntries();
    // The layers of one paste into several panels become one undo step.
    // The three Copy Special operations: the record of the selected entry.
    void copySpecial(bool transform, bool attributes);
    void runJoined(std::vector<Command*>& commands, const std::string& joinedLabel);
    // The canvas of a paste target, loaded through the panel manager.
    Canvas* targetCanvas(const std::string& uuid);

    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    QAction* m_cut = nullptr;
    QAction* m_copy = nullptr;
    QMenu* m_copySpecial = nullptr;
    QAction* m_copyTransformAttributes = nullptr;
    QAction* m_copyTransform = nullptr;
    QAction* m_copyAttributes = nullptr;
    QAction* m_copyNone = nullptr;
    QAction* m_paste = nullptr;
    QMenu* m_pasteSpecial = nullptr;
    QAction* m_inPlace = nullptr;
    QAction* m_toSelectedPanels = nullptr;
    QAction* m_findReplacePanelsName = nullptr;
    QAction* m_preferences = nullptr;
};
