#pragma once
// The interactive OpenGL window of the canvas view: shows the current
// panel's canvas (or the panel previews of a split grid, or the playback
// preview), draws the canvas overlays, and turns mouse, tablet, wheel, key
// and drop input into canvas-tool work: the hand, zoom and eyedropper tools
// live here, brush and eraser strokes are painted into the panels' draw
// overlays and committed as one undo step on release.
//
// Main thread only; the tile compositors it drives lock themselves.

#include "Base/Rect2D.h"
#include "Base/Vector2.h"
#include "Core/Canvas.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Matrix2D.h"
#include "UI/Workspaces/CanvasSplitGrid.h"
#include "UI/Workspaces/QBaseGLWidget.h"
#include "Viewport/CanvasGLSettings.h"

#include <QStringList>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

class BrushPreset;
class Canvas;
class CanvasTextTool;
class Command;
class DrawSkiaCanvasLayerText;
class CanvasBrushInterpolation;
class CanvasGLLayersSettings;
class DrawGLCanvas;
class DrawGLCanvasBrush;
class DrawGLCanvasGrids;
class DrawGLCanvasGuides;
class DrawGLCanvasInfoOverlays;
class DrawGLCanvasMask;
class DrawGLCanvasOverlays;
class DrawGLCanvasPreview;
class DrawGLCanvasRulers;
class DrawGLCanvasToolsOverlay;
class DrawGLFastLine;
class GenerateGLCanvasTileTextures;
class Layer;
class OpenGLOffscreenTextureBuffer;
class Panel;
class Project;
class QDropEvent;
class QMimeData;
class QPointF;
class QTimer;
class Workspace;
class WorkspaceGL;

class QCanvasGLWidget : public QBaseGLWidget {
    Q_OBJECT
public:
    QCanvasGLWidget(QGLContextPlus* context, std::shared_ptr<G3D::Core::RenderDevice> device, QWidget* parent,
                    QWorkspaceWidget* workspace);
    ~QCanvasGLWidget() override;

    // Target panels and layers of the canvas tools.
    std::shared_ptr<Panel> activePanel() const;
    void activePanels(std::deque<std::shared_ptr<Panel>>& out, bool onlyVisible) const;
    void currentLayer(const std::string& panelUuid, std::string& layerUuid) const;

    // Layouts.
    CanvasGLWidgetLayoutMode layoutMode() const { return m_layoutMode; }
    int layoutModePanelCount() const { return CanvasSplitGrid::panelCount(m_layoutMode); }
    int layoutModePanelWidth() const { return CanvasSplitGrid::columns(m_layoutMode); }
    int layoutModePanelHeight() const { return CanvasSplitGrid::columns(m_layoutMode); }
    int splitOffsetIdx() const { return m_splitOffset; }
    void setLayoutMode(CanvasGLWidgetLayoutMode mode);
    void setSplitPanelOffsetIdx(int index);
    void updateLayoutVisiblePanels(int firstIndex);
    void updateSplitFramebuffers();

    bool preview() const { return m_previewOn; }
    void setPreview(bool on);
    bool loading() const { return m_loadingOn; }
    void setLoading(bool on);
    bool playback() const { return m_playbackOn; }
    int playbackCurrentPanelIdx() const { return m_playbackPanelIdx; }
    // The panel the newest playback frame painted, -1 when it painted none.
    int playbackPaintedPanelIdx() const { return m_playbackPaintedPanelIdx; }
    void setPlayback(bool on, bool selectShownPanel);
    // A run that ended by itself ends on the panel of its last frame, which
    // a view that skipped late frames may not have drawn: that panel becomes
    // the one the view shows.
    void settlePlaybackPanel();

    // Render device size, -1 without one.
    virtual int width() const;
    virtual int height() const;
    virtual float pixelRatio() const { return scaleFactor(); }
    int viewWidth() const { return m_viewWidth; }
    int viewHeight() const { return m_viewHeight; }
    uint64_t paintedFrames() const { return m_paintedFrames; }
    // Asks for a paint in a later turn of the event loop: what one turn asks
    // for (queued motion events, the notifications of a command and its
    // panel change) is drawn by one paint. updateGL paints at once.
    void requestFrame();
    bool framePending() const { return m_frameWanted; }
    // While held (counted), a frame asked for waits for the last release;
    // for work that turns the event loop inside itself and asks again later.
    void holdFrames();
    void releaseFrames();

