// What the program registers before its entry point runs. The core's full lists are below; the
// counts grow as the modules that register them land, and this test prints how far they are.

#include "runtime/persist/IPersistable.h"
#include "runtime/persist/PersistMemStream.h"
#include "runtime/selftest/Benchmarks.h"
#include "runtime/selftest/UnitTests.h"
#include "runtime/threads/Cancellation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The core's self-tests, in registration order.
const char* const kCoreTests[] = {
    "TestArchiveFile",
    "TestRotationsAndCartesianSphericalConversions", "TestGenerateClockwisePointsAroundSphericalOrigin",
    "TestExplicitBoundaryForDebugging", "TestRegularBoundaryGeometries", "TestIrregularBoundaryGeometries",
    "TestTouchingBoundaryGeometries", "TestUserPathSpecs",
    "SphericalCartesianConversionTest",
    "LoadedDatumsTest", "TestFindMatchingDatum", "TestConvertDatum",
    "TestFile", "TestReadOnlyMemFile",
    "GraphicMatrixTester", "Matrix22Tester",
    "Testset",
    "TestSmallPRNG",
    "TestHash",
    "TestIPersistable",
    "TestToXML", "TestFromXML",
    "TestLink",
    "PolynomialCoefficientsTest",
    "TestRasterDatabaseReader",
    "TestMemoizedUnaryFunction",
    "TestTissotAndJacobian",
    "log vs lum::Ln", "log10 vs lum::Log10", "exp vs lum::Exp", "sin vs lum::Sin", "cos vs lum::Cos",
    "tan vs lum::Tan", "asin vs lum::Asin", "acos vs lum::Acos", "atan vs lum::Atan", "sinh vs lum::Sinh",
    "cosh vs lum::Cosh",
    "TypesetTest",
    "TestMakeUTF8BasedOnBOM",
    "TestWKT",
};

// The core's benchmarks, each C library function directly followed by the program's own version.
const char* const kCoreBenchmarks[] = {
    "log", "lum::Ln", "log10", "lum::Log10", "exp", "lum::Exp", "sin", "lum::Sin",
    "cos", "lum::Cos", "tan", "lum::Tan", "asin", "lum::Asin", "acos", "lum::Acos",
    "atan", "lum::Atan", "sinh", "lum::Sinh", "cosh", "lum::Cosh", "tanh", "lum::Tanh",
};

// The core's persistable class identifiers, in registration order.
const char* const kCoreClassIDs[] = {
    "Datum",
    "Kilometers", "Meters", "Centimeters", "Millimeters", "Miles", "NauticalMiles", "Feet", "Inches", "Points",
    "Lightyears", "Ellipsoidal",
    "Graticule::Impl",
    "IInterruption::Nil", "IInterruption::Equatorial", "IInterruption::Rosette", "IInterruption::Philbrick",
    "A", "B",
    "BooleanFilter", "CharacterFilter", "WholeFilter", "IntegerFilter", "StringFilter", "RealFilter",
    "DegreesFilter", "RadiansFilter", "SphericalFilter", "CartesianFilter", "StandardParallelFilter",
    "StandardParallelWithPolesFilter",
    "NilParameterValue", "StaticTextParameterValue", "StringParameterValue", "BooleanParameterValue",
    "ArcDistanceParameterValue", "LatitudeParameterValue", "LongitudeParameterValue",
    "SphericalPointParameterValue", "CharacterParameterValue", "WholeParameterValue", "IntegerParameterValue",
    "DegreesParameterValue", "RadiansParameterValue", "RealParameterValue", "CartesianParameterValue",
    "EnumerationParameterValue", "UnionParameterValue", "ProjectionParameterArray",
    "DistortionSpec",
    "SmallCirclesPath",
    "UserPath", "GlobalUserPathSpec", "NullUserPathSpec", "CornersUserPathSpec", "SmallCircleUserPathSpec",
    "XMLUserPathSpec",
};

