#pragma once
// A parsed Final Cut Pro 7 XML ("xmeml") edit and the helpers the three Edit
// XML imports share: reading a document, choosing a video track, and finding
// the clips' media files. Values are kept as the text found in the file; the
// importers convert and check them.

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QXmlStreamReaderPlus;

struct FinalCut7XMLProject {
    QString id;
    QString name;
    QString uuid;
    // The rate inside "samplecharacteristics", else the sequence's own
    // "rate" (editors that leave the format empty write only that one).
    QString timebase;
    // "TRUE" when that rate is an NTSC rate (timebase x 1000 / 1001).
    QString ntsc;
    QString width;
    QString height;
    // Set once the root element (or the user, for another version) let the
    // scan go on.
    bool accepted = false;
};

struct FinalCut7XMLTrack {
    bool enable = true;
    bool locked = true;
    // 1 video, 2 audio, 0 neither.
    int type = 0;
    std::deque<QString> clipUuids;
};

struct FinalCut7XMLClip {
    QString name;
    QString timeStart;
    QString timeEnd;
    QString clipIn;
    QString clipOut;
    QString duration;
    QString stillframe;
    QString pathurl;
    QString scale;
    QString uuid;
    std::deque<QString> uuids;
    // Where the timing import puts the clip: 0 to 2 automatic matches, 3 a
    // panel the user chose, 4 a new panel from the media, 5 a blank panel.
    int targetType = 5;
    std::string targetPanelUuid;
    std::string targetMediaPath;
};

struct FinalCut7XML {
    std::shared_ptr<FinalCut7XMLProject> project = std::make_shared<FinalCut7XMLProject>();
    std::deque<std::shared_ptr<FinalCut7XMLTrack>> tracks;
    std::map<QString, std::shared_ptr<FinalCut7XMLClip>> clips;
};

class FinalCutPro7Utils {
public:
    // Reads the reader to its end, filling xml. A root of another version
    // than "5" or "4" is read only when the user agrees.
    static void getFinalCut7XMLData(QXmlStreamReaderPlus& reader, FinalCut7XML& xml);
    // The scan itself, without widgets: acceptOtherVersion answers for a
    // root of another version, asked once the whole document has read
    // (false leaves an empty model; a document refused is not asked about).
    static void readFinalCut7XMLData(QXmlStreamReaderPlus& reader, FinalCut7XML& xml,
                                     const std::function<bool()>& acceptOtherVersion);
    // Writes the model to the log within kDumpMaxBytes, whatever the
    // document: the project's values, the first kDumpEntries tracks with the
    // first kDumpEntries clip uuids of each and the first kDumpEntries clips,
    // each value cut after kDumpValueChars characters, and a line counting
    // what each list leaves out.
    static void printFinalCut7XMLData(const FinalCut7XML& xml);
    static constexpr size_t kDumpEntries = 10;
    static constexpr qsizetype kDumpValueChars = 120;
    // Every value line at most a label, three UTF-8 bytes a character and
    // the cut's note: 6 + 10 x 10 + 10 x 10 of them, a few short lines more.
    static constexpr size_t kDumpMaxBytes = 96 * 1024;

    // Asks for a video track; its position in tracks, or -1.
    static int selectTrack(const std::deque<std::shared_ptr<FinalCut7XMLTrack>>& tracks);
    // The track dialog's items: "Track %d - %d clips" or "Track %d - EMPTY"
    // per video track, numbered by position in tracks; positions gets the
    // track index of each item.
    static QStringList trackItems(const std::deque<std::shared_ptr<FinalCut7XMLTrack>>& tracks,
                                  std::deque<int>& positions, int& largestClipCount);

    // Makes sure each clip's media file is in one of folders, asking the user
    // for more folders; false only when the user cancels.
    static bool getMediaPaths(const std::deque<std::shared_ptr<FinalCut7XMLClip>>& clips,
                              std::deque<std::string>& folders);
    // A file in folder named like path's file name (wildcards of Qt, any
    // case): true and name set to its name as spelled in the folder.
    static bool getLocalAssetPath(const std::string& folder, const std::string& path, std::string& name);

    // pathurl when it names an existing file, else the first folder + "/" +
    // the file name of pathurl that exists, or "".
    // Only a plain file name is ever joined to a folder.
    static std::string findMedia(const std::deque<std::string>& folders, const QString& pathurl);

    // A frame value of the file: base-10 and within kMaxFrames either way,
    // anything else reads as 0. Bounding what comes from outside keeps every
    // sum and product of frame values within 64 bits.
    static constexpr int kMaxFrames = 1 << 30;
    static int toFrames(const QString& text);
    // A timebase of the file: 1 to kMaxTimebase frames per second, else 0.
    static constexpr int kMaxTimebase = 1000;
    static int toTimebase(const QString& text);

