// A publication world map, ours against GMT making the same map in the same run: Mollweide on the
// sphere, 40 cm wide, showing Debian's earth image (/usr/share/xplanet/images/earth.jpg, 2048 x
// 1024 plate carree) with the coastline and a 30-degree graticule over it, written as a PDF and as
// a 600 dpi RGB TIFF with LZW (ours 9,504 x 4,780 pixels with the map's edge pixels, GMT's 9,464 x
// 4,740 with its frame). Ours draws the image at 600 dpi (draft quality: the nearest source
// pixel), and its PDF holds that 600 dpi picture; GMT's PDF holds the image projected onto a grid
// of the image's own size, which Ghostscript enlarges for the TIFF.
//
// Ours: each round is a new process of this program (`bench_publication --child FOLDER SHORE`, in
// a home of its own under FOLDER), timed from its start to its end by the parent, as a user's run
// of the program would be. It does what the user does: the earth image and the coastline picked as the
// new-map databases (recognised as the database dialog recognises a picked file) and a 30-degree
// graticule as the new-map graticule, a new document, a new raster map of Mollweide through the
// document controller (AddMapWithSettings with the new-map settings, scaled to 40 cm at 600 dpi,
// draft quality as a new map is), the page sized to the map, the maps drawn, then one export call
// writing the PDF and the TIFF from one collection of the page (ExportToFiles).
// GMT: `gmt begin map pdf,tif A,E600` with grdimage of the same image (georeferenced once, before
// the rounds), coast -Dl -W0.25p and basemap -Bg30, in a fresh folder each round: one PostScript
// plot converted by Ghostscript into both files.
// The coastline is the same for both: GSHHG's low resolution, which GMT draws from its own files
// and ours reads as a shapefile made from GMT's dump of those very lines (make-coastline.sh, once,
// before the rounds).
//
// Reported per round (LUM_BENCH_ROUNDS rounds, 5 by default; each round ours then GMT) and as the
// rounds' mean, median, deviation and coefficient of variation: ours_s and gmt_s (wall seconds),
// speed_vs_gmt (gmt_s / ours_s: above 1 ours is faster; the goal is 2), ours_cpu_s and gmt_cpu_s
// (processor seconds of all their threads and processes: on a loaded machine the steadier
// figure), and ours' stages as the child measured them: draw_s (new document until every layer
// is drawn) and export_s (the export call). The manual time of a row is ours.
// With LUM_BENCH_BASELINE naming another build of this benchmark (say, of the main branch), each
// round runs its child first, in the same way: before_s, before_cpu_s and speed_vs_before
// (before_s / ours_s) measure a change in the same run.
//
// Needs: gmt and gmt-gshhg-low, gdal-bin (gdal_translate, ogr2ogr) and xplanet-images; a row
// without them is skipped with the reason. Ours runs on NUMBER_OF_PROCESSORS workers (8 unless
// set). LUM_BENCH_MAP_CM makes ours another width (to profile a smaller map); LUM_BENCH_TILE_CACHE_MB
// sets ours' preference "tileCacheMegabytes" (200 by default, which the three layers of the 40 cm
// map, 181 MB each, overflow into the tile backing files). The files go to LUM_BENCH_DIR (else the
// temporary folder), into a folder of this run that is removed at the end unless LUM_BENCH_KEEP is
// set (to look at the maps: FOLDER/ours/map.pdf, map.tif and FOLDER/gmt/map.pdf, map.tif).
// profile.sh runs the child form once under perf and sorts where its time goes.
//
// CommandLineMap/dpi:N makes the map as a user makes it, at N = 150, 300, 600 and 1200 dpi: the
// preferences set once in a fresh home (`bench_publication --prepare SHORE DPI`: the earth image
// and the coastline as the new-map databases, a 30-degree graticule, new maps at N dpi, and above
// 600 dpi the expert setting that lets such a map be made without a question), then one timed run
// of `lumora-testmenu --script publication-map.lua --export map.pdf --export map.tif`, which
// places the Test menu's Mollweide map on a page of its size and exports the TIFF with the export
// dialog's proposals (the map's resolution, RGB with alpha, no compression). GMT then makes the
// same map with its TIFF at N dpi and the same width in pixels. Per round: ours_s, gmt_s,
// speed_vs_gmt, ours_cpu_s, gmt_cpu_s, cpu_vs_gmt (gmt_cpu_s / ours_cpu_s: above 1 ours uses less
// processor time), the largest resident set of each (ours_rss_MB, gmt_rss_MB) and both TIFF
// sizes (tif_w, tif_h, gmt_tif_w, gmt_tif_h). The coastline is the GSHHG one of the other row.
// With LUM_BENCH_BASELINE_TESTMENU naming another build's lumora-testmenu (say, of the main
// branch), each round runs it first from the same preferences: before_s, before_cpu_s,
// before_rss_MB, speed_vs_before (before_s / ours_s) and tif_same_as_before (1 when both TIFFs
// hold the same bytes) measure a change in the same run.

