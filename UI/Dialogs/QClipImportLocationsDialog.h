#pragma once
// Where the audio import looks for the clips' media: the asset libraries (a
// box per library of the open project, then Local and Primitive) and
// folders outside them. It only gathers choices; the import reads the boxes
// after acceptance.

#include <QDialog>

#include <map>
#include <memory>
#include <string>

class QCheckBox;
class QPushButton;
class Ui_ClipImportLocationsDialog;

class QClipImportLocationsDialog : public QDialog {
    Q_OBJECT
public:
    explicit QClipImportLocationsDialog(QWidget* parent);
    ~QClipImportLocationsDialog() override;

    // Rebuilds the library boxes, all ticked.
    void updateUI();
    // Library key (a library's uuid, "local", "primitive") to its box.
    const std::map<std::string, QCheckBox*>& libraryCheckBoxes() const { return m_libraryCheckBoxes; }

    QCheckBox* assetsCheckBox() const;
    QCheckBox* enternalCheckBox() const;
    QPushButton* assetLibraryManagerButton() const { return m_managerButton; }

public slots:
    void setAssetLibManButton();

private:
    std::unique_ptr<Ui_ClipImportLocationsDialog> m_ui;
    std::map<std::string, QCheckBox*> m_libraryCheckBoxes;
    QPushButton* m_managerButton = nullptr;
};
