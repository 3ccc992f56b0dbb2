#pragma once
// The model importer's (assimp's) warnings and errors, handed to a writer of
// whole log lines. The importer keeps one logger for the whole process: set
// it at start-up, before any import runs.

#include <cstddef>

namespace ModelImportLog {

using Writer = void (*)(const char* text, size_t size);
using ReadEnd = void (*)();

// Each warning and error of the importer goes to write as one message, its
// kind in front; its progress and debugging notes are left out. readEnded,
// when given, is called on the reading thread as each read ends (so that a
// writer that folds repeats writes their count then). Null silences the
// importer again.
void route(Writer write, ReadEnd readEnded = nullptr);

// Writes one line to the writer route() set, if any: the lines a reader
// process sends back.
void write(const char* text, size_t size);

// A model's read has ended on the calling thread, its lines all written.
void readEnded();

} // namespace ModelImportLog
