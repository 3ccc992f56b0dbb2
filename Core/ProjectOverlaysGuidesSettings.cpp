/*
 * Holds a project's safe-region and canvas-origin guides, its six text overlays and its tag colour
 * opacity and width, and moves them to and from the project file. The setters here store a value
 * and mark the project as changed, while copying and loading leave that mark alone. Guides and
 * overlays are separate blocks, each with a write and a read method that must agree on field order
 * because nothing in the data names the fields. Both read methods work on local values and store
 * them only after the last read succeeds, so a failed load leaves the current settings as they
 * were.
 */
#include "Core/ProjectOverlaysGuidesSettings.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Core/Project.h"

namespace {
// Project file versions from which the overlays sub-block carries a field.
constexpr int kFocalLengthOverlayVersion = 10;
constexpr int kTagColorMarkerVersion = 20;

// Fields of OverlayText that are not set here keep the defaults of that type.
std::shared_ptr<OverlayText> makeOverlay(const char* prefix, int32_t horizontal, int32_t vertical, float size,
                                         float offsetX, float offsetY) {
    auto overlay = std::make_shared<OverlayText>();
    overlay->prefix = prefix;
    overlay->horizontalAlignment = horizontal;
    overlay->verticalAlignment = vertical;
    overlay->textSize = size;
    overlay->horizontalOffset = offsetX;
    overlay->verticalOffset = offsetY;
    return overlay;
}

// Older files stored no alpha for the guide colours.
void opaqueWhenTransparent(G3D::Color4& color) {
    // Only an alpha of exactly 0 is replaced: 0.25 stays 0.25, while 0 becomes 1.
    if (color.a == 0.0f)
        color.a = 1.0f;
}
} // namespace

// The six records must exist from here on, because copying and streaming dereference them without
// a null check. The project pointer may be null.
ProjectOverlaysGuidesSettings::ProjectOverlaysGuidesSettings(Project* project) : m_project(project) {
    m_panelName = makeOverlay("", 1, 0, 3.5f, 4.5f, 5.0f);
    m_panelTimeCode = makeOverlay("", 0, 0, 2.8f, 10.0f, 5.1f);
    m_panelFocalLength = makeOverlay("", 2, 0, 2.8f, 10.0f, 5.1f);
    // Action, camera and dialogue start with the same alignment, size and offsets; only the prefix
    // differs.
    m_panelAction = makeOverlay("Action: ", 0, 2, 3.0f, 10.0f, 10.0f);
    m_panelCamera = makeOverlay("Camera: ", 0, 2, 3.0f, 10.0f, 10.0f);
    m_panelDialogue = makeOverlay("Dialogue: ", 0, 2, 3.0f, 10.0f, 10.0f);
}

// Each overlay record is cloned, so editing the copy's text does not alter the source. The project
// pointer is shared, so setters called on the copy mark the same project as changed.
ProjectOverlaysGuidesSettings::ProjectOverlaysGuidesSettings(const ProjectOverlaysGuidesSettings& source)
    : m_project(source.m_project), m_actionSafeRegion(source.m_actionSafeRegion),
      m_titleSafeRegion(source.m_titleSafeRegion), m_canvasOrigin(source.m_canvasOrigin),
      m_actionSafeRegionColor(source.m_actionSafeRegionColor), m_titleSafeRegionColor(source.m_titleSafeRegionColor),
      m_canvasOriginColor(source.m_canvasOriginColor), m_panelName(std::make_shared<OverlayText>(*source.m_panelName)),
      m_panelTimeCode(std::make_shared<OverlayText>(*source.m_panelTimeCode)),
      m_panelFocalLength(std::make_shared<OverlayText>(*source.m_panelFocalLength)),
      m_panelAction(std::make_shared<OverlayText>(*source.m_panelAction)),
      m_panelCamera(std::make_shared<OverlayText>(*source.m_panelCamera)),
      m_panelDialogue(std::make_shared<OverlayText>(*source.m_panelDialogue)),
      m_tagColorOpacity(source.m_tagColorOpacity), m_tagColorWidth(source.m_tagColorWidth) {}

