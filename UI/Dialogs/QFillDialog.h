#pragma once
// The options of the Canvas menu's two layer fills. "Fill..." fills the
// current layer with one colour, over or behind its pixels, into the layer or
// a new one; "Quick Matte Fill..." fills what line art encloses, closing gaps
// up to a limit. The dialogs only collect and remember options (under
// "UI/Fill/" and "UI/SmartFill/", written on every close); the menu builds
// the command. Both share the colour list, whose "Custom..." entry asks for a
// colour of the dialog's own.

#include "Base/Color3.h"

#include <QDialog>

#include <memory>

class QAbstractButton;
class QComboBox;
class Ui_FillDialog;
class Ui_SmartFillDialog;

// The colour list of both dialogs: "Current Colour", white, 50% grey,
// black, "Custom..." (separators at 1 and 5).
enum FillDialogColour : int {
    FillDialogColourCurrent = 0,
    FillDialogColourWhite = 2,
    FillDialogColourGrey = 3,
    FillDialogColourBlack = 4,
    FillDialogColourCustom = 6,
};

class QFillDialog : public QDialog {
    Q_OBJECT
public:
    explicit QFillDialog(QWidget* parent);
    ~QFillDialog() override;

    G3D::Color3 color() const;
    bool behind() const;
    bool newLayer() const;
    const G3D::Color3& customColour() const { return m_customColour; }

public slots:
    void setColourComboBox(int index);
    void setButtonBox(QAbstractButton* button);
    void done(int result) override;

private:
    std::unique_ptr<Ui_FillDialog> m_ui;
    G3D::Color3 m_customColour;
};

class QSmartFillDialog : public QDialog {
    Q_OBJECT
public:
    explicit QSmartFillDialog(QWidget* parent);
    ~QSmartFillDialog() override;

    G3D::Color3 color() const;
    // The gap limit as the command's expand amount: the limit itself in the
    // improved mode, half of it (rounded down) in the classic mode.
    int expandAmount() const;
    int mode() const;
    int targetPanels() const;
    bool newLayer() const;
    bool useCanvasBoundary() const;
    const G3D::Color3& customColour() const { return m_customColour; }

public slots:
    void setColourComboBox(int index);
    void setButtonBox(QAbstractButton* button);
    void done(int result) override;

private:
    std::unique_ptr<Ui_SmartFillDialog> m_ui;
    G3D::Color3 m_customColour;
};

namespace FillDialogColours {
// Fills the combo box with the shared colour list.
void insertItems(QComboBox* combo);
// The colour of a list index; the current tool colour for index 0 and for
// anything that is not a colour entry.
G3D::Color3 colour(int index, const G3D::Color3& custom);
// Asks for the custom colour with a colour dialog; true when one was chosen.
bool pickCustom(QWidget* parent, G3D::Color3& custom);
} // namespace FillDialogColours
