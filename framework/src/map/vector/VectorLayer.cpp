#include "map/vector/VectorLayer.h"

#include "map/layers/LayerCoordinates.h"
#include "map/vector/SegmentCleaning.h"
#include "map/vector/VectorClipper.h"
#include "map/vector/VectorSegments.h"

#include "boundaries/datumshift/DatumShift.h"
#include "document/threadrendered/RecordedArt.h"
#include "earth/Datum.h"
#include "evaluation/full/FullProjection.h"
#include "graphics/displaylist/AnchoredDisplayList.h"
#include "graphics/linestyles/LineStyles.h"
#include "mapdata/reader/VectorDatabaseReader.h"
#include "reprojection/rangemap/IRangeMap.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/settings/SpecialSettings.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/IndexedTasks.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace VectorLayer {

namespace {

// The control-point distance of a cubic quarter circle of radius 1.
constexpr double kQuarterCircleKappa = 0.5522847498307935;

// The style of the coverage being drawn: one transparency group per run of equal coverages.
class VectorCoverageStyle {
public:
    VectorCoverageStyle(IGraphicsPort& port, const LineStyles& styles) : fPort(port), fStyles(styles) {}

    // Whether `coverage` draws; its style is then on the port. A coverage equal (without case) to
    // the one whose group is open keeps that group.
    bool Select(const Path& coverage) {
        if (fGuard && coverage == fCoverage) return true;
        fGuard.reset();
        fStyle = fStyles.Resolve(coverage);
        fGuard = fStyle.ApplyScoped(fPort);
        fCoverage = coverage;
        return fGuard != nullptr;
    }
    double LineWidth() const { return fStyle.GetWidth(); }
    void Release() { fGuard.reset(); }

private:
    IGraphicsPort& fPort;
    const LineStyles& fStyles;
    std::shared_ptr<ScopedTransparencyGroup> fGuard;
    Path fCoverage;
    LineStyle fStyle;
};

// A closed disc of radius r about (x, y), as four cubic quarters, filled.
void FillPointDisc(IGraphicsPort& port, double x, double y, double r) {
    const double k = r * kQuarterCircleKappa;
    port.move_to(x + r, y);
    port.curve_to(x + r, y + k, x + k, y + r, x, y + r);
    port.curve_to(x - k, y + r, x - r, y + k, x - r, y);
    port.curve_to(x - r, y - k, x - k, y - r, x, y - r);
    port.curve_to(x + k, y - r, x + r, y - k, x + r, y);
    port.fill();
}

// The projection a database is drawn through: the map's own, or over it one that first shifts
// the database's datum onto the map's.
std::shared_ptr<const IFullProjection> DatabaseProjection(const DatabaseAttr::Class& database,
                                                     const MapPageItemChurnDescriptor::Class& map) {
    if (!database.fDatum || !map.fDatum || !database.fDatum->NotEquals(*map.fDatum)) return map.fFullProjection;
    auto shifted = FullProjection::Create(map.fFullProjection, map.fDatum);
    shifted->SetPreTransform(DatumShift::Make(*database.fDatum, *map.fDatum));
    shifted->SetInversePreTransform(DatumShift::Make(*map.fDatum, *database.fDatum));
    return shifted;
}

struct VectorPointFeature {
    Path coverage;
    PackedSpherical point;
};

// One database's drawing: its segments and point features as read, then its segments cleaned
// and drawn, then its points.
//
// Cleaning never changes a closed ring (its ends are each other's; see CleanCoverageGroup), so
// rings are drawn while the other segments are cleaned; those are drawn once it is done (the
// segments it empties are left where they are and draw nothing). The segments are projected,
// subdivided, thinned (and fitted) on the worker pool in tasks of about kRunPoints points: runs
// of consecutive drawn segments, or pieces of a longer segment (a continent's coast is a sixth of
// a world coastline), so that no one task holds the pool up. The pieces of a segment share their
// ends; the one finished last joins and thins them.
//
// Each segment is stroked in its order as soon as it and those before it are made, by the task
// that finds it so (the recording is the one made segment by segment, while the pool still
// works); the tasks hand out in that order. One thread strokes at a time: a task finding another
// at it leaves its segments to that one, which looks again once it stops. What is left when the
// pool is done is stroked by the calling thread. The flags are sequentially consistent, so that
// the stopping thread sees a segment made while it held the stroking, and a segment cleaned.
class DatabaseDrawing {
public:
    DatabaseDrawing(IGraphicsPort& port, const MapPageItemChurnDescriptor::Class& map, const GraphicsMatrix& display,
                    const IFullProjection& projection)
        : fMap(map),
          fPort(port),
          fDisplay(display),
          fProjection(projection),
          // Lines are drawn with the projection's range test (the user boundary) on, asked per
          // point rather than switched on the shared projection (each worker's run has a clipper
          // of its own); point features use the projection's flag.
          fLineClipper(projection, *map.fRangeMap, map.fMatrix, true),
          fPointClipper(projection, *map.fRangeMap, map.fMatrix, false),
          fStyle(port, *map.fLineStyles),
          fKind(map.fGeneralizationKind),
          fLevel(map.fGeneralizationLevel),
          fFitTolerance(fKind != kNoGeneralization ? 0.25 : fLevel) {}

