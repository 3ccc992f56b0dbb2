#pragma once
// The export dialog: which of the seven kinds are written, into which
// folder, for which panels and with which options. It exports nothing
// itself: once accepted, settings() copies every option into a plain
// record that the export job reads on its own thread.
//
// Most options are remembered under "UI/Export/<objectName>" (the parent
// folder under "UI/FileDialogPaths/export"): read when the dialog is built,
// written only when it is accepted.

#include "UI/ExportSettings.h"

#include <QDialog>

#include <memory>
#include <string>

class Ui_ExportDialog;

// The form (Ui_ExportDialog) is private to the library; its widgets are found
// by their object names, which are part of the dialog's interface.
class QExportDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kParentDirectoryKey = "UI/FileDialogPaths/export";
    static constexpr const char* kSettingsGroup = "UI/Export/";
    // The key of the logo path differs from its widget's name.
    static constexpr const char* kPdfLogoKey = "UI/Export/pdfCustomLogoPath";

    static constexpr const char* kNoExportType = "No Export Type Active.";
    static constexpr const char* kOddResolution = "Output Movie Resolution is required to be divisible by Two.";
    static constexpr const char* kBadResolution = "Output Movie Resolution must be a positive whole number.";
    static constexpr const char* kEditXMLWithoutImages =
        "'Edit XML' Export Expects An Exported 'Image Sequence'.\n\nThe 'Edit XML' will link 'timeline clips' to the "
        "image filenames from the current Panel 'Image Sequence' export settings.\n";
    static constexpr const char* kFolderExists = "The export destination folder already exists.\n\nExisting files "
                                                 "with the same file names as this export will be overridden.\n";
    static constexpr const char* kContinueQuestion = "Do you wish to continue?";

    explicit QExportDialog(QWidget* parent);
    ~QExportDialog() override;

    const std::string& exportParentDirectory() const { return exportParentDirectoryPath; }

    // Every option as the widgets hold it now; read on the GUI thread.
    ExportSettings settings() const;

    // Whether the movie, PDF and Edit XML writers are built in; their tabs
    // are hidden while they are not.
    static bool movieWriterAvailable();
    static bool pdfWriterAvailable();
    static bool editXMLWriterAvailable();

    void updateImageSettingUI();
    void updateVideoSettingUI();

public slots:
    void help();
    void comfirmAccept();
    void setExportParentDirectoryPushButton();
    void setFileTypeComboBox(int row);
    void setVideoFileTypeComboBox(int row);
    void setVideoAudioExportCheckBox(bool on);
    void setPdfLogoFileToolButton();
    void setPdfLanscapeGridRadioButton(bool on);
    void setPdfPortraintDetailedRadioButton(bool on);
    void setPdfFullPageRadioButton(bool on);
    void setScene3DFileTypeComboBox(int row);
    void setFinalCutEditPlaybackTypeComboBox(int row);

private:
    void loadRemembered();
    void saveRemembered() const;
    void updateParentDirectoryButton();
    // The workspace's boxes when there is one (so tests can answer them);
    // answers true for OK.
    void showCritical(const QString& title, const QString& text);
    bool askToContinue(const QString& text);

    std::unique_ptr<Ui_ExportDialog> m_ui;
    std::string exportParentDirectoryPath;
    int m_scene3DFileTypeRow = 0;
};
