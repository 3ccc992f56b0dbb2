#pragma once
// The reasons model files could not be read, said once each: the entries
// or files that share a reason make one line with their count, and their
// names go to the box's details, sorted. The lines shown are bounded so
// that the box fits the screen; the details hold every one.

#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct ModelRefusal {
    // What the line names: an entry's label, or the file itself.
    QString name;
    // The file read; taken out of the reasons to tell whether two files
    // were refused for the same reason.
    std::string path;
    // The reader's lines, each ending in "\n".
    std::string reasons;
};

struct ModelRefusalGroup {
    // The reasons, naming the file where all members read the same one,
    // else with each member's file left out ("…").
    std::string reasons;
    // Sorted by name, then by file.
    std::vector<ModelRefusal> members;
};

// Groups by reason (the member's file taken out); the groups in the order
// of their first names.
std::vector<ModelRefusalGroup> groupModelRefusals(const std::vector<ModelRefusal>& refusals);

struct ModelRefusalText {
    // The box's own lines: one per reason.
    QString lines;
    // Every shared reason with its members, one a line, sorted.
    QString details;
};

// single: the line of a reason only one member has (the box's line of
// today); several: the line of a reason with its count of members.
// At most kModelRefusalMaxLines lines go to lines (the first reason
// always); the reasons past them are counted there and given whole in the
// details.
struct ModelRefusalWording {
    std::function<QString(const ModelRefusal&)> single;
    std::function<QString(size_t count, const QString& reasons)> several;
};
inline constexpr int kModelRefusalMaxLines = 16;
ModelRefusalText modelRefusalText(const std::vector<ModelRefusalGroup>& groups, const ModelRefusalWording& wording);
