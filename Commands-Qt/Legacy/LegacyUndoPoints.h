#pragma once
// Undo points of edits that change the document directly: the caller
// records the point (QWorkspaceWidget::add...UndoPoint), then makes the
// change. A point snapshots the state before the change when it is recorded
// and the state after it at its first undo; undo and redo each write one
// snapshot back. exec does nothing.
//
// A run of edits with one non-empty edit type is one step: a point is not
// recorded when the newest undo entry has the same edit type.

#include "Base/Color3.h"
#include "Commands/Command.h"

#include <memory>
#include <string>

class Layer;
class Workspace;

namespace LegacyUndoPoints {

// True when a point of this edit type would continue the newest undo step.
bool continuesNewestStep(Workspace& workspace, const std::string& editType);

} // namespace LegacyUndoPoints

// The layer is looked up by uuid in the panel that was current when the
// point was recorded, whichever panel is current when it is undone.
class RenameLayerUndoAction : public Command {
public:
    RenameLayerUndoAction(const std::string& panelUuid, std::shared_ptr<Layer> layer);

    void exec() override {}
    void undo() override;
    void redo() override;
    void label(std::string& out) override { out = "Rename Layer"; }
    void captureUndo(QWorkspaceWidget* workspace) override;
    void captureRedo() override;

    const std::string& panelUuid() const { return panelUuid_; }

private:
    struct Snapshot {
        std::string layerUuid;
        std::string label;
    };
    // The recorded panel's layer of that uuid (its canvas is not loaded for
    // this); marks the panel changed. Null when panel, canvas or layer is missing.
    std::shared_ptr<Layer> findLayer(const std::string& uuid, bool& panelFound) const;
    void restore(const Snapshot& snapshot, const char* method);

    std::string panelUuid_;
    std::shared_ptr<Layer> layer_;
    Snapshot undo_;
    Snapshot redo_;
};

class ProjectPanelNamingSettingsAction : public Command {
public:
    void exec() override {}
    void undo() override;
    void redo() override;
    void label(std::string& out) override { out = "Panel Dialogue Overlay Settings"; }
    void captureUndo(QWorkspaceWidget* workspace) override;
    void captureRedo() override;

private:
    struct Snapshot {
        std::string scheme;
        int start = 0;
        int increment = 0;
        bool inbetweenIncrement = false;
        int padding = 0;
    };
    static bool read(Snapshot& snapshot);
    static void write(const Snapshot& snapshot);

    bool captured_ = false;
    Snapshot undo_;
    Snapshot redo_;
};

class ProjectPanelViewSettingsAction : public Command {
public:
    void exec() override {}
    void undo() override;
    void redo() override;
    void label(std::string& out) override { out = "Panel View Settings"; }
    void captureUndo(QWorkspaceWidget* workspace) override;
    void captureRedo() override;

private:
    struct Snapshot {
        G3D::Color3 canvasBackground;
        G3D::Color3 stageBackground;
        float cameraGamma = 0;
        float cameraSensitivity = 0;
        G3D::Color3 cameraLightColor;
        float cameraLightIntensity = 0;
        float environmentLightIntensity = 0;
        float ambientOcclusionIntensity = 0;
        float ambientOcclusionRadius = 0;
        float ambientOcclusionBias = 0;
        float bloom = 0;
        bool layerPreview = false;
        float layerBrightness = 0;
        float layerContrast = 0;
    };
    static bool read(Snapshot& snapshot);
    static void write(const Snapshot& snapshot);

    bool captured_ = false;
    Snapshot undo_;
    Snapshot redo_;
};

class Panel;

class ProjectReorderPanelUndoAction : public Command {
public:
    explicit ProjectReorderPanelUndoAction(std::shared_ptr<Panel> panel);

    void exec() override {}
    void undo() override;
    void redo() override;
    void label(std::string& out) override { out = "Reorder Panels"; }
    void captureUndo(QWorkspaceWidget* workspace) override;
    void captureRedo() override;

private:
    struct Snapshot {
        std::string panelUuid;
        // Empty when the moved panel was first.
        std::string predecessorUuid;
    };
    bool read(Snapshot& snapshot) const;
    static void write(const Snapshot& snapshot);

    std::shared_ptr<Panel> panel_;
    bool captured_ = false;
    Snapshot undo_;
    Snapshot redo_;
};
