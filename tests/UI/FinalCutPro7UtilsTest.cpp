// FinalCutPro7Utils: the Edit XML scan on small documents, the track
// dialog's items and answers, and the media search's questions.

#include "UI/FinalCutPro7Utils.h"

#include "TestFileAccessUtils.h"
#include "TestWorkspaceWidget.h"

#include "UI/QXmlStreamReaderPlus.h"
#include "tests/Support/BoundedChild.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace FinalCutPro7UtilsTestCases {

namespace {

// Reads text, counting the compatibility questions and answering them.
FinalCut7XML read(const QString& text, bool acceptOther = true, int* questions = nullptr) {
    // The project is already there on a new value: the tests read xml.project->accepted even after
    // a refused document.
    FinalCut7XML xml;
    QXmlStreamReaderPlus reader(text);
    // The callback's answer decides whether a version the scan asks about is accepted. The
    // reader's own error state is dropped here, so tests that need it build the reader themselves.
    FinalCutPro7Utils::readFinalCut7XMLData(reader, xml, [&] {
        if (questions)
            ++*questions;
        return acceptOther;
    });
    return xml;
}

// Puts the given track elements, unescaped, after the format block of the only video element. The
// fixed id, name, size and timebase are asserted by readsSequenceTracksAndClips, and the entity
// test cuts off the XML declaration by its length and replaces the name element by its exact text,
// so a change here must be carried over to both.
QString document(const QString& version, const QString& tracks) {
    return "<?xml version=\"1.0\"?><xmeml version=\"" + version +
           "\"><sequence id=\"seq\"><name>Edit</name><media><video><format><samplecharacteristics>"
           "<width>640</width><height>360</height><rate><timebase>25</timebase></rate></samplecharacteristics>"
           "</format>" +
           tracks + "</video></media></sequence></xmeml>";
}

// Without a name in inner, or with an empty one, the scan names the clip by this id, which is how
// several tests tell clips apart.
QString clipItem(const QString& id, const QString& inner) {
    return "<clipitem id=\"" + id + "\">" + inner + "</clipitem>";
}

// A track holds only the uuids of its clips, in document order, and the clips themselves sit in a
// map keyed by uuid. Both lookups use at(), so a wrong index or a uuid without a clip throws and
// fails the test.
std::shared_ptr<FinalCut7XMLClip> clipAt(const FinalCut7XML& xml, size_t track, size_t index) {
    const QString uuid = xml.tracks.at(track)->clipUuids.at(index);
    return xml.clips.at(uuid);
}

} // namespace