#include "controller/documents/DocumentController.h"
#include "controller/documents/DocumentFileHandler.h"
#include "controller/export/FileExport.h"
#include "controller/newmap/NewMapDefaults.h"
#include "controller/newmap/NewMapPreferences.h"

#include "appshell/ErrorDisplay.h"
#include "databases/Recognition.h"
#include "document/file/LumDocumentUtils.h"
#include "document/model/Model.h"
#include "document/threadrendered/ThreadRenderedMessageWindow.h"
#include "document/threadrendered/ThreadRenderedObject.h"
#include "map/settings/MapDescriptor.h"
#include "numerics/graticule/Graticule.h"
#include "platform/Messages.h"
#include "platform/Process.h"
#include "platform/Threads.h"
#include "runtime/math/Constants.h"
#include "runtime/persist/PreferenceStore.h"
#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "runtime/files/FileAccess.h"

#include "LumRasterFormat/LumRasterFormat.h"

#include "bench/support/ProcessorSeconds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const kEarthImage = "/usr/share/xplanet/images/earth.jpg";
// The map's width: 40 cm, or LUM_BENCH_MAP_CM (ours alone, to profile a smaller map).
double MapWidthPoints() {
    const char* text = std::getenv("LUM_BENCH_MAP_CM");
    const double centimetres = text != nullptr && std::atof(text) > 0 ? std::atof(text) : 40;
    return centimetres / 2.54 * 72;
}
constexpr double kPixelsPerPoint = 600.0 / 72;
// Mollweide's width on the generating globe: 4 sqrt(2) radii, in degrees of its equator.
const double kMollweideWidthDegrees = 4 * std::sqrt(2.0) * lum::kDegreesPerRadian;

[[maybe_unused]] const int gWorkers = setenv("NUMBER_OF_PROCESSORS", "8", 0);

double Now() { return double(platform::PerformanceCounter()) / double(platform::PerformanceFrequency()); }

bool RunQuietly(const std::string& command) { return std::system(("{ " + command + "; } >/dev/null 2>&1").c_str()) == 0; }

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// ---- ours, in the child ----

// The frame window's periodic work, done by hand: what finished drawing becomes the page's.
void FrameTick() {
    platform::DispatchPendingMessages();
    ThreadRenderedMessageWindow& drawing = ThreadRenderedMessageWindows::Get();
    drawing.Pump();
    drawing.Tick();
}

// A file picked in the database dialog.
DatabaseAttr::Class Picked(const std::string& path) {
    DatabaseAttr::Class record;
    UTF8String message;
    if (!DatabaseAttr::Recognize(UTF8String(path), record, message))
        throw std::runtime_error(path + " is not recognised: " + message.s);
    return record;
}

