/*
 * Decides which layer images survive a change of settings by comparing two records from the widest
 * condition to the narrowest. FindReusableLayers first asks SameGeometry, where one difference
 * rules out all three layers, then judges the raster layer, then the pixel grid, and last the
 * vector and computed layers. Databases are compared group by group and line styles through a
 * predicate that picks the paths a layer uses. Nothing is kept between calls except a few interned
 * style paths, and neither record is changed.
 */
#include "map/pageitem/LayerReuse.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "earth/Datum.h"
#include "evaluation/interruption/IInterruption.h"
#include "graphics/linestyles/LineStyles.h"
#include "numerics/graticule/Graticule.h"
#include "projection/parameters/DistortionSpec.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/persist/PersistMemStream.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace MapLayerReuse {

namespace {

using Record = MapPageItemChurnDescriptor::Class;

// Both empty, or both set and `same` of the two objects.
template <class T, class Same>
bool BothOrNeither(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b, Same same) {
    // When either pointer is empty the answer is settled here, so `same` is called only with two
    // objects.
    if (!a || !b) return !a && !b;
    return same(*a, *b);
}

bool ScalesAgree(double a, double b) {
    // The tolerance is relative from 1 upwards and fixed below: scales near 2,000,000 may differ
    // by just under 0.2, scales below 1 by just under 1e-7. A NaN or infinite scale agrees with
    // nothing, not even itself, because the final comparison is then false.
    double magnitude = std::max(std::fabs(a), std::fabs(b));
    if (std::isnan(magnitude) || magnitude < 1) magnitude = 1;
    return std::fabs(a - b) < 1e-7 * magnitude;
}

bool SameVector(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }

bool SameGeometry(const Record& n, const Record& o) {
    if (!(n.fProjectionName == o.fProjectionName)) return false;
    const Matrix22& na = n.fAffineTransformation;
    const Matrix22& oa = o.fAffineTransformation;
    if (!SameVector(na[0], oa[0]) || !SameVector(na[1], oa[1])) return false;
    if (n.fHasUndistortedLocation != o.fHasUndistortedLocation) return false;
    // The coordinates count only when both records have the location; values left in records
    // without one are ignored.
    if (n.fHasUndistortedLocation &&
        !(n.fUndistortedLatitude == o.fUndistortedLatitude && n.fUndistortedLongitude == o.fUndistortedLongitude))
        return false;
    if (n.fTestMapVariant != o.fTestMapVariant) return false;
    if (!ScalesAgree(n.fScale, o.fScale)) return false;
    if (SerializedObjectsDiffer(n.fParameters.get(), o.fParameters.get())) return false;
    if (!BothOrNeither(n.fUserPathSpec, o.fUserPathSpec, [](const UserPathSpec& a, const UserPathSpec& b) { return a == b; }))
        return false;
    if (!BothOrNeither(n.fDatum, o.fDatum, [](const Datum& a, const Datum& b) { return !a.NotEquals(b); })) return false;
    if (n.fCenter.IsNotEqual(o.fCenter)) return false;
    if (!BothOrNeither(n.fCropping, o.fCropping, [](const PostProjectionCropping& a, const PostProjectionCropping& b) {
            const Rect2& ra = a.fCropRectangle;
            const Rect2& rb = b.fCropRectangle;
            return ra.x0 == rb.x0 && ra.y0 == rb.y0 && ra.x1 == rb.x1 && ra.y1 == rb.y1 &&
                   a.fConstrained == b.fConstrained && a.fWidthRatio == b.fWidthRatio;
        }))
        return false;
    if (!SameVector(n.fImageOrigin, o.fImageOrigin) || !SameVector(n.fExtentMin, o.fExtentMin) ||
        !SameVector(n.fExtentMax, o.fExtentMax) || n.fBoundaryPolicy != o.fBoundaryPolicy)
        return false;
    // A blend's component maps are part of its parameters; only the weight is compared here.
    if (!BothOrNeither(n.fBlendedProjection, o.fBlendedProjection, [&](const auto&, const auto&) {
            return n.fBlendFraction == o.fBlendFraction;
        }))
        return false;
    // On a sphere every auxiliary latitude is the latitude itself.
    if (n.fAuxiliaryLatitude != o.fAuxiliaryLatitude && n.fDatum && n.fDatum->IsEllipsoid()) return false;
    // Interruptions are matched by IsSameKind alone.
    return BothOrNeither(n.fInterruption, o.fInterruption,
                         [](const IInterruption::Base& a, const IInterruption::Base& b) { return a.IsSameKind(b); });
}

bool SameStyleList(const std::vector<std::pair<Path, LineStyle>>& a, const std::vector<std::pair<Path, LineStyle>>& b) {
    // Entries are compared pair by pair, so a path added, removed or restyled makes the lists
    // differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.first == y.first && x.second == y.second; });
}

// The table's own order is kept, which is what lets two filtered lists be compared position by
// position.
template <class Keep>
std::vector<std::pair<Path, LineStyle>> StylesWhere(const LineStyles& styles, Keep keep) {
    std::vector<std::pair<Path, LineStyle>> list;
    for (const auto& [path, style] : styles.GetEntries())
        if (keep(path)) list.emplace_back(path, style);
    return list;
}

bool IsCoverageStyle(const Path& path) {
    static const Path coverage = Path::Intern(UTF8String("Coverage"));
    return path.IsUnder(coverage);
}

// "Coverage" and "Coverage/City" are matched exactly, not as parents. A changed style at another
// path below "Coverage" therefore passes this filter unnoticed, and FindReusableLayers brings it
// in separately when there are metric lines.
bool IsComputedStyle(const Path& path) {
    static const Path map = Path::Intern(UTF8String("Map"));
    static const Path graticule = Path::Intern(UTF8String("Graticule"));
    static const Path metricLine = Path::Intern(UTF8String("Metric line"));
    static const Path coverage = Path::Intern(UTF8String("Coverage"));
    static const Path city = Path::Intern(UTF8String("Coverage/City"));
    return path.IsUnder(map) || path.IsUnder(graticule) || path.IsUnder(metricLine) || path == coverage || path == city;
}

template <class Keep>
bool SameStyles(const LineStyles& a, const LineStyles& b, Keep keep) {
    // The default style is compared whatever `keep` accepts, so changing it alone fails both the
    // coverage and the computed comparison.
    return a.GetDefault() == b.GetDefault() && SameStyleList(StylesWhere(a, keep), StylesWhere(b, keep));
}

// Empty tables (records not yet given styles) compare as equal to each other only.
template <class Keep>
bool SameStylesOf(const Record& n, const Record& o, Keep keep) {
    return BothOrNeither(n.fLineStyles, o.fLineStyles, [&](const LineStyles& a, const LineStyles& b) { return SameStyles(a, b, keep); });
}

bool GeneralizationAgrees(const Record& n, const Record& o) {
    if (n.fGeneralizationKind != o.fGeneralizationKind || n.fConvertToBezier != o.fConvertToBezier) return false;
    if (n.fGeneralizationLevel == o.fGeneralizationLevel) return true;
    // Levels may differ only when nothing is generalised and no Bezier conversion is asked for:
    // levels 1 and 5 then agree. The kinds and flags were found equal above, so the new record
    // speaks for both.
    return n.fGeneralizationKind == kNoGeneralization && !n.fConvertToBezier;
}

}  // namespace