    // Set by the hub that made the view.
    void setHub(WorkspaceGL* hub) { m_hub = hub; }
    WorkspaceGL* hub() const;
    void setDrawOverlaysDirty(bool dirty);
    void setCanvasMaskNeedsRebuild(const std::string& panelUuid);
    void updateToolCursor();
    void setStylusType(StylusType type) override;
    bool stylusEraser() const { return m_stylusEraser; }
    bool strokeActive() const { return m_strokeActive; }
    bool dropHighlight() const { return m_dropHighlight; }

    void resetUISettings(const std::string&) override {}
    void loadUISettings(const std::string&) override {}
    void saveUISettings(const std::string&) override {}

    // GL set-up, release and painting.
    void initializeGL() override;
    void deleteGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void glDraw() override { paintGL(); }
    void paintCoreGL();
    void paintCanvas(CanvasGLSettings& settings, std::shared_ptr<Panel>& panel, bool targeted, bool splitCell);
    // The "loading" label with its lower-left corner at (x, y), scaled by
    // scale; nothing without its picture.
    void paintLoadingOverlay(int x, int y, float scale);
    // A split cell's selection box at (x, y), with its tick when ticked.
    void paintCheckboxOverlay(int x, int y, float scale, bool ticked);

    // The brush outline of the Paint and Eraser tools at a view point: the
    // tip's box (unrotated, about the point) and the rectangle the rotated
    // outline covers, in view pixels.
    struct BrushOutline {
        float radius = 0.0f;
        float angle = 0.0f;
        bool textured = false;
        G3D::Rect2D box;
        G3D::Rect2D bounds;
    };
    static BrushOutline brushOutline(const BrushPreset& preset, float zoom, float viewRotation,
                                     const G3D::Vector2& position, const G3D::Vector2& tilt);
    // The rectangle the newest frame drew the brush outline into; empty when
    // it drew none.
    const G3D::Rect2D& lastBrushOutlineRect() const { return m_lastBrushOutlineRect; }

    // Pointer handlers of the viewport (the base fills the input record).
    using QBaseGLWidget::mouseDoubleClickEvent;
    using QBaseGLWidget::mouseMoveEvent;
    using QBaseGLWidget::mousePressEvent;
    using QBaseGLWidget::mouseReleaseEvent;
    void mousePressEvent() override;
    void mouseMoveEvent() override;
    void mouseReleaseEvent() override;
    void mouseDoubleClickEvent() override;
    using QBaseGLWidget::enterEvent;
    using QBaseGLWidget::leaveEvent;
    void enterEvent() override;
    void leaveEvent() override;

    // Brush strokes.
    void allocateBrushInterpolation();
    bool brushEvaluation(std::shared_ptr<BrushPreset> preset, CanvasToolBrushMode mode, bool erase,
                         const G3D::Color3& colour);
    bool brushEvaluation(std::shared_ptr<Panel>& panel, std::shared_ptr<BrushPreset> preset, CanvasToolBrushMode mode,
                         bool erase, const G3D::Color3& colour);
    bool paintBrushEvaluation(bool invert);
    bool eraserBrushEvaluation(bool invert);
    void paintBrushEvaluationReset();
    void eraserBrushEvaluationReset();
    void completeBrushTool();
    const std::deque<std::string>& previewUpdatePanels() const { return m_previewUpdatePanels; }
    bool brushUpdatePending() const { return m_brushUpdateDelayTimer != nullptr; }

    // Selection tools (rectangle, lasso, magic wand).
    void selectionPressEvent();
    void selectionMoveEvent();
    void selectionReleaseEvent();
    // Closes and commits an open polygonal lasso.
    void completeSelectionTool();
    void cancelSelectionTool() {}
    const std::vector<G3D::Vector2>& lassoPoints() const { return m_lassoPoints; }
    bool maskTranslationActive() const { return m_maskTranslationActive; }

    // Text tool: completion (and cancellation, which commits the same way)
    // turns every edited text layer into one undo step each.
    void completeTextTool();
    void cancelTextTool();
    CanvasTextTool* textTool() const { return m_textTool.get(); }
    // The caret's two ends in canvas pixels, as the last frame placed them
    // from the layout; both (0, 0) without a caret.
    const G3D::Vector2& textCursorTop() const { return m_textCursorTop; }
    const G3D::Vector2& textCursorBottom() const { return m_textCursorBottom; }

