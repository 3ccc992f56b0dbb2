#pragma once
// The modal dialog of the open project's panel naming scheme: the pattern
// new panel names are made from and the numbering rules (first number,
// increment, in-between numbers, digits). It only shows and returns values;
// the Project menu stores them. Existing panel names are never rewritten.

#include <QDialog>

#include <memory>
#include <string>

class Ui_DocumentSettingsDialog;

class QDocumentSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // The preset scheme of the list's first entry.
    static constexpr const char* kPresetScheme = "EP%ep_SC%sc_SH%sh_PN%pn";
    // The placeholder every scheme must hold: without it every new panel
    // would get the same name.
    static constexpr const char* kPanelNumberCode = "%pn";

    explicit QDocumentSettingsDialog(QWidget* parent);
    ~QDocumentSettingsDialog() override;

    // The custom field's text, whatever the preset list shows.
    void nameingScheme(std::string& out) const;
    // 0, 1 or 10; -1 with no entry.
    int numSchemeStart() const;
    // 1, 10 or 100; 1 with no entry.
    int numSchemeIncreament() const;
    bool numSchemeInbetweenIncreament() const;
    // 1 to 4 digits.
    int numSchemePadding() const;
    // Reloads the controls from the open project; nothing without one.
    void updateUI();

    // An empty scheme, or one without the panel number, is refused with a
    // message and the dialog stays open.
    void accept() override;
    // The refusal's text, empty for a scheme that may be stored.
    static QString schemeRefusal(const QString& scheme);

public slots:
    void setPanelNamingPresetComboBox(int index);
    void setHelpRequested();

private:
    std::unique_ptr<Ui_DocumentSettingsDialog> m_ui;
};
