#pragma once
// The "Script Editor" palette: Python code in tabs, run whole or by its
// selection through the application's script interpreter, with what the
// interpreter prints gathered in the output pane. Code runs only when the
// user asks (Run, the run keys, Source); loading a tab's text, Load and the
// tab files read at start-up never run anything. The tabs of the tab widget
// are the model; their labels and texts come back at the next start from
// the workspace settings and the tab files beside the settings file.
// GUI thread only; a run blocks the interface until the interpreter returns.

#include "UI/Palettes/QPaletteWidget.h"

#include <QPlainTextEdit>

#include <memory>
#include <string>

class QLineNumberArea;
class Ui_ScriptEditorPaletteWidget;

class QCodeEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit QCodeEditor(QWidget* parent = nullptr);

    // Digits of the block count (at least one) times the advance of "9",
    // plus 11 pixels.
    int lineNumberAreaWidth() const;
    void lineNumberAreaPaintEvent(QPaintEvent* event);
    QLineNumberArea* lineNumberArea() const { return m_lineNumberArea; }

public slots:
    void updateLineNumberAreaWidth(int);
    void updateLineNumberArea(const QRect& rect, int dy);
    void highlightCurrentLine();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineNumberArea* m_lineNumberArea = nullptr;
};

class QLineNumberArea : public QWidget {
    Q_OBJECT
public:
    explicit QLineNumberArea(QCodeEditor* editor) : QWidget(editor), m_editor(editor) {}
    QSize sizeHint() const override { return QSize(m_editor->lineNumberAreaWidth(), 0); }

protected:
    void paintEvent(QPaintEvent* event) override { m_editor->lineNumberAreaPaintEvent(event); }

private:
    QCodeEditor* m_editor = nullptr;
};

class QScriptEditorPaletteWidget : public QPaletteWidget {
    Q_OBJECT
public:
    explicit QScriptEditorPaletteWidget(QWidget* parent = nullptr);
    ~QScriptEditorPaletteWidget() override;

    QString paletteName() const override { return QStringLiteral("Script Editor"); }
    QString paletteInfo() const override { return QStringLiteral("Python Script Interpreter/Editor. "); }
    QSize minSize() const override { return QSize(650, 200); }
    QSize maxSize() const override { return QSize(2000, 2000); }
    QSize defaultSize() const override { return QSize(700, 500); }
    QPoint defaultPosition() const override { return QPoint(200, 300); }
    bool dockable() const override { return false; }
    int orientationType() const override { return 2; }
    void selectWidget() override {}
    void updateUI_projectChanged() override {}
    void updateUI_assetsChanged() override {}
    void updateUI_panelChanged() override {}
    void updateUI_canvasChanged() override {}
    void updateUI_stageChanged() override {}
    void updateUI_stageSelectionChanged() override {}
    void updateUI_toolsChanged() override {}
    // Lays out the output pane, the separator and the input tabs.
    void updateUI() override;
    void resetUISettings(const std::string& workspaceUi) override;
    void loadUISettings(const std::string& workspaceUi) override;
    void saveUISettings(const std::string& workspaceUi) override;

    int splitPosition() const { return m_splitPosition; }
    // The file of tab i's text, beside the settings file; empty without a
    // configuration folder.
    static std::string tabFilePath(int index);
    // The code as the interpreter takes it: the paragraph and line
    // separators of a multi-line selection become line feeds.
    static QString pythonSource(const QString& text);

public slots:
    void setTabBarDoubleClicked(int index);
    void setLoadToolButton();
    void setSourceToolButton();
    void setSaveToolButton();
    void setRunToolButton() { execInputText(false); }
    void setFlushToolButton() { execFlush(); }
    void setClearToolButton();
    void setEchoCheckBox(bool checked);
    void setNewTabToolButton();
    void execInputText(bool clearInput);
    void execPy(const std::string& code);
    void execFlush();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void removeAllTabs();
    QCodeEditor* currentEditor() const;
    void appendOutput(const QString& text, const QColor& colour);

    std::unique_ptr<Ui_ScriptEditorPaletteWidget> m_ui;
    int m_splitPosition = -1;
    bool m_dragging = false;
    int m_lastPointerY = 0;
};