    // Move, free transform and distort tools. Nothing is put on the undo
    // queue before a completion applies the move or transform, so a click
    // without a drag leaves the redo queue as it was.
    enum TransformToolState : int { TransformNone = 0, TransformTranslation = 1, TransformAffine = 2,
                                    TransformDistortion = 3 };
    void translatePressEvent();
    void translateMoveEvent(bool dragging);
    void translateReleaseEvent();
    void completeTranslateTool();
    void cancelTranslateTool();
    void getCurrentBoundingBox(const Canvas* canvas, G3D::Rect2D& box) const;
    void transformPressEvent();
    void transformMoveEvent(bool dragging);
    void transformReleaseEvent();
    void rotateTransformTool(float radians);
    void flipHorizontalTransformTool();
    void flipVerticalTransformTool();
    // The typed-in move, scale and rotation of the option page, about each
    // target panel's box centre.
    void customTransformTool(const G3D::Vector2& move, const G3D::Vector2& scale, const float& radians);
    void transformTransformTool(const std::string& panelUuid, const G3D::Matrix2D& matrix);
    void distortPressEvent();
    void distortMoveEvent(bool dragging);
    void completeTransformTool(bool ask);
    void cancelTransformTool();
    TransformToolState transformToolState() const { return m_transformToolState; }
    bool translateActive() const { return m_translateActive; }
    // The label of the step completeTranslateTool would record for the move
    // held now; false when it would record none.
    bool pendingTranslateLabel(std::string& label) const;
    const G3D::Vector2& translateOffset() const { return m_translateOffset; }
    const std::map<std::string, G3D::Matrix2D>& transformMatrices() const { return m_transformMatrices; }
    // Target panels of the transform tools and the layers of each.
    void selectedLayers(std::vector<std::string>& panelUuids, std::vector<std::vector<std::string>>& layers) const;
    // Shows the pending move or transform of every active panel through the
    // project's temporary replace layers, resampled off the GUI thread one
    // layer at a time while the tiles already done are queued for upload.
    void updateTransformPreview();
    void updateTransformPreview(const std::shared_ptr<Panel>& panel, const G3D::Vector2& offset,
                                const G3D::Matrix2D& matrix);
    void allocateTempTransformLayers(const std::shared_ptr<Panel>& panel);

    // Tool overlays over the painted canvas: the dashed box and handles of
    // the move and transform tools, and the outline of a rectangle or lasso
    // selection being drawn.
    void paintLayerBoundaryTransformOverlay(CanvasGLSettings& settings, const std::shared_ptr<Panel>& panel,
                                            const std::shared_ptr<Layer>& layer, const G3D::Vector2& offset,
                                            const G3D::Matrix2D& matrix);
    void paintSelectionToolMarchingAntsOverlay(CanvasGLSettings& settings);

    // The composite table's "behind" for a stroke on the quick mask; the
    // paint preset may be absent, and then nothing paints behind.
    static bool quickMaskCompositeBehind(const std::shared_ptr<BrushPreset>& paintPreset);

    // Drops: image extensions the canvas takes, in any case.
    static bool isImageFileExtension(const std::string& ext);
    // The asset uuids of a drag payload. Internal formats count only when the
    // drag comes from this application. False when the assets payload is
    // malformed (the drop is then refused whole).
    static bool dropAssetUuids(const QMimeData* data, bool fromThisApplication, std::vector<std::string>& uuids,
                               int& ignored);
    // Layers a drop would add: one per image asset or file, a layered image's
    // own layer count for each layered image or PSD file.
    static int dropLayerCount(const std::vector<std::string>& assetUuids, const std::vector<std::string>& files);
    // Zoom limits of the wheel and the zoom tool.
    static float clampWheelZoom(float zoom);
    // The local files of a drop or paste that can become layers; each other
    // local file gets a line in `refused` naming it and why it is left out.
    static std::vector<std::string> importableImageFiles(const QMimeData* data, QStringList& refused);
    // One message naming every refused file, shown through the workspace and
    // logged; nothing when none was refused.
    static void reportRefusedFiles(Workspace* workspace, const QStringList& refused);
    // The import command of one image file, placed at the canvas origin.
    static std::shared_ptr<Command> imageFileImportCommand(const std::string& panelUuid, const std::string& path);
    // What a drop at position (view pixels) brings onto the active panel:
    // library assets (only from this application) and local image files
    // become layers in one undo step; every refused or unreadable file is
    // named. False when there is no canvas or the payload is malformed.
    bool importDrop(const QMimeData* data, bool fromThisApplication, const QPointF& position);

signals:
    // A frame fitted the canvas to a new view size and so changed the zoom;
    // the zoom box and the scroll bars show the zoom of before until told.
    void fitZoomChanged();

public slots:
    void setAntsTimer();
    void setTextCursorTimer();
    void setBrushUpdateDelayTimer();

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The workspace interface of the application, for commands and tool completion.
    static Workspace* ws();
    QWorkspaceWidget* panelWorkspace() const;
    void selectPanels(Project* p, const std::vector<std::string>& uuids, const std::string& current,
                      bool deferFullView);
    // The split cell's panel information caption, moved to the cell, holds
    // the view point.
    bool infoOverlayHit(const CanvasSplitGrid::CellRect& cell, const G3D::Vector2& pos) const;
    CanvasGLSettings* viewSettings() const;
    Canvas* workspaceCanvas() const;
    static Project* project();
    static CanvasToolsSettings* tools();
    // Whether completing the move held now records a step, and of which
    // kind, as the tool's settings and the keys held say.
    bool translateStep(bool& clone, bool& toNewLayer) const;
    void pointViewAtCell(int column, int row, bool fit);
    void restoreView();
    void refreshRenderer();
    void paintSplitGrid(CanvasGLSettings& settings, bool settingsChanged);
    void paintPlaybackPreview(CanvasGLSettings& settings);
    void paintPanelPreview(CanvasGLSettings& settings, const std::shared_ptr<Panel>& panel);
    void clearToExterior();
    void pickEyedropperColour();
    bool currentLayerPaintable(std::shared_ptr<Layer>* layerOut = nullptr) const;
    void clearDropHighlight();
    bool handleDrop(QDropEvent* event);
    bool handleSpaceAndBracketKeys(QEvent* event);
    // One step of a two-finger pinch: rotates by the angle turned since it
    // began (degrees) once that reaches 3, else zooms by the step's factor.
    void applyPinch(bool started, double angleDegrees, double scaleFactor);

