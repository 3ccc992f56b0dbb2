/*
 * Checks how refused model files are turned into a message. groupModelRefusals() gathers files
 * whose reasons differ only in their own path, and modelRefusalText() turns the groups into short
 * lines plus longer details, using phrases supplied by the caller. The helpers below build
 * refusals and a plain wording, so the expected strings can be spelled out in full.
 */
#include "UI/Workspaces/ModelRefusalReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ModelRefusalReportTestCases {

namespace {

// The path is repeated inside the reason, so two files never share the same text until grouping
// takes the path out.
ModelRefusal refusal(const std::string& name, const std::string& path, const std::string& why) {
    return {QString::fromStdString(name), path, "Model file " + path + " could not be read: " + why + "\n"};
}

// One function words a group of one file, the other a group of several.
ModelRefusalWording wording() {
    ModelRefusalWording w;
    w.single = [](const ModelRefusal& r) { return r.name + ": " + QString::fromStdString(r.reasons); };
    w.several = [](size_t count, const QString& reasons) { return QString::number(count) + " files: " + reasons; };
    return w;
}

TEST(ModelRefusalReportTest, FilesSharingAReasonMakeOneGroupSortedByName) {
    const std::vector<ModelRefusal> refusals = {
        refusal("c", "/m/c.obj", "the reader program /r is missing."),
        refusal("odd", "/m/odd.obj", "the reader stopped with signal 11."),
        refusal("a", "/m/a.obj", "the reader program /r is missing."),
        refusal("b", "/m/b.obj", "the reader program /r is missing."),
        // Two entries of one file: the reason keeps naming it.
        refusal("x2", "/m/x.obj", "took longer than 10 s."),
        refusal("x1", "/m/x.obj", "took longer than 10 s."),
    };
    // Groups keep the order in which their reasons first appear, not their size: the single odd
    // file stays ahead of the pair from x.obj. Only the members within a group are sorted.
    const std::vector<ModelRefusalGroup> groups = groupModelRefusals(refusals);
    ASSERT_EQ(groups.size(), 3u);
    // Three different paths share this reason, so an ellipsis takes the path's place.
    EXPECT_EQ(groups[0].reasons, "Model file \u2026 could not be read: the reader program /r is missing.\n");
    ASSERT_EQ(groups[0].members.size(), 3u);
    EXPECT_EQ(groups[0].members[0].name, "a");
    EXPECT_EQ(groups[0].members[1].name, "b");
    EXPECT_EQ(groups[0].members[2].name, "c");
    EXPECT_EQ(groups[1].reasons, "Model file /m/odd.obj could not be read: the reader stopped with signal 11.\n");
    EXPECT_EQ(groups[2].reasons, "Model file /m/x.obj could not be read: took longer than 10 s.\n");
    ASSERT_EQ(groups[2].members.size(), 2u);
    EXPECT_EQ(groups[2].members[0].name, "x1");

    const ModelRefusalText text = modelRefusalText(groups, wording());
    EXPECT_EQ(text.lines, "3 files: Model file \u2026 could not be read: the reader program /r is missing.\n"
                          "odd: Model file /m/odd.obj could not be read: the reader stopped with signal 11.\n"
                          "2 files: Model file /m/x.obj could not be read: took longer than 10 s.\n");
    // The odd file is absent here, because its line above already names the file and its reason.
    // Groups with several members list each name and path, with a blank line between groups.
    EXPECT_EQ(text.details, "3 files: Model file \u2026 could not be read: the reader program /r is missing.\n"
                            "    a  (/m/a.obj)\n    b  (/m/b.obj)\n    c  (/m/c.obj)\n"
                            "\n2 files: Model file /m/x.obj could not be read: took longer than 10 s.\n"
                            "    x1  (/m/x.obj)\n    x2  (/m/x.obj)\n");
}

TEST(ModelRefusalReportTest, ReasonsPastTheLinesShownAreCountedAndGivenInTheDetails) {
    std::vector<ModelRefusal> refusals;
    // Five more reasons than fit, each numbered so that none of them can be grouped.
    const int many = kModelRefusalMaxLines + 5;
    for (int i = 0; i < many; ++i) {
        // Counting from 100 gives each name three digits, so no name searched for below is the
        // beginning of another.
        const std::string name = "f" + std::to_string(100 + i);
        refusals.push_back(refusal(name, "/m/" + name + ".obj", "reason " + std::to_string(i) + "."));
    }
    const ModelRefusalText text = modelRefusalText(groupModelRefusals(refusals), wording());
    // One line for each reason shown, plus the closing line that counts the rest.
    EXPECT_EQ(text.lines.count('\n'), kModelRefusalMaxLines + 1) << text.lines.toStdString();
    EXPECT_TRUE(text.lines.endsWith("\n5 more reasons are in the details.\n")) << text.lines.toStdString();
    EXPECT_TRUE(text.lines.contains("f100: ")) << text.lines.toStdString();
    // Index 20 is past the lines shown only while kModelRefusalMaxLines is at most 20, and it
    // exists only from 16 up. Changing the limit beyond that means changing this name.
    EXPECT_FALSE(text.lines.contains("f120: ")) << text.lines.toStdString();
    // The last five did not fit in the lines, so the details have to carry their full wording even
    // though each is a single file.
    for (int i = many - 5; i < many; ++i)
        EXPECT_TRUE(text.details.contains("f" + QString::number(100 + i) + ": Model file /m/f" +
                                          QString::number(100 + i) + ".obj could not be read: reason " +
                                          QString::number(i) + ".\n"))
            << i << text.details.toStdString();
    // A single file already told in the lines is not repeated in the details.
    EXPECT_FALSE(text.details.contains("f100: "));
}

} // namespace

} // namespace ModelRefusalReportTestCases
