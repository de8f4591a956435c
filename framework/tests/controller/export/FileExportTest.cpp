// Exporting into a file replaces what is there only with a whole file, in every format: an export
// cut short by a full disk at any point (also in its last bytes, which the writers close without
// hearing of a failure) is reported and keeps the old file; a cancelled one keeps it silently;
// and exports killed at random moments leave the old file or the new one, whole, with nothing
// beside it once the next export has begun.

#include "ExportTestSupport.h"
#include "ReportingChild.h"

#include "framework/tests/support/document/ScratchFiles.h"

#include "controller/export/FileExport.h"
#include "document/file/ProgressDialog.h"

#include "runtime/files/SafeReplace.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
#include <regex>
#include <sys/resource.h>
#include <utility>

namespace {

using namespace ExportTest;
using ExportDocument::ExportFormat;
using ExportDocument::ExportRequest;
using ScratchFiles::Folder;
using ScratchFiles::ReadWholeFile;
using ScratchFiles::TakeErrors;
using ScratchFiles::WriteWholeFile;

// An opaque image of random pixels, so that no format can squeeze it: a file of its export has
// the size of its pixels.
std::shared_ptr<ITiledImage> Noise(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    static const TiledImageFactory factory = MakeTemporaryTiledImageFactory();
    auto image = factory(1, 4, width, height);
    std::mt19937 random(seed);
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        const std::uint32_t bits = random();
        pixels[i] = std::uint8_t(bits);
        pixels[i + 1] = std::uint8_t(bits >> 8);
        pixels[i + 2] = std::uint8_t(bits >> 16);
        pixels[i + 3] = 255;
    }
    TiledImageUtils::CopyTile(image, 0, 0, width, height, pixels.data(), std::int32_t(width * 4));
    return image;
}

ExportRequest Request(ExportFormat format, std::int32_t compression = 0) {
    ExportRequest request;
    request.format = format;
    request.options.alpha = format != ExportFormat::kJPEG;
    request.options.tiffCompression = compression;
    return request;
}

// The PDF library dates each file and names it by an identifier made of the time: two writes of
// the same page differ there alone.
std::string Undated(std::string pdf) {
    pdf = std::regex_replace(pdf, std::regex(R"(/CreationDate \(D:[^)]*\))"), "/CreationDate ()");
    return std::regex_replace(pdf, std::regex(R"(/ID \[ <[0-9A-F]+> <[0-9A-F]+> \])"), "/ID []");
}

class FileExportTest : public ExportFixture {
protected:
    void KilledExportsLeaveAWholeFile(const std::string& name, int kills);

    // A page of one noisy picture at one pixel a point, with `seed` choosing its pixels.
    void NoisePage(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
        SetPageSize(width, height);
        auto item = Add<LayerItem>();
        item->layers = {{Rect2(0, 0, width, height), Noise(width, height, seed), nullptr}};
    }
    bool Export(const std::string& path, const ExportRequest& request) {
        return ExportDocument::ExportToFile(model, {}, UTF8String(path), request);
    }
};

// A file-size limit stands for a full disk: writing past it fails with "File too large" (the
// signal that would end the program is ignored meanwhile).
class SizeLimit {
public:
    explicit SizeLimit(rlim_t bytes) : fPrevious(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &fSaved);
        rlimit limited = fSaved;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~SizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &fSaved);
        std::signal(SIGXFSZ, fPrevious);
    }

private:
    rlimit fSaved{};
    void (*fPrevious)(int);
};