// Makes the map and exports it into FOLDER/map.pdf and FOLDER/map.tif; prints
// "stages DRAW EXPORT" (seconds) or "error TEXT", and on standard error "passes START PLACED
// DRAWN EXPORTED", the monotonic clock's seconds at the new document, the map placed, every layer
// drawn and the export done (profile.sh splits a profile at them).
int RunChild(const std::string& folder, const std::string& shoreline) {
    ErrorDisplay::HeadlessMainWindow window;
    try {
        // As the user sets it in the preferences, before the cache is made.
        if (const char* megabytes = std::getenv("LUM_BENCH_TILE_CACHE_MB"))
            PreferenceStore::SetInt32(UTF8String("tileCacheMegabytes"), std::atoi(megabytes));
        NewMapPreferences& preferences = NewMapPreferences::Get();
        preferences.SetDatabases({Picked(kEarthImage), Picked(shoreline)});
        preferences.SetGraticule(*Graticule::Create(30, 30));

        const double start = Now();
        DocumentFileHandler::New();
        const std::shared_ptr<Model> model = DocumentFileHandler::OpenDocuments().back()->GetModel();
        DocumentController controller(model);
        MapPageItemChurnDescriptor::Class settings;
        NewMapDefaults::MakeMapSettings(1, UTF8String("Mollweide"), 0, settings);
        settings.fResolution = kPixelsPerPoint;
        settings.fScale = MapWidthPoints() * kPixelsPerPoint / kMollweideWidthDegrees;
        if (!controller.AddMapWithSettings(MapPageItemChurnDescriptor::Class::CopyAndRebuild(settings)) ||
            !controller.SizeDocumentToContent(0))
            throw std::runtime_error("the map was not placed");
        const double placed = Now();
        do {
            platform::Sleep(2);
            FrameTick();
        } while (ThreadRenderedObjectManager::Instance().IsDrawing(model) ||
                 ThreadRenderedMessageWindows::Get().PendingMessages() != 0);
        const double drawn = Now();

        using namespace ExportDocument;
        ExportTarget pdf{UTF8String(folder + "/map.pdf"), {}};
        pdf.request.format = ExportFormat::kPDF;
        ExportTarget tiff{UTF8String(folder + "/map.tif"), {}};
        tiff.request.format = ExportFormat::kTIFF;
        tiff.request.options.alpha = false;
        tiff.request.options.resolution = kPixelsPerPoint;
        tiff.request.options.tiffCompression = 1;
        for (const std::exception_ptr& failure : ExportToFiles(model, {}, {pdf, tiff}, false))
            if (failure) std::rethrow_exception(failure);
        const double exported = Now();
        platform::DispatchPendingMessages();
        if (window.BoxesShown() != 0) throw std::runtime_error("the program showed an error");
        std::printf("stages %.6f %.6f\n", drawn - start, exported - drawn);
        std::fprintf(stderr, "passes %.6f %.6f %.6f %.6f\n", start, placed, drawn, exported);
        LumDocumentUtils::ReleaseThreadRenderedObjects(model);
        return 0;
    } catch (const std::exception& error) {
        std::printf("error %s\n", error.what());
        return 1;
    }
}

// The user's preferences for the command-line rounds, saved in this process's home: the earth
// image and the coastline as the new-map databases, a 30-degree graticule, new maps at `dpi`
// (the custom resolution, pixels per point) and, with LUM_BENCH_TILE_CACHE_MB, that tile cache.
int PrepareHome(const std::string& shoreline, double dpi) {
    ErrorDisplay::HeadlessMainWindow window;
    try {
        if (const char* megabytes = std::getenv("LUM_BENCH_TILE_CACHE_MB"))
            PreferenceStore::SetInt32(UTF8String("tileCacheMegabytes"), std::atoi(megabytes));
        PreferenceStore::SetBool(UTF8String("useCustomResolution"), true);
        PreferenceStore::SetDouble(UTF8String("customResolution"), dpi / 72);
        NewMapPreferences& preferences = NewMapPreferences::Get();
        preferences.SetDatabases({Picked(kEarthImage), Picked(shoreline)});
        preferences.SetGraticule(*Graticule::Create(30, 30));
        PreferenceStore::SaveIfChanged();
        // Above 600 dpi the program asks before it makes a map, and a run without windows
        // answers no: the user raises that threshold in the expert settings beside the
        // preferences.
        const fs::path settings = fs::path(PreferenceStore::FilePath().s).parent_path() / "specialsettings.xml";
        if (FILE* file = std::fopen(settings.c_str(), "w")) {
            std::fprintf(file, "<specialsettings><map warn_above_pixels_per_point=\"%g\"/></specialsettings>\n",
                         std::max(dpi / 72 * 1.01, 25.0 / 3));
            std::fclose(file);
        } else {
            throw std::runtime_error("cannot write " + settings.string());
        }
        return 0;
    } catch (const std::exception& error) {
        std::printf("error %s\n", error.what());
        return 1;
    }
}

// ---- the parent ----

std::string gSelf;

