#pragma once
// The modeless tool window that renumbers the current and selected panels by
// one number of their names: raise or lower the panel, shot or scene number,
// set the shot, scene or episode number, or number the selected panels in
// sequence. It only gathers the choice; the workspace widget's naming
// operations save and rename, one undo step per press. One window per run,
// hidden rather than destroyed when closed; its place and size are kept per
// workspace layout.

#include "UI/Dialogs/ToolWindowSettings.h"


#include <memory>
#include <string>

class Ui_SetPanelsNameDialog;

class QSetPanelsNameDialog : public QToolWindowDialog {
    Q_OBJECT
public:
    static constexpr const char* kSettingsName = "SetPanelsNameDialog";

    explicit QSetPanelsNameDialog(QWidget* parent);
    ~QSetPanelsNameDialog() override;

    // Nothing here depends on the project after construction.
    void updateUI() {}

public slots:
    void setPanelIncrementPNToolButton();
    void setPanelIncrementSHToolButton();
    void setPanelIncrementSCToolButton();
    void setPanelDecrementPNToolButton();
    void setPanelDecrementSHToolButton();
    void setPanelDecrementSCToolButton();
    void setSetPanelSHToolButton();
    void setSetPanelSCToolButton();
    void setSetPanelEPToolButton();
    void setSequenceSincrementalToolButton();

private:
    void adjust(int part, bool raise);
    void setNumber(int part);

    std::unique_ptr<Ui_SetPanelsNameDialog> m_ui;
};
