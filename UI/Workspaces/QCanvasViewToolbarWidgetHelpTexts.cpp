// The help texts of the canvas view toolbar's groups and controls.

#include "UI/Workspaces/QCanvasViewToolbarWidget.h"

#include "Core/Log.h"
#include "UI/QtUtils.h"

#include <QCoreApplication>

namespace {

// Each row ties one help text to the object names of its controls. A row with fewer than three
// names leaves the other pointers null, because aggregate initialization zeroes what is not
// listed: the "viewLabel" row has one name and two nulls, the rotate value row has three names and
// no null. QT_TRANSLATE_NOOP leaves the string as it is and only marks it for the translation
// tools, so the table holds source text and the lookup happens later. That source text is also the
// lookup key, so changing a single character detaches a row from its existing translation. The
// anchors are plain identifiers and are not marked.
const QCanvasViewToolbarWidget::HelpText kHelpTexts[] = {
    {{"viewLabel"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Canvas View 'Mode' and Settings"),
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Switch Canvas View 'Mode' and adjust related settings."),
     "Canvas_Viewport#View"},
    {{"viewModeToolButton"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Canvas View 'Mode' Popup Menu Button"),
     QT_TRANSLATE_NOOP(
         "QCanvasViewToolbarWidget",
         "Switch Canvas View 'Mode'.\n\n<b>Canvas:</b>  Interactive Classic 'Single' Panel Canvas View.\n<b>Split Grid:</b>  Interactive 'Multiple' Panel Canvas View.\n<b>Playblack:</b>  Non-Ineractive Fast 'Single' Panel Canvas View.\n"),
     "Canvas_Viewport#View"},
    {{"viewMoreToolButton"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Canvas View Settings Popup Menu Button"),
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Set Settings related to the current Canvas View 'Mode'."),
     "Canvas_Viewport#View"},
    {{"onionskinLabel"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Canvas View 'Onion Skin' Display Settings"),
     QT_TRANSLATE_NOOP(
         "QCanvasViewToolbarWidget",
         "Toggle Canvas 'Onion Skin' related functionality.\n\nShow Reduced Opacity & Colourised version of Layers from Previous/Next Panel Canvas."),
     "Canvas_Viewport#View"},
    {{"onionskinPrevToolButton", "onionskinNextToolButton"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Canvas View 'Onion Skin' Visibility Button"),
     QT_TRANSLATE_NOOP(
         "QCanvasViewToolbarWidget",
         "Toggle Canvas 'Onion Skin' mode to be active.\n\nShow Reduced Opacity & Colourised version of Layers from Previous/Next Panel Canvas."),
     "Canvas_Viewport#View"},
    {{"onionskinMoreToolButton"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Canvas View 'Onion Skin' Settings Popup Menu Button"),
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Menu to adjust the 'Onion Skin' view settings."),
     "Canvas_Viewport#View"},
    {{"lightboxLabel"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Canvas View 'LightBox' Display Settings"),
     QT_TRANSLATE_NOOP(
         "QCanvasViewToolbarWidget",
         "Toggle Canvas 'LightBox' related functionality.\n\nReduces Opacity & Desaturates of inactive Canvas Layers"),
     "Canvas_Viewport#View"},
    {{"lightboxToolButton"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Canvas View 'LightBox' Visibility Button"),
     QT_TRANSLATE_NOOP(
         "QCanvasViewToolbarWidget",
         "Toggle Canvas 'LightBox' mode to be active.\n\nReduces Opacity & Desaturates of inactive Canvas Layers"),
     "Canvas_Viewport#View"},
    {{"lightboxMoreToolButton"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Canvas View 'LightBox' Settings Popup Menu Button"),
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Menu to adjust the 'LightBox' view settings."),
     "Canvas_Viewport#View"},
    {{"gridsLabel"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Canvas View 'Grids' Display Settings"),
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Toggle Canvas 'Grids' related functionality."),
     "Canvas_Viewport#View"},
    {{"gridsToolButton"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Canvas View 'Grids' Visibility Button"),
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Toggle Canvas 'Grids' overlays to be visible."),
     "Canvas_Viewport#View"},
    {{"gridsMoreToolButton"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Canvas View 'Grids' Settings Popup Menu Button"),
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Menu to adjust the 'Grids' view settings."),
     "Canvas_Viewport#View"},
    {{"maskLabel"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Canvas View 'Selection' Display Settings"),
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Toggle Canvas Selection Mask related functionality."),
     "Canvas_Viewport#View"},
    {{"quickMaskToolButton"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Canvas View 'Quick Mask' Visibility Button"),
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Toggle Canvas Selection to be viewed as editable Mask."),
     "Canvas_Viewport#View"},
    {{"clearMaskToolButton"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "'Deselect All' Clear Canvas Selection Mask Button"),
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Clears the current Selection Mask."),
     "Canvas_Viewport#View"},
    {{"overlaysLabel"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Canvas View 'Overlays & Guides' Display Settings"),
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Quickly change the additional items displayed in the Canvas View."),
     "Canvas_Viewport#View"},
    {{"showOverlaysToolButton"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Canvas View 'Overlay' Display Menu Button"),
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget",
                       "Toggle the display of various Overlays in the 'Canvas View' via a popup menu."),
     "Canvas_Viewport#View"},
    {{"showGuidesToolButton"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Canvas View 'Guides' Display Menu Button"),
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget",
                       "Toggle the display of various Guides Overlays in the 'Canvas View' via a popup menu."),
     "Canvas_Viewport#View"},
    {{"rotateLabel"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "'Rotate' Canvas View"),
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget",
                       "Adjust the rotation of the Canvas View allowing more natural interaction with Canvas Tools."),
     "Canvas_Viewport#Rotate"},
    {{"rotateDoubleSpinBox", "rotateHorizontalSlider", "rotateResetToolButton"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "'Rotate' Canvas View Value"),
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Adjust the rotation of the Canvas View from -180 to 180 degrees."),
     "Canvas_Viewport#Rotate"},
    {{"rotateMinusToolButton", "rotatePlusToolButton"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "'Rotate' Canvas View Buttons"),
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget",
                       "Adjust the rotation of the Canvas View in -45 & +45 degrees increments."),
     "Canvas_Viewport#Rotate"},
    {{"zoomLabel"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "'Zoom' Canvas View"),
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Adjust the Canvas View Zoom."),
     "Canvas_Viewport#Zoom"},
    {{"zoomHorizontalSlider", "zoomDoubleSpinBox", "zoomResetToolButton"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Zoom Canvas View Value"),
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget",
                       "Set the Canvas Zoom from 2% to 1600%.\n(Silder uses a nonlinear scale.)"),
     "Canvas_Viewport#Zoom"},
    {{"zoomOutToolButton", "zoomInToolButton"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Zoom In & Out Canvas View Buttons"),
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Zoom In or Out of the Canvas in preset intervals."),
     "Canvas_Viewport#Zoom"},
    {{"fitViewToolButton"},
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "'Zoom Fit' Canvas View Button"),
     QT_TRANSLATE_NOOP("QCanvasViewToolbarWidget", "Toggle the 'Fit' Canvas to View Zoom Mode."),
     "Canvas_Viewport#Zoom"},
};

} // namespace

// The span looks straight into the static table without copying it, so it and the pointers in its
// rows stay valid for the whole run of the program. The titles and descriptions come out
// untranslated; a caller that shows them has to look them up under the "QCanvasViewToolbarWidget"
// context, as initTooltips does. Being static, it needs no toolbar to exist.
std::span<const QCanvasViewToolbarWidget::HelpText> QCanvasViewToolbarWidget::helpTexts() { return kHelpTexts; }

// Walks the table, builds one help string for each row and stores it as the What's This text of
// the controls the row names. The form must already have created and named its controls, since
// they are found by searching this widget's children. Translation happens during the call, so the
// texts keep the language that was active then; running it again replaces them with freshly
// translated ones.
void QCanvasViewToolbarWidget::initTooltips() {
    logStream() << "QCanvasViewToolbarWidget::initTooltips\n";
    for (const HelpText& entry : kHelpTexts) {
        QString help;
        // The context given here must be spelled exactly as in the table's QT_TRANSLATE_NOOP
        // marks. With a different context the lookup finds nothing and translate returns the
        // source text, so the help would stay in the source language without any error. The anchor
        // is passed on without translation.
        QtUtils::composeToolTip(help, QCoreApplication::translate("QCanvasViewToolbarWidget", entry.title),
                                QCoreApplication::translate("QCanvasViewToolbarWidget", entry.description),
                                QString::fromLatin1(entry.anchor));
        // Goes over all three slots and tests each one instead of stopping at a terminator,
        // because a full row such as "zoomHorizontalSlider", "zoomDoubleSpinBox",
        // "zoomResetToolButton" has no null at its end. findChild searches the whole child tree
        // and returns null for a name it does not find. Such a name is skipped silently, so
        // renaming a control in the form without changing the table drops its help text with no
        // message. All controls of one row receive the same string.
        for (const char* name : entry.controls)
            if (name)
                if (QWidget* control = findChild<QWidget*>(QString::fromLatin1(name)))
                    control->setWhatsThis(help);
    }
}
