#pragma once
// The USD model reader of the plug-in: USD text files into engine models.

#include "Core/ModelBaseParser.h"

class ModelUSDParser : public ModelBaseParser {
public:
    std::shared_ptr<G3D::ArticulatedModel> load(const std::string& path, std::string& errors) override;
};