    void restoreHiddenSelection(Canvas* canvas);
    int selectionModeFromKeys() const;
    G3D::Vector2 canvasPoint(const Canvas* canvas, G3D::Vector2 viewPoint) const;
    void commitLasso(const std::shared_ptr<Panel>& panel, Canvas* canvas);
    void resetTransformTool();
    // The move tool's clone onto new layers; null when no selected layer can be copied.
    std::shared_ptr<Command> cloneToNewLayerCommand(const std::string& panelUuid, Canvas* canvas,
                                                    const G3D::Vector2& offset);
    float handleReach() const;
    // The layers the move and transform tools act on in a canvas.
    void toolLayers(const Canvas* canvas, std::vector<std::shared_ptr<Layer>>& layers) const;
    void textKeyPress(QKeyEvent* event);
    // The arrow keys' one-pixel nudge of the move, transform and distort
    // tools; false when the key is no arrow.
    bool nudgeKeyPress(const QKeyEvent& event);
    // Backspace and Delete clearing a held selection, and Escape and Return
    // finishing, cancelling or closing the selection and transform tools.
    void selectionKeyPress(const QKeyEvent& event);
    // Whether a key is typing for the text tool: the tool edits a text
    // (caret or selection set) and the key has no command modifier.
    bool textToolTakesKey(const QKeyEvent& event) const;
    // Lays out and draws again every visible text layer whose text changed,
    // the current one with the tool's selection, and places its caret.
    void layOutTextLayers(const std::shared_ptr<Panel>& panel, Canvas* canvas);
    void paintTextCursor(CanvasGLSettings& settings, const Canvas* canvas);
    // The onion-skin, light-box and grid looks the canvas preferences hold,
    // into the view's drawing settings; true when a look the tile
    // compositor bakes into its tiles changed.
    bool applyCanvasPreferences(CanvasGLSettings& settings) const;
    // The preset whose outline follows the pointer, null when the tool shows none.
    std::shared_ptr<BrushPreset> brushOutlinePreset() const;
    bool brushOutlineVisible() const;
    G3D::Rect2D brushOutlineRefreshArea(const CanvasGLSettings& settings) const;
    // At a point of the view the settings draw into (a split cell's own
    // coordinates in a cell).
    void paintBrushOutline(const CanvasGLSettings& settings, const G3D::Vector2& position);
    // Where the pointer lies in a split cell's own coordinates: at the same
    // place of every cell, as a stroke lands in every target panel; false
    // when it is over no cell.
    bool splitCellPointer(G3D::Vector2& position) const;

