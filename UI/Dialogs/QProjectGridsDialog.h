#pragma once
// The modal dialog that edits one view's grids: the subdivision grid and the
// measured grid, each with its colour, opacity and fill mode. The caller
// loads a record with setValues, runs the dialog and writes the record back
// with updatePrefs only when it was accepted; until then the edits live in
// the controls and the two working colours. Stage grids have no fill modes
// to choose, so their fill-mode controls are hidden.

#include "Base/Color3.h"

#include <QDialog>

#include <memory>

class QAbstractButton;
class Ui_ProjectGridsDialog;
class ViewGridsPreferences;

class QProjectGridsDialog : public QDialog {
    Q_OBJECT
public:
    explicit QProjectGridsDialog(QWidget* parent);
    ~QProjectGridsDialog() override;

    void setValues(const ViewGridsPreferences& record, bool stageGrids);
    // Writes every field the dialog shows; the on-off flags stay as they are.
    void updatePrefs(ViewGridsPreferences& record) const;

public slots:
    void setSubdivisionsColorToolButton();
    void setMeasuredColorToolButton();
    void setButtonBox(QAbstractButton* button);

private:
    std::unique_ptr<Ui_ProjectGridsDialog> m_ui;
    G3D::Color3 m_subdivisionsColor;
    G3D::Color3 m_measuredColor;
};
