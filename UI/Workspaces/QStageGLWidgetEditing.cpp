// The editing hooks of a stage view: the transform manipulator, the overlay
// drags and the magic transform.

#include "UI/Workspaces/QStageGLWidget.h"

#include "UI/Workspaces/WorkspaceGL.h"

// Object editing comes with the stage manipulators; until then no press,
// move or release is taken and the context mode stays as the routing sets it.
void QStageGLWidget::updateTransformMaipulator() {}
void QStageGLWidget::updateContextMode() {}
bool QStageGLWidget::objectManipPress() { return false; }
bool QStageGLWidget::objectManipMove() { return false; }
bool QStageGLWidget::objectManipRelease() { return false; }
bool QStageGLWidget::objectManipUpdate(bool) { return false; }
bool QStageGLWidget::objectMouseOverlayMove() { return false; }
bool QStageGLWidget::objectMouseOverlayRelease() { return false; }
bool QStageGLWidget::objectMagicPress() { return false; }
bool QStageGLWidget::objectMagicMove() { return false; }

// Picking comes with the stage manipulators: until then a click selects
// nothing.
void WorkspaceGL::performStageSelection(QStageGLWidget*, std::shared_ptr<StageEntryCamera>) {}
