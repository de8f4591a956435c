// Which layers a change of a map's settings leaves valid: every shared geometric condition
// invalidates all three layers, then each layer's own inputs decide; the scale has a relative
// tolerance of 1e-7; stored objects compare by their written bytes.

#include "framework/tests/support/map/MapTestSupport.h"

#include "map/pageitem/LayerReuse.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "earth/Datum.h"
#include "evaluation/interruption/IInterruption.h"
#include "graphics/linestyles/LineStyles.h"
#include "numerics/graticule/Graticule.h"
#include "projection/parameters/DistortionSpec.h"
#include "projection/parameters/ProjectionParameterArray.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

using Descriptor = MapPageItemChurnDescriptor::Class;

// Built once: a Mercator map on the default sphere and one on WGS 84.
const Descriptor& SphereMap() {
    // Initialised on the first call and shared by all cases after that, so a case must change a
    // copy. The kind is set because a map of unset kind never keeps its raster layer, which would
    // hide every expected true in that column.
    static const Descriptor map = [] {
        Descriptor d = MapTest::Built("Mercator");
        d.fKind = MapPageItemChurnDescriptor::kRasterDatabases;
        return d;
    }();
    return map;
}

// The counterpart for settings that matter only off the sphere: changing the auxiliary latitude
// keeps all layers of SphereMap but none of this one.
const Descriptor& EllipsoidMap() {
    static const Descriptor map = [] {
        Descriptor d = MapTest::Built("Mercator", 2, 1, MapTest::WGS84());
        d.fKind = MapPageItemChurnDescriptor::kRasterDatabases;
        return d;
    }();
    return map;
}

// An active database with every other field at its default. Two calls with the same kind give
// equal entries, so a difference between two lists comes from kind, order or a field the case sets
// itself.
DatabaseAttr::Class Database(std::int32_t kind) {
    DatabaseAttr::Class database;
    database.fKind = kind;
    database.fActive = true;
    return database;
}

// Gives one style path a new width and leaves the other paths alone. The entry is a fresh
// LineStyle, not the path's former style with another width, so everything but the width is at its
// default.
void RestyleTo(Descriptor& map, const char* path, float width) {
    // The styles are held by pointer, and a copied record can point to the same object as its
    // source. Setting the style in place would change the old record along with the new one, and
    // the case would then compare equal styles; the clone keeps the old side as it was.
    auto styles = map.fLineStyles->Clone();
    LineStyle style;
    style.SetWidth(width);
    styles->Set(Path::Intern(UTF8String(path)), style);
    map.fLineStyles = styles;
}

