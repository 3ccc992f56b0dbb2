// File > Import > Final Cut Pro 7 XML Sequence over edits of 500, 2,000,
// 5,000 and 20,000 still clips on a 1920 x 1080 sequence (one small image
// used by every clip, as a slate is), in the interface the program builds
// (its palettes and window shown): the whole road of the menu entry, from
// reading the file through the progress job that makes, previews and saves
// every panel, to the project's save. References: reading and checking the
// same file alone ("parse"), the floor any import of it pays, and writing
// as many files of a panel file's size into one folder the way a panel is
// saved alone (a temporary file, synced, renamed over its target), 32 at a
// time ("safe writes"), and the way the import saves them, a batch at a
// time: written unsynced by 32 writers, synced together, renamed, the
// folder synced once ("safe writes synced together"), the floor of the
// import's saving. The
// figures to watch are the time per clip, flat when the import is linear,
// and ratio_to_2000, the 20,000-clip import's time over the 2,000-clip one
// (10 when linear).
//
// The import needs the interface's application object, which a process
// holds once: run it alone, --benchmark_filter=EditXML (offscreen without a
// display).

#include "bench/UI/BenchApplication.h"
#include "Base/SaveFile.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/FinalCutPro7Import.h"
#include "UI/FinalCutPro7Utils.h"
#include "UI/QCustomApplication.h"
#include "UI/QXmlStreamReaderPlus.h"
#include "UI/Dialogs/QNewProjectDialog.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"
#include "tests/UI/TestFileAccessUtils.h"

#include <QApplication>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace EditXMLImportBenchCases {

