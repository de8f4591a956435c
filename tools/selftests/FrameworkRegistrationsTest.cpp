// What the framework registers before the program's entry point, listed in the order the
// registrations run, and found in the whole program: model-object type names (each makes an object
// of its name), the persistable line-style table, the display-list players by opcode, the
// built-in style names, and the self-tests and benchmarks. The window classes belong to the
// Windows shell, which this build does not hold.

#include "document/file/LumDocumentUtils.h"
#include "document/model/ModelObjectFactory.h"
#include "graphics/displaylist/GraphicsPortRecorder.h"
#include "mapdata/styles/BuiltInPaths.h"
#include "runtime/persist/IPersistable.h"
#include "runtime/selftest/Benchmarks.h"
#include "runtime/selftest/UnitTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const char* const kTypeNames[] = {"CPoly",    "DBSegmentPageItem", "DocPrefs",     "Document",      "Group",
                                  "MapPageItem", "PImage",         "TextPageItem", "VectorTestItem"};

const char* const kClassIDs[] = {"LineStyles"};

// In the order of registration; opcodes 0, 1 and 7 have no player.
const std::uint16_t kPlayers[] = {2, 3, 4, 5, 6, 8, 16, 9, 10, 11, 17, 18, 12, 14, 19, 15, 13};

struct StyleName {
    const char* text;
    const Path* constant;
};
const StyleName kStyleNames[] = {
    {"Coverage", &StylePath::kCoverage},
    {"Coverage/City", &StylePath::kCoverageCity},
    {"Coverage/Drainage", &StylePath::kCoverageDrainage},
    {"Coverage/Drainage/Lake", &StylePath::kCoverageDrainageLake},
    {"Coverage/Drainage/River", &StylePath::kCoverageDrainageRiver},
    {"Coverage/Graticule", &StylePath::kCoverageGraticule},
    {"Coverage/Ocean", &StylePath::kCoverageOcean},
    {"Coverage/Ocean/Coast", &StylePath::kCoverageOceanCoast},
    {"Coverage/Political boundary/International de facto", &StylePath::kCoverageInternationalBoundary},
    {"Coverage/Political boundary/Provincial", &StylePath::kCoverageProvincialBoundary},
    {"Coverage/Political boundary/Subprovincial", &StylePath::kCoverageSubprovincialBoundary},
    {"Coverage/Unspecified", &StylePath::kCoverageUnspecified},
    {"Graticule", &StylePath::kGraticule},
    {"Graticule/Meridian", &StylePath::kGraticuleMeridian},
    {"Graticule/Meridian/Additional", &StylePath::kGraticuleMeridianAdditional},
    {"Graticule/Meridian/Normal", &StylePath::kGraticuleMeridianNormal},
    {"Graticule/Meridian/Prime meridian", &StylePath::kGraticulePrimeMeridian},
    {"Graticule/Parallel", &StylePath::kGraticuleParallel},
    {"Graticule/Parallel/Additional", &StylePath::kGraticuleParallelAdditional},
    {"Graticule/Parallel/Equator", &StylePath::kGraticuleEquator},
    {"Graticule/Parallel/Normal", &StylePath::kGraticuleParallelNormal},
    {"Graticule/Parallel/Polar circle", &StylePath::kGraticulePolarCircle},
    {"Graticule/Parallel/Tropic", &StylePath::kGraticuleTropic},
    {"Map", &StylePath::kMap},
    {"Map/Boundary", &StylePath::kMapBoundary},
    {"Metric line", &StylePath::kMetricLine},
    {"Metric line/Small circle", &StylePath::kMetricLineSmallCircle},
    {"Metric line/Great circle", &StylePath::kMetricLineGreatCircle},
    {"Metric line/Geodesic", &StylePath::kMetricLineGeodesic},
    {"Metric line/Rhumb", &StylePath::kMetricLineRhumb},
    {"Metric line/Point location", &StylePath::kMetricLinePointLocation},
    {"Metric line/Tissot ellipse", &StylePath::kMetricLineTissotEllipse},
    {"Metric line/Areal inflation isocol", &StylePath::kMetricLineArealIsocol},
    {"Metric line/Angular deformation isocol", &StylePath::kMetricLineAngularIsocol},
    {"Metric line/Scale isocol", &StylePath::kMetricLineScaleIsocol},
};