// One row of the table: how the old record is prepared, how the new one departs from it, and which
// layers must survive. The name becomes part of the GoogleTest test name, so it has to be unique
// and made of letters and digits.
struct ReuseCase {
    std::string name;
    bool ellipsoid;
    // Applied to the old record first (both records then share it), then to the new one.
    std::function<void(Descriptor&)> both;
    // Called without a null check, unlike `both`; a case that changes nothing passes kNothing.
    std::function<void(Descriptor&)> change;
    // The expected answer for each layer, true where the old layer may be kept.
    bool raster, vector, computed;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure instead
// of the raw bytes of the struct.
void PrintTo(const ReuseCase& c, std::ostream* out) { *out << c.name; }

class LayerReuseTable : public testing::TestWithParam<ReuseCase> {};

TEST_P(LayerReuseTable, TheChangeKeepsExactlyTheLayersItCannotAffect) {
    const ReuseCase& c = GetParam();
    // A copy, since the built maps are shared between cases.
    Descriptor oldMap = c.ellipsoid ? EllipsoidMap() : SphereMap();
    // This has to run before the new record is copied from the old one. Otherwise the preparation
    // would itself count as a difference, and the case would no longer test `change` alone.
    if (c.both) c.both(oldMap);
    Descriptor newMap = oldMap;
    c.change(newMap);
    // The new record goes first, the old one second. All three answers are then checked with
    // EXPECT, so a failing case shows every layer that is wrong at once.
    const MapLayerReuse::ReusableLayers reuse = MapLayerReuse::FindReusableLayers(newMap, oldMap);
    EXPECT_EQ(reuse.raster, c.raster) << "raster";
    EXPECT_EQ(reuse.vector, c.vector) << "vector";
    EXPECT_EQ(reuse.computed, c.computed) << "computed";
}

const auto kNothing = [](Descriptor&) {};
// Serves in two roles. As a change it costs only the computed layer. As a preparation it puts
// metric lines in both records, and then a new river style costs the computed layer as well as the
// vector layer, which it does not do without them.
const auto kMetricLines = [](Descriptor& d) { d.fDatabases.push_back(Database(DatabaseAttr::kMetricLineDatabase)); };
// As a change this costs only the raster layer. As a preparation it makes both records distortion
// maps, so that the cases on the distortion specification differ in that specification alone.
const auto kDistortion = [](Descriptor& d) { d.fKind = MapPageItemChurnDescriptor::kDistortionMap; };

// Each row reads name, ellipsoid, preparation, change, then raster, vector and computed. The two
// scale rows bracket the tolerance: a relative change of 1e-8 is a tenth of it and keeps
// everything, 1e-6 is ten times as much and keeps nothing. Where a setting matters only under a
// condition, a pair of rows covers both sides, as with the auxiliary latitude on sphere and
// ellipsoid.
INSTANTIATE_TEST_SUITE_P(
    Changes, LayerReuseTable,
    testing::Values(
        ReuseCase{"Nothing", false, nullptr, kNothing, true, true, true},
        ReuseCase{"ScaleBy1e8Relative", false, nullptr, [](Descriptor& d) { d.fScale *= 1 + 1e-8; }, true, true, true},
        ReuseCase{"ScaleBy1e6Relative", false, nullptr, [](Descriptor& d) { d.fScale *= 1 + 1e-6; }, false, false, false},
        ReuseCase{"ScaleNaN", false, nullptr, [](Descriptor& d) { d.fScale = std::nan(""); }, false, false, false},
        ReuseCase{"ProjectionName", false, nullptr, [](Descriptor& d) { d.fProjectionName = UTF8String("Miller"); }, false, false, false},
        ReuseCase{"ProjectionNameHeader", false, nullptr, [](Descriptor& d) { d.fProjectionName.header = 1; }, false, false, false},
        ReuseCase{"Placement", false, nullptr, [](Descriptor& d) { d.fAffineTransformation[1].x = 0.25; }, false, false, false},
        ReuseCase{"UndistortedLocationSet", false, nullptr,
                  [](Descriptor& d) {
                      // Setting the flag is a change even with both coordinates at 0. The next row
                      // shows the reverse: while the flag is off, a different latitude is ignored.
                      d.fHasUndistortedLocation = true;
                      d.fUndistortedLatitude = d.fUndistortedLongitude = 0;
                  },
                  false, false, false},
        ReuseCase{"UndistortedLatitudeWhileUnset", false, nullptr, [](Descriptor& d) { d.fUndistortedLatitude = 10; }, true, true, true},
        ReuseCase{"TestMapVariant", false, nullptr, [](Descriptor& d) { d.fTestMapVariant = 1; }, false, false, false},
        ReuseCase{"EqualParametersInAnotherObject", false, nullptr,
                  [](Descriptor& d) { d.fParameters = std::make_shared<ProjectionParameterArray>(*d.fParameters); }, true, true, true},
        ReuseCase{"Boundary", false, nullptr, [](Descriptor& d) { d.fUserPathSpec = std::make_shared<NullUserPathSpec>(); }, false, false, false},
        ReuseCase{"Datum", false, nullptr, [](Descriptor& d) { d.fDatum = MapTest::WGS84(); }, false, false, false},
        ReuseCase{"CentreLongitude", false, nullptr, [](Descriptor& d) { d.fCenter.SetLatLon(d.fCenter.GetLatitude(), d.fCenter.GetLongitude() + 0.1); }, false, false, false},
        ReuseCase{"Cropping", false, nullptr, [](Descriptor& d) { d.fCropping = std::make_shared<PostProjectionCropping>(); }, false, false, false},
        ReuseCase{"ImageOrigin", false, nullptr, [](Descriptor& d) { d.fImageOrigin.x += 1; }, false, false, false},
        ReuseCase{"ExtentMax", false, nullptr, [](Descriptor& d) { d.fExtentMax.y += 1; }, false, false, false},
        ReuseCase{"BoundaryPolicy", false, nullptr, [](Descriptor& d) { d.fBoundaryPolicy = MapParameters::kMovesWithCenter; }, false, false, false},
        ReuseCase{"Interruption", false, nullptr, [](Descriptor& d) { d.fInterruption = nullptr; }, false, false, false},
        ReuseCase{"AuxiliaryLatitudeOnSphere", false, nullptr, [](Descriptor& d) { d.fAuxiliaryLatitude = ProjectionSpec::kAuthalic; }, true, true, true},
        ReuseCase{"AuxiliaryLatitudeOnEllipsoid", true, nullptr, [](Descriptor& d) { d.fAuxiliaryLatitude = ProjectionSpec::kAuthalic; }, false, false, false},
        ReuseCase{"KindToDistortionMap", false, nullptr, kDistortion, false, true, true},
        ReuseCase{"RenderQuality", false, nullptr, [](Descriptor& d) { d.fRenderQuality = 0; }, false, true, true},
        ReuseCase{"RasterImageAdded", false, nullptr, [](Descriptor& d) { d.fDatabases.push_back(Database(DatabaseAttr::kRasterImage)); }, false, true, true},
        ReuseCase{"RasterDatabaseAdded", false, nullptr, [](Descriptor& d) { d.fDatabases.push_back(Database(DatabaseAttr::kRasterDatabase)); }, false, true, true},
        ReuseCase{"VectorDatabaseAdded", false, nullptr, [](Descriptor& d) { d.fDatabases.push_back(Database(DatabaseAttr::kVectorDatabase)); }, true, false, true},
        ReuseCase{"VectorDatabaseDeactivated", false, [](Descriptor& d) { d.fDatabases.push_back(Database(DatabaseAttr::kVectorDatabase)); },
                  [](Descriptor& d) { d.fDatabases.back().fActive = false; }, true, false, true},
        ReuseCase{"MetricLinesAdded", false, nullptr, kMetricLines, true, true, false},
        ReuseCase{"TextDatabaseAdded", false, nullptr, [](Descriptor& d) { d.fDatabases.push_back(Database(DatabaseAttr::kTextDatabase)); }, true, true, false},
        // Databases of other layers may move in the list without touching this one's order.
        ReuseCase{"OtherKindsInterleaved", false,
                  [](Descriptor& d) {
                      // The swap turns vector, text into text, vector. Picked out by kind, each
                      // group still holds the same single database, so no layer sees a difference.
                      d.fDatabases = {Database(DatabaseAttr::kVectorDatabase), Database(DatabaseAttr::kTextDatabase)};
                  },
                  [](Descriptor& d) { std::swap(d.fDatabases[0], d.fDatabases[1]); }, true, true, true},
        ReuseCase{"ResolutionAlone", false, nullptr, [](Descriptor& d) { d.fResolution *= 2; }, true, false, false},
        ReuseCase{"RangeWidth", false, nullptr, [](Descriptor& d) { d.fRangeWidth += 1; }, true, false, false},
        ReuseCase{"LevelWithoutGeneralization", false,
                  [](Descriptor& d) {
                      // With neither generalization nor Bézier conversion nothing uses the level,
                      // so changing it to 5 keeps the vector layer. Both settings have to be off;
                      // the two rows that follow turn on one each and lose that layer.
                      d.fGeneralizationKind = kNoGeneralization;
                      d.fConvertToBezier = false;
                  },
                  [](Descriptor& d) { d.fGeneralizationLevel = 5; }, true, true, true},
        ReuseCase{"LevelWithDouglasPeucker", false, [](Descriptor& d) { d.fGeneralizationKind = kDouglasPeucker; },
                  [](Descriptor& d) { d.fGeneralizationLevel = 5; }, true, false, true},
        ReuseCase{"LevelWithBezierOnly", false,
                  [](Descriptor& d) {
                      // Bézier conversion alone is enough to make the level count, even without
                      // generalization.
                      d.fGeneralizationKind = kNoGeneralization;
                      d.fConvertToBezier = true;
                  },
                  [](Descriptor& d) { d.fGeneralizationLevel = 5; }, true, false, true},
        ReuseCase{"BezierConversion", false, nullptr, [](Descriptor& d) { d.fConvertToBezier = !d.fConvertToBezier; }, true, false, true},
        ReuseCase{"RiverStyle", false, nullptr, [](Descriptor& d) { RestyleTo(d, "Coverage/Drainage/River", 3); }, true, false, true},
        ReuseCase{"RiverStyleWithMetricLines", false, kMetricLines, [](Descriptor& d) { RestyleTo(d, "Coverage/Drainage/River", 3); }, true, false, false},
        ReuseCase{"RiverStyleInOtherCase", false, [](Descriptor& d) { RestyleTo(d, "Coverage/Drainage/River", 3); },
                  [](Descriptor& d) { RestyleTo(d, "coverage/drainage/river", 3); }, true, true, true},
        ReuseCase{"GraticuleStyle", false, nullptr, [](Descriptor& d) { RestyleTo(d, "Graticule/Parallel", 3); }, true, true, false},
        ReuseCase{"CityStyle", false, nullptr, [](Descriptor& d) { RestyleTo(d, "Coverage/City", 3); }, true, false, false},
        ReuseCase{"CoverageStyle", false, nullptr, [](Descriptor& d) { RestyleTo(d, "Coverage", 3); }, true, false, false},
        ReuseCase{"CoveragesIsNotCoverage", false, nullptr, [](Descriptor& d) { RestyleTo(d, "Coverages/Lake", 3); }, true, true, true},
        ReuseCase{"DefaultStyle", false, nullptr,
                  [](Descriptor& d) {
                      // The default style is cloned for the same reason as in RestyleTo. Changing
                      // it costs both the vector and the computed layer, whereas a single path
                      // such as the graticule's parallels costs only the layer that draws it.
                      auto styles = d.fLineStyles->Clone();
                      LineStyle style = styles->GetDefault();
                      style.SetWidth(2);
                      styles->SetDefault(style);
                      d.fLineStyles = styles;
                  },
                  true, false, false},
        ReuseCase{"Graticule", false, nullptr, [](Descriptor& d) { d.fGraticule = Graticule::Create(15, 15); }, true, true, false},
        ReuseCase{"TissotNetwork", false, nullptr, [](Descriptor& d) { d.fShowTissotNetwork = 1; }, true, true, false},
        ReuseCase{"SameDistortionSpec", false, kDistortion,
                  [](Descriptor& d) { d.fDistortionSpec = d.fDistortionSpec->Clone(); }, true, true, true},
        ReuseCase{"DistortionSpecChanged", false, kDistortion,
                  [](Descriptor& d) {
                      // The specification is rebuilt with every value copied but the gradations,
                      // which go up by one; the cast is there because the addition yields an int.
                      // Against the row before, where a clone with equal content keeps the raster
                      // layer, this shows that content decides and not the object's identity.
                      const DistortionSpec& s = *d.fDistortionSpec;
                      d.fDistortionSpec = std::make_shared<DistortionSpec>(
                          s.GetMeasure(), s.GetMapping(), static_cast<std::uint16_t>(s.GetGradations() + 1), s.GetColourScheme(),
                          s.GetMinimumAngular(), s.GetMaximumAngular(), s.GetMinimumArea(), s.GetMaximumArea());
                  },
                  false, true, true},
        // A kind that draws no raster layer never keeps one.
        ReuseCase{"UnsetKind", false, [](Descriptor& d) { d.fKind = MapPageItemChurnDescriptor::kUnset; }, kNothing, false, true, true}),
    [](const testing::TestParamInfo<ReuseCase>& info) { return info.param.name; });

TEST(LayerReuse, SerializedObjectsCompareByTheirBytes) {
    const auto& parameters = SphereMap().fParameters;
    // A second object at another address, so a comparison of pointers would report a difference
    // where the bytes have none.
    const ProjectionParameterArray copy(*parameters);
    EXPECT_FALSE(MapLayerReuse::SerializedObjectsDiffer(parameters.get(), &copy));
    // Two nulls count as equal, while null against an object counts as different.
    EXPECT_FALSE(MapLayerReuse::SerializedObjectsDiffer(nullptr, nullptr));
    EXPECT_TRUE(MapLayerReuse::SerializedObjectsDiffer(parameters.get(), nullptr));
    const GlobalUserPathSpec global;
    const NullUserPathSpec none;
    // Objects of two different classes behind the same kind of setting must not pass for equal.
    EXPECT_TRUE(MapLayerReuse::SerializedObjectsDiffer(&global, &none));
}

TEST(LayerReuse, DatabasesAreSelectedByKindInListOrder) {
    std::vector<DatabaseAttr::Class> list;
    // The kinds are deliberately out of numerical order, and kind 1 occurs twice, so that sorting
    // or dropping duplicates would show in the results.
    for (std::int32_t kind : {3, 1, 0, 4, 2, 1}) list.push_back(Database(kind));
    // Marks the first of the two entries of kind 1, which could not be told apart otherwise.
    list[1].fFiltering = true;
    const auto kinds = [](const std::vector<DatabaseAttr::Class>& selected) {
        std::string text;
        // Writes each selected entry as its kind, followed by "f" if the filtering flag is set.
        for (const auto& d : selected) text += std::to_string(d.fKind) + (d.fFiltering ? "f" : "");
        return text;
    };
    using G = MapLayerReuse::DatabaseGroup;
    // The raster group takes two kinds, 3 and 0, and "30" rather than "03" shows that the list's
    // order is kept.
    EXPECT_EQ(kinds(MapLayerReuse::SelectDatabasesOfKind(list, G::kRaster)), "30");
    // The marked entry comes first and still carries its flag, so whole entries are handed on and
    // not just their kinds.
    EXPECT_EQ(kinds(MapLayerReuse::SelectDatabasesOfKind(list, G::kVector)), "1f1");
    EXPECT_EQ(kinds(MapLayerReuse::SelectDatabasesOfKind(list, G::kText)), "2");
    EXPECT_EQ(kinds(MapLayerReuse::SelectDatabasesOfKind(list, G::kMetricLines)), "4");
}

}  // namespace