// The run's folder with the inputs both sides share, made once.
struct Inputs {
    fs::path folder, shoreline, georeferenced;
    std::string missing;  // why the rounds cannot run; empty when they can

    Inputs() {
        const char* chosen = std::getenv("LUM_BENCH_DIR");
        folder = fs::path(chosen ? chosen : fs::temp_directory_path().string()) /
                 ("lum-publication-" + std::to_string(::getpid()));
        shoreline = folder / "shore" / "gshhg-low-shore.shp";
        georeferenced = folder / "earth.tif";
        if (!fs::exists(kEarthImage)) missing = "the earth image is not installed (xplanet-images)";
        else if (!RunQuietly("command -v gmt")) missing = "gmt is not installed (gmt, gmt-gshhg-low)";
        else if (!RunQuietly("command -v ogr2ogr && command -v gdal_translate")) missing = "gdal-bin is not installed";
        if (!missing.empty()) return;
        fs::create_directories(folder);
        if (!RunQuietly("bash " + Quoted(LUM_PUBLICATION_FOLDER "/make-coastline.sh") + " " +
                        Quoted((folder / "shore").string())))
            missing = "make-coastline.sh failed (is gmt-gshhg-low installed?)";
        // GMT reads the image as a grid of the globe once it says where it lies.
        else if (!RunQuietly("gdal_translate -q -of GTiff -a_ullr -180 90 180 -90 -a_srs EPSG:4326 " +
                             Quoted(kEarthImage) + " " + Quoted(georeferenced.string())))
            missing = "gdal_translate could not georeference the earth image";
    }
    ~Inputs() {
        std::error_code ignored;
        if (!std::getenv("LUM_BENCH_KEEP")) fs::remove_all(folder, ignored);
    }
};

const Inputs& TheInputs() {
    static const Inputs inputs;
    return inputs;
}

// A fresh folder for one side's round.
fs::path Fresh(const char* name) {
    const fs::path place = TheInputs().folder / name;
    fs::remove_all(place);
    fs::create_directories(place);
    return place;
}

struct OursRound {
    double seconds = 0, processor = 0, draw = 0, exportSeconds = 0;
};

// One round of `program` (this benchmark, or another build of it) making the map in `name`.
bool RunOurs(const std::string& program, const char* name, OursRound& round, std::string& error) {
    const fs::path place = Fresh(name);
    const fs::path home = place / "home";
    fs::create_directories(home);
    const std::string command = "HOME=" + Quoted(home.string()) + " XDG_CONFIG_HOME=" + Quoted((home / "config").string()) +
                                " XDG_DATA_HOME=" + Quoted((home / "data").string()) + " " + Quoted(program) + " --child " +
                                Quoted(place.string()) + " " + Quoted(TheInputs().shoreline.string()) + " 2>/dev/null";
    const double start = Now(), processorStart = BenchTiming::ProcessorSeconds(RUSAGE_CHILDREN);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        error = "the child could not be started";
        return false;
    }
    char line[1024] = {};
    bool ok = false;
    while (std::fgets(line, sizeof line, pipe)) {
        if (std::sscanf(line, "stages %lf %lf", &round.draw, &round.exportSeconds) == 2) ok = true;
        else error = line;
    }
    ok = ::pclose(pipe) == 0 && ok;
    round.seconds = Now() - start;
    round.processor = BenchTiming::ProcessorSeconds(RUSAGE_CHILDREN) - processorStart;
    if (!ok && error.empty()) error = "the child failed";
    return ok;
}

// What one command run cost: wall and processor seconds of it and its processes, and the largest
// resident set among them.
struct Cost {
    double seconds = 0, processor = 0, maxResidentMB = 0;
};