// The framework's self-tests, in registration order; four names are registered twice (formatting
// and parsing), and both run.
const char* const kTests[] = {
    "TestTextMeasurer", "TestDisplayList",
    "TestStringPrintf", "TestFormattingSubstitute", "TestInt", "TestUnsigned", "TestDouble", "TestDMS", "TestList",
    "Lumora2DocumentTest",
    "TestGraphicsPortRecorder", "TestOptimizingGraphicsPort",
    "TestRemoveWhitespace", "TestSplit", "TestInt", "TestUnsigned", "TestDouble", "TestDMS", "TestDMSLatitude",
    "TestDMSLongitude",
    "TestPersistIsLittleEndian", "TestPersistScalarsAsDoubles", "TestRoundTripPersistTypes", "TestPixelArchive", "TestLZJB",
    "TestBilinearComputeGoodMapping", "TestBilinearComputeBoxMapping", "TestSSE2Bilinear8888Resize",
    "TestPathStringManager", "TestPath", "TestCoverageDefinitionSimple", "TestNameMatchesPattern",
    "TestRewriteBadWildcardSequences",
    "TestTileBackingFile", "TestTileCache",
    "TestDecimateSSE2<unsigned char,2>", "TestDecimateSSE2<unsigned char,4>", "TestDecimateSSE2<unsigned short,2>",
    "TestDecimateSSE2<unsigned short,4>",
    "TestHilbert", "TestOptimal",
};

const char* const kBenchmarks[] = {
    "BenchSScanF", "BenchSpirit",
    "BenchScalarBilinear8888Resize", "BenchSSE2Bilinear8888Resize",
    "BenchDecimateScalarInCache<unsigned char,2>", "BenchDecimateScalarInCache<unsigned char,4>",
    "BenchDecimateScalarInCache<unsigned short,2>", "BenchDecimateScalarInCache<unsigned short,4>",
    "BenchDecimateSSE2InCache<unsigned char,2>", "BenchDecimateSSE2InCache<unsigned char,4>",
    "BenchDecimateSSE2InCache<unsigned short,2>", "BenchDecimateSSE2InCache<unsigned short,4>",
    "BenchMegaPixelMemCpy", "BenchMegaPixelGetRect",
};

template <class Entries>
std::vector<std::string> Names(const Entries& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.name);
    return names;
}

// Exactly the nine type names are registered in the whole program, and each makes an object of
// its own name.
TEST(FrameworkRegistrations, EveryTypeNameMakesItsObject) {
    EXPECT_EQ(ModelObjectFactory::RegisteredNames(), std::vector<std::string>(std::begin(kTypeNames), std::end(kTypeNames)));
    const auto model = LumDocumentUtils::NewDocument(Vector2(100, 100));
    for (const char* name : kTypeNames) {
        const auto object = ModelObjectFactory::Create(model, name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->TypeName(), name);
    }
    EXPECT_EQ(ModelObjectFactory::Create(model, "NoSuchItem"), nullptr);
    for (const char* id : kClassIDs) EXPECT_TRUE(IPersistable::IsRegistered(id)) << id;
}

TEST(FrameworkRegistrations, EveryPlayerByOpcode) {
    for (const std::uint16_t opcode : kPlayers) EXPECT_NE(GraphicsPortRecorder::FindPlayer(opcode), nullptr) << opcode;
    for (std::uint16_t opcode = 0; opcode < 64; ++opcode) {
        if (std::find(std::begin(kPlayers), std::end(kPlayers), opcode) == std::end(kPlayers)) {
            EXPECT_EQ(GraphicsPortRecorder::FindPlayer(opcode), nullptr) << opcode;
        }
    }
}

// Each built-in style name is interned once: the constant the program uses holds the very entry
// the text interns to.
TEST(FrameworkRegistrations, EveryStyleNameIsInterned) {
    for (const StyleName& style : kStyleNames) {
        EXPECT_EQ(style.constant->GetString().s, style.text);
        EXPECT_EQ(Path::Intern(UTF8String(style.text)).Token(), style.constant->Token()) << style.text;
    }
}

// Every self-test and benchmark is registered as often as listed, and those registered keep the
// listed order within each file's group (the run sorts the tests by name anyway).
TEST(FrameworkRegistrations, EverySelfTestAndBenchmark) {
    const auto tests = Names(UnitTests::List());
    for (const char* name : kTests)
        EXPECT_EQ(std::count(tests.begin(), tests.end(), name), std::count(std::begin(kTests), std::end(kTests), std::string(name)))
            << name;
    const auto benchmarks = Names(Benchmarks::List());
    for (const char* name : kBenchmarks) EXPECT_EQ(std::count(benchmarks.begin(), benchmarks.end(), name), 1) << name;
    // The decimation benchmarks run as one block, scalar before SSE2.
    const auto first = std::find(benchmarks.begin(), benchmarks.end(), kBenchmarks[4]);
    ASSERT_LE(std::distance(first, benchmarks.end()), static_cast<long>(benchmarks.size()));
    ASSERT_GE(std::distance(first, benchmarks.end()), 8);
    EXPECT_EQ(std::vector<std::string>(first, first + 8), std::vector<std::string>(kBenchmarks + 4, kBenchmarks + 12));
}

}  // namespace