    // The largest Edit XML file read, and the largest its text may grow to
    // once its entities are expanded: a few references to a long entity
    // must not cost gigabytes, and the text a model holds from the largest
    // document (two bytes a character) stays within 128 MB. Reading a
    // document of one 64 MB value holds the file, Qt's reader's copy of the
    // value and the model's at once: about 325 MB for a media path or a
    // name, as measured.
    static constexpr qint64 kMaxDocumentBytes = qint64(64) << 20;
    // The longest one text value (a name, a path) may grow to once its
    // entities are expanded; Qt's reader holds each at once. Far above any
    // real name.
    static constexpr qint64 kMaxTextValueChars = qint64(1) << 20;
    // How many levels deep entities may refer to entities.
    static constexpr int kMaxEntityDepth = 1000;
    // How many entities Qt's reader may open in all to expand a document's
    // references: each reference opens its entity and, again, every one it
    // refers to, so a chain as deep as the bound costs a thousand a
    // reference. Real edits declare none; each opening costs Qt's reader
    // about as much as an element.
    static constexpr qint64 kMaxEntityExpansions = 250000;
    // How many character references and predefined entities ("&amp;" and
    // its four) a document may hold, entities' expansions included (real
    // edits write a few in a name, at most): Qt's reader replaces each at a
    // cost of about an element's, and a 64 MB file holds 13 million.
    static constexpr qint64 kMaxCharacterReferences = 1000000;
    // How many entities a document type may declare: real edits declare
    // none.
    static constexpr int kMaxEntityDeclarations = 10000;
    // How many clip items an edit may hold, far above a real edit's (an
    // edit of 20,000 clips reads): each becomes a clip of the model, and a
    // panel or a clip of the project.
    static constexpr int kMaxClips = 50000;
    // How many tracks an edit may hold, far above a real edit's (tens): each
    // becomes a track of the model.
    static constexpr int kMaxTracks = 10000;
    // How many uuid elements a document may hold, four for each clip of the
    // largest edit (real edits write one or two a clip): every uuid of a
    // clip is kept.
    static constexpr int kMaxUuids = 200000;
    // How deep elements may nest: real edits nest a few tens of levels, a
    // nested sequence adds about six.
    static constexpr int kMaxElementDepth = 1000;
    // How many attributes one element may carry (real edits write a
    // handful, some editors two dozen on a sequence): Qt's reader compares
    // each name with those before it.
    static constexpr int kMaxAttributes = 128;
    // How many namespace declarations may be in scope at once (real edits
    // declare none or a few): Qt's reader looks every element's prefix up
    // through all of them.
    static constexpr int kMaxNamespaceDeclarations = 64;
    // How many elements a document may hold, entities' included: an edit
    // at the clip bound of 50 elements a clip (a clip is a few dozen),
    // twice an edit of 20,000 clips of 60. Qt's reader reads each once, in
    // the scan, so this bounds the time of a document of many small ones.
    static constexpr int kMaxElements = 2500000;
    // How many attributes a document may carry in all, namespace
    // declarations among them, entities' included: twice what the largest
    // edit writes (real edits write a handful a clip: 250,000 for the
    // largest). Qt's reader's cost is per attribute, so this bounds the
    // time of a document of many.
    static constexpr int kMaxDocumentAttributes = 500000;
    // How many names with a prefix (elements and attributes, namespace
    // declarations among them) a document may hold, entities' included
    // (real edits write none or a few): Qt's reader looks each prefix up.
    static constexpr int kMaxPrefixedNames = 250000;
    // How many comments, processing instructions and CDATA sections a
    // document may hold, entities' included (real edits write none or a
    // few): Qt's reader gives each as a token of its own, and a 64 MB file
    // holds 13 million of the shortest.
    static constexpr int kMaxOtherMarkup = 100000;
    // Checks data before Qt's reader parses any of it, walking its text in
    // the encoding Qt's reader will decode it in (one it does not decode is
    // refused): one document type, declaring internal entities and nothing
    // else, and the bounds above on what the text shows, entities expanded
    // (their lengths, the entities Qt's reader opens, the elements,
    // attributes, prefixed names and clip items written). False with the
    // reason, its line and column in error otherwise. What Qt's reader
    // makes of the body (its own verdict, the nesting, namespaces, tracks,
    // uuids, and the elements and attributes entities bring) the scan
    // bounds as it reads, so that Qt's reader reads a document once: the
    // scan refuses a document past them with the reason in the reader's
    // error, and keeps nothing of it.
    static bool checkDocument(const QByteArray& data, QString& error);
};
