#include "Core/BrushPresets.h"

#include "Base/BinaryInput.h"
#include "Base/FileSystem.h"
#include "Base/SaveFile.h"
#include "Core/BrushAbrParser.h"
#include "Core/BrushTextures.h"
#include "Core/CBOR.h"
#include "Core/Log.h"
#include "Core/SimpleImage.h"

#include <bit>
#include <unordered_set>
#include <vector>

namespace {

// The library file.
const char* const extensionLibrary = "zqb";
const char* const extensionLegacy = "zqh";
const char* const extensionAbr = "abr";
const char* const keyFileType = "FileType";
const char* const keyFileVersion = "FileVersion";
const char* const keyBrushes = "Brushes";
const char* const keyFolders = "Folders";
const char* const keyTextures = "Textures";
const char* const fileType = "QuarvelBrush";
const char* const fileVersion = "020021";
constexpr G3D::uint64 libraryMapPairs = 5;

// The legacy file.
constexpr G3D::uint32 legacyVersionRecords = 200;
constexpr G3D::uint32 legacyVersionSimple = 1;
// Pressure choice of the version 1 record.
constexpr G3D::int32 legacyPressureFlow = 1;
constexpr G3D::int32 legacyPressureRadius = 2;
constexpr G3D::int32 legacyPressureBoth = 3;

const char* const errorMissing = "File does not exist!.\n";
const char* const errorFormat = "Unknown Brush Format.\n";
const char* const errorUnreadable = "File is unreadable.\n";

// Reads one version 1 record; throws EndOfData when the data ends early.
std::shared_ptr<BrushPreset> readSimpleLegacyRecord(G3D::BinaryInput& input, BrushTextures& textures) {
    const auto readFloat = [&input]() { return std::bit_cast<float>(input.readUInt32()); };
    const auto readFlag = [&input]() { return input.readUInt8() != 0; };
    auto preset = std::make_shared<BrushPreset>(input.readString());
    preset->setAbbreviatedLabel(input.readString());
    input.readString();
    preset->setFlow(readFloat());
    preset->setOpacity(readFloat());
    preset->setRadius(readFloat());
    preset->setFallOff(readFloat());
    preset->setSpacing(readFloat());
    preset->setSmoothing(readFlag());
    preset->setStabilisation(input.readInt32());
    preset->setBehind(readFlag());
    const G3D::int32 pressure = input.readInt32();
    if (pressure == legacyPressureFlow || pressure == legacyPressureBoth)
        preset->setFlowDynamics(BrushDynamicsPressure);
    if (pressure == legacyPressureRadius || pressure == legacyPressureBoth)
        preset->setRadiusDynamics(BrushDynamicsPressure);
    if (readFlag()) {
        std::shared_ptr<SimpleImage> tip = BrushPreset::readLegacyTexture(input);
        if (tip) {
            // This format kept its tips inverted.
            tip->fastGreyInvert();
            const std::string uuid = textures.add(tip, preset->label(), true);
            preset->setSampleTexture(uuid, textures.get(uuid));
        }
    }
    return preset;
}

// Moves a preset's images from the store it was read with into store,
// finding identical images already there, as if it had been read into it.
void rehomeTextures(BrushPreset& preset, const BrushTextures& from, BrushTextures& store) {
    std::shared_ptr<SimpleImage> tip = preset.sampleTexture();
    if (tip) {
        std::string label;
        from.getLabel(preset.sampleTextureUuid(), label);
        const std::string uuid = store.add(tip, label, true);
        preset.setSampleTexture(uuid, store.get(uuid));
    }
    std::shared_ptr<SimpleImage> paper = preset.patternTexture();
    if (paper) {
        std::string label;
        from.getLabel(preset.patternTextureUuid(), label);
        const std::string uuid = store.add(paper, label, true);
        preset.setPatternTexture(uuid, store.get(uuid));
    }
}
} // namespace

struct BrushPresetsData {
    // The owner's record of unsaved changes.
    bool needSave = false;
    std::shared_ptr<BrushFolder> rootFolder = std::make_shared<BrushFolder>();
    BrushPresets::BrushMap brushes;
    std::shared_ptr<BrushTextures> textures;
};

BrushPresets::BrushPresets(std::shared_ptr<BrushTextures> textures) : m_data(std::make_unique<BrushPresetsData>()) {
    m_data->textures = textures ? std::move(textures) : std::make_shared<BrushTextures>();
}

BrushPresets::~BrushPresets() = default;

std::shared_ptr<BrushFolder>& BrushPresets::rootFolder() { return m_data->rootFolder; }

BrushPresets::BrushMap& BrushPresets::brushes() { return m_data->brushes; }

std::shared_ptr<BrushTextures>& BrushPresets::textures() { return m_data->textures; }