    // Reads every segment and point feature of `source` (the database at `path`). A read error of
    // the database's own format ends the reading with a warning; what was read before it stays.
    void Read(NextSegment& source, Warnings& warnings, const UTF8String& path);
    // Cleans (unless the special setting says not to) and strokes the segments read.
    void DrawSegments();
    // Fills the point features read, each with its coverage's style.
    void DrawPoints();

private:
    // A task of the pool: a run of whole segments, or one piece of a long segment.
    struct Task {
        std::size_t first, last;  // the run's segments, or the piece's segment alone
        std::size_t piece;        // the piece's index in its segment, kWhole for a run
        std::size_t points;
    };
    static constexpr std::size_t kRunPoints = 2048;
    static constexpr std::size_t kWhole = static_cast<std::size_t>(-1);
    // A segment made (projected, thinned, fitted) and waiting for its stroke.
    struct Drawn {
        Render::Polylines polylines;
        std::vector<std::vector<Bezier::Segment>> chains;
    };

    // Marks each segment, in drawing order, with whether its coverage draws, as the style's
    // selection will find it (a coverage equal to the drawing one keeps its group; styles are
    // found without case, so cleaning, which keeps coverages, leaves this as it is), and with
    // whether cleaning leaves it alone.
    void MarkSegments(bool clean);
    // The tasks of the segments that draw and are settled, or (after cleaning) the others.
    std::vector<Task> Plan(bool settledOnes);
    // Task k of `tasks`, on any thread; it strokes whatever it finds ready after.
    void Run(const std::vector<Task>& tasks, std::size_t k);
    // Cleaning, on the calling thread while the rings' tasks run; then the cleaned segments' tasks.
    void CleanAndRunTheRest();
    void Fit(std::size_t i, Render::Polylines polylines);
    bool Ready(std::size_t i) const;
    void Stroke(std::size_t i);
    void StrokeMade();

    const MapPageItemChurnDescriptor::Class& fMap;
    IGraphicsPort& fPort;
    const GraphicsMatrix& fDisplay;
    const IFullProjection& fProjection;
    const Render::Clipper fLineClipper;
    const Render::Clipper fPointClipper;
    VectorCoverageStyle fStyle;
    const std::int32_t fKind;
    const double fLevel;
    const double fFitTolerance;

    // Every segment is read straight onto the end of one buffer; one that is not kept is taken
    // off it again.
    SegmentSet fSegments;
    std::vector<VectorPointFeature> fPoints;