TEST_F(FileExportTest, AFullDiskAtAnyPointIsReportedAndKeepsTheOldFile) {
    NoisePage(300, 200, 1);
    const struct {
        const char* name;
        ExportRequest request;
    } formats[] = {
        {"map.tif", Request(ExportFormat::kTIFF)},
        {"map.tif", Request(ExportFormat::kTIFF, 1)},
        {"map.jpg", Request(ExportFormat::kJPEG)},
        {"map.psb", Request(ExportFormat::kPSB)},
        {"map.pdf", Request(ExportFormat::kPDF)},
    };
    for (const auto& format : formats) {
        Folder folder;
        const std::string path = folder.Path(format.name);
        ASSERT_TRUE(Export(path, format.request)) << format.name;
        const std::uintmax_t size = std::filesystem::file_size(path);
        WriteWholeFile(path, "the old file");
        // Early, half way, and in the very last bytes: the end of a TIFF is its directory, written
        // as the writer closes; the end of a PDF its cross-reference table, written as the
        // document closes.
        for (const std::uintmax_t limit : {std::uintmax_t{4096}, size / 2, size - 1}) {
            SCOPED_TRACE(std::string(format.name) + ", compression " +
                         std::to_string(format.request.options.tiffCompression) + ", limit " + std::to_string(limit) +
                         " of " + std::to_string(size));
            bool written = true;
            {
                const SizeLimit full(limit);
                written = Export(path, format.request);
            }
            EXPECT_FALSE(written);
            const std::vector<std::string> errors = TakeErrors();
            ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
            // The writers that notice a failed write say "Error writing image"; a failure they do
            // not notice is named by the file.
            EXPECT_TRUE(errors[0] == "Error writing image" ||
                        errors[0] == "The file " + path + " could not be written: File too large (27)")
                << errors[0];
            EXPECT_EQ(ReadWholeFile(path), "the old file");
            EXPECT_EQ(folder.Names(), std::vector<std::string>{format.name});
        }
        // With room again, the export replaces the old file.
        EXPECT_TRUE(Export(path, format.request));
        EXPECT_EQ(std::filesystem::file_size(path), size);
        EXPECT_TRUE(TakeErrors().empty());
    }
}

TEST_F(FileExportTest, ACancelledExportKeepsTheOldFileAndSaysNothing) {
    NoisePage(300, 200, 1);
    ProgressDialog::InstallRunner([](thread_base& thread, bool) {
        thread.Cancel();
        thread.Start();
        thread.Join();
    });
    for (const auto& [name, format] : {std::pair{"map.tif", ExportFormat::kTIFF}, std::pair{"map.pdf", ExportFormat::kPDF}}) {
        Folder folder;
        const std::string path = folder.Path(name);
        WriteWholeFile(path, "the old file");
        EXPECT_FALSE(Export(path, Request(format))) << name;
        EXPECT_EQ(ReadWholeFile(path), "the old file") << name;
        EXPECT_EQ(folder.Names(), std::vector<std::string>{name});
    }
    ProgressDialog::InstallRunner(nullptr);
    EXPECT_TRUE(TakeErrors().empty());
}

// A name as long as the file system takes (255 bytes) is written like any other: the temporary
// file beside it must not need a longer one.
TEST_F(FileExportTest, NamesAsLongAsTheFileSystemAllowsAreWritten) {
    NoisePage(60, 40, 3);
    for (const std::size_t length : {std::size_t{236}, std::size_t{250}, std::size_t{255}}) {
        for (const auto& [extension, format] : {std::pair{".tif", ExportFormat::kTIFF}, std::pair{".pdf", ExportFormat::kPDF}}) {
            Folder folder;
            const std::string name = std::string(length - 4, 'n') + extension;
            SCOPED_TRACE(std::to_string(length) + " bytes, " + extension);
            const std::string path = folder.Path(name);
            WriteWholeFile(path, "the old file");
            EXPECT_TRUE(Export(path, Request(format))) << testing::PrintToString(TakeErrors());
            EXPECT_GT(std::filesystem::file_size(path), 100u);
            EXPECT_EQ(folder.Names(), std::vector<std::string>{name});
        }
    }
}

// What killed exports left in a folder (of this program's pattern, by processes that have ended)
// goes with the next export into that folder, whatever file that export writes; the temporary
// files of running processes and files that only look alike stay.
TEST_F(FileExportTest, AnExportIntoAFolderRemovesWhatKilledExportsLeftThere) {
    NoisePage(60, 40, 4);
    Folder folder;
    // 4294967294 is beyond any system's process identifiers; process 1 always runs.
    const std::vector<std::string> stale = {"~lumora-4294967294-77-1.tmp", "~lumora-4294967294-78--3.tmp",
                                            "first.tif-4294967294-1-1.tmp"};
    const std::vector<std::string> kept = {"~lumora-1-77-2.tmp", "~lumora-notes.tmp", "~lumora-4294967294-1-1.tmp.bak",
                                           "other.tif-4294967294-1-1.tmp", "first.tif", "notes-4294967294-1-1.tmp"};
    for (const auto& name : stale) WriteWholeFile(folder.Path(name), "half an export");
    for (const auto& name : kept) WriteWholeFile(folder.Path(name), "kept");
    ASSERT_TRUE(Export(folder.Path("second.tif"), Request(ExportFormat::kTIFF)));
    // An old-style leftover is named after its file: only an export to that file removes it.
    ASSERT_TRUE(Export(folder.Path("first.tif"), Request(ExportFormat::kTIFF)));
    std::vector<std::string> expected = kept;
    expected.push_back("second.tif");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.Names(), expected);
    EXPECT_TRUE(TakeErrors().empty());
}

