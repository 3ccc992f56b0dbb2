#pragma once
// Edits one colour swatch before its opener stores it: the colour, picked
// with the standard colour dialog, and the label text. The dialog changes
// nothing outside itself; the opener reads color() and label() back when
// the dialog was accepted.

#include "Base/Color3.h"

#include <QDialog>

#include <memory>
#include <string>

class Ui_editColorDialog;

class QEditColorDialog : public QDialog {
    Q_OBJECT
public:
    explicit QEditColorDialog(QWidget* parent);
    ~QEditColorDialog() override;

    const G3D::Color3& color() const { return m_color; }
    void setColor(const G3D::Color3& color) { m_color = color; }
    // UTF-8 bytes.
    const std::string& label() const { return m_label; }
    void setLabel(const std::string& label) { m_label = label; }

    // Shows the stored label and colour; the opener calls it after setting
    // them and before running the dialog.
    void updateUI();

    // "QPushButton { ... background-color : #rrggbb; } ..." for the colour
    // button; a colour beyond 8 bits shows black.
    static QString buttonStyleSheet(const G3D::Color3& color);

public slots:
    void setPushButton();
    void setLineEdit(const QString& text);

private:
    std::unique_ptr<Ui_editColorDialog> m_ui;
    G3D::Color3 m_color;
    std::string m_label;
};