bool SerializedObjectsDiffer(const IPersistable* a, const IPersistable* b) {
    // With at least one pointer empty, the pointers are unequal unless both are.
    if (!a || !b) return a != b;
    PersistMemIOBuffer first;
    PersistMemIOBuffer second;
    {
        PersistMemOStream out(first);
        a->WriteWithClassID(out);
    }
    {
        PersistMemOStream out(second);
        b->WriteWithClassID(out);
    }
    return !(first == second);
}

std::vector<DatabaseAttr::Class> SelectDatabasesOfKind(const std::vector<DatabaseAttr::Class>& databases,
                                                       DatabaseGroup group) {
    std::vector<DatabaseAttr::Class> selected;
    // List order is kept, so reordering within a group counts as a change while moving other
    // groups' entries does not: vector A, raster R, vector B and R, A, B both give A, B for the
    // vector group.
    for (const DatabaseAttr::Class& database : databases) {
        bool take = false;
        switch (group) {
            case DatabaseGroup::kVector: take = database.fKind == DatabaseAttr::kVectorDatabase; break;
            case DatabaseGroup::kRaster:
                take = database.fKind == DatabaseAttr::kRasterDatabase || database.fKind == DatabaseAttr::kRasterImage;
                break;
            case DatabaseGroup::kText: take = database.fKind == DatabaseAttr::kTextDatabase; break;
            case DatabaseGroup::kMetricLines: take = database.fKind == DatabaseAttr::kMetricLineDatabase; break;
        }
        if (take) selected.push_back(database);
    }
    return selected;
}