// Every target of one call is written as an export of its own would write it, byte for byte (a
// PDF's date and identifier aside), with the page items asked for their layers once; a target
// that fails leaves the others written.
TEST_F(FileExportTest, SeveralFilesFromOneCollectionAreTheFilesOfSeparateExports) {
    SetPageSize(300, 200);
    Text("Export", 24, Vector2(20, 150));
    Art(Rect2(100, 40, 220, 160));                // drawn again at 2 pixels a point
    Placed("placed-nores.tif", Vector2(-40, 20));  // resampled
    Poly(0xFFCC00, Rect2(0, 0, 120, 80));          // resampled from 1 x 1
    auto counted = Add<LayerItem>();
    counted->layers = {{Rect2(200, 0, 300, 50), Noise(100, 50, 7), nullptr}};

    Folder together, apart;
    const auto request = [](ExportFormat format, double resolution, auto&& change) {
        ExportRequest r = Request(format);
        r.options.resolution = resolution;
        change(r.options);
        return r;
    };
    const auto same = [](ExportDocument::ExportOptions&) {};
    const struct {
        std::string name;
        ExportRequest request;
    } files[] = {
        {"a.tif", request(ExportFormat::kTIFF, 2, [](auto& o) { o.tiffCompression = 1; })},
        {"b.tif", request(ExportFormat::kTIFF, 2, [](auto& o) { o.bitsPerChannel = 16, o.rgb = false, o.alpha = false; })},
        {"c.jpg", request(ExportFormat::kJPEG, 1, [](auto& o) { o.jpegQuality = 80; })},
        {"d.psb", request(ExportFormat::kPSB, 2, same)},
        {"e.pdf", Request(ExportFormat::kPDF)},
        {"missing/f.tif", Request(ExportFormat::kTIFF)},
        {"g.tif", request(ExportFormat::kTIFF, 1, [](auto& o) { o.tiffCompression = 2, o.alpha = false; })},
        {"h.pdf", Request(ExportFormat::kPDF)},
    };
    std::vector<ExportDocument::ExportTarget> targets;
    for (const auto& file : files) targets.push_back({UTF8String(together.Path(file.name)), file.request});
    const std::vector<std::exception_ptr> failures = ExportDocument::ExportToFiles(model, {}, targets, false);
    EXPECT_EQ(counted->handedOver, 1);
    ASSERT_EQ(failures.size(), std::size(files));
    for (std::size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(files[i].name);
        const std::string one = apart.Path(files[i].name);
        const std::vector<std::exception_ptr> alone =
            ExportDocument::ExportToFiles(model, {}, {{UTF8String(one), files[i].request}}, false);
        if (files[i].name == "missing/f.tif") {
            EXPECT_EQ(TextOf([&] { std::rethrow_exception(failures[i]); }),
                      "The file " + together.Path(files[i].name) + " could not be written: No such file or directory (2)");
            continue;
        }
        ASSERT_FALSE(failures[i]) << TextOf([&] { std::rethrow_exception(failures[i]); });
        ASSERT_FALSE(alone.front());
        const std::string a = ReadWholeFile(together.Path(files[i].name)), b = ReadWholeFile(one);
        EXPECT_GT(a.size(), 1000u);
        if (files[i].request.format == ExportFormat::kPDF)
            EXPECT_TRUE(Undated(a) == Undated(b));
        else
            EXPECT_TRUE(a == b);
    }
    EXPECT_TRUE(TakeErrors().empty());
}

// ---- kills ----

// The pages the kill tests export: two of them, alternately, so that every whole file is the
// export of one of them and anything else was cut short.
constexpr std::uint32_t kKillWidth = 600, kKillHeight = 450;

