#pragma once
// Get and Assign of stage materials, shared by the materials palette and the
// material attributes palette so that both buttons do exactly the same:
// picking up the material of the first selected model or decal, and giving
// the stage's selected material to every selected model and decal. Each
// runs at most one undoable command through the given workspace.

class QWorkspaceWidget;

namespace StageMaterialActions {

// Makes the material of the first selected entry the stage's selected
// material, when that entry is a model or a decal. Nothing without a
// workspace, a current panel with a loaded stage, or a selected entry.
// True when a command was run.
bool getSelectedEntryMaterial(QWorkspaceWidget* workspace);

// Gives the stage's selected material to the selected models and decals, in
// selection order; other selected kinds (cameras, lights, nulls,
// primitives) are passed over, and the step is added even when none is
// left. Nothing without a workspace, a current panel with a loaded stage,
// or a selected material. True when a command was run.
bool assignSelectedMaterial(QWorkspaceWidget* workspace);

} // namespace StageMaterialActions