    std::vector<G3D::Vector2> m_lassoPoints;
    bool m_maskTranslationActive = false;
    G3D::Vector2 m_maskTranslation;
    CanvasSelectionMode m_savedSelectionMode = CanvasSelectionMode::None;
    std::shared_ptr<Layer> m_savedQuickMaskLayer;
    std::unique_ptr<CanvasTextTool> m_textTool;
    std::unique_ptr<DrawSkiaCanvasLayerText> m_textDrawer;
    TransformToolState m_transformToolState = TransformNone;
    bool m_translateActive = false;
    int m_transformToolMode = 0;
    G3D::Vector2 m_translateStartOffset;
    G3D::Vector2 m_translateOffset;
    std::map<std::string, G3D::Matrix2D> m_transformStartMatrices;
    std::map<std::string, G3D::Matrix2D> m_transformMatrices;

    WorkspaceGL* m_hub = nullptr;
    bool m_glInitialized = false;
    bool m_previewOn = false;
    bool m_loadingOn = false;
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    CanvasGLWidgetLayoutMode m_layoutMode = CanvasGLWidgetLayoutSingle;
    int m_pressedSplitColumn = -1;
    int m_pressedSplitRow = -1;
    bool m_playbackOn = false;
    int m_playbackPanelIdx = -1;
    int m_playbackPaintedPanelIdx = -1;
    QTimer* m_antsTimer = nullptr;
    float m_antsPhase = 0.0f;
    QTimer* m_brushUpdateDelayTimer = nullptr;
    std::deque<std::string> m_previewUpdatePanels;
    QTimer* m_textCursorTimer = nullptr;
    bool m_textCursorVisible = true;
    G3D::Vector2 m_textCursorTop;
    G3D::Vector2 m_textCursorBottom;
    bool m_dropHighlight = false;
    int m_dropHighlightRect[4] = {0, 0, -1, -1};
    bool m_pressActive = false;
    int m_splitOffset = 0;
    std::vector<std::shared_ptr<OpenGLOffscreenTextureBuffer>> m_splitFramebuffers;
    std::vector<std::pair<std::string, int>> m_splitCellPreviews;
    std::vector<std::pair<std::string, std::shared_ptr<DrawGLCanvasMask>>> m_splitCellMasks;
    CanvasGLSettings m_lastCanvasGLSettings;
    std::unique_ptr<DrawGLFastLine> m_lineDrawer;
    std::unique_ptr<DrawGLCanvasMask> m_maskDrawer;
    std::unique_ptr<DrawGLCanvasPreview> m_previewDrawer;
    std::unique_ptr<DrawGLCanvasGuides> m_guidesDrawer;
    std::unique_ptr<DrawGLCanvasInfoOverlays> m_infoOverlays;
    std::unique_ptr<DrawGLCanvasOverlays> m_textOverlays;
    std::unique_ptr<DrawGLCanvasGrids> m_gridsDrawer;
    std::unique_ptr<DrawGLCanvasToolsOverlay> m_toolsOverlay;
    std::unique_ptr<DrawGLCanvasBrush> m_brushDrawer;
    std::unique_ptr<DrawGLCanvasRulers> m_rulersDrawer;
    G3D::Rect2D m_lastBrushOutlineRect;
    // Whether the last frame drew the rulers: the canvas under them is
    // redrawn whole when they go.
    bool m_rulersShown = false;
    bool m_loadingShown = false;
    std::unordered_set<int> m_changedTileKeys;
    G3D::Rect2D m_lastPaintRect;
    uint64_t m_paintedFrames = 0;
    QTimer* m_frameTimer = nullptr;
    bool m_frameWanted = false;
    int m_frameHolds = 0;
    // Paints since the event loop last turned: logged with each paint
    // ("QCanvasGLWidget::paintGL <n>"), which the program tests read.
    int m_turnPaints = 0;
    bool m_strokeNotMoved = false;
    bool m_strokeActive = false;
    std::map<std::string, std::shared_ptr<CanvasBrushInterpolation>> m_brushInterpolations;
    CanvasToolMode m_spaceHandPreviousTool = CanvasToolMode(1);
    bool m_spaceHandActive = false;
    bool m_stylusEraser = false;
    bool m_mouseInside = false;
    G3D::Vector2 m_handOffsetAtPress;
    float m_zoomAtPress = 1.0f;
    float m_rotationAtPinchStart = 0.0f;
    // A touchpad pinch in progress: whether its next step is its first, and
    // the angle its rotate steps have turned so far (degrees).
    bool m_nativePinchStarting = true;
    double m_nativePinchAngle = 0.0;
    unsigned m_checkboxTexture = 0;
    unsigned m_checkboxTexture2x = 0;
    unsigned m_loadingOverlayTexture = 0;
    unsigned m_loadingOverlayTexture2x = 0;
};
