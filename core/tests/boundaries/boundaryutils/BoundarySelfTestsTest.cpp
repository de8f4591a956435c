// The registered boundary self-tests, run under a private home: they pass, write only files of
// their own in the user data folder, remove them, and report failures with the expected texts.

#include "boundaries/boundaryutils/BoundarySelfTests.h"

#include "runtime/files/UserDataDirectory.h"

#include "BoundaryTestSupport.h"
#include "RegisteredSelfTests.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace BoundaryTest;

// The points all lie on latitude 10 and the pole is inside, so the tests below take (20, 0) as
// inside and (0, 0) as outside.
const char* const kXML =
    "<boundary inside='90,0'><path><segment start='10,0' middle='10,90' end='10,180'/>"
    "<segment start='10,180' middle='10,-10' end='10,0'/></path></boundary>";

// The order of directory_iterator is unspecified, so compare the result directly only when at most
// one name is expected.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

TEST(BoundarySelfTests, PassInAPrivateHomeAndLeaveNothingBehind) {
    TestRoot root;
    const std::string folder = root.Path() + "/home/Desktop/LumFiles/lumoraUserDataDirectory/";
    // A user's own file of the old fixed name stays untouched.
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the self-tests run.
    std::ofstream(folder + "path.xml") << "mine";
    ExpectRegisteredSelfTestsPass({"TestRotationsAndCartesianSphericalConversions",
                                   "TestGenerateClockwisePointsAroundSphericalOrigin", "TestExplicitBoundaryForDebugging",
                                   "TestRegularBoundaryGeometries", "TestIrregularBoundaryGeometries",
                                   "TestTouchingBoundaryGeometries"});
    // Shows that the folder inspected here is the one the self-tests use; otherwise finding
    // nothing left in it would prove nothing.
    EXPECT_EQ(File::UserDataDirectory().s, folder);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"path.xml"});
    std::ifstream in(folder + "path.xml");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "mine");
}

// Eight threads do 20 rounds each, 160 in all, in one user data folder. Threads that got in each
// other's way over a file would show up as a throw or a wrong answer from Contains.
TEST(BoundarySelfTests, WriteAndReadBackFromSeveralThreads) {
    TestRoot root;
    const std::string folder = File::UserDataDirectory().s;
    std::vector<std::thread> threads;
    // One slot per thread, sized before any thread starts, so the counts need no lock and never
    // move.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&failures, t] {
            for (int i = 0; i < 20; ++i) {
                try {
                    const auto path = BoundarySelfTests::WriteAndReadBack(UTF8String(kXML));
                    if (!path->Contains(Deg(20, 0)) || path->Contains(Deg(0, 0))) ++failures[t];
                } catch (...) {
                    // An exception leaving a thread's function would end the whole process, so it
                    // is counted as a failure instead.
                    ++failures[t];
                }
            }
        });
    }
    // The counts and the folder may be read only once every thread has finished.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(8, 0));
    EXPECT_TRUE(FilesIn(folder).empty());
}

TEST(BoundarySelfTests, FailureTexts) {
    TestRoot root;
    const auto path = BoundarySelfTests::WriteAndReadBack(UTF8String(kXML));
    // The expectation is wrong on purpose here and in the next check: (0, 0) lies outside and (20,
    // -1.5) inside, which brings out both texts.
    EXPECT_EQ(TextOf([&] { BoundarySelfTests::CheckPoint(*path, {0, 0}, true, UTF8String(kXML)); }),
              std::string("Point (0.000000000000000,0.000000000000000) was expected but not found inside the following boundary:\n") +
                  kXML + "\n");
    EXPECT_EQ(TextOf([&] { BoundarySelfTests::CheckPoint(*path, {20, -1.5}, false, UTF8String(kXML)); }),
              std::string("Point (20.000000000000000,-1.500000000000000) was not expected but was found inside the following "
                          "boundary:\n") +
                  kXML + "\n");
    EXPECT_EQ(TextOf([&] { BoundarySelfTests::CheckPoint(*path, {20, 0}, true, UTF8String(kXML)); }), "no error");
    // A failing read passes the reader's error through.
    EXPECT_EQ(TextOf([] { BoundarySelfTests::WriteAndReadBack(UTF8String("<ring/>")); }),
              "Boundary XML Error: must begin with boundary element");
}

// Three corners must give three edges, the last one leading back to the first corner.
TEST(BoundarySelfTests, PolygonEdgesRunThroughTheirMidpoints) {
    const auto path = BoundarySelfTests::PolygonPath({{0, 0}, {0, 40}, {30, 20}});
    ASSERT_EQ(path.size(), 3u);
    EXPECT_NEAR(path[0].middle.latitude, 0, 1e-13);
    EXPECT_NEAR(path[0].middle.longitude, 20, 1e-13);
    // Compared exactly, unlike the midpoints: the closing edge must end on the first corner
    // itself, not merely near it.
    EXPECT_EQ(path[2].end.latitude, 0);
    EXPECT_EQ(path[2].end.longitude, 0);
    // The mean of the end latitudes 0 and 30 is 15, while the great circle's midpoint lies at
    // about 15.2.
    EXPECT_GT(path[1].middle.latitude, 15);  // a great circle bulges poleward
}

}  // namespace
