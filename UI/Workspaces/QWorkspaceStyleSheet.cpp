/*
 * Supplies the look of the widgets as one constant piece of Qt style sheet text. Nothing is
 * computed or stored: a caller receives the string and sets it on a widget, and Qt parses it at
 * that point, so a mistyped rule still compiles and shows up only on screen. The first rules give
 * every QWidget a base colour, font and padding, and the later ones override that base for
 * particular widget types, their sub-controls and their states. Where two matching rules are
 * equally specific the later one wins, so the order of the lines matters.
 */
#include "UI/Workspaces/QWorkspaceStyleSheet.h"

// A type selector also matches subclasses. QLabel is a QFrame, so it needs its own "border: 0px"
// to lose the border set for QFrame. A button both checked and disabled takes its border from the
// :disabled rule, which comes after the :checked one. A combo box's list gets #323232 instead of
// the #505050 of other item views because "QComboBox QAbstractItemView" is the more specific
// selector.
QString workspaceStyleSheet() {
    // The raw literal lets quotes and line breaks stand unescaped, but the characters )" would end
    // it early. Some sizes depend on each other: the slider handle is 10px high on a 2px groove,
    // so its -4px margins let it reach out on both sides (2 + 4 + 4 = 10), and a 5px radius makes
    // it round. Unselected tabs start 3px lower, which makes the selected one stand out. The 23px
    // top margin of a group box is the room its title is drawn in.
    return QStringLiteral(R"(
QWidget { background-color: #343434; color: #ededed; font-size: 10px; font-family: "TeX Gyre Heros"; padding: 0px; }
QWidget:disabled { color: #8c8c8c; background-color: #323232; }
QFrame { border: 1px solid #414141; border-radius: 2px; }
QScrollBar:horizontal { background: #222222; height: 12px; margin: 0px; }
QScrollBar:vertical { background: #222222; width: 12px; margin: 0px; }
QScrollBar::handle:horizontal { background: #444444; border-radius: 5px; margin: 2px 4px 3px 4px; }
QScrollBar::handle:vertical { background: #444444; border-radius: 5px; margin: 4px 3px 4px 2px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QLabel { color: #f0f0f0; font-size: 10px; font-weight: bold; padding-top: 1px; padding-bottom: 1px; background-color: transparent; border: 0px; }
QSpinBox, QDoubleSpinBox { background-color: #2C2C2C; border: 1px solid #565656; border-radius: 2px; height: 16px; }
QSpinBox:disabled, QDoubleSpinBox:disabled { background-color: #060606; border: 1px solid #464646; }
QSlider { height: 15px; background: transparent; }
QSlider::groove:horizontal { height: 2px; }
QSlider::sub-page:horizontal { background: #aaa; }
QSlider::add-page:horizontal { background: #777; }
QSlider::handle:horizontal { background: #ccc; width: 10px; height: 10px; margin: -4px 0px; border-radius: 5px; }
QSlider::sub-page:horizontal:disabled, QSlider::add-page:horizontal:disabled, QSlider::handle:horizontal:disabled { background: #444; }
QPushButton, QToolButton { color: #c1c1c1; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #404040, stop:1 #363636); border: 1px solid #555555; border-radius: 2px; font-size: 10px; }
QPushButton:pressed, QToolButton:pressed, QPushButton:checked, QToolButton:checked { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #252525, stop:1 #232323); }
QPushButton:checked, QToolButton:checked { border: 1px solid #8a8a8a; }
QPushButton:disabled, QToolButton:disabled { border: 1px solid #404040; }
QToolButton::menu-indicator { image: url(:/Ul_Elements/buttonArrow); }
QAbstractItemView { font-size: 11px; background-color: #505050; }
QAbstractItemView::item { height: 14px; }
QAbstractItemView::item:selected { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #777, stop:1 #aaa); color: black; }
QMenuBar { font-size: 14px; }
QMenuBar::item { background: transparent; padding: 5px 10px 5px 10px; }
QMenu { font-size: 10pt; color: #EBEBEB; background-color: #646464; border: 0px; }
QMenu::indicator:non-exclusive:checked { image: url(:/Ul_Elements/checkButton); }
QMenu::item:selected { background-color: #ffaa00; color: black; }
QProgressBar { border: 2px solid grey; border-radius: 5px; text-align: center; }
QProgressBar::chunk { background-color: #d7801a; width: 2.15px; margin: 0.5px; }
QTabBar::tab { color: #f0f0f0; font-weight: bold; background-color: #323232; border: 1px solid #606060; border-bottom: 0px; padding: 3px 10px 2px 10px; }
QTabBar::tab:!selected { margin-top: 3px; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #343434, stop:1 #212121); }
QTabBar::tab:first { border-top-left-radius: 3px; }
QTabBar::tab:last { border-top-right-radius: 3px; }
QTabBar::close-button { image: url(:/Ul_Elements/tabBarCloseButton); }
QTabWidget::tab-bar { alignment: center; }
QTabWidget::pane { border: 1px solid #606060; }
QRadioButton::indicator { background-color: #323232; border: 1px solid #d1d1d1; border-radius: 6px; }
QRadioButton::indicator:checked { background-color: qradialgradient(cx:0.5, cy:0.5, radius:0.4, fx:0.5, fy:0.5, stop:0 #ffaa00, stop:0.6 #ffaa00, stop:0.7 #323232); }
QGroupBox { color: rgb(220, 220, 220); font-weight: bold; font-size: 11px; border: 1px solid rgb(65, 65, 65); margin-top: 23px; }
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; }
QLineEdit { color: #c1c1c1; background-color: #2C2C2C; border: 1px solid #888; padding: 2px; }
QTextEdit, QPlainTextEdit { font-size: 12px; background-color: #2C2C2C; border: 1px solid #606060; }
QCheckBox::indicator { width: 14px; height: 14px; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #404040, stop:1 #363636); border: 1px solid #555555; border-radius: 2px; }
QCheckBox::indicator:checked { image: url(:/Ul_Elements/checkboxTick); }
QCheckBox::indicator:checked:disabled { image: url(:/Ul_Elements/checkboxTickDisabled); }
QComboBox { color: #cccccc; height: 16px; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #404040, stop:1 #363636); border: 1px solid #555555; border-radius: 2px; selection-background-color: #ffaa00; }
QComboBox::down-arrow { image: url(:/Ul_Elements/downarrow); }
QComboBox QAbstractItemView { background-color: #323232; border: 1px solid #999; selection-background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffa02f, stop:1 #d7801a); }
QToolBar::handle { image: url(:/handle.png); }
)");
}
