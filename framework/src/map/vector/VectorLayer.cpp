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

void DrawVectorDatabase(IGraphicsPort& port, Warnings& warnings, const DatabaseAttr::Class& database,
                  const MapPageItemChurnDescriptor::Class& map, const GraphicsMatrix& display) {
    UTF8String path;
    if (!database.fLink.Resolve(&path))
        throw Formatting::Exception(UTF8String("Database not available: ^1"), database.fLink.NameWithoutPath());
    VectorDatabaseReader reader(path);
    if (reader.fFormat == VectorDatabaseReader::kUnrecognized) return;
    const std::shared_ptr<const IFullProjection> projection = DatabaseProjection(database, map);
    // Lines are drawn with the projection's range test (the user boundary) on, asked per point
    // rather than switched on the shared projection (each worker's run has a clipper of its own);
    // point features use the projection's flag.
    const Render::Clipper lineClipper(*projection, *map.fRangeMap, map.fMatrix, true);
    const Render::Clipper pointClipper(*projection, *map.fRangeMap, map.fMatrix, false);
    NextSegment* source = reader.GetSegmentSource(database.fCoverage);
    if (!source) return;
    CheckCancelled();

    // Every segment is read straight onto the end of one buffer; one that is not kept is taken
    // off it again.
    SegmentSet segments;
    std::vector<VectorPointFeature> points;
    const Path unspecified = Path::Intern(UTF8String("Coverage/Unspecified"));
    std::vector<PackedSpherical>& buffer = segments.Buffer();
    for (;;) {
        Path coverage = unspecified;
        const std::size_t first = buffer.size();
        int status;
        try {
            status = source->NextPoints(buffer, coverage);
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
            segments.Keep(coverage, first);
        } else {
            if (size == 1) points.push_back({coverage, buffer[first]});
            buffer.resize(first);
        }
        CheckCancelled();
    }
    segments.SortByCoverage();
    const bool clean = SpecialSettings::CleanVectorDatabases();

    VectorCoverageStyle style(port, *map.fLineStyles);
    const std::int32_t kind = map.fGeneralizationKind;
    const double level = map.fGeneralizationLevel;
    const double fitTolerance = kind != kNoGeneralization ? 0.25 : level;
    // Each segment, in drawing order, marked with whether its coverage draws, as the style's
    // selection below will find it (a coverage equal to the drawing one keeps its group; styles
    // are found without case, so cleaning, which keeps coverages, leaves this as it is).
    const std::size_t count = segments.Count();
    std::vector<char> draws;
    draws.reserve(count);
    {
        bool open = false;
        Path openCoverage;
        for (std::size_t i = 0; i < count; ++i) {
            if (!(open && segments.Coverage(i) == openCoverage)) {
                open = map.fLineStyles->Resolve(segments.Coverage(i)).Draws();
                openCoverage = segments.Coverage(i);
            }
            draws.push_back(open);
        }
    }
    // Cleaning never changes a closed ring (its ends are each other's; see CleanCoverageGroup), so
    // rings are drawn while the other segments are cleaned; those are drawn once it is done (the
    // segments it empties are left where they are and draw nothing).
    std::vector<char> settled(count);
    for (std::size_t i = 0; i < count; ++i) settled[i] = !clean || SegmentSet::IsClosedRing(segments.Points(i));
    std::atomic<bool> cleaned{!clean};
    // The segments are projected, subdivided, thinned (and fitted) on the worker pool in tasks of
    // about kRunPoints points: runs of consecutive drawn segments, or pieces of a longer segment (a
    // continent's coast is a sixth of a world coastline), so that no one task holds the pool up.
    // The pieces of a segment share their ends; the one finished last joins and thins them.
    constexpr std::size_t kRunPoints = 2048;
    struct Task {
        std::size_t first, last;  // the run's segments, or the piece's segment alone
        std::size_t piece;        // the piece's index in its segment, kWhole for a run
        std::size_t points;
    };
    constexpr std::size_t kWhole = static_cast<std::size_t>(-1);
    std::vector<std::vector<Render::SegmentPiece>> pieces(count);
    const std::unique_ptr<std::atomic<std::size_t>[]> piecesLeft(new std::atomic<std::size_t>[count]);
    const auto pieceCount = [](std::size_t points) { return (points - 2) / kRunPoints + 1; };
    // The tasks of the segments that draw and are settled, or (after cleaning) the others.
    const auto plan = [&](bool settledOnes) {
        std::vector<Task> tasks;
        for (std::size_t i = 0; i < count; ++i) {
            if (!draws[i] || static_cast<bool>(settled[i]) != settledOnes) continue;
            const std::size_t points = segments.Points(i).size();
            if (points == 0) continue;
            if (points > kRunPoints) {
                pieces[i].resize(pieceCount(points));
                piecesLeft[i].store(pieces[i].size(), std::memory_order_relaxed);
                for (std::size_t j = 0; j < pieces[i].size(); ++j) tasks.push_back({i, i + 1, j, points / pieces[i].size()});
            } else if (tasks.empty() || tasks.back().piece != kWhole || tasks.back().points + points > kRunPoints) {
                tasks.push_back({i, i + 1, kWhole, points});
            } else {
                tasks.back().last = i + 1;
                tasks.back().points += points;
            }
        }
        return tasks;
    };

    // Each segment is stroked in its order as soon as it and those before it are made, by the task
    // that finds it so (the recording is the one made segment by segment, while the pool still
    // works); the tasks hand out in that order. One thread strokes at a time: a task finding
    // another at it leaves its segments to that one, which looks again once it stops. What is left
    // when the pool is done is stroked here. The flags are sequentially consistent, so that the
    // stopping thread sees a segment made while it held the stroking, and a segment cleaned.
    struct Drawn {
        Render::Polylines polylines;
        std::vector<std::vector<Bezier::Segment>> chains;
    };
    std::vector<Drawn> drawn(count);
    const std::unique_ptr<std::atomic<bool>[]> made(new std::atomic<bool>[count]());
    const auto fit = [&](std::size_t i, Render::Polylines polylines) {
        drawn[i].polylines = std::move(polylines);
        if (map.fConvertToBezier) drawn[i].chains = Render::FitPolylines(drawn[i].polylines, fitTolerance);
        made[i].store(true);
    };
    const auto stroke = [&](std::size_t i) {
        if (segments.Points(i).empty()) return;
        if (style.Select(segments.Coverage(i))) {
            if (!made[i].load()) fit(i, Render::ProjectVectorSegment(segments.Points(i), lineClipper, kind, level));
            if (map.fConvertToBezier)
                for (const std::vector<Bezier::Segment>& chain : drawn[i].chains) Render::StrokeBezierChain(port, chain, display);
            else
                Render::DrawPolylines(port, drawn[i].polylines, display);
        }
        drawn[i] = Drawn{};
        CheckCancelled();
    };
    std::atomic<bool> stroking{false};
    std::atomic<std::size_t> stroked{0};  // the segments before it are stroked
    const auto ready = [&](std::size_t i) {
        if (i >= count || !(settled[i] || cleaned.load())) return false;
        return !draws[i] || made[i].load() || (!settled[i] && segments.Points(i).empty());
    };
    const auto strokeMade = [&] {
        for (;;) {
            if (stroking.exchange(true)) return;
            {
                struct Release {
                    std::atomic<bool>& flag;
                    ~Release() { flag.store(false); }
                } release{stroking};
                for (std::size_t i = stroked.load(); ready(i); i = stroked.load()) {
                    stroke(i);
                    stroked.store(i + 1);
                }
            }
            if (!ready(stroked.load())) return;
        }
    };
    const auto run = [&](const std::vector<Task>& tasks, std::size_t k) {
        // A clipper belongs to one thread: each task has its own.
        const Render::Clipper clipper(*projection, *map.fRangeMap, map.fMatrix, true);
        const Task& task = tasks[k];
        if (task.piece == kWhole) {
            for (std::size_t i = task.first; i < task.last; ++i)
                if (draws[i] && settled[i] == settled[task.first] && !std::as_const(segments).Points(i).empty())
                    fit(i, Render::ProjectVectorSegment(std::as_const(segments).Points(i), clipper, kind, level));
        } else {
            // Piece j of n takes the steps from point j (size - 1) / n to point (j + 1) (size - 1) / n.
            const std::span<const PackedSpherical> line = std::as_const(segments).Points(task.first);
            const std::size_t i = task.first, steps = line.size() - 1, n = pieces[i].size();
            const std::size_t from = task.piece * steps / n, to = (task.piece + 1) * steps / n;
            pieces[i][task.piece] = Render::ProjectSegmentPiece(line.subspan(from, to - from + 1), clipper);
            if (piecesLeft[i].fetch_sub(1, std::memory_order_acq_rel) != 1) return;
            fit(i, Render::ThinSegmentPieces(pieces[i], kind, level));
            pieces[i] = {};
        }
        strokeMade();
    };
    const std::vector<Task> settledTasks = plan(true);
    RunIndexedTasks(
        settledTasks.size(), [&](std::size_t k) { run(settledTasks, k); },
        [&] {
            if (cleaned.load()) return;
            CleanCoverageGroups(segments);
            cleaned.store(true);
            const std::vector<Task> cleanedTasks = plan(false);
            RunIndexedTasks(cleanedTasks.size(), [&](std::size_t k) { run(cleanedTasks, k); });
            // The rings' tasks may have finished during the cleaning, leaving their strokes here.
            strokeMade();
        });
    for (std::size_t i = stroked.load(); i < count; ++i) stroke(i);
    for (const VectorPointFeature& feature : points) {
        if (style.Select(feature.coverage)) {
            const Vector2 at = pointClipper.Forward(PackedSpherical::Unpack(feature.point)) * display;
            if (!std::isnan(at.x) && !std::isnan(at.y)) FillPointDisc(port, at.x, at.y, style.LineWidth() / 2);
        }
        CheckCancelled();
    }
    style.Release();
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
