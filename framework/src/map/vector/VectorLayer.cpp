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
#include <cmath>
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

    SegmentMap segments;
    std::vector<VectorPointFeature> points;
    const Path unspecified = Path::Intern(UTF8String("Coverage/Unspecified"));
    std::vector<DBSegment> record;
    for (;;) {
        Path coverage = unspecified;
        record.clear();
        int count = 0;
        int status;
        try {
            status = source->Next(record, count, coverage);
        } catch (const VectorDatabaseReader::Error& error) {
            warnings.emplace_back(UTF8String("Error in database " + path.s), UTF8String(error.what()));
            break;
        }
        if (status == NextSegment::kEndOfData) break;
        if (record.size() >= 2 && status == NextSegment::kSegment) {
            auto line = std::make_shared<SegmentPoints>();
            line->reserve(record.size());
            for (const DBSegment& element : record) line->push_back(element.fPoint);
            segments.emplace(coverage, std::move(line));
        } else if (record.size() == 1) {
            points.push_back({coverage, record.front().fPoint});
        }
        CheckCancelled();
    }
    if (SpecialSettings::CleanVectorDatabases()) CleanVectorSegments(segments);

    VectorCoverageStyle style(port, *map.fLineStyles);
    const std::int32_t kind = map.fGeneralizationKind;
    const double level = map.fGeneralizationLevel;
    const double fitTolerance = kind != kNoGeneralization ? 0.25 : level;
    // The segments in drawing order, each marked with whether its coverage draws, as the style's
    // selection below will find it (a coverage equal to the drawing one keeps its group).
    std::vector<SegmentMap::const_iterator> ordered;
    std::vector<char> draws;
    ordered.reserve(segments.size());
    draws.reserve(segments.size());
    {
        bool open = false;
        Path openCoverage;
        for (auto it = segments.cbegin(); it != segments.cend(); ++it) {
            if (!(open && it->first == openCoverage)) {
                open = map.fLineStyles->Resolve(it->first).Draws();
                openCoverage = it->first;
            }
            ordered.push_back(it);
            draws.push_back(open);
        }
    }
    // The segments are projected, subdivided, thinned (and fitted) on the worker pool in runs of
    // consecutive segments of about kRunPoints points, each segment's points projected where it
    // is walked (one job, the pixels still in the cache), then stroked here in their order: the
    // recording is the one made segment by segment.
    struct Drawn {
        bool made = false;
        Render::Polylines polylines;
        std::vector<std::vector<Bezier::Segment>> chains;
    };
    const auto fit = [&](Render::Polylines polylines, Drawn& drawn) {
        drawn.polylines = std::move(polylines);
        if (map.fConvertToBezier) drawn.chains = Render::FitPolylines(drawn.polylines, fitTolerance);
        drawn.made = true;
    };
    constexpr std::size_t kRunPoints = 4096;
    // Runs of consecutive drawn segments of at most kRunPoints points (a longer segment is a run of
    // its own), handed out longest first: the run of the longest segment (a continent's coast,
    // a sixth of a world coastline) decides when the pool is done, so it starts first and the
    // short runs fill in around it.
    struct Run {
        std::size_t first, last, points;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        if (!draws[i]) continue;
        const std::size_t points = ordered[i]->second->size();
        if (runs.empty() || runs.back().points + points > kRunPoints)
            runs.push_back({i, i + 1, points});
        else
            runs.back() = {runs.back().first, i + 1, runs.back().points + points};
    }
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.points > b.points; });
    std::vector<Drawn> drawn(ordered.size());
    RunIndexedTasks(runs.size(), [&](std::size_t k) {
        // A clipper belongs to one thread: each run has its own.
        const Render::Clipper clipper(*projection, *map.fRangeMap, map.fMatrix, true);
        for (std::size_t i = runs[k].first; i < runs[k].last; ++i)
            if (draws[i]) fit(Render::ProjectVectorSegment(*ordered[i]->second, clipper, kind, level), drawn[i]);
    });
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        if (style.Select(ordered[i]->first)) {
            if (!drawn[i].made) fit(Render::ProjectVectorSegment(*ordered[i]->second, lineClipper, kind, level), drawn[i]);
            if (map.fConvertToBezier)
                for (const std::vector<Bezier::Segment>& chain : drawn[i].chains) Render::StrokeBezierChain(port, chain, display);
            else
                Render::DrawPolylines(port, drawn[i].polylines, display);
        }
        drawn[i] = Drawn{};
        CheckCancelled();
    }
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
