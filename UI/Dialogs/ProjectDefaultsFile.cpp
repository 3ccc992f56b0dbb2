/*
 * Moves a ProjectDefaults record between memory and its file; the path form of read() passes its
 * bytes to the buffer form, which does the checking, and write() builds the whole stream in memory
 * before it opens the file.
 */
#include "UI/Dialogs/ProjectDefaultsFile.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/SaveFile.h"
#include "Core/ProjectDefaults.h"

#include <fstream>

namespace ProjectDefaultsFile {

bool read(ProjectDefaults& defaults, const uint8_t* bytes, size_t size, std::string& errors) {
    if (!bytes || size < kFileSize) {
        errors += "The project defaults file is too short: " + std::to_string(size) + " of " +
                  std::to_string(kFileSize) + " bytes.\n";
        return false;
    }
    // Given kFileSize and not size, so the record's reader cannot run into bytes that follow it.
    G3D::BinaryInput input(bytes, G3D::int64(kFileSize), G3D::G3D_LITTLE_ENDIAN, false, false);
    ProjectDefaults staged(defaults);
    if (!staged.streamIn(input, errors))
        return false;
    defaults = staged;
    return true;
}

bool read(ProjectDefaults& defaults, const std::string& path, std::string& errors) {
    // Only the record's own bytes are read, whatever the file's size.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        errors += "Cannot open the project defaults file " + path + "\n";
        return false;
    }
    uint8_t bytes[kFileSize];
    file.read(reinterpret_cast<char*>(bytes), std::streamsize(kFileSize));
    // A short file puts the stream into its fail state, yet gcount() still tells what arrived: 20
    // bytes are refused as "20 of 50 bytes".
    return read(defaults, bytes, size_t(file.gcount()), errors);
}

bool write(const ProjectDefaults& defaults, const std::string& path, std::string& errors) {
    G3D::BinaryOutput output;
    output.setEndian(G3D::G3D_LITTLE_ENDIAN);
    if (!defaults.streamOut(output, errors))
        return false;
    G3D::SaveFile file(path);
    // The commit is tried only after a successful write, and both must succeed.
    if (!file.write(output) || file.commit() != G3D::SaveFile::Result::Saved) {
        errors += "Cannot write the project defaults file " + path + "\n";
        return false;
    }
    return true;
}

} // namespace ProjectDefaultsFile