namespace {

struct Host {
    QWorkspaceWindow* window = nullptr;
    QWorkspaceWidget* workspace = nullptr;
    std::shared_ptr<TestFileAccessUtils> access;
    QTemporaryDir* folder = nullptr;
    int imports = 0;
};

Host& host() {
    static Host* h = [] {
        auto* made = new Host();
        QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        BenchApplication::make();
        made->access = std::make_shared<TestFileAccessUtils>();
        g_customApplication->setFileAccess(made->access);
        // The interface the program builds: its palettes, its window shown,
        // so every view that follows the project sees the panels arrive.
        g_customApplication->prepareGUI();
        g_customApplication->showGUI();
        made->window = g_customApplication->workspaceWindow();
        made->workspace = g_customApplication->currentWorkSpaceWidget();
        if (made->window)
            made->window->resize(1600, 1000);
        QApplication::processEvents();
        made->folder = new QTemporaryDir();
        if (!made->workspace)
            return made;
        made->workspace->setMessageBoxAnswerer(
            [](QMessageBox& box) -> QAbstractButton* { return box.defaultButton(); });
        made->workspace->setDialogRunner([made](QDialog& dialog) {
            if (auto* input = dynamic_cast<QInputDialog*>(&dialog)) {
                input->setTextValue(input->comboBoxItems().value(0));
                return int(QDialog::Accepted);
            }
            if (auto* project = dynamic_cast<QNewProjectDialog*>(&dialog)) {
                project->findChild<QLineEdit*>("projectNameLineEdit")
                    ->setText(QStringLiteral("Import%1").arg(made->imports));
                project->findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(made->folder->path());
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        return made;
    }();
    return *h;
}

// An edit of clips still clips, all of one 64 x 36 image beside it (the
// first clip describes the file, the others refer to it by its id).
std::string writeEdit(int clips) {
    const QString folder = host().folder->path() + QStringLiteral("/edit%1").arg(clips);
    QDir().mkpath(folder);
    QImage slate(64, 36, QImage::Format_ARGB32);
    slate.fill(QColor(30, 60, 90));
    slate.save(folder + "/slate.png");
    QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\"><sequence id=\"s\"><name>Cut"
                     "</name><rate><timebase>24</timebase></rate><media><video><format><samplecharacteristics>"
                     "<width>1920</width><height>1080</height></samplecharacteristics></format><track>\n";
    for (int i = 0; i < clips; ++i) {
        const QString file = i == 0 ? QStringLiteral("<file id=\"f1\"><pathurl>file://localhost%1/slate.png</pathurl>"
                                                     "</file>")
                                          .arg(folder)
                                    : QStringLiteral("<file id=\"f1\"/>");
        xml += QStringLiteral("<clipitem id=\"c%1\"><name>slate.png</name><start>%2</start><end>%3</end>%4"
                              "</clipitem>\n")
                   .arg(i)
                   .arg(i * 12)
                   .arg(i * 12 + 12)
                   .arg(file)
                   .toUtf8();
    }
    xml += "</track></video></media></sequence></xmeml>\n";
    const std::string path = (folder + "/edit.xml").toStdString();
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::WriteOnly))
        file.write(xml);
    return path;
}

// The size of a panel file of the first import, for the writes' reference.
size_t g_panelFileBytes = 0;
// Seconds of one import by its clip count, for the ratio of the largest to
// the 2,000-clip one.
std::map<int, double> g_importSeconds;

void BM_EditXMLSequenceImport(benchmark::State& state) {
    Host& h = host();
    const int clips = int(state.range(0));
    const std::string path = writeEdit(clips);
    size_t panels = 0;
    if (!h.workspace) {
        state.SkipWithError("the interface has no workspace");
        return;
    }
    // The import alone, its closing left out.
    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
        ++h.imports;
        h.access->answers.push_back(path);
        const auto started = std::chrono::steady_clock::now();
        FinalCutPro7Import::importXMLPanelSequence(h.workspace);
        spent += std::chrono::steady_clock::now() - started;
        Project* project = g_customApplication->project();
        panels = project ? project->panelCount() : 0;
        state.PauseTiming();
        if (project && project->panelCount() > 0 && !g_panelFileBytes)
            g_panelFileBytes =
                size_t(QFileInfo(QString::fromStdString(project->panel(size_t(0))->currentFilePath())).size());
        h.workspace->closeProject(false, false);
        state.ResumeTiming();
    }
    if (panels != size_t(clips))
        state.SkipWithError("the import made a panel count other than the clip count");
    const double seconds =
        std::chrono::duration<double>(spent).count() / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    g_importSeconds[clips] = seconds;
    state.counters["clips"] = clips;
    state.counters["ms_per_clip"] = seconds * 1000.0 / double(clips);
    // Linear when the time grows as the clips do: 10 for 20,000 over 2,000.
    if (clips == 20000 && g_importSeconds.count(2000))
        state.counters["ratio_to_2000"] = seconds / g_importSeconds[2000];
}
BENCHMARK(BM_EditXMLSequenceImport)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_EditXMLParse(benchmark::State& state) {
    const int clips = int(state.range(0));
    QFile file(QString::fromStdString(writeEdit(clips)));
    file.open(QIODevice::ReadOnly);
    const QByteArray data = file.readAll();
    for (auto _ : state) {
        QString error;
        FinalCutPro7Utils::checkDocument(data, error);
        QXmlStreamReaderPlus reader(data);
        FinalCut7XML xml;
        FinalCutPro7Utils::readFinalCut7XMLData(reader, xml, {});
        benchmark::DoNotOptimize(xml.clips.size());
    }
    state.counters["clips"] = clips;
}
BENCHMARK(BM_EditXMLParse)->Arg(20000)->Unit(benchmark::kMillisecond);

// The largest edits the reader is handed, each read in a child of its own
// as the imports read a chosen file (check, scan, dump): its time and its
// peak memory ("peak_mb", the child's peak resident set over what it held
// when it began). 0: 1,360,000
// clip items in 15 MB, 1: 2,500,000 entity declarations in 57 MB, 2: a
// 15 MB name of references written in UTF-7, all three refused; 3: a 61 MB
// edit of 1,300 clips, 4: a 64 MB media path, 5: a 64 MB clip name, 6: one
// clip of 200,000 uuids in 61 MB, 7: the edit of 3 declared windows-1252
// (decoded whole by the check), read; refused: 8: 9,000,000 levels of
// nesting (63 MB), 9: 8,000,000 empty tracks (64 MB), 10: 2,050,000
// notation declarations (64 MB), 11: 20,000 attribute-list declarations and
// 200,000 tags, 12: 100,000 attributes on one element, 13: 10,000
// namespace declarations and 400,000 prefixed elements, 14: one clip of
// 4,400,000 uuids (62 MB), 15: 16,000,000 empty elements (64 MB), 16:
// 9,000,000 elements prefixed through 64 namespace declarations (64 MB),
// 17: 64 MB of elements of 128 attributes (8,000,000 attributes); read: 18:
// as many empty elements as the bound (10 MB); refused: 19: as many
// elements prefixed through 64 namespace declarations (18 MB), 20: as many
// elements of two attributes (35 MB); read, the slowest shapes within the
// bounds: 21: as many attributes as their bound on elements of 128, then
// empty elements up to theirs, 22: as many prefixed names as their bound,
// elements prefixed through 64 namespace declarations, then unprefixed
// elements in their scope up to the element bound; refused: 23: 10,000
// entities and 10,000 more document types (358 KB), 24: a chain of 999
// entities referenced 100,000 times (424 KB), 25: 64 MB of processing
// instructions; read: 26: the chain referenced as often as the bound on
// entity openings lets, 27: as many character references as their bound,
// 28: every bound that costs Qt's reader time at once, in 64 MB (the chain
// opened to the bound, the largest edit's clips of four uuids and its
// tracks, 64 namespace declarations over elements of 128 prefixed
// attributes to the prefixed names' bound, elements of 128 attributes to
// the attributes', empty elements to the elements', the rest one sequence
// name): the slowest document within the bounds.
std::string hostileEdit(int kind) {
    using U = FinalCutPro7Utils;
    const std::string head = "<?xml version=\"1.0\"?>\n";
    const std::string open = "<xmeml version=\"5\"><sequence><media><video><track>";
    const std::string close = "</track></video></media></sequence></xmeml>\n";
    const std::string clip = "<clipitem id=\"c\"><name>c</name>";
    const auto chain = [](int depth) {
        std::string declarations;
        for (int i = 0; i + 1 < depth; ++i)
            declarations += "<!ENTITY e" + std::to_string(i) + " \"&e" + std::to_string(i + 1) + ";\">\n";
        return declarations + "<!ENTITY e" + std::to_string(depth - 1) + " \"x\">\n";
    };
    const auto repeated = [](const std::string& unit, qint64 count) {
        std::string text;
        text.reserve(size_t(count) * unit.size());
        for (qint64 i = 0; i < count; ++i)
            text += unit;
        return text;
    };
    const int depth = U::kMaxEntityDepth - 1;
    if (kind == 23) {
        std::string text = head + "<!DOCTYPE xmeml [\n";
        for (int i = 0; i < 10000; ++i)
            text += "<!ENTITY e" + std::to_string(i) + " \"v" + std::to_string(i) + "\">\n";
        return text + "]>\n" + repeated("<!DOCTYPE x>", 10000) + "\n" + open + clip + "</clipitem>" + close;
    }
    if (kind == 24 || kind == 26) {
        const qint64 references = kind == 24 ? 100000 : U::kMaxEntityExpansions / depth;
        return head + "<!DOCTYPE xmeml [\n" + chain(depth) + "]>\n" + open + "<clipitem id=\"c\"><name>" +
               repeated("&e0;", references) + "</name></clipitem>" + close;
    }
    if (kind == 25)
        return head + open + clip + repeated("<?a?>", ((qint64(64) << 20) - 300) / 5) + "</clipitem>" + close;
    if (kind == 27)
        return head + open + clip + repeated("&amp;", U::kMaxCharacterReferences) + "</clipitem>" + close;
    std::string text = head + "<!DOCTYPE xmeml [\n" + chain(depth) + "]>\n" +
                       "<xmeml version=\"5\"><sequence><name>@</name><media><video><track>";
    qint64 elements = 6;
    qint64 attributes = 1;
    for (int i = 0; i + 1 < U::kMaxClips; ++i) {
        const std::string n = std::to_string(i);
        text += "<clipitem id=\"c" + n + "\"><name>c</name><uuid>u" + n + "</uuid><uuid>v" + n + "</uuid><uuid>w" + n +
                "</uuid><uuid>z" + n + "</uuid></clipitem>";
        elements += 6;
        attributes += 1;
    }
    text += "<clipitem id=\"x\"><name>" + repeated("&e0;", U::kMaxEntityExpansions / depth) + "</name><n";
    for (int i = 0; i < U::kMaxNamespaceDeclarations; ++i)
        text += " xmlns:p" + std::to_string(i) + "=\"u\"";
    text += ">";
    elements += 3;
    attributes += 1 + U::kMaxNamespaceDeclarations;
    const qint64 prefixed = U::kMaxNamespaceDeclarations;
    std::string prefixedElement = "<p0:b";
    std::string element = "<b";
    for (int i = 0; i < U::kMaxAttributes; ++i) {
        char attribute[16];
        std::snprintf(attribute, sizeof(attribute), "a%03d=\"\"", i);
        prefixedElement += std::string(" p0:") + attribute;
        element += std::string(" ") + attribute;
    }
    prefixedElement += "/>";
    element += "/>";
    const qint64 margin = 100;
    const qint64 prefixedElements = std::min((U::kMaxPrefixedNames - prefixed) / (U::kMaxAttributes + 1),
                                             (U::kMaxDocumentAttributes - attributes - margin) / U::kMaxAttributes);
    text += repeated(prefixedElement, prefixedElements);
    elements += prefixedElements;
    attributes += prefixedElements * U::kMaxAttributes;
    const qint64 plainElements = (U::kMaxDocumentAttributes - attributes - margin) / U::kMaxAttributes;
    text += repeated(element, plainElements);
    elements += plainElements;
    const int tracks = U::kMaxTracks - 1;
    text += repeated("<a/>", U::kMaxElements - elements - tracks - margin) + "</n></clipitem></track>" +
            repeated("<track/>", tracks) + "</video></media></sequence></xmeml>\n";
    const size_t name = text.find("<name>@</name>") + 6;
    text.replace(name, 1, std::string(size_t(U::kMaxDocumentBytes) - text.size() - 100, 's'));
    return text;
}

std::string largeEdit(int kind) {
    if (kind >= 23)
        return hostileEdit(kind);
    const std::string head = "<?xml version=\"1.0\"?>\n";
    const std::string open = "<xmeml version=\"5\"><sequence><media><video><track>";
    const std::string close = "</track></video></media></sequence></xmeml>\n";
    const size_t big = (size_t(64) << 20) - 300;
    std::string text;
    if (kind == 0) {
        text = head + open;
        for (int i = 0; i < 1360000; ++i)
            text += "<clipitem/>";
    } else if (kind == 1) {
        text = head + "<!DOCTYPE xmeml [\n";
        char line[40];
        for (int i = 0; i < 2500000; ++i)
            text.append(line, size_t(std::snprintf(line, sizeof(line), "<!ENTITY a%07d \"x\">\n", i)));
        text += "]>\n" + open + "<clipitem><name>clip</name></clipitem>";
    } else if (kind == 2) {
        text = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n<!DOCTYPE xmeml [\n<!ENTITY a \"" + std::string(47, 'b') +
               "\">\n]>\n" + open + "<clipitem><name>+";
        for (int i = 0; i < (15 << 17); ++i)
            text += "ACYAYQA7";
        text += "-</name></clipitem>";
    } else if (kind == 3) {
        text = head + open;
        const std::string clip = "<clipitem id=\"c\"><name>" + std::string(46900, 'n') +
                                 "</name><start>0</start><end>10</end></clipitem>";
        for (int i = 0; i < 1300; ++i)
            text += clip;
    } else if (kind == 4) {
        text = head + open + "<clipitem id=\"c\"><file id=\"f\"><pathurl>" + std::string(big, 'p') +
               "</pathurl></file></clipitem>";
    } else if (kind == 5) {
        text = head + open + "<clipitem id=\"c\"><name>" + std::string(big, 'n') + "</name></clipitem>";
    } else if (kind == 6 || kind == 14) {
        text = head + open + "<clipitem id=\"c\"><name>c</name>";
        const std::string uuid = kind == 6 ? "<uuid>" + std::string(300, 'u') + "</uuid>" : "<uuid>u</uuid>";
        for (int i = 0; i < (kind == 6 ? 200000 : 4400000); ++i)
            text += uuid;
        text += "</clipitem>";
    } else if (kind == 7) {
        text = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n" + open;
        const std::string clip = "<clipitem id=\"c\"><name>" + std::string(46900, '\xe9') +
                                 "</name><start>0</start><end>10</end></clipitem>";
        for (int i = 0; i < 1300; ++i)
            text += clip;
    } else if (kind == 8) {
        text = head + open + "<clipitem id=\"c\"><name>c</name>";
        for (int i = 0; i < 9000000; ++i)
            text += "<a>";
        for (int i = 0; i < 9000000; ++i)
            text += "</a>";
        text += "</clipitem>";
    } else if (kind == 9) {
        text = head + "<xmeml version=\"5\"><sequence><media><video>";
        for (int i = 0; i < 8000000; ++i)
            text += "<track/>";
        return text + "</video></media></sequence></xmeml>\n";
    } else if (kind == 10 || kind == 11) {
        text = head + "<!DOCTYPE xmeml [\n";
        char line[48];
        for (int i = 0; i < (kind == 10 ? 2050000 : 20000); ++i)
            text.append(line, size_t(std::snprintf(line, sizeof(line),
                                                   kind == 10 ? "<!NOTATION n%d SYSTEM \"x\">\n"
                                                              : "<!ATTLIST a%d x CDATA \"v\">\n",
                                                   i)));
        text += "]>\n" + open + "<clipitem id=\"c\"><name>c</name>";
        for (int i = 0; i < (kind == 10 ? 0 : 200000); ++i)
            text += "<b/>";
        text += "</clipitem>";
    } else if (kind == 12) {
        text = head + open + "<clipitem id=\"c\"><name>c</name><b";
        for (int i = 0; i < 100000; ++i)
            text += " a" + std::to_string(i) + "=\"\"";
        text += "/></clipitem>";
    } else if (kind >= 21) {
        text = head + open + "<clipitem id=\"c\"><name>c</name><n";
        for (int i = 0; kind == 22 && i < 64; ++i)
            text += " xmlns:p" + std::to_string(i) + "=\"u\"";
        text += ">";
        std::string element = kind == 22 ? "<p0:b/>" : "<b";
        for (int i = 0; kind == 21 && i < 128; ++i) {
            char attribute[16];
            element.append(attribute, size_t(std::snprintf(attribute, sizeof(attribute), " a%03d=\"\"", i)));
        }
        if (kind == 21)
            element += "/>";
        // The first of the bounded kind, then empty elements; the eight
        // elements around them count too, the attributes of two of them and
        // the 64 declarations.
        const int first = kind == 21 ? (FinalCutPro7Utils::kMaxDocumentAttributes - 2) / 128
                                     : FinalCutPro7Utils::kMaxPrefixedNames - 64;
        for (int i = 0; i < first; ++i)
            text += element;
        for (int i = 8 + first; i < FinalCutPro7Utils::kMaxElements; ++i)
            text += "<a/>";
        text += "</n></clipitem>";
    } else if (kind >= 15) {
        const bool prefixed = kind == 16 || kind == 19;
        text = head + open + "<clipitem id=\"c\"><name>c</name><n";
        for (int i = 0; prefixed && i < 64; ++i)
            text += " xmlns:p" + std::to_string(i) + "=\"u\"";
        text += ">";
        std::string element = prefixed ? "<p0:b/>" : kind == 17 ? "<b" : kind == 20 ? "<b a=\"\" c=\"\"/>" : "<a/>";
        for (int i = 0; kind == 17 && i < 128; ++i) {
            char attribute[16];
            element.append(attribute, size_t(std::snprintf(attribute, sizeof(attribute), " a%03d=\"\"", i)));
        }
        if (kind == 17)
            element += "/>";
        if (kind >= 18) {
            // The eight elements around them count too.
            for (int i = 8; i < FinalCutPro7Utils::kMaxElements; ++i)
                text += element;
        } else {
            while (text.size() + element.size() < big)
                text += element;
        }
        text += "</n></clipitem>";
    } else {
        text = head + open + "<clipitem id=\"c\"><name>c</name>";
        std::string closing;
        for (int i = 0; i < 10000; ++i) {
            if (i % 100 == 0) {
                text += i ? "><n" : "<n";
                closing += "</n>";
            }
            text += " xmlns:p" + std::to_string(i) + "=\"u" + std::to_string(i) + "\"";
        }
        text += ">";
        for (int i = 0; i < 400000; ++i)
            text += "<p0:b/>";
        text += closing + "</clipitem>";
    }
    return text + close;
}

void BM_EditXMLLargestRead(benchmark::State& state) {
    const std::string path = host().folder->path().toStdString() + "/large.xml";
    {
        const std::string text = largeEdit(int(state.range(0)));
        QFile file(QString::fromStdString(path));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text.data(), qint64(text.size()));
    }
    long peakKilobytes = 0;
    long startKilobytes = 0;
    int clips = -1;
    for (auto _ : state) {
        std::fflush(nullptr);
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t child = fork();
        if (child == 0) {
            // What the child holds of the bench's own before it reads.
            long answer[2] = {-1, 0};
            long pages = 0;
            if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
                long size = 0;
                if (std::fscanf(statm, "%ld %ld", &size, &pages) != 2)
                    pages = 0;
                std::fclose(statm);
            }
            answer[1] = pages * (sysconf(_SC_PAGESIZE) / 1024);
            QFile file(QString::fromStdString(path));
            FinalCut7XML xml;
            if (file.open(QIODevice::ReadOnly) && FinalCutPro7Import::readEditXML(file, xml).isEmpty())
                answer[0] = long(xml.clips.size());
            _exit(write(pipeEnds[1], answer, sizeof(answer)) == sizeof(answer) ? 0 : 1);
        }
        close(pipeEnds[1]);
        long answer[2] = {-2, 0};
        if (read(pipeEnds[0], answer, sizeof(answer)) != sizeof(answer))
            answer[0] = -2;
        close(pipeEnds[0]);
        clips = int(answer[0]);
        startKilobytes = answer[1];
        int status = 0;
        rusage usage{};
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) {
            state.SkipWithError("the reading child failed");
            break;
        }
        peakKilobytes = std::max(peakKilobytes, usage.ru_maxrss);
    }
    QFile::remove(QString::fromStdString(path));
    // The child's peak over what it held of the bench's when it began.
    state.counters["peak_mb"] = double(peakKilobytes - startKilobytes) / 1024.0;
    // -1 when refused.
    state.counters["clips"] = clips;
}
BENCHMARK(BM_EditXMLLargestRead)->DenseRange(0, 28)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_SafeWrites(benchmark::State& state) {
    const int files = int(state.range(0));
    const size_t bytes = g_panelFileBytes ? g_panelFileBytes : 8192;
    const std::vector<char> data(bytes, 'q');
    int round = 0;
    for (auto _ : state) {
        const QString folder = host().folder->path() + QStringLiteral("/writes%1").arg(round++);
        QDir().mkpath(folder);
        const std::string base = folder.toStdString() + "/panel";
        std::atomic<int> next{0};
        std::atomic<int> failed{0};
        auto write = [&] {
            for (int i = next++; i < files; i = next++) {
                G3D::SaveFile file(base + std::to_string(i) + ".zqp");
                if (!file.write(data.data(), G3D::int64(data.size())) ||
                    file.commit() != G3D::SaveFile::Result::Saved)
                    ++failed;
            }
        };
        std::vector<std::thread> writers;
        for (int t = 1; t < 32; ++t)
            writers.emplace_back(write);
        write();
        for (std::thread& writer : writers)
            writer.join();
        if (failed)
            state.SkipWithError("a file could not be written");
    }
    state.counters["files"] = files;
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_SafeWrites)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SafeWritesSyncedTogether(benchmark::State& state) {
    const int files = int(state.range(0));
    const size_t batchFiles = size_t(state.range(1));
    const size_t bytes = g_panelFileBytes ? g_panelFileBytes : 8192;
    const std::vector<char> data(bytes, 'q');
    int round = 0;
    for (auto _ : state) {
        const QString folder = host().folder->path() + QStringLiteral("/together%1").arg(round++);
        QDir().mkpath(folder);
        const std::string base = folder.toStdString() + "/panel";
        std::atomic<int> failed{0};
        for (int first = 0; first < files; first += int(batchFiles)) {
            const size_t count = std::min(batchFiles, size_t(files - first));
            std::vector<std::unique_ptr<G3D::SaveFile>> batch(count);
            std::atomic<size_t> next{0};
            auto write = [&] {
                for (size_t i = next++; i < count; i = next++) {
                    batch[i] = std::make_unique<G3D::SaveFile>(base + std::to_string(first + int(i)) + ".zqp");
                    if (!batch[i]->write(data.data(), G3D::int64(data.size())) ||
                        batch[i]->finish(nullptr, G3D::SaveFile::Sync::Later) != G3D::SaveFile::Result::Saved)
                        ++failed;
                }
            };
            std::vector<std::thread> writers;
            for (int t = 1; t < 32; ++t)
                writers.emplace_back(write);
            write();
            for (std::thread& writer : writers)
                writer.join();
            std::vector<G3D::SaveFile*> synced;
            for (const auto& file : batch)
                synced.push_back(file.get());
            G3D::SaveFile::syncAll(synced);
            for (const auto& file : batch)
                if (file->replaceTarget() != G3D::SaveFile::Result::Saved)
                    ++failed;
            std::string reason;
            if (!G3D::SaveFile::syncFolder(folder.toStdString(), reason))
                ++failed;
        }
        if (failed)
            state.SkipWithError("a file could not be written");
    }
    state.counters["files"] = files;
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_SafeWritesSyncedTogether)->Args({20000, 256})->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

} // namespace EditXMLImportBenchCases
