/*
 * Saves a Project to disk and loads it back, with each test working in a temporary folder that
 * holds the project file beside a Panels folder. The fixture writes panels as files of their own
 * before the project lists them, and its load helper fills a fresh Project from the same path, so
 * compared values have been through the disk. Tests of damaged input edit the saved bytes, relying
 * on a 1024-byte header that stores the length of the compressed body behind it. Error strings are
 * cleared before a load whose text is compared in full, so that notes from the save before it do
 * not mix in.
 */
#include "Core/Project.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Core/Clip.h"
#include "Core/Panel.h"
#include "Core/PanelWasteBin.h"
#include "Core/ProgressIndicator.h"
#include "Core/Track.h"
#include "Core/Canvas.h"
#include "Core/Stage.h"
#include "tests/Core/AllocationWatch.h"
#include "tests/Core/RecordingProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include <unistd.h>

namespace ProjectFileTestCases {

namespace {
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, because the stream iterator is then at its
// end at once. Callers that index into the result check its size first or have just seen a save
// succeed.
std::vector<char> readAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Truncation matters when a shorter version replaces a longer one, since an old tail would
// otherwise remain. The stream closes on return, so a load that follows sees all the bytes.
void writeAll(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The test's name goes into the folder name, so tests of one run do not meet in the same folder.
class ProjectFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps runs of other builds on the machine apart.
        folder = fs::temp_directory_path() /
                 (std::string("ProjectFileTest_") + info->name() + "_" + std::to_string(getpid()));
        // A run that was killed never reached TearDown, and a later one may get the same process
        // id, so leftovers are cleared first.
        fs::remove_all(folder);
        // Only the Panels folder is made. The project file does not exist until a test saves it,
        // and tests that need other folders create them.
        fs::create_directories(folder / "Panels");
        file = (folder / "story.zqz").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    // Adds a panel whose file is saved in the panel folder under its name.
    std::shared_ptr<Panel> addSavedPanel(Project& project, const std::string& name) {
        // The size 32 x 16 differs from the 640 x 480 of most projects here, which lets a test
        // tell a real panel from a placeholder of the project's size.
        auto panel = std::make_shared<Panel>(name, 32, 16, nullptr);
        std::string errors;
        // A failed EXPECT does not stop the helper: the test fails, but the panel is still added
        // and returned.
        EXPECT_TRUE(panel->saveAs(errors, name, (folder / "Panels" / (name + ".zqn")).string(), false)) << errors;
        project.panelPushBack(panel);
        return panel;
    }

    // Returns null when the load fails, and the partly filled project is dropped with it. The text
    // in errors is then the only result. The fresh project starts at 640 x 480, so another size in
    // the result must have come from the file.
    std::unique_ptr<Project> loaded(std::string& errors, ProgressIndicator* progress = nullptr) {
        auto project = std::make_unique<Project>(640, 480);
        // The path has to be set first, because load takes no path of its own.
        project->setCurrentFilePath(file);
        if (!project->load(errors, progress))
            return nullptr;
        return project;
    }

    fs::path folder;
    std::string file;
};
} // namespace

TEST_F(ProjectFileTest, ProjectRoundTripsWithPanelsTracksClipsAndWasteBin) {
    Project project(800, 600);
    project.setCurrentFilePath(file);
    auto a = addSavedPanel(project, "A");
    auto b = addSavedPanel(project, "B");
    auto c = addSavedPanel(project, "C");
    // B is the middle one of three panels, so a load that fell back to the first or last panel
    // would be noticed.
    project.setCurrentPanelUuid(b->uuid(), false, true);
    project.currentSelectedPanelsUuids()[c->uuid()] = true;
    project.setNamingScheme("SC%sc");
    project.setNumSchemeStart(5);
    project.setNumSchemePadding(4);
    project.setPreviewSize(300.0f);
    project.projectNotes() = "notes";
    auto clip = std::make_shared<Clip>("{lib}", "sound.wav");
    project.addClip(clip);
    auto track = std::make_shared<Track>("Voices");
    track->addClip(clip->uuid());
    // The project already has a track of its own. The new one goes behind it, which is why two
    // tracks are expected after loading.
    project.addTrack(track, -1);
    auto waste = std::make_shared<WastePanel>();
    // Only the record is made; no W.zqn exists on disk. The entry must still survive the round
    // trip.
    waste->filenameInWasteBin = "W.zqn";
    waste->panelName = "W";
    project.panelWasteBin()->wastePanels().push_back(waste);

    // Both ways of saving must give the same result. The second pass also saves over the file that
    // the first pass left.
    for (bool validate : {false, true}) {
        std::string errors;
        ASSERT_TRUE(project.save(errors, validate, true)) << errors;
        EXPECT_FALSE(project.changedSinceSave());
        // The data goes through a neighbouring file ending in ".temp", which must be gone once the
        // save has succeeded.
        EXPECT_FALSE(fs::exists(file + ".temp"));
        std::string loadErrors;
        auto back = loaded(loadErrors);
        ASSERT_NE(back, nullptr) << loadErrors;
        // Filling a project from disk must not count as an edit, or it would ask to be saved right
        // after opening.
        EXPECT_FALSE(back->changedSinceSave());
        EXPECT_EQ(back->uuid(), project.uuid());
        ASSERT_EQ(back->panelCount(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(back->panel(i)->uuid(), project.panel(i)->uuid());
            EXPECT_EQ(back->panel(i)->name(), project.panel(i)->name());
        }
        EXPECT_EQ(back->currentPanelUuid(), b->uuid());
        EXPECT_EQ(back->currentSelectedPanelsUuids(), project.currentSelectedPanelsUuids());
        EXPECT_EQ(back->defaultCanvasWidth(), 800);
        EXPECT_EQ(back->defaultCanvasheight(), 600);
        EXPECT_EQ(back->namingScheme(), "SC%sc");
        EXPECT_EQ(back->numSchemeStart(), 5);
        EXPECT_EQ(back->numSchemePadding(), 4);
        EXPECT_EQ(back->previewSize(), 300.0f);
        // The mutable projectNotes() is the one written through above; as_const picks the const
        // overload for reading.
        EXPECT_EQ(std::as_const(*back).projectNotes(), "notes");
        ASSERT_EQ(back->tracks().size(), 2u);
        EXPECT_EQ(back->tracks()[0]->label(), "Audio Track 1");
        EXPECT_EQ(back->tracks()[1]->label(), "Voices");
        ASSERT_EQ(back->clips().size(), 1u);
        EXPECT_EQ(back->clips().begin()->first, clip->uuid());
        EXPECT_EQ(back->clips().begin()->second->referenceFilename(), "sound.wav");
        ASSERT_EQ(back->panelWasteBin()->wastePanels().size(), 1u);
        EXPECT_EQ(back->panelWasteBin()->wastePanels()[0]->panelName, "W");
    }
    (void)a;
}

// Pins the byte positions that the damage tests below write to: a nine-byte tag, two more bytes,
// the uuid from offset 11, and the body length at 12 plus the uuid's size.
TEST_F(ProjectFileTest, HeaderLayout) {
    Project project(640, 480);
    project.setCurrentFilePath(file);
    addSavedPanel(project, "A");
    std::string errors;
    ASSERT_TRUE(project.save(errors, false, false)) << errors;
    const std::vector<char> bytes = readAll(file);
    ASSERT_GT(bytes.size(), 1024u);
    // The length 9 is passed because the tag ends in a zero byte; without it the string would stop
    // after eight characters.
    EXPECT_EQ(std::string(bytes.data(), 9), std::string("ZQZ-001 \0", 9));
    EXPECT_EQ(bytes[9], 1);
    EXPECT_EQ(bytes[10], 0);
    const size_t n = project.uuid().size();
    EXPECT_EQ(std::string(bytes.data() + 11, n), project.uuid());
    uint32_t length = 0;
    // The length is stored with its lowest byte first, so it is gathered from the last byte down.
    // Bytes 10 02 00 00 in hex give 0x210, or 528, and the file is then 528 + 1024 = 1552 bytes
    // long. The cast to uint8_t keeps a byte above 127 from being sign-extended.
    for (int i = 3; i >= 0; --i)
        length = (length << 8) | static_cast<uint8_t>(bytes[12 + n + i]);
    EXPECT_EQ(length + 1024u, bytes.size());
}

TEST_F(ProjectFileTest, MissingDuplicateAndUnusedPanels) {
    Project project(640, 480);
    project.setCurrentFilePath(file);
    auto a = addSavedPanel(project, "A");
    auto gone = addSavedPanel(project, "Gone");
    // The list now reads A, Gone, A, with the same panel object at both ends.
    project.panels().push_back(a);
    // Spare is added and taken off again, which leaves its file in the folder without the project
    // naming it.
    addSavedPanel(project, "Spare");
    project.panels().pop_back();
    std::string errors;
    ASSERT_TRUE(project.save(errors, false, false)) << errors;
    // The file goes only after the save, so the project file still names a panel that can no
    // longer be found.
    fs::remove(folder / "Panels" / "Gone.zqn");

    errors.clear();
    RecordingProgress progress;
    auto back = loaded(errors, &progress);
    ASSERT_NE(back, nullptr) << errors;
    // Neither the lost nor the repeated panel shortens the list: the order becomes A, a
    // placeholder for Gone, and a renamed copy of A.
    ASSERT_EQ(back->panelCount(), 3u);
    EXPECT_EQ(back->panel(size_t(0))->uuid(), a->uuid());
    EXPECT_EQ(back->panel(1)->name(), "Missing! Gone");
    // The lost file held a 32-pixel-wide panel. Its size is unknown now, so the placeholder takes
    // the project's width.
    EXPECT_EQ(back->panel(1)->canvasWidth(), 640);
    EXPECT_EQ(back->panel(2)->name(), "A_1");
    // The copy gets a uuid of its own and no file path, so it is not tied to the file that belongs
    // to A.
    EXPECT_NE(back->panel(2)->uuid(), a->uuid());
    EXPECT_TRUE(back->panel(2)->currentFilePath().empty());
    EXPECT_NE(errors.find("Panel file not Found \"Gone\".\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Panel referenced multiple times \"A\" renamed \"A_1\". (via uuid match)\n"),
              std::string::npos)
        << errors;
    // The text is matched only up to the quote that opens what follows the name.
    EXPECT_NE(errors.find("Panel file unused in Project Panel Directory \"Spare\"  \""), std::string::npos) << errors;
    // Two panel files, no waste entries.
    EXPECT_EQ(progress.minimum, 0);
    // The two files are A.zqn and Spare.zqn, Gone.zqn having been deleted. The last reported value
    // must reach the maximum, so that the bar ends full.
    EXPECT_EQ(progress.maximum, 5);
    ASSERT_FALSE(progress.values.empty());
    EXPECT_EQ(progress.values.back(), 5);
    // The project stays unmarked even though the load put in a placeholder and renamed a panel.
    EXPECT_FALSE(back->changedSinceSave());
    (void)gone;
}

// A panel file that is there but damaged is said once, as damaged: it was
// found, so it is not reported missing as well.
TEST_F(ProjectFileTest, ADamagedPanelFileIsReportedOnceAsDamaged) {
    Project project(640, 480);
    project.setCurrentFilePath(file);
    addSavedPanel(project, "A");
    addSavedPanel(project, "Broken");
    std::string errors;
    ASSERT_TRUE(project.save(errors, false, false)) << errors;
    {
        // The inner block closes the stream, so the damaged text is on disk before the load
        // starts.
        std::ofstream damaged(folder / "Panels" / "Broken.zqn", std::ios::binary | std::ios::trunc);
        damaged << "not a panel";
    }

    errors.clear();
    auto back = loaded(errors);
    ASSERT_NE(back, nullptr) << errors;
    ASSERT_EQ(back->panelCount(), 2u);
    EXPECT_EQ(back->panel(1)->name(), "Missing! Broken") << "its place in the order is kept";
    const std::string damaged = "Panel file is damaged and was left as it is \"" +
                                (folder / "Panels" / "Broken.zqn").string() + "\": ";
    const size_t at = errors.find(damaged);
    EXPECT_NE(at, std::string::npos) << errors;
    // The search resumes one character past the first hit, so it finds a second report only. Had
    // the first search failed, at + 1 would wrap to 0 and the whole text would be searched.
    EXPECT_EQ(errors.find("Panel file is damaged", at + 1), std::string::npos) << errors;
    EXPECT_EQ(errors.find("not Found"), std::string::npos) << errors;
}

TEST_F(ProjectFileTest, NoPanelsSavesWithNoteAndLoads) {
    Project project(640, 480);
    project.setCurrentFilePath(file);
    std::string errors;
    // Saving without panels succeeds even with validation on. The problem is told as a note in
    // errors, not as a failure.
    ASSERT_TRUE(project.save(errors, true, false));
    EXPECT_EQ(errors, "Project has no Panels (Saved Project will not be valid).\n");
    errors.clear();
    EXPECT_NE(loaded(errors), nullptr) << errors;
}

// A project never given a file, or given one named without a folder, has no
// folder: it writes nothing, also not its waste bin's restore information,
// beside the process's current folder, and says why.
TEST_F(ProjectFileTest, AProjectWithoutAFolderWritesNothing) {
    for (const std::string path : {"", "Story.zqz"}) {
        SCOPED_TRACE(path);
        const fs::path previous = fs::current_path();
        // The current folder is moved into the test folder, so that a file written to a relative
        // path turns up in the listing below.
        fs::current_path(folder);
        Project project(640, 480);
        project.setCurrentFilePath(path);
        // The panel is saved under an absolute path and does not depend on the project having a
        // folder. Its file is therefore the one file expected in the listing.
        addSavedPanel(project, "A");
        auto waste = std::make_shared<WastePanel>();
        waste->panelName = "deleted";
        project.panelWasteBin()->wastePanels().push_back(waste);
        std::string errors;
        const bool saved = project.save(errors, false, true);
        std::vector<std::string> made;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            made.push_back(fs::relative(entry.path(), folder).string());
        // The old folder is restored before the checks and before TearDown deletes the one that is
        // current now.
        fs::current_path(previous);
        // Directory iteration has no fixed order, so the names are sorted before they are
        // compared.
        std::sort(made.begin(), made.end());
        EXPECT_FALSE(saved);
        EXPECT_EQ(errors, Project::notSavedWithoutFolderText());
        // A refused save must leave the changes marked as unsaved.
        EXPECT_TRUE(project.changedSinceSave());
        EXPECT_EQ(made, std::vector<std::string>({"Panels", "Panels/A.zqn"}));
    }
}

TEST_F(ProjectFileTest, FolderNamesOutsideTheProjectAreRefused) {
    Project project(640, 480);
    project.setCurrentFilePath(file);
    addSavedPanel(project, "A");
    // One name climbs out of the project folder and the other is absolute. The save stores both;
    // it is the load that turns them down and falls back to the defaults.
    project.setPanelFilePath("../elsewhere");
    project.setLocalAssetsFilePath("/tmp");
    std::string errors;
    ASSERT_TRUE(project.save(errors, false, false)) << errors;
    errors.clear();
    auto back = loaded(errors);
    ASSERT_NE(back, nullptr) << errors;
    EXPECT_EQ(back->panelFilePath(), "Panels");
    EXPECT_EQ(back->localAssetsFilePath(), "Assets");
    EXPECT_NE(errors.find("panel folder \"../elsewhere\" is not a folder name, using \"Panels\".\n"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("assets folder \"/tmp\" is not a folder name"), std::string::npos) << errors;
    // The default folder is used: the panel is found there.
    ASSERT_EQ(back->panelCount(), 1u);
    // The fixture wrote A.zqn into Panels whatever folder the project was told to use, so finding
    // it shows the fallback folder is really searched.
    EXPECT_EQ(back->panel(size_t(0))->name(), "A");
}

TEST_F(ProjectFileTest, RestoreInfoIsReadFromTheStoredPanelFolder) {
    // The waste bin folder lies under Boards, while the default Panels folder stays empty. The
    // entry can come back only if the stored folder name is applied before the restore information
    // is read.
    fs::create_directories(folder / "Boards" / "WasteBin");
    Project project(640, 480);
    project.setCurrentFilePath(file);
    project.setPanelFilePath("Boards");
    auto waste = std::make_shared<WastePanel>();
    waste->panelName = "deleted";
    project.panelWasteBin()->wastePanels().push_back(waste);
    std::string errors;
    ASSERT_TRUE(project.save(errors, false, true));
    EXPECT_TRUE(fs::exists(folder / "Boards" / "WasteBin" / PanelWasteBin::kRestoreInfoFileName));
    errors.clear();
    auto back = loaded(errors);
    ASSERT_NE(back, nullptr) << errors;
    ASSERT_EQ(back->panelWasteBin()->wastePanels().size(), 1u);
    EXPECT_EQ(back->panelWasteBin()->wastePanels()[0]->panelName, "deleted");
}

TEST_F(ProjectFileTest, FailedWriteLeavesThePreviousProjectLoadable) {
    Project project(640, 480);
    project.setCurrentFilePath(file);
    addSavedPanel(project, "A");
    std::string errors;
    ASSERT_TRUE(project.save(errors, false, false));
    const std::vector<char> before = readAll(file);
    // With B added, the project in memory differs from the one on disk, so a partial overwrite
    // would show.
    addSavedPanel(project, "B");
    // A folder in the place of the temporary file makes opening it for writing fail with EISDIR,
    // whatever rights the user running the test has.
    fs::create_directory(file + ".temp");
    for (bool validate : {false, true}) {
        errors.clear();
        EXPECT_FALSE(project.save(errors, validate, false));
        // The system's reason follows the files, on the same line.
        EXPECT_EQ(errors, "Error occured finalizing Project file to disk \"" + file + ".temp\" -> \"" + file +
                              "\": " + std::strerror(EISDIR) + ".\n");
        EXPECT_TRUE(project.changedSinceSave());
        EXPECT_EQ(readAll(file), before);
    }
    errors.clear();
    auto back = loaded(errors);
    ASSERT_NE(back, nullptr) << errors;
    // Only A is listed, because the save that would have added B never replaced the project file.
    // B.zqn itself does exist in Panels.
    EXPECT_EQ(back->panelCount(), 1u);
}

TEST_F(ProjectFileTest, DamagedFilesAreRefusedWithTheirTexts) {
    Project project(640, 480);
    project.setCurrentFilePath(file);
    addSavedPanel(project, "A");
    std::string errors;
    ASSERT_TRUE(project.save(errors, false, false));
    const std::vector<char> bytes = readAll(file);
    const std::string quotedFile = "\"" + file + "\"";

    // Every cut point is refused.
    for (size_t cut = 0; cut < bytes.size(); cut += (cut < 1100 ? 3 : 1)) {
        writeAll(file, std::vector<char>(bytes.begin(), bytes.begin() + cut));
        errors.clear();
        ASSERT_EQ(loaded(errors), nullptr) << cut;
        ASSERT_FALSE(errors.empty()) << cut;
        if (cut < 1024)
            ASSERT_EQ(errors, "Project File Header could not load " + quotedFile + ".\n");
        else
            ASSERT_EQ(errors, "Project File could not load.\n");
    }

    std::vector<char> wrongTag = bytes;
    // The tag's third character changes while the file stays complete, so the refusal rests on the
    // tag and not on the size.
    wrongTag[2] = 'N';
    writeAll(file, wrongTag);
    errors.clear();
    EXPECT_EQ(loaded(errors), nullptr);
    EXPECT_EQ(errors, "Project File is not recognised as valid Panel file type " + quotedFile + ".\n");

    std::vector<char> huge = bytes;
    const size_t n = project.uuid().size();
    // All four length bytes at 0xff declare 4294967295 bytes of body. The load must refuse this
    // instead of believing the number.
    for (int i = 0; i < 4; ++i)
        huge[12 + n + i] = '\xff';
    writeAll(file, huge);
    errors.clear();
    EXPECT_EQ(loaded(errors), nullptr);
    EXPECT_EQ(errors, "Project File could not load.\n");

    errors.clear();
    // These bytes are both too few for a header and wrongly tagged. The text shows that the short
    // header is noticed first.
    writeAll(file, std::vector<char>(1000, 'Z'));
    EXPECT_EQ(loaded(errors), nullptr);
    EXPECT_EQ(errors, "Project File Header could not load " + quotedFile + ".\n");
}

TEST_F(ProjectFileTest, BodyVersionAboveOursAndMissingEndMarker) {
    Project project(640, 480);
    project.setCurrentFilePath(file);
    addSavedPanel(project, "A");
    std::string errors;
    ASSERT_TRUE(project.save(errors, false, false));
    const std::vector<char> bytes = readAll(file);
    // The body starts right behind the 1024-byte header and is unpacked here, so that single
    // fields can be changed before it is packed again.
    G3D::BinaryInput body(reinterpret_cast<const G3D::uint8*>(bytes.data()) + 1024,
                          static_cast<G3D::int64>(bytes.size() - 1024), G3D::G3D_LITTLE_ENDIAN, true);
    ASSERT_TRUE(body.ok());
    const std::vector<G3D::uint8> plain(body.getCArray(), body.getCArray() + body.getLength());

    // Rewrites the file with a changed plain body and its new length.
    auto rewrite = [&](std::vector<G3D::uint8> changed) {
        G3D::BinaryOutput packed;
        packed.writeBytes(changed.data(), static_cast<G3D::int64>(changed.size()));
        // A failed ASSERT leaves only this lambda; the test itself would go on with the file as it
        // was. The packing also has to come before the size is read, since the header stores the
        // packed length.
        ASSERT_TRUE(packed.compress("", 6));
        std::vector<char> out(bytes.begin(), bytes.begin() + 1024);
        const size_t n = project.uuid().size();
        const uint32_t length = static_cast<uint32_t>(packed.size());
        for (int i = 0; i < 4; ++i)
            out[12 + n + i] = static_cast<char>((length >> (8 * i)) & 0xff);
        out.insert(out.end(), packed.getCArray(), packed.getCArray() + packed.size());
        writeAll(file, out);
    };

    std::vector<G3D::uint8> newer = plain;
    // The body opens with its version, low byte first, so these two bytes read as 204.
    newer[0] = 204;
    newer[1] = 0;
    rewrite(newer);
    errors.clear();
    EXPECT_EQ(loaded(errors), nullptr);
    EXPECT_EQ(errors, "Project File version not supported by this version of Quarvel \"" + file + "\".\n");

    std::vector<G3D::uint8> noMarker = plain;
    // The end marker closes the body. Spoiling a byte of it leaves everything before it readable,
    // so the load gets as far as the panels before it refuses the file.
    noMarker[noMarker.size() - 2] = 'X';
    rewrite(noMarker);
    errors.clear();
    EXPECT_EQ(loaded(errors), nullptr);
    // The panel header's own note comes first, then an empty line.
    EXPECT_EQ(errors, "Panel File Preview does not exist.\n\nProject File is corrupt, hope you have a backup.\n");

    // The unchanged body, packed by the same lambda, must load. This shows that the two refusals
    // came from the changed bytes and not from the repacking.
    rewrite(plain);
    errors.clear();
    EXPECT_NE(loaded(errors), nullptr) << errors;
}

TEST_F(ProjectFileTest, AbsentAndRepeatedPanelsCostLittleAndAreBounded) {
    // The writer stores an absent panel as one zero byte; a million of them
    // pack into a few kilobytes.
    struct Case {
        const char* name;
        // Null entries put behind panel A.
        size_t absent;
        // Further references to panel A itself, put behind the first one.
        size_t repeats;
        bool loads;
    } cases[] = {
        {"a thousand absent panels", 1000, 0, true},
        {"a million absent panels", 1000000, 0, false},
        {"one panel file named two thousand times", 0, 2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project(640, 480);
        project.setCurrentFilePath(file);
        auto a = addSavedPanel(project, "A");
        for (size_t i = 0; i < c.absent; ++i)
            project.panels().push_back(nullptr);
        for (size_t i = 0; i < c.repeats; ++i)
            project.panels().push_back(a);
        std::string errors;
        ASSERT_TRUE(project.save(errors, false, false)) << errors;
        // The file stays under 64 KiB even with a million entries, so its size on disk says
        // nothing about how much a load could allocate.
        EXPECT_LT(fs::file_size(file), 64u * 1024u);

        errors.clear();
        std::unique_ptr<Project> back;
        {
            // The watch covers the load alone, while back is declared outside the block to outlive
            // it. The limit of 64 MiB holds for the refused files too, so the load has to give up
            // before it has built panels for all the entries.
            AllocationWatch watch;
            back = loaded(errors);
            EXPECT_LT(watch.peakBytes(), size_t(64) << 20);
        }
        // The limit is 1024 absent or repeated entries: 1000 pass, while 2000 and a million do
        // not.
        if (!c.loads) {
            EXPECT_EQ(back, nullptr);
            EXPECT_NE(errors.find("Project File names more than 1024 absent or repeated panels, file is corrupt.\n"),
                      std::string::npos)
                << errors.substr(0, 200);
            continue;
        }
        ASSERT_NE(back, nullptr) << errors;
        ASSERT_EQ(back->panelCount(), c.absent + 1);
        // A placeholder holds no canvas or stage until it is loaded, then a
        // blank one of the project's size.
        Panel& placeholder = *back->panel(1);
        EXPECT_EQ(placeholder.name(), "Unknown Missing Panel");
        EXPECT_EQ(placeholder.canvas(), nullptr);
        EXPECT_EQ(placeholder.stage(), nullptr);
        EXPECT_EQ(placeholder.canvasWidth(), 640);
        ASSERT_TRUE(placeholder.loadCanvas());
        ASSERT_NE(placeholder.canvas(), nullptr);
        EXPECT_EQ(placeholder.canvas()->width(), 640);
        EXPECT_EQ(placeholder.canvas()->height(), 480);
        ASSERT_TRUE(placeholder.loadStage());
        ASSERT_NE(placeholder.stage(), nullptr);
        EXPECT_EQ(placeholder.stage()->entryCount(true), 5);
        // A placeholder saved without being shown is written whole.
        Panel& unseen = *back->panel(2);
        // Entry 2 has not had its canvas or stage loaded, unlike entry 1, so saving it has to
        // supply the blank content.
        ASSERT_TRUE(unseen.saveAs(errors, "Unseen", (folder / "Panels" / "Unseen.zqn").string(), false)) << errors;
        Panel reread;
        reread.setCurrentFilePath((folder / "Panels" / "Unseen.zqn").string());
        ASSERT_TRUE(reread.loadHeader(errors)) << errors;
        ASSERT_TRUE(reread.loadCanvas(errors)) << errors;
        EXPECT_EQ(reread.canvas()->width(), 640);
    }
}

TEST_F(ProjectFileTest, PanelSizesBeyondWhatANewProjectAcceptsAreRefused) {
    // These sizes break the bounds one at a time: just above the limit, far above it, zero and
    // negative.
    const std::pair<int, int> sizes[] = {{8193, 480}, {640, 100000}, {0, 480}, {-1, 480}};
    for (const auto& [width, height] : sizes) {
        Project project(width, height);
        project.setCurrentFilePath(file);
        std::string errors;
        // Saving does not check the size, which is how an impossible one gets into the file.
        ASSERT_TRUE(project.save(errors, false, false)) << errors;
        errors.clear();
        EXPECT_EQ(loaded(errors), nullptr) << width << " x " << height;
        // The width is printed as an unsigned number, so -1 appears as 4294967295 in the text.
        EXPECT_EQ(errors, "Project File declares an impossible panel size " + std::to_string(G3D::uint32(width)) +
                              " x " + std::to_string(height) + " (at most 8192 pixels a side), file is corrupt.\n");
    }
    // A side of exactly 8192 is still accepted, which fixes the limit as inclusive.
    Project largest(8192, 8192);
    largest.setCurrentFilePath(file);
    std::string errors;
    ASSERT_TRUE(largest.save(errors, false, false)) << errors;
    const auto reloaded = loaded(errors);
    ASSERT_NE(reloaded, nullptr) << errors;
    EXPECT_EQ(reloaded->defaultCanvasWidth(), 8192);
}

} // namespace ProjectFileTestCases
