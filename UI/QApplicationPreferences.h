#pragma once
// The preference records of the application services, kept in the per-user
// settings file under "Preferences": the application-wide values in their
// subgroups, the canvas view values under "Preferences/Canvas" and the stage
// view values under "Preferences/Stage". A load reads every key with the
// field's present value as default and converts it the way the settings
// library does (no range check: a text that is not a number reads as 0); a
// save writes every key. Values reach the file only through save().
//
// Main thread only; each load and save opens its own settings object.

#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "App/App/Preferences/StagePreferences.h"

class QCanvasPreferences : public CanvasPreferences {
public:
    QCanvasPreferences();
    ~QCanvasPreferences() override;

    void reset() override;
    bool load() override;
    bool save() override;
};

class QStagePreferences : public StagePreferences {
public:
    QStagePreferences();
    ~QStagePreferences() override;

    void reset() override;
    bool load() override;
    bool save() override;
};

class QApplicationPreferences : public ApplicationPreferences {
public:
    // Installs its own canvas and stage records, then resets everything.
    QApplicationPreferences();
    ~QApplicationPreferences() override;

    // The record's fields, the canvas and stage records and the window-layout
    // flags back to their defaults; the file is not touched.
    void reset() override;
    // The canvas and stage records first, then this record's subgroups.
    bool load() override;
    bool save() override;

    // One main-window geometry for every workspace layout.
    bool commonMainWindowSettings() const { return m_commonMainWindowSettings; }
    void setCommonMainWindowSettings(bool v) { m_commonMainWindowSettings = v; }
    bool commonAssetPaletteSettings() const { return m_commonAssetPaletteSettings; }
    void setCommonAssetPaletteSettings(bool v) { m_commonAssetPaletteSettings = v; }
    bool paletteDocksVisible() const { return m_paletteDocksVisible; }
    void setPaletteDocksVisible(bool v) { m_paletteDocksVisible = v; }
    bool paletteDocksLockSize() const { return m_paletteDocksLockSize; }
    void setPaletteDocksLockSize(bool v) { m_paletteDocksLockSize = v; }
    bool paletteDocksScrollable() const { return m_paletteDocksScrollable; }
    void setPaletteDocksScrollable(bool v) { m_paletteDocksScrollable = v; }

private:
    // Reads (load) or writes (save) every key of this record's subgroups.
    void exchange(bool loading);

    bool m_commonMainWindowSettings = true;
    bool m_commonAssetPaletteSettings = true;
    bool m_paletteDocksVisible = true;
    bool m_paletteDocksLockSize = false;
    bool m_paletteDocksScrollable = false;
};