bool SameCoverageStyles(const LineStyles& a, const LineStyles& b) { return SameStyles(a, b, IsCoverageStyle); }

bool SameComputedStyles(const LineStyles& a, const LineStyles& b) { return SameStyles(a, b, IsComputedStyle); }

ReusableLayers FindReusableLayers(const Record& newRecord, const Record& oldRecord) {
    // All three flags start false, so each early return reports only what has been proved by then.
    ReusableLayers reuse;
    if (!SameGeometry(newRecord, oldRecord)) return reuse;

    const auto group = [](const Record& record, DatabaseGroup kind) { return SelectDatabasesOfKind(record.fDatabases, kind); };

    // The raster layer is judged before the pixel grid is looked at, so its image can stay valid
    // when the range size or resolution changes. A record kind other than the two named below
    // never reuses it, even when nothing differs.
    if (newRecord.fKind == oldRecord.fKind && newRecord.fRenderQuality == oldRecord.fRenderQuality &&
        group(newRecord, DatabaseGroup::kRaster) == group(oldRecord, DatabaseGroup::kRaster)) {
        if (newRecord.fKind == MapPageItemChurnDescriptor::kRasterDatabases) {
            reuse.raster = true;
        } else if (newRecord.fKind == MapPageItemChurnDescriptor::kDistortionMap) {
            reuse.raster = BothOrNeither(newRecord.fDistortionSpec, oldRecord.fDistortionSpec,
                                         [](const DistortionSpec& a, const DistortionSpec& b) { return a.Equals(b); });
        }
    }

    // Both drawn layers need the same grid; returning here leaves them false and keeps the raster
    // answer already reached.
    if (newRecord.fRangeHeight != oldRecord.fRangeHeight || newRecord.fRangeWidth != oldRecord.fRangeWidth ||
        !(newRecord.fResolution == oldRecord.fResolution))
        return reuse;

    // Worked out once because the vector layer needs it always and the computed layer only when
    // metric lines are present.
    const bool sameCoverageStyles = SameStylesOf(newRecord, oldRecord, IsCoverageStyle);
    reuse.vector = group(newRecord, DatabaseGroup::kVector) == group(oldRecord, DatabaseGroup::kVector) &&
                   GeneralizationAgrees(newRecord, oldRecord) && sameCoverageStyles;

    // Kept in a variable because it is compared here and then tested for being empty.
    const std::vector<DatabaseAttr::Class> metricLines = group(newRecord, DatabaseGroup::kMetricLines);
    const bool computedInputsSame =
        BothOrNeither(newRecord.fGraticule, oldRecord.fGraticule,
                      [](const Graticule::Class& a, const Graticule::Class& b) { return a.Equals(b); }) &&
        group(newRecord, DatabaseGroup::kText) == group(oldRecord, DatabaseGroup::kText) &&
        metricLines == group(oldRecord, DatabaseGroup::kMetricLines) &&
        newRecord.fShowTissotNetwork == oldRecord.fShowTissotNetwork && SameStylesOf(newRecord, oldRecord, IsComputedStyle);
    // Metric lines are drawn in the coverage styles of their lines.
    reuse.computed = computedInputsSame && (metricLines.empty() || sameCoverageStyles);
    return reuse;
}

}  // namespace MapLayerReuse