// Registered now; a later module landing only adds to this list.
const char* const kCoreTestsLanded[] = {
    "TestArchiveFile",
    "TestRotationsAndCartesianSphericalConversions", "TestGenerateClockwisePointsAroundSphericalOrigin",
    "TestExplicitBoundaryForDebugging", "TestRegularBoundaryGeometries", "TestIrregularBoundaryGeometries",
    "TestTouchingBoundaryGeometries", "TestUserPathSpecs",
    "SphericalCartesianConversionTest",
    "LoadedDatumsTest", "TestFindMatchingDatum", "TestConvertDatum",
    "TestFile", "TestReadOnlyMemFile",
    "GraphicMatrixTester", "Matrix22Tester",
    "Testset",
    "TestSmallPRNG",
    "TestHash",
    "TestIPersistable",
    "TestToXML", "TestFromXML",
    "TestLink",
    "PolynomialCoefficientsTest",
    "TestTissotAndJacobian",
    "log vs lum::Ln", "log10 vs lum::Log10", "exp vs lum::Exp", "sin vs lum::Sin", "cos vs lum::Cos",
    "tan vs lum::Tan", "asin vs lum::Asin", "acos vs lum::Acos", "atan vs lum::Atan", "sinh vs lum::Sinh",
    "cosh vs lum::Cosh",
    "TestMakeUTF8BasedOnBOM",
    "TestWKT",
};

// Class identifiers whose modules have landed; each must resolve to a factory.
const char* const kCoreClassIDsLanded[] = {
    "Datum",
    "Kilometers", "Meters", "Centimeters", "Millimeters", "Miles", "NauticalMiles", "Feet", "Inches", "Points",
    "Lightyears", "Ellipsoidal",
    "Graticule::Impl",
    "IInterruption::Nil", "IInterruption::Equatorial", "IInterruption::Rosette", "IInterruption::Philbrick",
    "A", "B",
    "BooleanFilter", "CharacterFilter", "WholeFilter", "IntegerFilter", "StringFilter", "RealFilter",
    "DegreesFilter", "RadiansFilter", "SphericalFilter", "CartesianFilter", "StandardParallelFilter",
    "StandardParallelWithPolesFilter",
    "NilParameterValue", "StaticTextParameterValue", "StringParameterValue", "BooleanParameterValue",
    "ArcDistanceParameterValue", "LatitudeParameterValue", "LongitudeParameterValue",
    "SphericalPointParameterValue", "CharacterParameterValue", "WholeParameterValue", "IntegerParameterValue",
    "DegreesParameterValue", "RadiansParameterValue", "RealParameterValue", "CartesianParameterValue",
    "EnumerationParameterValue", "UnionParameterValue", "ProjectionParameterArray",
    "DistortionSpec",
    "SmallCirclesPath",
    "UserPath", "GlobalUserPathSpec", "NullUserPathSpec", "CornersUserPathSpec", "SmallCircleUserPathSpec",
    "XMLUserPathSpec",
};

// The core's identifiers that the class registry resolves, in the core's order.
std::vector<std::string> ResolvedClassIDs() {
    // The loop runs over the core's table and asks the registry about one identifier at a time, so
    // the result follows the table's order and says nothing about the order in which the classes
    // registered. Identifiers outside the table don't appear in it.
    std::vector<std::string> found;
    for (const char* id : kCoreClassIDs)
        if (IPersistable::IsRegistered(id)) found.push_back(id);
    return found;
}

// Copies the names out in the order the list gives them and keeps repeats. The checks for
// "registered once" count in this copy, so sorting it or removing duplicates here would hide a
// double registration.
std::vector<std::string> TestNames() {
    std::vector<std::string> names;
    for (const auto& entry : UnitTests::List()) names.push_back(entry.name);
    return names;
}

// As with the tests, order and repeats are kept. CoreBenchmarksKeepTheirOrder compares positions
// in this copy, so it must stay unsorted.
std::vector<std::string> BenchmarkNames() {
    std::vector<std::string> names;
    for (const auto& entry : Benchmarks::List()) names.push_back(entry.name);
    return names;
}

// The names of `all` that are registered, in registration order.
std::vector<std::string> Registered(const std::vector<std::string>& registered, const char* const* all, std::size_t count) {
    // The outer loop is over what is registered and `all` serves only as a filter, so a name
    // registered twice is returned twice. With "log" and "exp" in `all`, the registered names
    // "exp", "other", "log", "exp" give "exp", "log", "exp".
    std::vector<std::string> found;
    // `name` is a std::string, so the search compares text. With a plain character pointer it
    // would compare addresses.
    for (const std::string& name : registered)
        if (std::find(all, all + count, name) != all + count) found.push_back(name);
    return found;
}

