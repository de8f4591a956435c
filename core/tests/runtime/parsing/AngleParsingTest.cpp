/*
 * Checks the readers that turn degree, minute and second texts into one signed number of degrees,
 * in slash notation or with the degree sign and quote marks. Check runs a table through a reader.
 * The latitude and longitude readers are tested for the hemisphere letter and the limits they add,
 * the pair reader for storing both values or neither. The last test parses from several threads at
 * once to show that calls share no state.
 */
#include "runtime/parsing/AngleParsing.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Expected values are compared exactly, so the order of operations here matters down to the last
// bit. For example, dms(1, 2, 0) is 1 + 2/60.
double dms(double d, double m, double s) { return d + m / 60 + s / 3600; }

struct Row { const char* text; bool ok; double value; };

// The output is compared only for accepted texts, because a refused one may already have been
// stored, as DMSLatitude does with 91. The value in a refused row is therefore just a filler.
void Check(bool (*reader)(const UTF8String&, double&), const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        double v = -999;
        EXPECT_EQ(reader(r.text, v), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(v, r.value) << r.text;
        }
    }
}

TEST(DMS, Forms) {
    Check(Parsing::DMS, {
        {"", false, 0}, {"fred", false, 0}, {"23", true, 23}, {"+23", true, 23}, {".25", true, 0.25}, {"-0.25", true, -0.25},
        {"1/2/3", true, dms(1, 2, 3)}, {"/2/3", true, dms(0, 2, 3)}, {"//3", true, dms(0, 0, 3)}, {"1//3", true, dms(1, 0, 3)},
        {"1/2", true, dms(1, 2, 0)}, {"1/2/", true, dms(1, 2, 0)}, {"1//", true, dms(1, 0, 0)}, {"1/2/3.3", true, dms(1, 2, 3.3)},
        {"1/2.2", true, dms(1, 2.2, 0)}, {"1/2.2/3.3", false, 0}, {"1.1/2/3.3", false, 0}, {"1.1/2.2/3", false, 0}, {"1.1/2.2", false, 0},
        {"1\u00B0", true, 1}, {"1\u00B02", true, dms(1, 2, 0)}, {"1\u00B02'", true, dms(1, 2, 0)}, {"1\u00B03\"", true, dms(1, 0, 3)},
        {"1\u00B02'3", true, dms(1, 2, 3)}, {"1\u00B02'3\"", true, dms(1, 2, 3)}, {"2'", true, dms(0, 2, 0)},
        {"2'3", true, dms(0, 2, 3)}, {"2'3\"", true, dms(0, 2, 3)}, {"3\"", true, dms(0, 0, 3)},
        {"361", false, 0}, {"-361", false, 0}, {"360", true, 360}, {"-360", true, -360},
        {"70'", true, dms(0, 70, 0)}, {"70\"", true, dms(0, 0, 70)}, {"70'1\"", true, dms(0, 70, 1)},
        {"1\u00B070'", false, 0}, {"1\u00B070\"", false, 0}, {"1'70\"", false, 0},
    });
}

TEST(DMS, FurtherCases) {
    Check(Parsing::DMS, {
        {"1\u00B060'", true, 2}, {"1\u00B061'", false, 0}, {"0\u00B070'", true, 70.0 / 60}, {"12\u00B030", true, 12.5},
        {"1.5\u00B030'", false, 0}, {"1\u00B02/3", false, 0}, {"1/2\u00B0", false, 0}, {" - 1 / 2 / 3 ", true, -dms(1, 2, 3)},
        {"/", true, 0}, {"//", true, 0}, {"45N", false, 0}, {"1\u00B00'60\"", true, 1 + 60.0 / 3600}, {"1\u00B00'61\"", false, 0},
        {"1e1", true, 10}, {"1e", false, 0}, {"- -1", false, 0}, {"1 .5", false, 0}, {"1\xC2\xA0/2", false, 0},
        {"\v1/2", true, dms(1, 2, 0)}, {"1/2\f", false, 0}, {"1\u00B0\u00B0", false, 0}, {"N", false, 0}, {" ", false, 0},
        {"12\u00B030'0.5", true, dms(12, 30, 0.5)}, {"12\u00B00.5'", true, dms(12, 0.5, 0)}, {"12\u00B00.5'1", false, 0},
    });
}