// Writes into the existing records instead of swapping the pointers, so anyone holding a record
// sees the new values. m_project is left as it is, and a caller that needs the project marked as
// changed must do that itself.
void ProjectOverlaysGuidesSettings::assignValues(const ProjectOverlaysGuidesSettings& source) {
    m_actionSafeRegion = source.m_actionSafeRegion;
    m_titleSafeRegion = source.m_titleSafeRegion;
    m_canvasOrigin = source.m_canvasOrigin;
    m_actionSafeRegionColor = source.m_actionSafeRegionColor;
    m_titleSafeRegionColor = source.m_titleSafeRegionColor;
    m_canvasOriginColor = source.m_canvasOriginColor;
    *m_panelName = *source.m_panelName;
    *m_panelTimeCode = *source.m_panelTimeCode;
    *m_panelFocalLength = *source.m_panelFocalLength;
    *m_panelAction = *source.m_panelAction;
    *m_panelCamera = *source.m_panelCamera;
    *m_panelDialogue = *source.m_panelDialogue;
    m_tagColorOpacity = source.m_tagColorOpacity;
    m_tagColorWidth = source.m_tagColorWidth;
}

void ProjectOverlaysGuidesSettings::setChangedSinceSave() {
    if (m_project)
        m_project->setChangedSinceSave(true);
}

// Like the other setters, this stores the value without a range check and marks the project even
// when the value is unchanged.
void ProjectOverlaysGuidesSettings::setActionSafeRegion(float value) {
    m_actionSafeRegion = value;
    setChangedSinceSave();
}
void ProjectOverlaysGuidesSettings::setTitleSafeRegion(float value) {
    m_titleSafeRegion = value;
    setChangedSinceSave();
}
void ProjectOverlaysGuidesSettings::setCanvasOrigin(float value) {
    m_canvasOrigin = value;
    setChangedSinceSave();
}
void ProjectOverlaysGuidesSettings::setActionSafeRegionColor(const G3D::Color4& value) {
    m_actionSafeRegionColor = value;
    setChangedSinceSave();
}
void ProjectOverlaysGuidesSettings::setTitleSafeRegionColor(const G3D::Color4& value) {
    m_titleSafeRegionColor = value;
    setChangedSinceSave();
}
void ProjectOverlaysGuidesSettings::setCanvasOriginColor(const G3D::Color4& value) {
    m_canvasOriginColor = value;
    setChangedSinceSave();
}
void ProjectOverlaysGuidesSettings::setTagColorOpacity(float value) {
    m_tagColorOpacity = value;
    setChangedSinceSave();
}
void ProjectOverlaysGuidesSettings::setTagColorWidth(float value) {
    m_tagColorWidth = value;
    setChangedSinceSave();
}

// Mirrors streamInGuides field by field.
bool ProjectOverlaysGuidesSettings::streamOutGuides(G3D::BinaryOutput& output, std::string&) const {
    // Three floats of 4 bytes and three colours of 16 bytes give 12 + 48 = 60 bytes.
    output.writeFloat32(m_actionSafeRegion);
    output.writeFloat32(m_titleSafeRegion);
    output.writeFloat32(m_canvasOrigin);
    output.writeColor4(m_actionSafeRegionColor);
    output.writeColor4(m_titleSafeRegionColor);
    output.writeColor4(m_canvasOriginColor);
    return true;
}

bool ProjectOverlaysGuidesSettings::streamInGuides(G3D::BinaryInput& input, int, std::string& errors) {
    try {
        // Every version has the same 60 bytes; read them all before storing.
        const float actionSafeRegion = input.readFloat32();
        const float titleSafeRegion = input.readFloat32();
        const float canvasOrigin = input.readFloat32();
        G3D::Color4 actionColor = input.readColor4();
        G3D::Color4 titleColor = input.readColor4();
        G3D::Color4 originColor = input.readColor4();
        // The alpha is adjusted on the locals, so the members never hold the raw zero from the
        // file.
        opaqueWhenTransparent(actionColor);
        opaqueWhenTransparent(titleColor);
        opaqueWhenTransparent(originColor);
        m_actionSafeRegion = actionSafeRegion;
        m_titleSafeRegion = titleSafeRegion;
        m_canvasOrigin = canvasOrigin;
        m_actionSafeRegionColor = actionColor;
        m_titleSafeRegionColor = titleColor;
        m_canvasOriginColor = originColor;
    } catch (const G3D::BinaryInput::EndOfData&) {
        // Text is appended, so messages from earlier blocks are kept.
        errors += "Guides block is truncated.\n";
        return false;
    }
    return true;
}