TEST(FinalCutPro7UtilsTest, versionsAskUnlessFourOrFive) {
    struct Case {
        const char* root;
        bool accept;
        int questions;
        bool read;
    };
    // The version is compared as text, not as a number: "5.0" asks just as a missing version does.
    // A root other than xmeml is turned down without a question, which is why that row sets accept
    // to true and still expects nothing read.
    const Case cases[] = {
        {"<xmeml version=\"5\">", false, 0, true},
        {"<xmeml version=\"4\">", false, 0, true},
        {"<xmeml version=\"3\">", true, 1, true},
        {"<xmeml version=\"5.0\">", false, 1, false},
        {"<xmeml>", false, 1, false},
        {"<other version=\"5\">", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        const QString root = QString::fromLatin1(c.root);
        const QString close = root.startsWith("<other") ? "</other>" : "</xmeml>";
        int questions = 0;
        const FinalCut7XML xml = read(root + "<sequence><media><video><track>" + clipItem("a", "<start>0</start>") +
                                          "</track></video></media></sequence>" + close,
                                      c.accept, &questions);
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(xml.project->accepted, c.read);
        // Each document holds one track with one clip, so a refused one must leave both containers
        // empty, not merely unaccepted.
        EXPECT_EQ(xml.tracks.size(), c.read ? 1u : 0u);
        EXPECT_EQ(xml.clips.size(), c.read ? 1u : 0u);
    }
    // The question comes once the whole document has read: none for one
    // Qt's reader cannot read, or one a bound refuses.
    const QString clip = "<sequence><media><video><track>" + clipItem("a", "<start>0</start>") + "</track>";
    // The first text stops after the track with its outer elements still open, so the reader meets
    // a premature end. The second is closed properly and fails on its two document types. Both
    // carry version 3, which would ask if the scan got that far.
    for (const QString& refused : {"<xmeml version=\"3\">" + clip, "<!DOCTYPE a><!DOCTYPE b><xmeml version=\"3\">" + clip +
                                                                      "</video></media></sequence></xmeml>"}) {
        SCOPED_TRACE(refused.toStdString());
        int questions = 0;
        FinalCut7XML xml;
        QXmlStreamReaderPlus reader(refused);
        // The callback would answer true if it were called, so a question put too early would show
        // in the count and in accepted as well.
        FinalCutPro7Utils::readFinalCut7XMLData(reader, xml, [&] { return ++questions > 0; });
        EXPECT_TRUE(reader.hasError());
        EXPECT_EQ(questions, 0);
        EXPECT_FALSE(xml.project->accepted);
        EXPECT_TRUE(xml.clips.empty());
    }
}

TEST(FinalCutPro7UtilsTest, readsSequenceTracksAndClips) {
    // The four clips build on each other in order: the second refers to file f1, whose path only
    // the first gives, and the first three all list the uuid AAAA-1. Line breaks around the Scale
    // parameter's children put blank text between its elements, which must not be taken for the
    // name or the value.
    const QString clips =
        "<track>" +
        clipItem("a.png", "<name>Shot A</name><start>0</start><end>50</end><in>1</in><out>2</out>"
                          "<duration>3</duration><file id=\"f1\"><name>x</name>"
                          "<pathurl>file://localhost/tmp/media/Shot%2001.png</pathurl></file>"
                          "<itemhistory><uuid>AAAA-1</uuid></itemhistory>"
                          "<filter><effect><name>Basic Motion</name><parameter>\n      <name>Scale</name>"
                          "\n      <value>50</value></parameter></effect></filter>") +
        clipItem("b", "<name></name><start>50</start><end>75</end><file id=\"f1\"/>"
                      "<itemhistory><uuid>AAAA-1</uuid><uuid>BBBB-2</uuid></itemhistory>") +
        clipItem("c", "<file id=\"f2\"><pathurl>/m/Big.PNG</pathurl></file><itemhistory><uuid>AAAA-1</uuid>"
                      "</itemhistory>") +
        clipItem("d", "<file id=\"f3\"><pathurl>/m/movie.mov</pathurl><stillframe>TRUE</stillframe></file>") +
        "</track><track/>";
    const FinalCut7XML xml = read(document("5", clips));
    EXPECT_EQ(xml.project->id, "seq");
    EXPECT_EQ(xml.project->name, "Edit");
    EXPECT_EQ(xml.project->width, "640");
    EXPECT_EQ(xml.project->height, "360");
    EXPECT_EQ(xml.project->timebase, "25");
    ASSERT_EQ(xml.tracks.size(), 2u);
    // 1 is the type of a track read under video; the track dialog lists tracks of this kind and
    // leaves out audio ones.
    EXPECT_EQ(xml.tracks[0]->type, 1);
    ASSERT_EQ(xml.tracks[0]->clipUuids.size(), 4u);
    EXPECT_TRUE(xml.tracks[1]->clipUuids.empty());

    const auto a = clipAt(xml, 0, 0);
    EXPECT_EQ(a->name, "Shot A");
    EXPECT_EQ(a->timeStart, "0");
    EXPECT_EQ(a->timeEnd, "50");
    EXPECT_EQ(a->clipIn, "1");
    EXPECT_EQ(a->clipOut, "2");
    EXPECT_EQ(a->duration, "3");
    EXPECT_EQ(a->pathurl, "/tmp/media/Shot 01.png");
    // This clip has no stillframe element, so the value is worked out by the scan and not copied
    // from the document.
    EXPECT_EQ(a->stillframe, "TRUE");
    EXPECT_EQ(a->scale, "50");
    EXPECT_EQ(a->uuid, "AAAA-1");

    // An empty name keeps the id; a file reference takes the earlier path;
    // a used uuid gives way to the next unused one.
    const auto b = clipAt(xml, 0, 1);
    EXPECT_EQ(b->name, "b");
    EXPECT_EQ(b->pathurl, "/tmp/media/Shot 01.png");
    EXPECT_EQ(b->uuid, "BBBB-2");
    // All listed uuids are kept in document order, including the one already taken by another
    // clip; only the choice of the clip's own uuid skips used ones.
    EXPECT_EQ(b->uuids, (std::deque<QString>{"AAAA-1", "BBBB-2"}));

    // Only used uuids: a new one without braces. Upper-case extensions are
    // no still unless the file says so.
    const auto c = clipAt(xml, 0, 2);
    EXPECT_NE(c->uuid, "AAAA-1");
    // A uuid as text is 32 hex digits and 4 hyphens, 36 characters; with braces it would be 38.
    EXPECT_EQ(c->uuid.size(), 36);
    EXPECT_FALSE(c->uuid.startsWith('{'));
    EXPECT_EQ(c->uuids, std::deque<QString>{"AAAA-1"});
    EXPECT_TRUE(c->stillframe.isEmpty());
    EXPECT_EQ(clipAt(xml, 0, 3)->stillframe, "TRUE");
    // Three clips list AAAA-1, yet none is lost: under a shared key a later clip would collide
    // with an earlier one in the map.
    EXPECT_EQ(xml.clips.size(), 4u);
}

TEST(FinalCutPro7UtilsTest, brokenInputKeepsWhatWasRead) {
    const QString whole = document("5", "<track>" + clipItem("a", "<start>0</start><end>5</end>") +
                                            clipItem("b", "<start>5</start><end>9</end>") + "</track>");
    // Cut inside the second clip: the first is kept, the second dropped.
    const QString cut = whole.left(whole.indexOf("<end>9"));
    const FinalCut7XML xml = read(cut);
    ASSERT_EQ(xml.tracks.size(), 1u);
    ASSERT_EQ(xml.tracks[0]->clipUuids.size(), 1u);
    EXPECT_EQ(clipAt(xml, 0, 0)->name, "a");
    // In order: no text at all, no markup that can be read, a clip left open, and a reference to
    // an undeclared entity. None completes a clip. Whether a track was begun is left open, so the
    // loop checks the clips of whatever tracks there are.
    for (const QString& bad : {QString(), QString("<<<"), QString("<xmeml version=\"5\"><track><clipitem>"),
                               QString("\xef\xbb\xbf<xmeml version='5'><name>&bad;</name></xmeml>")}) {
        const FinalCut7XML broken = read(bad);
        for (const auto& track : broken.tracks)
            EXPECT_TRUE(track->clipUuids.empty());
    }
}

// Tracks are numbered over the whole document, across both sequences and including audio. The
// audio track takes number 1 and is not listed, so the first video track is "Track 2". Labels
// count from 1 and positions from 0: "Track 2" has position 1 and "Track 3" position 2. An empty
// video track is still listed.
TEST(FinalCutPro7UtilsTest, trackItemsNumberEveryTrack) {
    const QString text = "<xmeml version=\"5\"><sequence><media><audio><track>" + clipItem("s", "") +
                         "</track></audio></media></sequence><sequence><media><video><track>" + clipItem("v", "") +
                         clipItem("w", "") + "</track><track/></video></media></sequence></xmeml>";
    const FinalCut7XML xml = read(text);
    std::deque<int> positions;
    int largest = -1;
    const QStringList items = FinalCutPro7Utils::trackItems(xml.tracks, positions, largest);
    EXPECT_EQ(items, (QStringList{"Track 2 - 2 clips", "Track 3 - EMPTY"}));
    EXPECT_EQ(positions, (std::deque<int>{1, 2}));
    EXPECT_EQ(largest, 2);
}

class FinalCutPro7UtilsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        access = std::make_shared<TestFileAccessUtils>();
        g_customApplication->setFileAccess(access);
        // Each message box is recorded as its text, a bar and its informative text, then uses up
        // one entry of answers. The entry must equal a button's text exactly; with no match, or
        // with no answers left, the default button is pressed, so a misspelt answer shows up only
        // through what follows.
        workspace.setMessageBoxAnswerer([this](QMessageBox& box) -> QAbstractButton* {
            texts.push_back(box.text() + "|" + box.informativeText());
            const QString wanted = answers.empty() ? QString() : answers.front();
            if (!answers.empty())
                answers.pop_front();
            for (QAbstractButton* button : box.buttons())
                if (button->text() == wanted)
                    return button;
            return box.defaultButton();
        });
    }
    // The application object outlives the fixture, so the test's file access is taken out again
    // after each test.
    void TearDown() override { g_customApplication->setFileAccess(nullptr); }

    // Makes an empty file, as the search looks only at names. A failed ASSERT leaves just this
    // helper, and the calling test runs on.
    void touch(const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir folder;
    std::shared_ptr<TestFileAccessUtils> access;
    // Must stay declared before workspace, which is given its address: members are built in this
    // order and destroyed in reverse, so the window outlives the workspace.
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace{&window};
    std::deque<QString> answers;
    QStringList texts;
};