// The child's side: waits for the number of its first export on LUM_EXPORT_KILL_ORDERS, then
// exports the page of that number, of the next, ... into LUM_EXPORT_KILL_PATH in the format its
// ending names until it is killed, reporting each number exported on LUM_EXPORT_KILL_REPORT.
TEST_F(FileExportTest, DISABLED_ExportsUntilKilled) {
    const char* path = std::getenv("LUM_EXPORT_KILL_PATH");
    const char* orders = std::getenv("LUM_EXPORT_KILL_ORDERS");
    const char* report = std::getenv("LUM_EXPORT_KILL_REPORT");
    if (!path || !orders || !report) GTEST_SKIP();
    const int reportTo = std::atoi(report);
    const ExportRequest request = Request(*ExportDocument::FormatOfPath(UTF8String(path)));
    std::shared_ptr<Model> pages[2];
    for (std::uint32_t seed : {0u, 1u}) {
        model = LumDocumentUtils::NewDocument(Vector2(100, 100));
        NoisePage(kKillWidth, kKillHeight, seed);
        pages[seed] = model;
    }
    std::uint32_t first = 0;
    if (!NextOrder(std::atoi(orders), first)) return;
    for (auto number = first;; ++number) {
        if (!ExportDocument::ExportToFile(pages[number % 2], {}, UTF8String(path), request)) ::_exit(3);
        if (::write(reportTo, &number, sizeof number) != sizeof number) ::_exit(4);
    }
}

// As the kills of saving documents: each round orders a waiting child to begin, lets one export
// complete (every fourth round also times one), and kills the child at a random moment within
// the next export's time. The children start two rounds ahead (the one after next while the file
// of a kill is checked).
void FileExportTest::KilledExportsLeaveAWholeFile(const std::string& name, int kills) {
    Folder folder;
    const std::string path = folder.Path(name);
    const bool pdf = *ExportDocument::FormatOfPath(UTF8String(path)) == ExportFormat::kPDF;
    const auto content = [&](const std::string& file) { return pdf ? Undated(ReadWholeFile(file)) : ReadWholeFile(file); };
    std::string whole[2];
    for (std::uint32_t seed : {0u, 1u}) {
        model = LumDocumentUtils::NewDocument(Vector2(100, 100));
        NoisePage(kKillWidth, kKillHeight, seed);
        ASSERT_TRUE(Export(path, Request(*ExportDocument::FormatOfPath(UTF8String(path)))));
        whole[seed] = content(path);
    }
    ASSERT_NE(whole[0], whole[1]);
    const auto startChild = [&] {
        return StartOrderedChild("FileExportTest.DISABLED_ExportsUntilKilled", {{"LUM_EXPORT_KILL_PATH", path}},
                                 "LUM_EXPORT_KILL_REPORT", "LUM_EXPORT_KILL_ORDERS");
    };
    ChildrenAhead children(startChild, kills, 2);
    std::mt19937 random(2609);
    std::uint32_t last = 1;  // the page now in the file
    int leftBeside = 0, gotTheNewOne = 0;
    for (int kill = 0; kill < kills; ++kill) {
        const OrderedChild child = children.Next();
        ASSERT_GT(child.pid, 0);
        const KillRound round = KillDuringWork(child, last, kill % 4 == 0, std::chrono::milliseconds(100), random);
        ASSERT_TRUE(round.reported) << "kill " << kill << ": the child exported nothing within two minutes";
        ASSERT_TRUE(round.signalled) << "kill " << kill << ": the child ended by itself";
        last = round.last;
        children.TopUp();

        // The last page exported, or the one being exported when it was finished but not yet
        // reported; nothing else.
        const std::string found = content(path);
        if (found != whole[last % 2]) {
            ASSERT_EQ(found, whole[(last + 1) % 2]) << "kill " << kill << ": neither page " << last << " nor " << last + 1;
            last += 1;
            ++gotTheNewOne;
        }
        // What the killed export left beside the file, the next export to it removes first.
        leftBeside += folder.Names().size() > 1;
        File::RemoveLeftoverTemporaries(UTF8String(path));
        ASSERT_EQ(folder.Names(), std::vector<std::string>{name}) << "kill " << kill;
    }
    EXPECT_GT(leftBeside, kills / 4);
    EXPECT_TRUE(TakeErrors().empty());
    std::printf("%s: %d of %d kills left a temporary file beside it; %d found the new page; %u exports\n", name.c_str(),
                leftBeside, kills, gotTheNewOne, last);
}

TEST_F(FileExportTest, KilledTIFFExportsLeaveTheOldFileOrTheNewOne) { KilledExportsLeaveAWholeFile("killed.tif", 50); }

TEST_F(FileExportTest, KilledPDFExportsLeaveTheOldFileOrTheNewOne) { KilledExportsLeaveAWholeFile("killed.pdf", 50); }

}  // namespace
