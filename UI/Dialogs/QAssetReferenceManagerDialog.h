#pragma once
// The asset reference manager: every file that the model entries of a set of
// panels refer to, one row per library id and file, grouped by library and
// coloured by whether the file is found. Rows edit only the records; the
// model entries change in applyChanges, after a confirmation, and the update
// job then redraws and saves the changed panels. Main thread only.

#include <QDialog>

#include <deque>
#include <map>
#include <memory>
#include <string>

class Panel;
class QComboBox;
class QLineEdit;
class StageEntryModel;
class Ui_AssetReferenceManagerDialog;

struct AssetReferences {
    std::string library;
    std::string filePath;
    std::string foundLibrary;
    std::string foundFilePath;
    // Position by position: the panel of each model entry.
    std::deque<std::shared_ptr<Panel>> panels;
    std::deque<std::shared_ptr<StageEntryModel>> models;
    QWidget* rowWidget = nullptr;
    QComboBox* libraryComboBox = nullptr;
    QLineEdit* filePathLineEdit = nullptr;
};

class QAssetReferenceManagerDialog : public QDialog {
    Q_OBJECT
public:
    QAssetReferenceManagerDialog(QWidget* parent, const std::map<std::string, bool>& panelUuids);
    ~QAssetReferenceManagerDialog() override;

    void updateUI();
    void applyChanges();
    void updateColor(const std::string& key);

    // Keyed by library id followed by the file path, in row order.
    const std::map<std::string, std::unique_ptr<AssetReferences>>& references() const { return m_references; }
    Ui_AssetReferenceManagerDialog* ui() const { return m_ui.get(); }

    static constexpr const char* kExistsStyle =
        "QWidget#assetReferenceWidget { background-color: rgba(0,255,0,50); }";
    static constexpr const char* kMissingStyle =
        "QWidget#assetReferenceWidget { background-color: rgba(255,0,0,50); }";

public slots:
    void setRegenStageLayersCheckBox(bool checked);
    void setReferenceSourceComboBox(int index);
    void setReferencePathLineEdit(const QString& text);
    void setChangeAssetLibaryAction();
    void setHelpRequested();

private:
    void gatherReferences();
    void buildList();
    QWidget* groupHeader(const std::string& library, QWidget* parent);
    // The key a row widget of the sender names ("qcb" or "qle" + key).
    static std::string keyOfSender(const QObject* sender);

    std::unique_ptr<Ui_AssetReferenceManagerDialog> m_ui;
    std::map<std::string, bool> m_panelUuids;
    std::map<std::string, std::unique_ptr<AssetReferences>> m_references;
};