TEST_F(FinalCutPro7UtilsDialogTest, selectTrackAnswersThePositionOfTheChosenItem) {
    // Audio takes position 0 and the two video tracks 1 and 2, so the answer must be a position
    // among all tracks, not the row in the dialog: the second row gives 2. Tracks are read here
    // without a sequence around them.
    const FinalCut7XML xml = read("<xmeml version=\"5\"><audio><track/></audio><video><track>" + clipItem("v", "") +
                                  "</track><track>" + clipItem("w", "") + "</track></video></xmeml>");
    QString pick = "Track 3 - 1 clips";
    workspace.setDialogRunner([&](QDialog& dialog) {
        // A dialog of another kind is rejected, which makes selectTrack answer -1 and fails the
        // check. The runner holds pick by reference, so the same runner gives the second choice
        // once pick changes.
        auto* input = dynamic_cast<QInputDialog*>(&dialog);
        if (!input)
            return int(QDialog::Rejected);
        input->setTextValue(pick);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(FinalCutPro7Utils::selectTrack(xml.tracks), 2);
    pick = "Track 2 - 1 clips";
    EXPECT_EQ(FinalCutPro7Utils::selectTrack(xml.tracks), 1);
    workspace.setDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_EQ(FinalCutPro7Utils::selectTrack(xml.tracks), -1);
    // All video tracks empty: -1 whatever is picked.
    const FinalCut7XML empty = read("<xmeml version=\"5\"><video><track/></video></xmeml>");
    // The runner accepts any dialog, so -1 here cannot stem from a rejection.
    workspace.setDialogRunner([](QDialog&) { return int(QDialog::Accepted); });
    EXPECT_EQ(FinalCutPro7Utils::selectTrack(empty.tracks), -1);
    workspace.setDialogRunner({});
}

// The chooser offers the fullest video track first: accepted as offered, it
// gives that track's position.
TEST_F(FinalCutPro7UtilsDialogTest, theTrackChooserOffersTheTrackWithTheMostClips) {
    // "033" is a tie, and the earlier of the two equal tracks is offered. In "a14" the audio track
    // holds position 0, so the track of four clips is "Track 3" at position 2.
    const struct {
        const char* tracks; // per track: 'a' an audio track of one clip, else a video track of that many clips
        QString offered;
        int position;
    } rows[] = {
        {"2100", "Track 1 - 2 clips", 0},
        {"15", "Track 2 - 5 clips", 1},
        {"033", "Track 2 - 3 clips", 1},
        {"a14", "Track 3 - 4 clips", 2},
        {"9", "Track 1 - 9 clips", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tracks);
        // Audio and video tracks are gathered apart because the document writes all audio first.
        // The positions in rows therefore hold only if 'a' comes before the digits.
        QString video;
        QString audio;
        int id = 0;
        for (const char* kind = row.tracks; *kind; ++kind) {
            QString clips;
            // A digit's distance from '0' is the clip count, so '5' gives five; 'a' gives one. The
            // id runs on across the tracks, so no two clips of a row share an id.
            for (int i = 0; i < (*kind == 'a' ? 1 : *kind - '0'); ++i)
                clips += clipItem("c" + QString::number(id++), "");
            (*kind == 'a' ? audio : video) += "<track>" + clips + "</track>";
        }
        // An audio track is listed before the video tracks when it comes first.
        const FinalCut7XML xml = read("<xmeml version=\"5\"><audio>" + audio + "</audio><video>" + video +
                                      "</video></xmeml>");
        QString shown;
        workspace.setDialogRunner([&](QDialog& dialog) {
            auto* input = dynamic_cast<QInputDialog*>(&dialog);
            if (!input)
                return int(QDialog::Rejected);
            // Nothing is typed or chosen before this, so the text is the item the dialog opened
            // with.
            shown = input->textValue();
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(FinalCutPro7Utils::selectTrack(xml.tracks), row.position);
        EXPECT_EQ(shown, row.offered);
    }
    // The last runner still refers to variables of the loop body, which are gone by now, so it is
    // removed before another dialog could call it.
    workspace.setDialogRunner({});
}

TEST_F(FinalCutPro7UtilsDialogTest, mediaSearchAsksForMissingFilesAndAddsFolders) {
    QDir(folder.path()).mkpath("a");
    QDir(folder.path()).mkpath("b");
    touch(folder.path() + "/a/one.png");
    touch(folder.path() + "/b/two.png");
    auto clip = [](const QString& path) {
        auto c = std::make_shared<FinalCut7XMLClip>();
        c->pathurl = path;
        return c;
    };
    const std::deque<std::shared_ptr<FinalCut7XMLClip>> clips = {clip("/x/one.png"), clip("/x/two.png"),
                                                                 clip("/x/three.png")};
    // Only folder a is known at the start, so one.png is found at once and two.png and three.png
    // are missing.
    std::deque<std::string> folders = {(folder.path() + "/a").toStdString()};
    // two.png: a folder without it first (asked again), then the right one;
    // three.png: skipped.
    access->answers = {(folder.path() + "/a").toStdString(), (folder.path() + "/b").toStdString()};
    answers = {"Add Location...", "Add Location...", "Skip"};
    // Skipping a file does not fail the search: the result is true although three.png was never
    // found.
    EXPECT_TRUE(FinalCutPro7Utils::getMediaPaths(clips, folders));
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], "Source Image file \"two.png\" could not be found.|2 Missing files remaining.");
    EXPECT_EQ(texts[1], "Source Image file \"two.png\" could not be found.|2 Missing files remaining.");
    EXPECT_EQ(texts[2], "Source Image file \"three.png\" could not be found.|1 Missing files remaining.");
    // Folder a from the start, a once more from the first answer, and b: a chosen folder is
    // appended even when it is already in the list or does not help.
    EXPECT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders.back(), (folder.path() + "/b").toStdString());

    // Clips that name no file (a nested sequence, a generator) are not
    // asked about, nor counted among the missing.
    texts.clear();
    answers = {"Skip"};
    // "/x/" ends in a slash and so has no file name, just like the empty path. Only three.png
    // counts, hence "1 Missing".
    const std::deque<std::shared_ptr<FinalCut7XMLClip>> unnamed = {clip(""), clip("/x/three.png"), clip("/x/")};
    EXPECT_TRUE(FinalCutPro7Utils::getMediaPaths(unnamed, folders));
    EXPECT_EQ(texts, QStringList{"Source Image file \"three.png\" could not be found.|1 Missing files remaining."});

    texts.clear();
    answers = {"Cancel"};
    EXPECT_FALSE(FinalCutPro7Utils::getMediaPaths(clips, folders));
    answers = {"Skip All"};
    EXPECT_TRUE(FinalCutPro7Utils::getMediaPaths(clips, folders));
    // One question per call: folders still holds b from the first search, so two.png is found and
    // only three.png is asked about. Cancel gives false, Skip All true.
    EXPECT_EQ(texts.size(), 2);
}

TEST_F(FinalCutPro7UtilsDialogTest, findMediaJoinsOnlyAFileName) {
    touch(folder.path() + "/Shot 01.png");
    // The missing first folder is passed over and the search goes on to the next.
    const std::deque<std::string> folders = {"/nonexistent", folder.path().toStdString()};
    EXPECT_EQ(FinalCutPro7Utils::findMedia(folders, "/else/Shot 01.png"),
              (folder.path() + "/Shot 01.png").toStdString());
    // The folder joined with ".." or with an empty name does exist on disk, but as a folder, so an
    // existence check alone would wrongly report a find.
    EXPECT_EQ(FinalCutPro7Utils::findMedia(folders, ".."), "");
    EXPECT_EQ(FinalCutPro7Utils::findMedia(folders, ""), "");
    std::string name;
    // The match ignores case and hands back the name as it is on disk, not as the path spells it.
    EXPECT_TRUE(FinalCutPro7Utils::getLocalAssetPath(folder.path().toStdString(), "/z/SHOT 01.PNG", name));
    EXPECT_EQ(name, "Shot 01.png");
    EXPECT_FALSE(FinalCutPro7Utils::getLocalAssetPath(folder.path().toStdString(), "/z/none.wav", name));
}

// The sequence's name and rate are its own children: names of effects,
// parameters and nested sequences after it are not the sequence's.
TEST(FinalCutPro7UtilsTest, theSequenceNameAndRateAreTheSequencesOwn) {
    // The second row puts the sequence rate before the format rate, with both values differing. In
    // the third, a name holding markup comes before the plain one, the nested sequence has its own
    // name and a timebase of 50, and the outer rate follows the media, so it is found only if the
    // scan returns to the outer level after the nest.
    const struct {
        const char* what;
        QString text;
        QString name, timebase, ntsc;
    } rows[] = {
        {"effects after the name",
         "<xmeml version=\"5\"><sequence><name>Story</name><rate><timebase>24</timebase></rate><media><audio>"
         "<filter><effect><name>Audio Levels</name><effect><name>Level</name></effect></effect></filter>"
         "</audio></media></sequence></xmeml>",
         "Story", "24", ""},
        {"format rate wins over the sequence rate",
         "<xmeml version=\"5\"><sequence><rate><timebase>30</timebase><ntsc>TRUE</ntsc></rate><name>A</name>"
         "<media><video><format><samplecharacteristics><rate><timebase>25</timebase><ntsc>FALSE</ntsc></rate>"
         "</samplecharacteristics></format></video></media></sequence></xmeml>",
         "A", "25", "FALSE"},
        {"nested sequence and a name with markup",
         "<xmeml version=\"5\"><sequence><uuid/><name><b>x</b></name><name>Outer</name><media><video><track>"
         "<clipitem><name>n</name><sequence><name>Inner</name><rate><timebase>50</timebase></rate></sequence>"
         "<start>0</start><end>9</end></clipitem></track></video></media><rate><ntsc>TRUE</ntsc>"
         "<timebase>24</timebase></rate></sequence></xmeml>",
         "Outer", "24", "TRUE"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const FinalCut7XML xml = read(row.text);
        EXPECT_EQ(xml.project->name, row.name);
        EXPECT_EQ(xml.project->timebase, row.timebase);
        EXPECT_EQ(xml.project->ntsc, row.ntsc);
    }
    // The nest is one clip with its own times.
    const FinalCut7XML nested = read(rows[2].text);
    ASSERT_EQ(nested.clips.size(), 1u);
    EXPECT_EQ(clipAt(nested, 0, 0)->name, "n");
    EXPECT_EQ(clipAt(nested, 0, 0)->timeEnd, "9");
}

} // namespace FinalCutPro7UtilsTestCases

namespace FinalCutPro7UtilsTestCases {

// The scan bounds what entities make of a document wherever it is called:
// one that expands far beyond its reference, or entities nested deeper
// than the bound, are refused before the body is read, within a small
// memory bound; a short one reads as its text.
TEST(FinalCutPro7UtilsTest, theScanRefusesEntitiesThatExpandFarBeyondTheirReference) {
    // 200,000 references of 4,000 characters each come to 800 million characters, far more than
    // the child process below may hold.
    QString wide = "<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml [\n<!ENTITY w \"" + QString(4000, 'w') +
                   "\">\n]>\n<xmeml version=\"5\"><sequence><name>";
    for (int i = 0; i < 200000; ++i)
        wide += "&w;";
    wide += "</name></sequence></xmeml>\n";
    // Each level well within the growth alone, ten levels far beyond it.
    QString nested = "<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml [\n<!ENTITY a \"aaaaaaaaaa\">\n";
    // Each entity names the one before it twice, so the length doubles nine times from a's 10
    // characters: &j; stands for 10 * 512 = 5,120 characters.
    for (char level = 'b'; level <= 'j'; ++level)
        nested += QString("<!ENTITY ") + level + " \"&" + char(level - 1) + ";&" + char(level - 1) + ";\">\n";
    nested += "]>\n<xmeml version=\"5\"><sequence><name>&j;</name></sequence></xmeml>\n";
    // 9,000 entities each naming the next (within the number a document
    // may declare): far deeper than the nesting bound.
    QString chain = "<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml [\n";
    // The chain ends in a single "x", so its text does not grow at all and only the depth bound
    // can refuse it.
    for (int i = 0; i < 9000; ++i)
        chain += QStringLiteral("<!ENTITY n%1 \"&n%2;\">\n").arg(i).arg(i + 1);
    chain += "<!ENTITY n9000 \"x\">\n]>\n<xmeml version=\"5\"><sequence><name>&n0;</name></sequence></xmeml>\n";
    const struct {
        QString text;
        const char* message;
    } rows[] = {
        {wide, "times the length of its reference"},
        {nested, "times the length of its reference"},
        {chain, "The entity \"n0\" nests other entities more than 1000 levels deep"},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml [\n<!ENTITY a \"x\">\n]>\n<!DOCTYPE xmeml [\n<!ENTITY a \"" +
             QString(4000, 'w') + "\">\n]>\n<xmeml version=\"5\"><sequence><name>&a;</name></sequence></xmeml>\n",
         "The document has more than one document type; the document was not read."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        // The child may use 64 MiB, and its verdict comes back as the exit code: 0 only if the
        // reader holds the expected message and no name was read. Checks made inside the child
        // would not count in this process, so they are made on the outcome.
        const BoundedChild::Outcome outcome = BoundedChild::run(64u << 20, 5, [&] {
            FinalCut7XML xml;
            QXmlStreamReaderPlus reader(row.text);
            // An empty callback will do, as version 5 raises no question.
            FinalCutPro7Utils::readFinalCut7XMLData(reader, xml, {});
            const bool refused = reader.hasError() && reader.errorString().contains(row.message);
            return refused && xml.project->name.isEmpty() ? 0 : 1;
        });
        EXPECT_TRUE(outcome.exited) << "stopped by signal " << outcome.signal;
        EXPECT_EQ(outcome.code, 0);
    }
    // An XML declaration may stand only at the very start, so the one from document() is cut off
    // by its length and the new prologue put in front. Both references expand, with the space
    // between them kept.
    const FinalCut7XML xml = read("<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml [\n<!ENTITY n \"Edit\">\n]>\n" +
                                  document("5", "")
                                      .mid(QString("<?xml version=\"1.0\"?>").size())
                                      .replace("<name>Edit</name>", "<name>&n; &n;</name>"));
    EXPECT_EQ(xml.project->name, "Edit Edit");
}

} // namespace FinalCutPro7UtilsTestCases
