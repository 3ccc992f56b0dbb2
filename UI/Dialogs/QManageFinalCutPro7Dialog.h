#pragma once
// Shows how the timing import matched each clip of an edit to the open
// project's panels, coloured by kind of match, and lets the user choose
// each clip's target: a blank panel, a new panel from the clip's image, or
// a panel of the project. The clip records are shared with the caller and
// change only in updateClips.

#include <QComboBox>
#include <QDialog>

#include <deque>
#include <memory>
#include <string>

class QCheckBox;
class QTreeWidget;
class Ui_manageFinalCutPro7Dialog;
struct FinalCut7XMLClip;

// A row's target drop-down: "blank", "import" or a panel uuid. Until its
// list is first opened it holds only the current target, without data.
class QTargetComboBox : public QComboBox {
    Q_OBJECT
public:
    QTargetComboBox(QTreeWidget* tree, int row, const std::string& target);

    // Refills with every target: Blank Panel, Import Clip Image, a separator,
    // then the open project's panels.
    void updateUI();
    void showPopup() override;
    const std::string& target() const { return m_target; }

public slots:
    void setActivated(int index);

private:
    QTreeWidget* m_tree = nullptr;
    int m_row = 0;
    std::string m_target;
};

class QManageFinalCutPro7Dialog : public QDialog {
    Q_OBJECT
public:
    QManageFinalCutPro7Dialog(QWidget* parent, std::deque<std::shared_ptr<FinalCut7XMLClip>>& clips);
    ~QManageFinalCutPro7Dialog() override;

    void updateUI();
    // Writes each row's chosen target back into its clip.
    void updateClips();
    bool reincrementPanelNames() const;
    bool findUnkownMedia() const;

    std::deque<std::shared_ptr<FinalCut7XMLClip>>& clips() { return m_clips; }
    // Slot i belongs to clip i; null for a null clip.
    const std::deque<QTargetComboBox*>& targetComboBoxes() const { return m_comboBoxes; }
    QTreeWidget* treeWidget() const;
    QCheckBox* reincrementPanelNamesCheckBox() const;
    QCheckBox* findUnkownMediaCheckBox() const;

    // The row colour of a match kind.
    static QColor kindColour(int targetType);
    static QColor modifiedColour() { return QColor(111, 203, 255); }

private:
    std::unique_ptr<Ui_manageFinalCutPro7Dialog> m_ui;
    std::deque<std::shared_ptr<FinalCut7XMLClip>> m_clips;
    std::deque<QTargetComboBox*> m_comboBoxes;
};
