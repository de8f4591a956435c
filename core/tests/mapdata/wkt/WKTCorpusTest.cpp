// The WKT reader over texts that PROJ's projinfo wrote in GDAL's and ESRI's flavour of WKT1, on
// one line and on several, compared with what PROJJSON says of the same systems
// (make-wkt-corpus.py writes both files), GDAL's EXTENSION clause included.

#include "mapdata/wkt/WKTParser.h"

#include "ReferenceTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Splits the corpus file into texts keyed by the id on each "%%% " line. Lines before the first
// such line are dropped, and a file that cannot be opened gives an empty map, which the size
// checks of the test then report.
std::map<std::string, std::string> Corpus() {
    std::ifstream in(LUM_TEST_DATA_DIR "/corpus.txt");
    std::map<std::string, std::string> texts;
    std::string line, id;
    while (std::getline(in, line)) {
        if (line.rfind("%%% ", 0) == 0) {
            id = line.substr(4);
            // Creates the entry even when no line follows, so an id without a text still counts
            // and is later handed to the reader as an empty string.
            texts[id];
        } else if (!id.empty()) {
            // getline strips the line end; putting it back keeps a text written on several lines
            // broken where it was.
            texts[id] += line + "\n";
        }
    }
    return texts;
}

// The tolerance is relative above 1 and absolute below it: for an expected longitude of 0 the
// allowed error is `relative` itself. A NaN never passes.
bool Near(double value, double expected, double relative) {
    return std::fabs(value - expected) <= relative * std::max(1.0, std::fabs(expected));
}

// An empty code: no AUTHORITY clause; "*": PROJJSON says nothing to compare with.
void ExpectCode(const WKTAuthorityPtr& authority, const std::string& code, const std::string& id) {
    if (code == "*") return;
    if (code.empty()) {
        EXPECT_FALSE(authority) << id;
    } else {
        // ASSERT leaves only this helper, so it guards the two dereferences below while the
        // calling test goes on.
        ASSERT_TRUE(authority) << id;
        EXPECT_EQ(authority->name, "EPSG") << id;
        EXPECT_EQ(authority->code, code) << id;
    }
}

TEST(WKTCorpus, EveryTextParsesToWhatPROJSays) {
    const auto texts = Corpus();
    const auto rows = ReferenceTable::Read(LUM_TEST_DATA_DIR "/expected.csv");
    // Without a lower bound, two empty files would agree with each other and the loop would check
    // nothing.
    ASSERT_GE(rows.size(), 160u);
    ASSERT_EQ(texts.size(), rows.size());
    for (auto row : rows) {
        // The row is a copy, so it can be padded: a missing code in cell 7 or 8 then reads as
        // empty, meaning that no AUTHORITY is expected.
        row.resize(9);
        const std::string& id = row[0];
        const std::string& kind = row[1];
        const double a = std::stod(row[2]), invF = std::stod(row[3]), pm = std::stod(row[5]), factor = std::stod(row[6]);
        const bool invFExact = row[4] == "1";
        const auto found = texts.find(id);
        ASSERT_NE(found, texts.end()) << id;
        const auto cs = ParseWKT(found->second);
        ASSERT_TRUE(cs) << id << "\n" << found->second;

        const WKTDatum* datum = nullptr;
        const WKTPrimeMeridian* primeMeridian = nullptr;
        // NaN fails the comparison below if no branch fills it in.
        double unitFactor = NAN;
        const WKTGeographicCS* geographic = nullptr;
        std::shared_ptr<WKTCoordinateSystem> top = cs;
        if (kind == "compound") {
            ASSERT_EQ(cs->Kind(), WKTCoordinateSystem::eCompdCS) << id;
            // Datum, meridian and unit of a compound system are checked on its head, but the code
            // in row[7] on the whole system.
            top = static_cast<const WKTCompdCS&>(*cs).head;
            ASSERT_TRUE(top && static_cast<const WKTCompdCS&>(*cs).tail) << id;
        }
        if (kind == "geocentric") {
            ASSERT_EQ(cs->Kind(), WKTCoordinateSystem::eGeocentricCS) << id;
            const auto& g = static_cast<const WKTGeocentricCS&>(*cs);
            datum = &g.datum;
            primeMeridian = &g.primeMeridian;
            unitFactor = g.unit.conversionFactor;
        } else if (top->Kind() == WKTCoordinateSystem::eProjectedCS) {
            EXPECT_TRUE(kind == "projected" || kind == "compound") << id;
            geographic = &static_cast<const WKTProjectedCS&>(*top).geographicCS;
        } else {
            ASSERT_EQ(top->Kind(), WKTCoordinateSystem::eGeographicCS) << id;
            EXPECT_TRUE(kind == "geographic" || kind == "compound") << id;
            geographic = static_cast<const WKTGeographicCS*>(top.get());
        }
        if (geographic) {
            datum = &geographic->datum;
            primeMeridian = &geographic->primeMeridian;
            unitFactor = geographic->unit.conversionFactor;
            ExpectCode(geographic->authority, row[8], id);
        }
        EXPECT_EQ(datum->spheroid.a, a) << id;
        if (invFExact) EXPECT_EQ(datum->spheroid.invF, invF) << id;
        else EXPECT_TRUE(Near(datum->spheroid.invF, invF, 1e-13)) << id << ": " << datum->spheroid.invF;
        EXPECT_TRUE(Near(primeMeridian->longitude, pm, 1e-12)) << id << ": " << primeMeridian->longitude;
        EXPECT_TRUE(Near(unitFactor, factor, 1e-15)) << id << ": " << unitFactor;
        ExpectCode(cs->authority, row[7], id);
    }
}

}  // namespace
