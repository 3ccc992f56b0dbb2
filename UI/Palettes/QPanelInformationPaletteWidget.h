/*
 * Declares a palette whose widgets come from a generated form and whose update hooks lead to
 * updateUI where the change can affect what is shown, and do nothing elsewhere.
 */
#pragma once
// The "Panel Information" palette: the current panel's name, tag colour and
// one of its four overlay texts at a time. It holds no copy of the panel:
// every refresh reads the panel again. Main thread only.

#include "Core/ProjectSettings.h"
#include "UI/Palettes/QPaletteWidget.h"

#include <memory>

class Ui_PanelInformationPaletteWidget;

class QPanelInformationPaletteWidget : public QPaletteWidget {
    Q_OBJECT
public:
    explicit QPanelInformationPaletteWidget(QWidget* parent = nullptr);
    // Defined in the .cpp, where the form class is complete: the unique_ptr cannot delete a type
    // that is merely declared.
    ~QPanelInformationPaletteWidget() override;

    QString paletteName() const override { return QStringLiteral("Panel Information"); }
    QString paletteNameShort() const override { return QStringLiteral("Panel Info"); }
    QString paletteNameTiny() const override { return QStringLiteral("Pan Inf"); }
    QString paletteInfo() const override;
    QSize minSize() const override { return QSize(210, 200); }
    QSize maxSize() const override { return QSize(500, 1500); }
    QSize defaultSize() const override { return QSize(210, 300); }
    QPoint defaultPosition() const override { return QPoint(200, 300); }
    bool dockable() const override { return true; }
    int orientationType() const override { return 0; }
    void selectWidget() override { updateUI(); }
    void updateUI_projectChanged() override { updateUI_panelChanged(); }
    void updateUI_assetsChanged() override {}
    void updateUI_panelChanged() override { updateUI(); }
    // The palette shows nothing of the canvas, the stage or the tools, so their hooks are empty.
    void updateUI_canvasChanged() override {}
    void updateUI_stageChanged() override {}
    void updateUI_stageSelectionChanged() override {}
    void updateUI_toolsChanged() override {}
    void updateUI() override;
    void initTooltips() override;

public slots:
    // The constructor connects these to the form's widgets. They act on the project's current
    // panel as it is at the time of the call, not on a remembered one.
    void setTextPlainTextEdit();
    void setTypeComboBox(int index);
    void setPanelTagColorGreenToolButton(bool checked);
    void setPanelTagColorYellowToolButton(bool checked);
    void setPanelTagColorRedToolButton(bool checked);
    void setPanelTagColorBlueToolButton(bool checked);
    void setPanelTagColorPurpleToolButton(bool checked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Shared tail of the five colour slots; it applies the colour and refreshes the buttons.
    void setTagColorButton(bool checked, PanelTagColor colour);

    std::unique_ptr<Ui_PanelInformationPaletteWidget> m_ui;
};
