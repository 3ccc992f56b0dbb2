/*
 * Delegates to UsdaReader::readFile, which returns null on failure, with errors appended.
 */
#include "Plugins/USD/ModelUSDParser.h"

#include "Plugins/USD/UsdaReader.h"

std::shared_ptr<G3D::ArticulatedModel> ModelUSDParser::load(const std::string& path, std::string& errors) {
    return UsdaReader::readFile(path, errors);
}