    std::size_t fCount = 0;
    std::vector<char> fDraws;
    std::vector<char> fSettled;
    std::atomic<bool> fCleaned{false};
    std::vector<std::vector<Render::SegmentPiece>> fPieces;
    std::unique_ptr<std::atomic<std::size_t>[]> fPiecesLeft;
    std::vector<Drawn> fDrawn;
    std::unique_ptr<std::atomic<bool>[]> fMade;
    std::atomic<bool> fStroking{false};
    std::atomic<std::size_t> fStroked{0};  // the segments before it are stroked
};

void DatabaseDrawing::Read(NextSegment& source, Warnings& warnings, const UTF8String& path) {
    const Path unspecified = Path::Intern(UTF8String("Coverage/Unspecified"));
    std::vector<PackedSpherical>& buffer = fSegments.Buffer();
    for (;;) {
        Path coverage = unspecified;
        const std::size_t first = buffer.size();
        int status;
        try {
            status = source.NextPoints(buffer, coverage);
        } catch (const VectorDatabaseReader::Error& error) {
            buffer.resize(first);
            warnings.emplace_back(UTF8String("Error in database " + path.s), UTF8String(error.what()));
            break;
        }
        if (status == NextSegment::kEndOfData) {
            buffer.resize(first);
            break;
        }
        const std::size_t size = buffer.size() - first;
        if (size >= 2 && status == NextSegment::kSegment) {
            fSegments.Keep(coverage, first);
        } else {
            if (size == 1) fPoints.push_back({coverage, buffer[first]});
            buffer.resize(first);
        }
        CheckCancelled();
    }
    fSegments.SortByCoverage();
}

void DatabaseDrawing::MarkSegments(bool clean) {
    fCount = fSegments.Count();
    fDraws.reserve(fCount);
    bool open = false;
    Path openCoverage;
    for (std::size_t i = 0; i < fCount; ++i) {
        if (!(open && fSegments.Coverage(i) == openCoverage)) {
            open = fMap.fLineStyles->Resolve(fSegments.Coverage(i)).Draws();
            openCoverage = fSegments.Coverage(i);
        }
        fDraws.push_back(open);
    }
    fSettled.resize(fCount);
    for (std::size_t i = 0; i < fCount; ++i) fSettled[i] = !clean || SegmentSet::IsClosedRing(fSegments.Points(i));
}

std::vector<DatabaseDrawing::Task> DatabaseDrawing::Plan(bool settledOnes) {
    const auto pieceCount = [](std::size_t points) { return (points - 2) / kRunPoints + 1; };
    std::vector<Task> tasks;
    for (std::size_t i = 0; i < fCount; ++i) {
        if (!fDraws[i] || static_cast<bool>(fSettled[i]) != settledOnes) continue;
        const std::size_t points = fSegments.Points(i).size();
        if (points == 0) continue;
        if (points > kRunPoints) {
            fPieces[i].resize(pieceCount(points));
            fPiecesLeft[i].store(fPieces[i].size(), std::memory_order_relaxed);
            for (std::size_t j = 0; j < fPieces[i].size(); ++j) tasks.push_back({i, i + 1, j, points / fPieces[i].size()});
        } else if (tasks.empty() || tasks.back().piece != kWhole || tasks.back().points + points > kRunPoints) {
            tasks.push_back({i, i + 1, kWhole, points});
        } else {
            tasks.back().last = i + 1;
            tasks.back().points += points;
        }
    }
    return tasks;
}

void DatabaseDrawing::Fit(std::size_t i, Render::Polylines polylines) {
    fDrawn[i].polylines = std::move(polylines);
    if (fMap.fConvertToBezier) fDrawn[i].chains = Render::FitPolylines(fDrawn[i].polylines, fFitTolerance);
    fMade[i].store(true);
}

void DatabaseDrawing::Stroke(std::size_t i) {
    if (fSegments.Points(i).empty()) return;
    if (fStyle.Select(fSegments.Coverage(i))) {
        if (!fMade[i].load()) Fit(i, Render::ProjectVectorSegment(fSegments.Points(i), fLineClipper, fKind, fLevel));
        if (fMap.fConvertToBezier)
            for (const std::vector<Bezier::Segment>& chain : fDrawn[i].chains) Render::StrokeBezierChain(fPort, chain, fDisplay);
        else
            Render::DrawPolylines(fPort, fDrawn[i].polylines, fDisplay);
    }
    fDrawn[i] = Drawn{};
    CheckCancelled();
}

bool DatabaseDrawing::Ready(std::size_t i) const {
    if (i >= fCount || !(fSettled[i] || fCleaned.load())) return false;
    return !fDraws[i] || fMade[i].load() || (!fSettled[i] && fSegments.Points(i).empty());
}

void DatabaseDrawing::StrokeMade() {
    for (;;) {
        if (fStroking.exchange(true)) return;
        {
            struct Release {
                std::atomic<bool>& flag;
                ~Release() { flag.store(false); }
            } release{fStroking};
            for (std::size_t i = fStroked.load(); Ready(i); i = fStroked.load()) {
                Stroke(i);
                fStroked.store(i + 1);
            }
        }
        if (!Ready(fStroked.load())) return;
    }
}

void DatabaseDrawing::Run(const std::vector<Task>& tasks, std::size_t k) {
    // A clipper belongs to one thread: each task has its own.
    const Render::Clipper clipper(fProjection, *fMap.fRangeMap, fMap.fMatrix, true);
    const SegmentSet& segments = fSegments;
    const Task& task = tasks[k];
    if (task.piece == kWhole) {
        for (std::size_t i = task.first; i < task.last; ++i)
            if (fDraws[i] && fSettled[i] == fSettled[task.first] && !segments.Points(i).empty())
                Fit(i, Render::ProjectVectorSegment(segments.Points(i), clipper, fKind, fLevel));
    } else {
        // Piece j of n takes the steps from point j (size - 1) / n to point (j + 1) (size - 1) / n.
        const std::span<const PackedSpherical> line = segments.Points(task.first);
        const std::size_t i = task.first, steps = line.size() - 1, n = fPieces[i].size();
        const std::size_t from = task.piece * steps / n, to = (task.piece + 1) * steps / n;
        fPieces[i][task.piece] = Render::ProjectSegmentPiece(line.subspan(from, to - from + 1), clipper);
        if (fPiecesLeft[i].fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        Fit(i, Render::ThinSegmentPieces(fPieces[i], fKind, fLevel));
        fPieces[i] = {};
    }
    StrokeMade();
}

void DatabaseDrawing::CleanAndRunTheRest() {
    if (fCleaned.load()) return;
    CleanCoverageGroups(fSegments);
    fCleaned.store(true);
    const std::vector<Task> cleanedTasks = Plan(false);
    RunIndexedTasks(cleanedTasks.size(), [&](std::size_t k) { Run(cleanedTasks, k); });
    // The rings' tasks may have finished during the cleaning, leaving their strokes here.
    StrokeMade();
}

void DatabaseDrawing::DrawSegments() {
    const bool clean = SpecialSettings::CleanVectorDatabases();
    MarkSegments(clean);
    fCleaned.store(!clean);
    fPieces.resize(fCount);
    fPiecesLeft.reset(new std::atomic<std::size_t>[fCount]);
    fDrawn.resize(fCount);
    fMade.reset(new std::atomic<bool>[fCount]());
    const std::vector<Task> settledTasks = Plan(true);
    RunIndexedTasks(
        settledTasks.size(), [&](std::size_t k) { Run(settledTasks, k); }, [&] { CleanAndRunTheRest(); });
    for (std::size_t i = fStroked.load(); i < fCount; ++i) Stroke(i);
}

void DatabaseDrawing::DrawPoints() {
    for (const VectorPointFeature& feature : fPoints) {
        if (fStyle.Select(feature.coverage)) {
            const Vector2 at = fPointClipper.Forward(PackedSpherical::Unpack(feature.point)) * fDisplay;
            if (!std::isnan(at.x) && !std::isnan(at.y)) FillPointDisc(fPort, at.x, at.y, fStyle.LineWidth() / 2);
        }
        CheckCancelled();
    }
    fStyle.Release();
}

void DrawVectorDatabase(IGraphicsPort& port, Warnings& warnings, const DatabaseAttr::Class& database,
                        const MapPageItemChurnDescriptor::Class& map, const GraphicsMatrix& display) {
    UTF8String path;
    if (!database.fLink.Resolve(&path))
        throw Formatting::Exception(UTF8String("Database not available: ^1"), database.fLink.NameWithoutPath());
    VectorDatabaseReader reader(path);
    if (reader.fFormat == VectorDatabaseReader::kUnrecognized) return;
    const std::shared_ptr<const IFullProjection> projection = DatabaseProjection(database, map);
    DatabaseDrawing drawing(port, map, display, *projection);
    NextSegment* source = reader.GetSegmentSource(database.fCoverage);
    if (!source) return;
    CheckCancelled();
    drawing.Read(*source, warnings, path);
    drawing.DrawSegments();
    drawing.DrawPoints();
}

}  // namespace

std::shared_ptr<AnchoredDisplayList> DrawVectorLayer(Warnings& warnings, const MapPageItemChurnDescriptor::Class& map) {
    const GraphicsMatrix display = Render::DisplayMatrix(*map.fRangeMap, map.fResolution);
    const std::vector<DatabaseAttr::Class> databases = map.fDatabases;
    auto list = RecordedArt::Record([&](const std::shared_ptr<IGraphicsPort>& port) {
        for (const DatabaseAttr::Class& database : databases) {
            if (!database.fActive || database.fKind != DatabaseAttr::kVectorDatabase) continue;
            DrawVectorDatabase(*port, warnings, database, map, display);
        }
    });
    return Render::AnchorLayer(std::move(list), *map.fRangeMap, map.fResolution);
}

}  // namespace VectorLayer
