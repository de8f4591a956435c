// The lines MakeLines draws for a few mid-size graticules, compared record by record with a
// committed fixture: how the excluded and additional lists are looked up may change, what is
// drawn and in which order may not.

#include "numerics/graticule/Graticule.h"

#include "runtime/persist/PersistMemStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// One line per record, exact to the last bit (and to the sign of zero).
std::string Describe(const Graticule::Lines& lines) {
    std::ostringstream out;
    for (const Graticule::Meridian& m : *lines.meridians)
        out << "M " << Number(m.longitude) << ' ' << Number(m.southEnd) << ' ' << Number(m.northEnd) << ' ' << m.kind
            << ' ' << m.prime << ' ' << m.pruneCode << '\n';
    for (const Graticule::Parallel& p : *lines.parallels)
        out << "P " << Number(p.latitude) << ' ' << p.kind << ' ' << p.type << '\n';
    return out.str();
}

// Every k-th position of the regular lines from `origin` by `spacing`, computed the way the
// lines are (by repeated addition), so that the values match regular lines exactly.
std::vector<double> RegularPositions(double origin, double spacing, double high, double low, int every) {
    std::vector<double> values;
    int i = 0;
    for (double a = origin; a < high; a += spacing, ++i)
        if (i % every == 0) values.push_back(a);
    i = 0;
    for (double c = origin; c >= low; c -= spacing, ++i)
        if (i % every == 0) values.push_back(c);
    return values;
}

// 1-degree lines off the origin, a shifted prime meridian, pruning at both poles, tropics and
// polar circles, and lists (built through the setters) that hit regular lines, fall between them,
// sit on the origin and lie outside the drawn range.
std::shared_ptr<Graticule::Class> SetterBuilt() {
    auto g = Graticule::Create(1, 1);
    g->SetMeridianOrigin(0.5);
    g->SetParallelOrigin(-0.25);
    g->SetPrimeMeridian(10);
    g->SetNorthPrimaryPruning(true, 3, 20);
    g->SetNorthSecondaryPruning(true, 2, 10);
    g->SetSouthPrimaryPruning(true, 5, 25);
    g->SetSouthSecondaryPruning(true, 0, 12);
    g->SetDrawTropics(true);
    g->SetDrawPolarCircles(true);
    for (double m : RegularPositions(0.5, 1, 180, -180, 7)) g->ExcludeMeridian(m);
    for (double p : RegularPositions(-0.25, 1, 90, -90, 5)) g->ExcludeParallel(p);
    for (int k = -400; k <= 400; k += 3) g->AddMeridian(k * 0.45);  // some on regular lines, some beyond ±180
    for (int k = -200; k <= 200; k += 7) g->AddParallel(k * 0.5 - 0.25);
    g->AddMeridian(0.5);    // the origin
    g->AddMeridian(0);      // relative 0 without being a regular line: prime
    g->AddParallel(0);      // the equator as an additional line
    g->AddParallel(90);     // never reached
    g->ExcludeMeridian(0.5);
    g->AddMeridian(-179.75);
    g->AddMeridian(179.75);
    return g;
}

// A spacing that does not divide the circle, so that the regular positions carry rounding, and
// lists that hold exactly those rounded values.
std::shared_ptr<Graticule::Class> UnevenSpacing() {
    auto g = Graticule::Create(0.7, 0.3);
    g->SetMeridianOrigin(-3.1);
    g->SetParallelOrigin(1.3);
    g->SetNorthPrimaryPruning(true, 4, 15);
    for (double m : RegularPositions(-3.1, 0.3, 180, -180, 11)) g->ExcludeMeridian(m);
    for (double p : RegularPositions(1.3, 0.7, 90, -90, 3)) g->ExcludeParallel(p);
    for (double m : RegularPositions(-3.05, 0.3, 180, -180, 13)) g->AddMeridian(m);
    for (double p : RegularPositions(1.0, 0.7, 90, -90, 4)) g->AddParallel(p);
    return g;
}

// What a stored file may hold and the setters never make: unsorted lists, repeated values, NaN,
// infinities and both zeros. Read back from a stream, as a document would bring it.
std::shared_ptr<Graticule::Class> StoredOutOfOrder() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> excludedParallels{40, -0.0, 10, nan, 40, -70, 85, 12.5};
    const std::vector<double> excludedMeridians{90, -0.0, nan, 30, -inf, -30, 150, 30, 175};
    const std::vector<double> additionalParallels{7, 3, nan, 3, -0.0, 0.0, 44, -44, 41, 42, 89.5, -2, inf};
    const std::vector<double> additionalMeridians{100, 97, 95, nan, 97, 0.0, -0.0, 5, -5, 179, -179, 1,
                                                  -inf, 181, 2, 3, 10, 9, 8};
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        out.WriteClassID(Graticule::Impl::kClassID);
        out.WriteVersion(Graticule::Impl::kVersion);
        for (const auto* list : {&excludedParallels, &excludedMeridians, &additionalParallels, &additionalMeridians}) {
            out.WriteUInt32(static_cast<std::uint32_t>(list->size()));
            for (double v : *list) out.WriteDouble(v);
        }
        for (double v : {10.0, 5.0, 0.0, 0.0, -20.0, 30.0, 30.0, 15.0, 15.0}) out.WriteDouble(v);
        for (std::uint16_t count : {3, 3, 1, 1}) out.WriteUInt16(count);
        for (std::uint8_t flag : {1, 1, 1, 1, 1, 0, 0, 0}) out.WriteUInt8(flag);
    }
    PersistMemIStream in(buffer);
    return std::shared_ptr<Graticule::Class>(IPersistable::ConstructExpecting<Graticule::Class>(in, "Graticule::Class"));
}

std::string AllCases() {
    std::string text;
    const struct {
        const char* name;
        std::shared_ptr<Graticule::Class> (*make)();
    } cases[] = {{"setter-built", SetterBuilt}, {"uneven spacing", UnevenSpacing}, {"stored out of order", StoredOutOfOrder}};
    for (const auto& c : cases) text += std::string("# ") + c.name + "\n" + Describe(c.make()->MakeLines());
    return text;
}

TEST(GraticuleLines, SameAsTheFixture) {
    std::ifstream file(LUM_TEST_DATA_DIR "/makelines-fixture.txt");
    ASSERT_TRUE(file) << "missing fixture";
    std::stringstream fixture;
    fixture << file.rdbuf();
    const std::string expected = fixture.str();
    const std::string actual = AllCases();
    // Compared line by line, so that a difference names its place.
    std::istringstream e(expected), a(actual);
    std::string el, al;
    for (int line = 1;; ++line) {
        const bool moreE = static_cast<bool>(std::getline(e, el));
        const bool moreA = static_cast<bool>(std::getline(a, al));
        if (!moreE && !moreA) break;
        ASSERT_EQ(al, el) << "line " << line;
    }
}

}  // namespace
