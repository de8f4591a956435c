// Self-test of the WKT parser, run from the Test menu: a geographic coordinate system as a
// shapefile's .prj holds it, and a compound one with every kind of record.

#include "mapdata/wkt/WKTParser.h"
#include "runtime/selftest/UnitTests.h"

#include <cmath>
#include <memory>

namespace {

// The tolerance is relative, about five units in the last place of a double: for 298.257223563 it
// is roughly 3e-13. With an expected value of 0 it shrinks to 0, so only an exact zero passes, and
// a NaN fails because the comparison is false.
bool Near(double value, double expected) { return std::fabs(value - expected) <= 1e-15 * std::fabs(expected); }

// A null pointer, meaning the text gave no AUTHORITY clause, counts as a mismatch. The code is
// compared as text, so "07001" would not match "7001".
bool IsAuthority(const WKTAuthorityPtr& a, const char* name, const char* code) {
    return a && a->name == name && a->code == code;
}

// Covers the shortest route through a GEOGCS: with no TOWGS84, AXIS or AUTHORITY, each probe for
// an optional part has to put the position back before the next part is read. The tab before
// PRIMEM exercises the white space skipped ahead of a keyword.
void TestGeographic() {
    const auto cs = ParseWKT(
        "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137,298.257223563]],\t"
        "PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.017453292519943295]]");
    UNIT_TEST_CHECK(cs && cs->Kind() == WKTCoordinateSystem::eGeographicCS);
    const auto* g = dynamic_cast<const WKTGeographicCS*>(cs.get());
    UNIT_TEST_CHECK(g != nullptr);
    // The checks below dereference g, which is null both when the parse failed and when the result
    // is of another class.
    if (!g) return;
    UNIT_TEST_CHECK(g->name == "GCS_WGS_1984");
    UNIT_TEST_CHECK(g->datum.name == "D_WGS_1984");
    UNIT_TEST_CHECK(g->datum.spheroid.name == "WGS_1984");
    // Whole numbers of this size are exact in a double, so == is enough; decimal fractions such as
    // the inverse flattening go through Near.
    UNIT_TEST_CHECK(g->datum.spheroid.a == 6378137.0);
    UNIT_TEST_CHECK(Near(g->datum.spheroid.invF, 298.257223563));
    UNIT_TEST_CHECK(g->primeMeridian.name == "Greenwich");
    UNIT_TEST_CHECK(g->primeMeridian.longitude == 0.0);
    UNIT_TEST_CHECK(g->unit.name == "Degree");
    UNIT_TEST_CHECK(Near(g->unit.conversionFactor, 0.017453292519943295));
}

void TestCompound() {
    // COMPD_CS is nesting level 1, and its PROJCS and VERT_CS are both level 2. The GEOGCS inside
    // the PROJCS is read directly by ReadProjected and adds no level.
    const auto cs = ParseWKT(
        "COMPD_CS[\"OSGB36 / British National Grid + ODN\",\tPROJCS[\"OSGB 1936 / British National Grid\",\t\t"
        "GEOGCS[\"OSGB 1936\",\t\t\tDATUM[\"OSGB_1936\",\t\t\t\tSPHEROID[\"Airy 1830\",6377563.396,299.3249646,"
        "AUTHORITY[\"EPSG\",\"7001\"]],\t\t\t\tTOWGS84[375,-111,431,0,0,0,0],\t\t\t\tAUTHORITY[\"EPSG\",\"6277\"]],\t\t\t"
        "PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],\t\t\tUNIT[\"DMSH\",0.0174532925199433,AUTHORITY[\"EPSG\","
        "\"9108\"]],\t\t\tAXIS[\"Lat\",NORTH],\t\t\tAXIS[\"Long\",EAST],\t\t\tAUTHORITY[\"EPSG\",\"4277\"]],\t\t"
        "PROJECTION[\"Transverse_Mercator\"],\t\tPARAMETER[\"latitude_of_origin\",49],\t\tPARAMETER[\"central_meridian\",-2],"
        "\t\tPARAMETER[\"scale_factor\",0.999601272],\t\tPARAMETER[\"false_easting\",400000],\t\t"
        "PARAMETER[\"false_northing\",-100000],\t\tUNIT[\"metre\",1,AUTHORITY[\"EPSG\",\"9001\"]],\t\tAXIS[\"E\",EAST],\t\t"
        "AXIS[\"N\",NORTH],\t\tAUTHORITY[\"EPSG\",\"27700\"]],\tVERT_CS[\"Newlyn\",\t\tVERT_DATUM[\"Ordnance Datum "
        "Newlyn\",2005,AUTHORITY[\"EPSG\",\"5101\"]],\t\tUNIT[\"metre\",1,AUTHORITY[\"EPSG\",\"9001\"]],\t\t"
        "AXIS[\"Up\",UP],\t\tAUTHORITY[\"EPSG\",\"5701\"]],\tAUTHORITY[\"EPSG\",\"7405\"]]");
    UNIT_TEST_CHECK(cs && cs->Kind() == WKTCoordinateSystem::eCompdCS);
    const auto* compound = dynamic_cast<const WKTCompdCS*>(cs.get());
    UNIT_TEST_CHECK(compound && compound->name == "OSGB36 / British National Grid + ODN");
    UNIT_TEST_CHECK(compound && compound->head && compound->tail);
    // Both halves are dereferenced below, so the test ends here if either is absent.
    if (!compound || !compound->head || !compound->tail) return;
    // The outermost clause comes last in the text, after the one closing VERT_CS; finding 7405
    // here and 5701 on the tail shows that each went to its own element.
    UNIT_TEST_CHECK(IsAuthority(compound->authority, "EPSG", "7405"));

    UNIT_TEST_CHECK(compound->head->Kind() == WKTCoordinateSystem::eProjectedCS);
    const auto* p = dynamic_cast<const WKTProjectedCS*>(compound->head.get());
    UNIT_TEST_CHECK(p != nullptr);
    // A block instead of an early return, so the vertical half is still checked when the head has
    // the wrong class.
    if (p) {
        UNIT_TEST_CHECK(p->name == "OSGB 1936 / British National Grid");
        const WKTGeographicCS& g = p->geographicCS;
        UNIT_TEST_CHECK(g.name == "OSGB 1936");
        UNIT_TEST_CHECK(g.datum.name == "OSGB_1936");
        UNIT_TEST_CHECK(g.datum.spheroid.name == "Airy 1830");
        UNIT_TEST_CHECK(Near(g.datum.spheroid.a, 6377563.396));
        UNIT_TEST_CHECK(Near(g.datum.spheroid.invF, 299.3249646));
        UNIT_TEST_CHECK(IsAuthority(g.datum.spheroid.authority, "EPSG", "7001"));
        // In text order. A slot the parser left unfilled would still hold NaN, which equals
        // nothing and so fails the comparison.
        const double towgs84[] = {375, -111, 431, 0, 0, 0, 0};
        for (int i = 0; i < 7; ++i) UNIT_TEST_CHECK(g.datum.toWGS84.x[static_cast<std::size_t>(i)] == towgs84[i]);
        UNIT_TEST_CHECK(IsAuthority(g.datum.authority, "EPSG", "6277"));
        UNIT_TEST_CHECK(g.primeMeridian.name == "Greenwich" && g.primeMeridian.longitude == 0.0);
        UNIT_TEST_CHECK(IsAuthority(g.primeMeridian.authority, "EPSG", "8901"));
        UNIT_TEST_CHECK(g.unit.name == "DMSH" && Near(g.unit.conversionFactor, 0.0174532925199433));
        UNIT_TEST_CHECK(IsAuthority(g.unit.authority, "EPSG", "9108"));
        // The axes pointer stays null without AXIS clauses, hence the guard. Latitude comes first
        // here but easting comes first in the projected system below, so the pairs must keep text
        // order.
        UNIT_TEST_CHECK(g.axes && g.axes->first.name == "Lat" && g.axes->first.direction == WKTAxis::NORTH);
        UNIT_TEST_CHECK(g.axes && g.axes->second.name == "Long" && g.axes->second.direction == WKTAxis::EAST);
        UNIT_TEST_CHECK(IsAuthority(g.authority, "EPSG", "4277"));
        UNIT_TEST_CHECK(p->projection.name == "Transverse_Mercator");
        UNIT_TEST_CHECK(p->parameters.size() == 5);
        // Keeps the indexing below in bounds if the parameter loop stopped early or read too many.
        if (p->parameters.size() == 5) {
            UNIT_TEST_CHECK(p->parameters[0].name == "latitude_of_origin" && p->parameters[0].value == 49.0);
            UNIT_TEST_CHECK(p->parameters[1].name == "central_meridian" && p->parameters[1].value == -2.0);
            UNIT_TEST_CHECK(p->parameters[2].name == "scale_factor" && Near(p->parameters[2].value, 0.999601272));
            UNIT_TEST_CHECK(p->parameters[3].name == "false_easting" && p->parameters[3].value == 400000.0);
            UNIT_TEST_CHECK(p->parameters[4].name == "false_northing" && p->parameters[4].value == -100000.0);
        }
        UNIT_TEST_CHECK(p->unit.name == "metre" && p->unit.conversionFactor == 1.0);
        UNIT_TEST_CHECK(IsAuthority(p->unit.authority, "EPSG", "9001"));
        UNIT_TEST_CHECK(p->axes && p->axes->first.name == "E" && p->axes->first.direction == WKTAxis::EAST);
        UNIT_TEST_CHECK(p->axes && p->axes->second.name == "N" && p->axes->second.direction == WKTAxis::NORTH);
        UNIT_TEST_CHECK(IsAuthority(p->authority, "EPSG", "27700"));
    }

    UNIT_TEST_CHECK(compound->tail->Kind() == WKTCoordinateSystem::eVertCS);
    const auto* v = dynamic_cast<const WKTVertCS*>(compound->tail.get());
    UNIT_TEST_CHECK(v != nullptr);
    if (v) {
        UNIT_TEST_CHECK(v->name == "Newlyn");
        // The datum type is kept as the plain number written, 2005, without being interpreted.
        UNIT_TEST_CHECK(v->datum.name == "Ordnance Datum Newlyn" && v->datum.datumType == 2005.0);
        UNIT_TEST_CHECK(IsAuthority(v->datum.authority, "EPSG", "5101"));
        UNIT_TEST_CHECK(v->unit.name == "metre" && v->unit.conversionFactor == 1.0);
        UNIT_TEST_CHECK(IsAuthority(v->unit.authority, "EPSG", "9001"));
        // A vertical system holds a single optional axis, not a pair, so it has its own null
        // check.
        UNIT_TEST_CHECK(v->axis && v->axis->name == "Up" && v->axis->direction == WKTAxis::UP);
        UNIT_TEST_CHECK(IsAuthority(v->authority, "EPSG", "5701"));
    }
}

void TestWKT() {
    TestGeographic();
    TestCompound();
}

// Constructing this namespace-scope object passes the name and function to the registry, so
// nothing here calls TestWKT directly.
UnitTests::Register gTestWKT("TestWKT", TestWKT);

}  // namespace