// Mostly a report: a missing test, benchmark or class shows in the printout but does not fail
// here. The tests below check presence.
TEST(Registrations, ListsWhatIsRegistered) {
    const auto tests = TestNames();
    const auto benchmarks = BenchmarkNames();
    const auto coreTests = Registered(tests, kCoreTests, std::size(kCoreTests));
    const auto coreBenchmarks = Registered(benchmarks, kCoreBenchmarks, std::size(kCoreBenchmarks));
    std::printf("self-tests registered: %zu, of the core's %zu: %zu\n", tests.size(), std::size(kCoreTests), coreTests.size());
    for (const auto& name : tests) std::printf("  test  %s\n", name.c_str());
    std::printf("benchmarks registered: %zu, of the core's %zu: %zu\n", benchmarks.size(), std::size(kCoreBenchmarks), coreBenchmarks.size());
    for (const auto& name : benchmarks) std::printf("  bench %s\n", name.c_str());
    const auto classIDs = ResolvedClassIDs();
    std::printf("class identifiers of the core: %zu, resolved to a factory: %zu\n", std::size(kCoreClassIDs), classIDs.size());
    // Goes over the whole table again instead of printing `classIDs`, so that the unresolved
    // identifiers are listed too, each with its mark.
    for (const char* id : kCoreClassIDs)
        std::printf("  class %s%s\n", id, IPersistable::IsRegistered(id) ? "" : "  (not yet)");
    // GoogleTest puts these values into its report file when one is requested, so progress can be
    // read without parsing the printout.
    RecordProperty("core_tests", static_cast<int>(coreTests.size()));
    RecordProperty("core_benchmarks", static_cast<int>(coreBenchmarks.size()));
    RecordProperty("core_class_ids", static_cast<int>(classIDs.size()));
    // These three pin the lengths of the tables above, not the number of registrations. An entry
    // added to or dropped from a table needs its number changed here as well.
    EXPECT_EQ(std::size(kCoreTests), 41u);
    EXPECT_EQ(std::size(kCoreBenchmarks), 24u);
    EXPECT_EQ(std::size(kCoreClassIDs), 57u);
}

// Two strengths of check: a name in the landed list must occur exactly once, while any name in the
// full list may be absent but not doubled. "TestRasterDatabaseReader" is only in the full list, so
// 0 or 1 registrations pass and 2 fail.
TEST(Registrations, CoreSelfTestsThatHaveLandedAreRegisteredOnce) {
    const auto tests = TestNames();
    for (const char* name : kCoreTestsLanded)
        EXPECT_EQ(std::count(tests.begin(), tests.end(), name), 1) << name;
    for (const char* name : kCoreTests)
        EXPECT_LE(std::count(tests.begin(), tests.end(), name), 1) << name;
}

TEST(Registrations, EveryCoreBenchmarkIsRegisteredOnce) {
    // All of the core's benchmarks have landed; losing one (an object file left out of the link)
    // must not go unnoticed.
    const auto benchmarks = BenchmarkNames();
    // Only the core's names are counted, so further benchmarks registered by other modules don't
    // disturb this test.
    for (const char* name : kCoreBenchmarks)
        EXPECT_EQ(std::count(benchmarks.begin(), benchmarks.end(), name), 1) << name;
}

TEST(Registrations, CoreClassIDsThatHaveLandedResolveToAFactory) {
    for (const char* id : kCoreClassIDsLanded) {
        // First makes sure the landed list is a subset of the core's table, so a misspelt entry is
        // reported as such and not just as unregistered. Both sides are character pointers, hence
        // strcmp: std::find would compare addresses.
        EXPECT_TRUE(std::find_if(std::begin(kCoreClassIDs), std::end(kCoreClassIDs),
                                 [id](const char* core) { return std::strcmp(core, id) == 0; }) != std::end(kCoreClassIDs))
            << id << " is not one of the core's identifiers";
        EXPECT_TRUE(IPersistable::IsRegistered(id)) << id;
    }
    // The lookup is exact: no prefix, no other case, no trailing byte.
    for (const char* near : {"Kilometer", "kilometers", "Kilometers ", "", "NoSuchClass"})
        EXPECT_FALSE(IPersistable::IsRegistered(near)) << '"' << near << '"';
}

