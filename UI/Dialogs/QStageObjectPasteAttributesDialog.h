#pragma once
// The dialog that pastes a copied stage attribute record (a transform, or
// an object's attributes) onto one object in every selected panel, as one
// undo step: the user picks the object from those common to the selected
// panels; which attributes are pasted is the record's business.

#include <QDialog>

#include <deque>
#include <memory>

class Panel;
class QWorkspaceWidget;
class Ui_StageObjectPasteAttributesDialog;

class QStageObjectPasteAttributesDialog : public QDialog {
    Q_OBJECT
public:
    explicit QStageObjectPasteAttributesDialog(QWidget* parent);
    ~QStageObjectPasteAttributesDialog() override;

    // Pastes the clipboard's record onto the chosen object of every
    // selected panel; a panel without that object gets no command and a
    // line in an error box. Then every selected panel is marked changed and
    // its stage layer and previews are made again. Called after OK.
    void applyAttributes(QWorkspaceWidget* workspace);

    const std::deque<std::shared_ptr<Panel>>& selectedPanels() const { return m_selectedPanels; }

private:
    std::unique_ptr<Ui_StageObjectPasteAttributesDialog> m_ui;
    // In project order, stages loaded.
    std::deque<std::shared_ptr<Panel>> m_selectedPanels;
};