TEST(DMSLatitude, LettersAndRange) {
    Check(Parsing::DMSLatitude, {
        {"90", true, 90}, {"90N", true, 90}, {"90n", true, 90}, {"-90", true, -90}, {"90S", true, -90}, {"90s", true, -90},
        {"-90N", false, 0}, {"-90S", false, 0}, {"+90N", false, 0}, {"+90S", false, 0}, {"91", false, 0}, {"-91", false, 0},
        {"90E", false, 0}, {"90W", false, 0}, {" 45 N ", true, 45}, {"N45", false, 0}, {"45NN", false, 0},
        {"12\u00B030'S", true, -12.5},
    });
    // The two kinds of failure leave different outputs: an out-of-range angle has replaced the old
    // value, unreadable text has not. Callers must go by the return value.
    double v = 0;
    EXPECT_FALSE(Parsing::DMSLatitude("91", v));
    EXPECT_EQ(v, 91);  // stored before the range test
    v = 5;
    EXPECT_FALSE(Parsing::DMSLatitude("x", v));
    EXPECT_EQ(v, 5);
}

// The range is lopsided, from -180 to 360, so both the signed and the 0 to 360 conventions fit.
// 180W lands exactly on the lower limit.
TEST(DMSLongitude, LettersAndRange) {
    Check(Parsing::DMSLongitude, {
        {"360", true, 360}, {"360E", true, 360}, {"360e", true, 360}, {"-180", true, -180}, {"180W", true, -180},
        {"180w", true, -180}, {"-90E", false, 0}, {"-90W", false, 0}, {"+90E", false, 0}, {"+90W", false, 0},
        {"361", false, 0}, {"-181", false, 0}, {"90N", false, 0}, {"90S", false, 0},
    });
}

TEST(DMSLatitudeLongitude, Pairs) {
    std::pair<double, double> p{7, 8};
    EXPECT_TRUE(Parsing::DMSLatitudeLongitude("45N, 120W", p));
    EXPECT_EQ(p, std::make_pair(45.0, -120.0));
    // The empty piece between the commas is dropped, so two values remain.
    EXPECT_TRUE(Parsing::DMSLatitudeLongitude("45,,120", p));
    EXPECT_EQ(p, std::make_pair(45.0, 120.0));
    // Set to values no text below produces, so a half-written pair would show: in "0, 400" the
    // latitude is good, yet the 7 must survive.
    p = {7, 8};
    for (const char* text : {"45", "45, 120, 3", "91, 0", "0, 400", "", "45W, 10"}) {
        EXPECT_FALSE(Parsing::DMSLatitudeLongitude(text, p)) << text;
        EXPECT_EQ(p, std::make_pair(7.0, 8.0)) << text;
    }
}

TEST(DMSCore, ConcurrentParsesDoNotSeeEachOthersState) {
    // Called before the threads exist, so none of them makes the first call.
    Parsing::DMSGrammar();
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &wrong] {
            // The two texts differ in sign, notation and value, so state leaking from one parse
            // into another would change a result.
            const char* text = t % 2 ? "1/2/3" : "-5\u00B030'";
            const double expected = t % 2 ? dms(1, 2, 3) : -5.5;
            for (int i = 0; i < 2000; ++i) {
                double v = 0;
                // Each thread writes only its own element of a vector that is never resized, so no
                // lock is needed. The counts are read after the joins.
                if (!Parsing::DMS(text, v) || v != expected) ++wrong[t];
            }
        });
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0) << t;
}

}  // namespace
