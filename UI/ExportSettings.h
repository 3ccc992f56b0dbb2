#pragma once
// Every option of one export, copied from the export dialog on the GUI
// thread when it is accepted. The export job and the writers it drives run
// on the job's thread and read only this record, never the dialog's widgets.

#include <string>

class CanvasBaseSettings;

// Which panels an export covers.
enum class ExportPanelRange : int {
    All = 0,
    Selected = 1,
    Current = 2,
};

// The guides and overlays drawn over exported images and movie frames.
struct ExportOverlays {
    bool canvasOrigin = false;
    bool actionSafeRegion = false;
    bool titleSafeRegion = false;
    bool panelName = false;
    bool panelTimecode = false;
    bool panelFocalLength = false;
    bool panelDialogue = false;
    bool panelAction = false;
    bool panelCamera = false;
    bool panelColourTag = false;

    bool any() const;
    // Sets the ten guide and overlay flags of the render settings.
    void applyTo(CanvasBaseSettings& settings) const;
};

struct ExportSettings {
    // The rows of the combo boxes, as the dialog lists them.
    enum ImageFileType : int { ImagePNG = 0, ImageJPEG = 1, ImagePSD = 2 };
    enum VideoFileType : int { VideoH264 = 0, VideoProRes = 1, VideoAnimation = 2 };
    enum Scene3DFileType : int { SceneUSD = 0, SceneAlembicOgawa = 1, SceneAlembicHDF5 = 2 };

    // Where: the parent folder (absolute) and the export folder's name in
    // it; an empty name exports into the parent folder itself.
    std::string parentDirectory;
    std::string directoryName;
    // "File Name Prefix:", without the "_" that joins it to names.
    std::string fileNamePrefix;
    ExportPanelRange panelRange = ExportPanelRange::All;

    // The seven kinds, by their group boxes.
    bool exportImages = false;
    bool exportVideo = false;
    bool exportPDF = false;
    bool exportScene3D = false;
    bool exportFinalCutProXML = false;
    bool exportProjectXML = false;
    bool exportProjectCopy = false;

    // Image sequence.
    bool prefixSequencePosition = false;
    bool skipZeroDurationPanels = true;
    std::string fileNameSuffix = "_image";
    int imageFileType = ImagePNG;
    bool pngSaveAlphaChannel = false;
    int jpegQuality = 0; // 0 "100%" ... 4 "10%"
    bool jpegHiQualityChroma = false;
    bool psdCropLayers = false;
    bool psdBackgroundColorLayer = true;
    bool fullImage = true;
    bool canvasImage = false;
    bool stageImage = false;
    ExportOverlays imageOverlays;

    // Movie.
    std::string videoName;
    int videoFileType = VideoH264;
    // The resolution as typed: the dialog refuses a size that is not a
    // positive even number before the record is made.
    int videoWidth = 1920;
    int videoHeight = 1080;
    int videoBitrateKbps = 4096;
    bool videoAudioExport = true;
    int videoAudioBitrate = 3; // 0 "96 Kbps" ... 3 "192 Kbps"
    ExportOverlays videoOverlays;

    // PDF storyboard.
    std::string pdfFileName;
    std::string pdfLogoFilePath; // empty: no custom logo
    int pdfDPI = 3;              // 0 "72 DPI" ... 4 "600 DPI"
    bool pdfLandscapeGrid = true;
    bool pdfFullPage = false;
    bool pdfPortraitDetailed = false;

    // 3D scene.
    std::string scene3DName;
    int scene3DFileType = SceneUSD;
    bool scene3DExportStageObjects = true;
    bool scene3DExportPanelCamera = true;
    bool scene3DAddStepKeyframes = true;
    bool scene3DVisibilityZeroScale = false;

    // Edit XML.
    std::string finalCutFileName;
    bool finalCutEditPanels = true;
    bool finalCutEditAudio = true;
    int finalCutEditPlaybackType = 1; // 0 "Fixed", 1 "Custom"

    // Project XML and project copy.
    std::string projectXMLName;
    std::string projectExportName;

    // The folder every file goes into: the parent, then "/" and the name
    // when there is one.
    std::string exportFolder() const;
    // The prefix followed by "_", or nothing without a prefix.
    std::string namePrefix() const;
    // "png", "jpg" or "psd" by the image file type.
    std::string imageExtension() const;
    // Any of the seven kinds.
    bool anyKind() const;
};
