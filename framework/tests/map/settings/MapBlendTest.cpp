// A map whose projection blends two component maps: the single real parameter is the blend's
// fraction (0..1, else IntRangeError), and a rebuild makes the blend anew about the map's centre.
// The components stand behind a scripted BlendComponents.

#include "framework/tests/support/map/MapTestSupport.h"

#include "map/settings/MapAttributes.h"

#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "numerics/geometry/IntRange.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projectionbase/ProjectionError.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Descriptor = MapPageItemChurnDescriptor::Class;

// Blends that are plain Mercator projections, remembering what they were made with.
class ScriptedBlends final : public BlendComponents {
public:
    // The test bodies read back none of these blocks, so an empty one is enough to satisfy the
    // interface.
    SharedBlock ReadRebuilt(PersistIStream&) const override { return std::make_shared<MapParameters>(); }
    void Write(PersistOStream&, const Block&) const override {}
    std::shared_ptr<IProjection> MakeBlend(const SharedBlock&, const SharedBlock&, const ProjectionCenter& center,
                                           double weight) const override {
        // MakeBlend is const, so the two logs are mutable. One entry goes into each per call,
        // which lets a test read the latest blend with back() and count blends by size().
        fWeights.push_back(weight);
        fCenters.push_back(center);
        return ProjectionManager::CreateByName(UTF8String("Mercator"), MapTest::DefaultSphere(), nullptr);
    }
    std::pair<SharedBlock, SharedBlock> Components(const IProjection&) const override {
        return {std::make_shared<MapParameters>(), std::make_shared<MapParameters>()};
    }
    mutable std::vector<double> fWeights;
    mutable std::vector<ProjectionCenter> fCenters;
};

// Installs `c` for the scope, then puts back what was installed before (the map layer's own).
class Installed {
public:
    // The member initialiser runs before the body, so fPrevious holds the earlier components by
    // the time Install replaces them.
    explicit Installed(std::shared_ptr<const BlendComponents> c) : fPrevious(BlendComponents::Installed()) {
        BlendComponents::Install(std::move(c));
    }
    ~Installed() { BlendComponents::Install(fPrevious); }
    // A copy would run the destructor a second time and reinstall the previous components while
    // the first guard is still in scope.
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

private:
    std::shared_ptr<const BlendComponents> fPrevious;
};

std::shared_ptr<const ProjectionParameterArray> Values(std::initializer_list<double> values) {
    auto array = std::make_shared<ProjectionParameterArray>();
    for (const double v : values) array->Append(std::make_shared<RealParameterValue>(UTF8String("weight"), v), 1, 1);
    return array;
}

// Calls MakeBlend directly, not through the installed components, so it works whatever is
// installed and already leaves one entry of 0.5 in the logs.
Descriptor Blended(const ScriptedBlends& blends) {
    Descriptor map = MapTest::Built("Mercator");
    map.fBlendFraction = 0.5;
    map.fBlendedProjection = blends.MakeBlend(nullptr, nullptr, map.fCenter, 0.5);
    return map;
}

TEST(MapBlend, TheSingleRealParameterIsTheFraction) {
    const auto blends = std::make_shared<ScriptedBlends>();
    const Installed installed(blends);
    struct Row {
        double value;
        int code;  // -1: accepted
    };
    // Both ends of the range are accepted. 1.5 lies above it and must give code 1; -0.5 lies below
    // it and must give code 0. No row uses 0.5, since that is the fraction Blended starts with and
    // an ignored value would go unnoticed.
    for (const Row row : {Row{0, -1}, Row{1, -1}, Row{0.25, -1}, Row{1.5, 1}, Row{-0.5, 0}}) {
        Descriptor map = Blended(*blends);
        const auto values = Values({row.value});
        if (row.code < 0) {
            // Setting the attribute must also remake the blend: the last logged weight becomes
            // row.value in place of the 0.5 logged by Blended.
            map.SetAttribute(MapAttribute::kParameters, values);
            EXPECT_EQ(map.fBlendFraction, row.value);
            EXPECT_EQ(blends->fWeights.back(), row.value);
        } else {
            try {
                map.SetParameters(values);
                ADD_FAILURE() << row.value;
            } catch (const IntRangeError& e) {
                EXPECT_EQ(e.GetCode(), row.code);
            }
            EXPECT_EQ(map.fBlendFraction, 0.5);
        }
        // The array is kept on both paths: a refused value leaves the fraction at 0.5, yet
        // fParameters already points to the new array.
        EXPECT_EQ(map.fParameters, values);
    }
    // Two values are no fraction.
    Descriptor map = Blended(*blends);
    // Counted after Blended, whose own MakeBlend call would otherwise look like a blend made by
    // SetParameters.
    const std::size_t made = blends->fWeights.size();
    map.SetParameters(Values({0.1, 0.2}));
    EXPECT_EQ(map.fBlendFraction, 0.5);
    EXPECT_EQ(blends->fWeights.size(), made);
}

TEST(MapBlend, ARebuildMakesTheBlendAboutTheCentre) {
    const auto blends = std::make_shared<ScriptedBlends>();
    {
        // The inner scope ends this guard before the null one below is set up.
        const Installed installed(blends);
        Descriptor map = Blended(*blends);
        // Assigning the centre makes no blend by itself; the entry checked below comes from
        // Rebuild.
        map.fCenter = ProjectionCenter(0, 0.5, 0);
        map.Rebuild();
        EXPECT_EQ(blends->fWeights.back(), 0.5);
        EXPECT_TRUE(blends->fCenters.back().Equals(ProjectionCenter(0, 0.5, 0)));
        EXPECT_NE(map.fFullProjection, nullptr);
        EXPECT_GT(map.fWidth, 0u);
    }
    // With null components installed, Blended still succeeds because it uses the local object, so
    // the ProjectionError can only come from Rebuild finding nothing to make the blend with.
    const Installed none(nullptr);
    Descriptor map = Blended(*blends);
    EXPECT_THROW(map.Rebuild(), ProjectionError);
}

}  // namespace