// IsRegistered and ConstructFromStream must give the same answer for an identifier: either it is
// known and an object comes out, or it is unknown and construction throws.
TEST(Registrations, LookupAgreesWithConstructionFromAStream) {
    for (const ClassID id : {"A", "NoSuchClass"}) {
        // Each identifier gets its own buffer, so the second read cannot meet bytes left by the
        // first.
        PersistMemIOBuffer buffer;
        {
            // The inner block destroys the writer before the reader is opened on the same buffer.
            PersistMemOStream out(buffer);
            out.WriteClassID(id);
        }
        PersistMemIStream in(buffer);
        if (IPersistable::IsRegistered(id)) {
            // Nothing follows the identifier in the buffer, so an identifier added to this loop
            // must belong to a class that can be built without further data.
            std::unique_ptr<IPersistable> object(IPersistable::ConstructFromStream(in));
            // ASSERT rather than EXPECT, because the next line dereferences the object.
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->GetClassID(), id);
        } else {
            EXPECT_THROW(IPersistable::ConstructFromStream(in), IPersistable::Error) << id;
        }
    }
    // Keeps the loop from passing for the wrong reason: if "A" were not registered, both
    // identifiers would take the throwing branch and construction would go untested.
    EXPECT_TRUE(IPersistable::IsRegistered("A"));
}

TEST(Registrations, CoreBenchmarksKeepTheirOrder) {
    // Those registered so far appear in the core's order; when all are there they are contiguous,
    // so the benchmark file lists them as one block.
    const auto coreBenchmarks = Registered(BenchmarkNames(), kCoreBenchmarks, std::size(kCoreBenchmarks));
    // `expected` is the core's table reduced to the names present, each once. A missing benchmark
    // is therefore left out on both sides and passes here, while a swap or a repeat fails: "log10"
    // registered before "log" gives log10, log against the expected log, log10.
    std::vector<std::string> expected;
    for (const char* name : kCoreBenchmarks)
        if (std::find(coreBenchmarks.begin(), coreBenchmarks.end(), name) != coreBenchmarks.end()) expected.push_back(name);
    EXPECT_EQ(coreBenchmarks, expected);
    // With fewer than all 24 the block check is skipped; EveryCoreBenchmarkIsRegisteredOnce
    // reports the loss.
    if (coreBenchmarks.size() == std::size(kCoreBenchmarks)) {
        const auto all = BenchmarkNames();
        const auto first = std::find(all.begin(), all.end(), std::string(kCoreBenchmarks[0]));
        // Must stop the test on failure, since the next line reads 24 entries from `first`. Were
        // "log" at index 5 of 28 names, only 23 would remain and the copy would run past the end.
        ASSERT_GE(std::distance(first, all.end()), static_cast<long>(std::size(kCoreBenchmarks)));
        // The filtered list cannot show a foreign benchmark in the middle of the block, but this
        // slice of the unfiltered one does: "log", "other", "lum::Ln" differs at the second entry.
        EXPECT_EQ(std::vector<std::string>(first, first + std::size(kCoreBenchmarks)), coreBenchmarks);
    }
}

// Static initialisation binds the main thread's cancel flag, so the main thread can be cancelled
// before any thread has started. Checked in a fresh process, where no thread has run yet.
TEST(RegistrationsDeathTest, MainThreadCanBeCancelledBeforeAnyThreadStarts) {
    // In this style GoogleTest starts the executable anew for the child, so static initialisation
    // runs again there. The "fast" style would fork the current process, with whatever state
    // earlier tests left in it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's exit code tells the outcome: 0 when the exception came and the flag was cleared,
    // 2 when it came but the flag was still set, 1 when nothing was thrown. Only 0 passes.
    EXPECT_EXIT(
        {
            CheckCancelled();  // the flag starts clear
            *CurrentCancelFlag() = 1;
            try {
                CheckCancelled();
            } catch (const cancel_exception&) {
                // _Exit ends the child at once, without destructors or exit handlers, so nothing
                // that runs at shutdown can alter the code.
                std::_Exit(*CurrentCancelFlag() == 0 ? 0 : 2);  // cleared when thrown
            }
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