void BrushPresets::add(std::shared_ptr<BrushPreset> preset) {
    if (!preset)
        return;
    m_data->brushes[preset->uuid()] = preset;
    BrushTextures& store = *m_data->textures;
    std::shared_ptr<SimpleImage> tip = preset->sampleTexture();
    if (tip && !store.get(preset->sampleTextureUuid()))
        store.add(tip, preset->label() + " - Tip Texture", preset->sampleTextureUuid());
    std::shared_ptr<SimpleImage> paper = preset->patternTexture();
    if (paper && !store.get(preset->patternTextureUuid()))
        store.add(paper, preset->label() + " - Pattern Texture", preset->patternTextureUuid());
}

void BrushPresets::append(std::shared_ptr<BrushPreset> preset) {
    if (!preset)
        return;
    add(preset);
    m_data->rootFolder->add(preset);
}

void BrushPresets::append(std::shared_ptr<BrushFolder> folder) {
    if (folder)
        m_data->rootFolder->add(folder);
}

bool BrushPresets::remove(const std::string& uuid) {
    for (auto it = m_data->brushes.begin(); it != m_data->brushes.end(); ++it) {
        if (it->second && it->second->uuid() == uuid) {
            m_data->brushes.erase(it);
            break;
        }
    }
    return m_data->rootFolder->remove(uuid, true);
}

void BrushPresets::clear() {
    m_data->rootFolder = std::make_shared<BrushFolder>();
    m_data->textures = std::make_shared<BrushTextures>();
    m_data->brushes.clear();
}

void BrushPresets::cleanupUnusedTextures() {}

bool BrushPresets::needSave() const { return m_data->needSave; }

void BrushPresets::setNeedSave() { m_data->needSave = true; }

bool BrushPresets::save(const std::string& path, bool clearNeedSave) {
    if (path.empty())
        return false;
    std::unordered_set<std::string> used;
    for (const auto& [uuid, preset] : m_data->brushes) {
        if (!preset)
            continue;
        if (!preset->sampleTextureUuid().empty())
            used.insert(preset->sampleTextureUuid());
        if (!preset->patternTextureUuid().empty())
            used.insert(preset->patternTextureUuid());
    }

    CBOROutput output;
    output.writeMapStart(libraryMapPairs);
    output.writeString(keyFileType);
    output.writeString(fileType);
    output.writeString(keyFileVersion);
    output.writeString(fileVersion);
    output.writeString(keyBrushes);
    std::vector<const BrushPreset*> presets;
    for (const auto& [uuid, preset] : m_data->brushes)
        if (preset)
            presets.push_back(preset.get());
    output.writeMapStart(presets.size());
    for (const BrushPreset* preset : presets) {
        output.writeString(preset->uuid());
        preset->save(output);
    }
    output.writeMapEnd();
    output.writeString(keyFolders);
    m_data->rootFolder->save(output);
    output.writeString(keyTextures);
    m_data->textures->save(output, used);
    output.writeMapEnd();

    if (!output.commitTo(path)) {
        logStream() << "BrushPresets::save - could not write " << path << "\n";
        return false;
    }
    if (clearNeedSave)
        m_data->needSave = false;
    return true;
}

std::shared_ptr<BrushFolder> BrushPresets::prepareTarget(const std::string& path, BrushPresetsLoadMode mode) {
    if (mode == BrushPresetsLoadReplace) {
        clear();
        return m_data->rootFolder;
    }
    if (mode == BrushPresetsLoadAsNewFolder) {
        auto folder = std::make_shared<BrushFolder>(G3D::FilePath::base(path));
        m_data->rootFolder->insert(folder, 0);
        return folder;
    }
    return m_data->rootFolder;
}

bool BrushPresets::load(const std::string& path, std::string& errors, BrushPresetsLoadMode mode) {
    if (path.empty())
        return true;
    if (!G3D::FileSystem::exists(path)) {
        errors += errorMissing;
        return false;
    }
    // Every check that can refuse the file comes before the mode changes the
    // library, so a refused file leaves it as it was.
    const std::string extension = G3D::FilePath::ext(path);
    if (extension == extensionLegacy)
        return loadLegacyFile(path, errors, mode);
    if (extension == extensionAbr)
        return loadAbrFile(path, errors, mode);
    if (extension != extensionLibrary) {
        errors += errorFormat;
        return false;
    }

    CBORInput input(path, false, "");
    logStream() << "CBORInput " << path << "\n";
    // A first pass over the whole item proves that every length and count
    // fits in the file, so the reading pass below cannot stop half way.
    try {
        if (!input.ok())
            throw G3D::BinaryInput::EndOfData();
        input.readHeader();
        input.skipValue();
        input.setPosition(0);
    } catch (const G3D::BinaryInput::EndOfData&) {
        errors += errorUnreadable;
        return false;
    }

    std::shared_ptr<BrushFolder> target = prepareTarget(path, mode);
    try {
        loadLibraryFile(input, *target);
    } catch (const G3D::BinaryInput::EndOfData&) {
        errors += errorUnreadable;
        return false;
    }
    if (mode == BrushPresetsLoadAsNewFolder)
        target->setLabel(G3D::FilePath::base(path));
    return true;
}

