// The lines MakeLines draws for a few mid-size graticules, compared record by record with a
// committed fixture: how the excluded and additional lists are looked up may change, what is
// drawn and in which order may not.

#include "numerics/graticule/Graticule.h"

#include "runtime/angles/Angle.h"
#include "runtime/persist/PersistMemStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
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

// The lines of a graticule without pruning, found by scanning the lists in their stored order:
// the plain reading of the drawing rules, for comparison with the lookups MakeLines uses.
std::string ScanningReference(const Graticule::Class& g) {
    const auto excluded = [](const std::vector<double>& list, double v) {
        return std::find(list.begin(), list.end(), v) != list.end();
    };
    const auto between = [](const std::vector<double>& list, double low, double high, auto emit) {
        for (double v : list)
            if (low < v && v < high) emit(v);
    };
    Graticule::Lines lines{std::make_shared<std::vector<Graticule::Parallel>>(),
                           std::make_shared<std::vector<Graticule::Meridian>>()};
    const auto meridian = [&](double relative, int kind) {
        lines.meridians->emplace_back(Angle::NormalizedDegrees(g.GetPrimeMeridian() + relative), -90.0, 90.0, kind,
                                      relative == 0 ? 1 : 0, 0);
    };
    const auto parallel = [&](double latitude, int kind) { lines.parallels->emplace_back(latitude, kind, latitude == 0); };
    const double mo = g.GetMeridianOrigin(), ms = g.GetMeridianSpacing();
    for (double a = mo; a < 180; a += ms) {
        if (!excluded(g.ExcludedMeridians(), a)) meridian(a, 0);
        between(g.AdditionalMeridians(), a, a + ms, [&](double v) { meridian(v, 1); });
    }
    for (double c = mo; c >= -180; c -= ms) {
        if (c != mo && !excluded(g.ExcludedMeridians(), c)) meridian(c, 0);
        between(g.AdditionalMeridians(), c - ms, c, [&](double v) { meridian(v, 1); });
    }
    const double po = g.GetParallelOrigin(), ps = g.GetParallelSpacing();
    for (double b = po; b < 90; b += ps) {
        if (!excluded(g.ExcludedParallels(), b)) parallel(b, 0);
        between(g.AdditionalParallels(), b, b + ps, [&](double v) { parallel(v, 1); });
    }
    for (double c = po; c > -90; c -= ps) {
        if (c != po && !excluded(g.ExcludedParallels(), c)) parallel(c, 0);
        between(g.AdditionalParallels(), c - ps, c, [&](double v) { parallel(v, 1); });
    }
    return Describe(lines);
}

// Random stored graticules, their lists sorted or not, with repeats, NaN, both zeros and values
// on, between and beyond the regular lines: MakeLines draws what the plain scan draws.
TEST(GraticuleLines, SameAsAScanOfTheListsForRandomStoredLists) {
    std::mt19937_64 random(20261213);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double spacings[] = {0.5, 1, 2.5, 7, 0.3, 11.25};
    for (int round = 0; round < 400; ++round) {
        const double ms = spacings[random() % 6], ps = spacings[random() % 6];
        const double mo = std::uniform_real_distribution<double>(-20, 20)(random);
        const double po = static_cast<double>(static_cast<int>(random() % 9) - 4) * 0.5;
        const double prime = static_cast<double>(static_cast<int>(random() % 7) - 3) * 30;
        const auto list = [&](double origin, double spacing, double low, double high) {
            std::vector<double> values;
            const std::size_t n = random() % 60;
            // Positions reached the way the lines reach them, so that some match exactly.
            std::vector<double> regular;
            for (double a = origin; a < high; a += spacing) regular.push_back(a);
            for (double c = origin; c >= low; c -= spacing) regular.push_back(c);
            for (std::size_t k = 0; k < n; ++k) {
                switch (random() % 6) {
                    case 0: values.push_back(regular[random() % regular.size()]); break;
                    case 1: values.push_back(std::uniform_real_distribution<double>(low - 10, high + 10)(random)); break;
                    case 2: if (!values.empty()) values.push_back(values[random() % values.size()]); break;
                    case 3: values.push_back(random() % 2 ? 0.0 : -0.0); break;
                    case 4: values.push_back(nan); break;
                    default: values.push_back(std::round(std::uniform_real_distribution<double>(low, high)(random))); break;
                }
            }
            switch (random() % 3) {
                case 0: break;  // as generated
                case 1:         // sorted with NaN last
                    std::sort(values.begin(), values.end(),
                              [](double a, double b) { return !std::isnan(a) && (std::isnan(b) || a < b); });
                    break;
                default:  // sorted without NaN, as the setters keep them but with repeats and both zeros
                    std::erase_if(values, [](double v) { return std::isnan(v); });
                    std::sort(values.begin(), values.end());
                    break;
            }
            return values;
        };
        const std::vector<double> lists[] = {list(po, ps, -90, 90), list(mo, ms, -180, 180), list(po, ps, -90, 90),
                                             list(mo, ms, -180, 180)};
        PersistMemIOBuffer buffer;
        {
            PersistMemOStream out(buffer);
            out.WriteVersion(Graticule::Impl::kVersion);
            for (const auto& l : lists) {
                out.WriteUInt32(static_cast<std::uint32_t>(l.size()));
                for (double v : l) out.WriteDouble(v);
            }
            for (double v : {ps, ms, po, mo, prime, 30.0, 30.0, 15.0, 15.0}) out.WriteDouble(v);
            for (std::uint16_t count : {3, 3, 1, 1}) out.WriteUInt16(count);
            for (std::uint8_t flag : {0, 0, 1, 1, 0, 0, 0, 0}) out.WriteUInt8(flag);
        }
        PersistMemIStream in(buffer);
        const std::unique_ptr<Graticule::Impl> g(Graticule::Impl::Read(in));
        ASSERT_EQ(Describe(g->MakeLines()), ScanningReference(*g)) << "round " << round;
    }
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
