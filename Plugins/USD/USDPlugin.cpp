// The plug-in's entry points: the program asks for an exporter through
// allocateExport and for a model reader through allocateParser, and hands
// each back to the matching deleter.

#include "Plugins/USD/ModelUSDExport.h"
#include "Plugins/USD/ModelUSDParser.h"

extern "C" {

__attribute__((visibility("default"))) ModelExportBase* allocateExport() { return new ModelUSDExport(); }

__attribute__((visibility("default"))) void deleterExport(ModelExportBase* exporter) { delete exporter; }

__attribute__((visibility("default"))) ModelBaseParser* allocateParser() { return new ModelUSDParser(); }

__attribute__((visibility("default"))) void deleterParser(ModelBaseParser* parser) { delete parser; }
}