// Runs `command` through the shell, its output discarded, and measures it alone (wait4 reports the
// child with the descendants it waited for). True when it exited with 0.
bool RunMeasured(const std::string& command, Cost& cost) {
    const double start = Now();
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        const std::string quiet = "{ " + command + "; } >/dev/null 2>&1";
        ::execl("/bin/sh", "sh", "-c", quiet.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) return false;
    cost.seconds = Now() - start;
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
    cost.processor = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    cost.maxResidentMB = double(usage.ru_maxrss) / 1024;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The pixel size of a TIFF file, read back with the program's own reader; false when unreadable.
bool TIFFSize(const fs::path& path, std::uint32_t& width, std::uint32_t& height) {
    try {
        auto adapter = std::make_shared<LumRasterFormatIOAdapter>(File::Open(UTF8String(path.string()), File::kRead));
        LumRasterFormat::IImageReader* reader = LumRasterFormat::TIFFReaderFactory(adapter.get());
        if (!reader) return false;
        width = reader->Width();
        height = reader->Height();
        LumRasterFormat::DisposeReaderWriter(reader);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool RunGMT(double& seconds, double& processor) {
    const fs::path place = Fresh("gmt");
    const std::string script = "cd " + Quoted(place.string()) + " && gmt begin map pdf,tif A,E600 && gmt grdimage " +
                               Quoted(TheInputs().georeferenced.string()) +
                               " -JW0/40c -Rd && gmt coast -Dl -W0.25p,black && gmt basemap -Bg30 && gmt end";
    const double start = Now(), processorStart = BenchTiming::ProcessorSeconds(RUSAGE_CHILDREN);
    const bool ok = RunQuietly(script);
    seconds = Now() - start;
    processor = BenchTiming::ProcessorSeconds(RUSAGE_CHILDREN) - processorStart;
    return ok && fs::exists(place / "map.pdf") && fs::exists(place / "map.tif");
}

void PublicationWorldMap(benchmark::State& state) {
    if (!TheInputs().missing.empty()) {
        state.SkipWithError(TheInputs().missing.c_str());
        return;
    }
    const char* baseline = std::getenv("LUM_BENCH_BASELINE");
    for (auto _ : state) {
        OursRound ours, before;
        std::string error;
        if (baseline != nullptr && !RunOurs(baseline, "before", before, error)) {
            state.SkipWithError(("the baseline failed: " + error).c_str());
            return;
        }
        if (!RunOurs(gSelf, "ours", ours, error)) {
            state.SkipWithError(("ours failed: " + error).c_str());
            return;
        }
        double gmt = 0, gmtProcessor = 0;
        if (!RunGMT(gmt, gmtProcessor)) {
            state.SkipWithError("GMT failed");
            return;
        }
        state.SetIterationTime(ours.seconds);
        state.counters["ours_s"] = ours.seconds;
        state.counters["gmt_s"] = gmt;
        state.counters["speed_vs_gmt"] = gmt / ours.seconds;
        state.counters["ours_cpu_s"] = ours.processor;
        state.counters["gmt_cpu_s"] = gmtProcessor;
        state.counters["draw_s"] = ours.draw;
        state.counters["export_s"] = ours.exportSeconds;
        if (baseline != nullptr) {
            state.counters["before_s"] = before.seconds;
            state.counters["before_cpu_s"] = before.processor;
            state.counters["speed_vs_before"] = before.seconds / ours.seconds;
        }
    }
}

// GMT's publication map in a fresh folder `name`: the map `inches` wide, its TIFF at `dpi`.
bool RunGMTAt(const char* name, double inches, int dpi, Cost& cost, std::uint32_t& width, std::uint32_t& height) {
    const fs::path place = Fresh(name);
    char size[64];
    std::snprintf(size, sizeof size, "-JW0/%.6fi", inches);
    const std::string script = "cd " + Quoted(place.string()) + " && gmt begin map pdf,tif A,E" + std::to_string(dpi) +
                               " && gmt grdimage " + Quoted(TheInputs().georeferenced.string()) + " " + size +
                               " -Rd && gmt coast -Dl -W0.25p,black && gmt basemap -Bg30 && gmt end";
    return RunMeasured(script, cost) && fs::exists(place / "map.pdf") && TIFFSize(place / "map.tif", width, height);
}

// Whether two files hold the same bytes.
bool SameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
    if (!first || !second) return false;
    return std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
}

// The map as a user makes it from the command line: the preferences set once in a home of the
// round's own (new maps at `dpi` showing the earth image and the coastline, with the graticule),
// then one run of the program's command-line form placing the map by script and exporting the
// PDF and the TIFF with the export dialog's proposals (the map's own resolution, RGB with alpha,
// no compression). Then GMT makes the map at the same TIFF size and resolution.
void CommandLineMap(benchmark::State& state) {
    if (!TheInputs().missing.empty()) {
        state.SkipWithError(TheInputs().missing.c_str());
        return;
    }
    const int dpi = static_cast<int>(state.range(0));
    const std::string tag = "cli-" + std::to_string(dpi);
    const char* baseline = std::getenv("LUM_BENCH_BASELINE_TESTMENU");
    for (auto _ : state) {
        const fs::path place = Fresh(tag.c_str());
        const fs::path home = place / "home";
        fs::create_directories(home);
        const std::string environment = "HOME=" + Quoted(home.string()) + " XDG_CONFIG_HOME=" +
                                        Quoted((home / "config").string()) + " XDG_DATA_HOME=" +
                                        Quoted((home / "data").string()) + " ";
        Cost ours, gmt;
        if (!RunMeasured(environment + Quoted(gSelf) + " --prepare " + Quoted(TheInputs().shoreline.string()) + " " +
                             std::to_string(dpi),
                         ours)) {
            state.SkipWithError("the preferences could not be saved");
            return;
        }
        const auto commandOf = [&](const std::string& program, const fs::path& folder) {
            return environment + Quoted(program) + " --script " + Quoted(LUM_PUBLICATION_FOLDER "/publication-map.lua") +
                   " --export " + Quoted((folder / "map.pdf").string()) + " --export " + Quoted((folder / "map.tif").string());
        };
        // Another build's program first, from the same preferences, into a folder of its own.
        Cost before;
        const fs::path beforePlace = place / "before";
        if (baseline != nullptr) {
            fs::create_directories(beforePlace);
            if (!RunMeasured(commandOf(baseline, beforePlace), before) || !fs::exists(beforePlace / "map.tif")) {
                state.SkipWithError(("the baseline failed: " + commandOf(baseline, beforePlace)).c_str());
                return;
            }
        }
        const std::string command = commandOf(LUM_TESTMENU, place);
        std::uint32_t width = 0, height = 0, gmtWidth = 0, gmtHeight = 0;
        if (!RunMeasured(command, ours) || !fs::exists(place / "map.pdf") || !TIFFSize(place / "map.tif", width, height)) {
            state.SkipWithError(("the command line failed: " + command).c_str());
            return;
        }
        if (baseline != nullptr) {
            state.counters["before_s"] = before.seconds;
            state.counters["before_cpu_s"] = before.processor;
            state.counters["before_rss_MB"] = before.maxResidentMB;
            state.counters["speed_vs_before"] = before.seconds / ours.seconds;
            state.counters["tif_same_as_before"] = SameBytes(beforePlace / "map.tif", place / "map.tif") ? 1 : 0;
        }
        if (!RunGMTAt((tag + "-gmt").c_str(), double(width) / dpi, dpi, gmt, gmtWidth, gmtHeight)) {
            state.SkipWithError("GMT failed");
            return;
        }
        state.SetIterationTime(ours.seconds);
        state.counters["ours_s"] = ours.seconds;
        state.counters["gmt_s"] = gmt.seconds;
        state.counters["speed_vs_gmt"] = gmt.seconds / ours.seconds;
        state.counters["ours_cpu_s"] = ours.processor;
        state.counters["gmt_cpu_s"] = gmt.processor;
        state.counters["cpu_vs_gmt"] = gmt.processor / ours.processor;
        state.counters["ours_rss_MB"] = ours.maxResidentMB;
        state.counters["gmt_rss_MB"] = gmt.maxResidentMB;
        state.counters["tif_w"] = width;
        state.counters["tif_h"] = height;
        state.counters["gmt_tif_w"] = gmtWidth;
        state.counters["gmt_tif_h"] = gmtHeight;
    }
}

int Rounds() {
    const char* text = std::getenv("LUM_BENCH_ROUNDS");
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 5;
}

}  // namespace

BENCHMARK(PublicationWorldMap)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Repetitions(Rounds());
BENCHMARK(CommandLineMap)
    ->ArgName("dpi")
    ->Arg(150)
    ->Arg(300)
    ->Arg(600)
    ->Arg(1200)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(Rounds());

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return RunChild(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--prepare") == 0) return PrepareHome(argv[2], std::atof(argv[3]));
    char resolved[4096];
    const ssize_t n = ::readlink("/proc/self/exe", resolved, sizeof resolved - 1);
    gSelf = n > 0 ? std::string(resolved, std::size_t(n)) : std::string(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
