/*
 * Turns a flat list of refused model files into the text of a message box in two steps.
 * groupModelRefusals puts together refusals whose reasons agree once each one's own path is cut
 * out, and sorts the groups. modelRefusalText then walks those groups in order, fills the short
 * lines up to a limit and sends the rest, with the member names, to the details. It takes the
 * first member of each group for granted, so groups must not be empty.
 */
#include "UI/Workspaces/ModelRefusalReport.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace {

const char* const kLeftOut = "\u2026";

std::string withoutPath(std::string text, const std::string& path) {
    // An empty path would match at every position, and each replacement would lengthen the text,
    // so the loop below would never end.
    if (path.empty())
        return text;
    const std::string leftOut(kLeftOut);
    // The search resumes behind the inserted mark, so the mark itself is not searched again. With
    // path "a.obj", "a.obj: bad" becomes "…: bad", the same key that "b.obj: bad" gets from its
    // own path.
    for (size_t at = text.find(path); at != std::string::npos; at = text.find(path, at + leftOut.size()))
        text.replace(at, path.size(), leftOut);
    return text;
}

QString withLineEnd(QString text) {
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return text;
}

} // namespace

std::vector<ModelRefusalGroup> groupModelRefusals(const std::vector<ModelRefusal>& refusals) {
    std::map<std::string, std::vector<ModelRefusal>> byReason;
    for (const ModelRefusal& refusal : refusals)
        byReason[withoutPath(refusal.reasons, refusal.path)].push_back(refusal);
    std::vector<ModelRefusalGroup> groups;
    for (auto& [general, members] : byReason) {
        // Members with equal names are ordered by path, so the result does not depend on the order
        // of the input.
        std::sort(members.begin(), members.end(), [](const ModelRefusal& a, const ModelRefusal& b) {
            return std::make_pair(a.name, a.path) < std::make_pair(b.name, b.path);
        });
        std::set<std::string> files;
        for (const ModelRefusal& member : members)
            files.insert(member.path);
        ModelRefusalGroup group;
        // With one distinct file the original text can keep its path; with several, the path of
        // one would be wrong for the others. This reads members, so it has to come before the move
        // below.
        group.reasons = files.size() == 1 ? members.front().reasons : general;
        group.members = std::move(members);
        groups.push_back(std::move(group));
    }
    std::sort(groups.begin(), groups.end(), [](const ModelRefusalGroup& a, const ModelRefusalGroup& b) {
        return std::make_pair(a.members.front().name, a.members.front().path) <
               std::make_pair(b.members.front().name, b.members.front().path);
    });
    return groups;
}

ModelRefusalText modelRefusalText(const std::vector<ModelRefusalGroup>& groups, const ModelRefusalWording& wording) {
    ModelRefusalText text;
    int shownLines = 0;
    size_t notShown = 0;
    for (const ModelRefusalGroup& group : groups) {
        const QString reasons = QString::fromStdString(group.reasons);
        const QString line = withLineEnd(group.members.size() == 1 ? wording.single(group.members.front())
                                                                   : wording.several(group.members.size(), reasons));
        // Counting line ends gives the height only because withLineEnd has closed the last line.
        const int lines = int(line.count(QLatin1Char('\n')));
        // The first reason is always shown: the readers' reasons are a few
        // lines each already.
        const bool shown = notShown == 0 && (shownLines == 0 || shownLines + lines <= kModelRefusalMaxLines);
        // Once one group is left out, all later ones are too, even short ones. With 10 lines
        // shown, a group of 7 would make 17 and is left out, and a following group of 2 then is as
        // well.
        if (shown) {
            text.lines += line;
            shownLines += lines;
        } else {
            ++notShown;
        }
        // The details name every member of a shared reason, and give whole
        // every reason the lines had no room for.
        if (group.members.size() == 1 && shown)
            continue;
        if (!text.details.isEmpty())
            text.details += QLatin1Char('\n');
        text.details += line;
        if (group.members.size() == 1)
            continue;
        for (const ModelRefusal& member : group.members) {
            QString name = QStringLiteral("    ") + member.name;
            // A refusal named by its own path is the file itself, so the path is not repeated in
            // brackets.
            if (member.name != QString::fromStdString(member.path))
                name += QStringLiteral("  (") + QString::fromStdString(member.path) + QLatin1Char(')');
            text.details += name + QLatin1Char('\n');
        }
    }
    if (notShown > 0)
        text.lines += QString::number(notShown) +
                      (notShown == 1 ? QStringLiteral(" more reason is") : QStringLiteral(" more reasons are")) +
                      QStringLiteral(" in the details.\n");
    return text;
}
