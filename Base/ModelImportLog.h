#pragma once
// The model importer's (assimp's) warnings and errors, handed to a writer of
// whole log lines. The importer keeps one logger for the whole process: set
// it at start-up, before any import runs.

#include <cstddef>

namespace ModelImportLog {

using Writer = void (*)(const char* text, size_t size);

// Each warning and error of the importer goes to write as one message, its
// kind in front; its progress and debugging notes are left out. Null
// silences the importer again.
void route(Writer write);

// Writes one line to the writer route() set, if any: the lines a reader
// process sends back.
void write(const char* text, size_t size);

} // namespace ModelImportLog