// Mirrors streamInOverlays record by record.
bool ProjectOverlaysGuidesSettings::streamOutOverlays(G3D::BinaryOutput& output, std::string& errors) const {
    // The list order is the file order. Looping over addresses avoids copying the shared pointers.
    // If a record fails, those before it are already in the output.
    for (const auto* record :
         {&m_panelName, &m_panelTimeCode, &m_panelFocalLength, &m_panelAction, &m_panelCamera, &m_panelDialogue}) {
        if (!(*record)->streamOut(output, errors))
            return false;
    }
    // Both values are written unconditionally, as is the focal length, so this output must be read
    // back with a version of at least 20; a lower one would leave these 8 bytes unread.
    output.writeFloat32(m_tagColorOpacity);
    output.writeFloat32(m_tagColorWidth);
    return true;
}

// Version 9 holds five records, version 15 adds the focal length after the time code, and version
// 20 also ends with the two tag colour values.
bool ProjectOverlaysGuidesSettings::streamInOverlays(G3D::BinaryInput& input, int version, std::string& errors) {
    // Read into copies; the shared records are updated in place only when
    // the whole sub-block was read, so the dialogs keep their pointers.
    OverlayText name(*m_panelName);
    OverlayText timeCode(*m_panelTimeCode);
    // Starting from the current record means that a file without a focal length leaves this
    // overlay unchanged.
    OverlayText focalLength(*m_panelFocalLength);
    OverlayText action(*m_panelAction);
    OverlayText camera(*m_panelCamera);
    OverlayText dialogue(*m_panelDialogue);
    // These keep the current values when the version is below 20.
    float tagOpacity = m_tagColorOpacity;
    float tagWidth = m_tagColorWidth;

    // The short-circuit keeps the reads in file order and stops at the first failure.
    if (!name.streamIn(input, errors) || !timeCode.streamIn(input, errors))
        return false;
    // This check must come before the action record is read, or every later read would start at
    // the wrong position.
    if (version >= kFocalLengthOverlayVersion) {
        if (!focalLength.streamIn(input, errors))
            return false;
    } else {
        // Before the focal-length overlay the time code sat where it now sits.
        timeCode.horizontalAlignment = 0;
        // These assignments follow the read on purpose: they replace the placement and size just
        // loaded, while the other fields of the record stay as read.
        timeCode.verticalAlignment = 0;
        timeCode.textSize = 3.0f;
        timeCode.horizontalOffset = 10.0f;
        timeCode.verticalOffset = 6.2f;
    }
    if (!action.streamIn(input, errors) || !camera.streamIn(input, errors) || !dialogue.streamIn(input, errors))
        return false;
    if (version >= kTagColorMarkerVersion) {
        try {
            // The raw reads report a short file by throwing, unlike the records' streamIn, whose
            // result is tested above.
            tagOpacity = input.readFloat32();
            tagWidth = input.readFloat32();
        } catch (const G3D::BinaryInput::EndOfData&) {
            errors += "Overlays block is truncated.\n";
            return false;
        }
    }
    *m_panelName = name;
    *m_panelTimeCode = timeCode;
    *m_panelFocalLength = focalLength;
    *m_panelAction = action;
    *m_panelCamera = camera;
    *m_panelDialogue = dialogue;
    // From the first record assignment on, nothing more is read, so records and tag values change
    // together.
    m_tagColorOpacity = tagOpacity;
    m_tagColorWidth = tagWidth;
    return true;
}