bool BrushPresets::loadAbrFile(const std::string& path, std::string& errors, BrushPresetsLoadMode mode) {
    // The whole file is read before the mode touches the library, so a
    // refused file leaves it as it was.
    BrushAbrParser parser;
    std::string loadErrors;
    if (!parser.load(path, loadErrors)) {
        errors += "ARB Brush file Loading Error: " + loadErrors;
        return false;
    }
    if (!loadErrors.empty())
        errors += "ARB Brush file Loading Warning: " + loadErrors;
    std::shared_ptr<BrushFolder> target = prepareTarget(path, mode);
    std::string applyErrors;
    if (!parser.apply(*this, *target, applyErrors)) {
        errors += "ARB Brush Preset Import Error: " + applyErrors;
        return false;
    }
    if (!applyErrors.empty())
        errors += "ARB Brush Preset Import Warning: " + applyErrors;
    return true;
}

void BrushPresets::loadLibraryFile(CBORInput& input, BrushFolder& target) {
    std::vector<std::shared_ptr<BrushPreset>> read;
    input.readHeader();
    if (input.isMap()) {
        const G3D::uint64 pairs = input.readMapSize();
        for (G3D::uint64 i = 0; i < pairs; ++i) {
            std::string key;
            if (!input.readTextKey(key))
                continue;
            if (key == keyBrushes) {
                input.readHeader();
                if (!input.isMap()) {
                    input.skipValue();
                    continue;
                }
                const G3D::uint64 presets = input.readMapSize();
                for (G3D::uint64 j = 0; j < presets; ++j) {
                    std::string ignoredKey;
                    if (!input.readTextKey(ignoredKey))
                        continue;
                    // The uuid inside the preset's map decides, not the key.
                    auto preset = std::make_shared<BrushPreset>();
                    preset->load(input);
                    m_data->brushes[preset->uuid()] = preset;
                    read.push_back(preset);
                    logStream() << "Loaded: " << preset->label() << " " << preset->uuid() << "\n";
                }
            } else if (key == keyTextures) {
                m_data->textures->load(input);
            } else if (key == keyFolders) {
                target.load(input, *this);
            } else {
                input.readHeader();
                input.skipValue();
            }
        }
    } else {
        input.skipValue();
    }
    // A file without a tree still shows its presets.
    if (target.sizeBrushPresetBase() == 0)
        for (const auto& preset : read)
            target.add(preset);
    const BrushTextures& store = *m_data->textures;
    for (const auto& preset : read) {
        if (!preset->sampleTextureUuid().empty())
            if (std::shared_ptr<SimpleImage> image = store.get(preset->sampleTextureUuid()))
                preset->setSampleTexture(preset->sampleTextureUuid(), image);
        if (!preset->patternTextureUuid().empty())
            if (std::shared_ptr<SimpleImage> image = store.get(preset->patternTextureUuid()))
                preset->setPatternTexture(preset->patternTextureUuid(), image);
    }
}

bool BrushPresets::loadLegacyFile(const std::string& path, std::string& errors, BrushPresetsLoadMode mode) {
    G3D::BinaryInput input(path, G3D::G3D_LITTLE_ENDIAN, true, "");
    // Read whole into a store of its own first; the library changes only
    // once the file has been read to its last record.
    auto staging = std::make_shared<BrushTextures>();
    std::vector<std::shared_ptr<BrushPreset>> presets;
    try {
        const G3D::uint32 version = input.readUInt32();
        logStream() << "BrushPresets::load " << version << " " << path << "\n";
        if (version == legacyVersionRecords) {
            for (G3D::int32 count = input.readInt32(); count > 0; --count) {
                auto preset = std::make_shared<BrushPreset>();
                if (!preset->loadLegacy(input, staging))
                    throw G3D::BinaryInput::EndOfData();
                presets.push_back(preset);
            }
        } else if (version == legacyVersionSimple) {
            const G3D::int32 count = input.readInt32();
            for (G3D::int32 i = 0; i < count; ++i)
                presets.push_back(readSimpleLegacyRecord(input, *staging));
        } else {
            errors += errorUnreadable;
            return false;
        }
    } catch (const G3D::BinaryInput::EndOfData&) {
        errors += errorUnreadable;
        return false;
    }

    std::shared_ptr<BrushFolder> target = prepareTarget(path, mode);
    for (const auto& preset : presets) {
        rehomeTextures(*preset, *staging, *m_data->textures);
        m_data->brushes[preset->uuid()] = preset;
        target->add(preset);
    }
    return true;
}
