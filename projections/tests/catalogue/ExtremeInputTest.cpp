// Every registered entry, every aspect, on the unit sphere and on WGS 84, answers every double:
// the infinities, NaN, the zeros, the smallest subnormal and normal numbers, the largest finite
// one, the poles and +-180 degrees and the doubles just beyond them, and their combinations in
// both coordinates, forward and inverse, through the bare class (with its unit-vector and axis
// halves) and through the full projection a map builds (ProjectionSpec: centre rotation, the
// auxiliary latitude of a sphere-only class on the ellipsoid, the range test). Each call comes
// back promptly with finite numbers or NaN: no crash, no hang (a watchdog ends the program with
// the call it caught), no infinity, and no NaN or infinite image of a point the object says it
// maps.

#include "CatalogueFactories.h"

#include "catalogue/spec/ProjectionSpec.h"
#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "evaluation/interruption/IInterruption.h"
#include "numerics/geometry/UnitVector.h"
#include "projection/object/IProjection.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include <unistd.h>

// Named, as the catalogue's sweeps share a unity batch whose anonymous namespaces are one.
namespace ExtremeInputSweep {

using lum::kHalfPi;
using lum::kPi;
using Limits = std::numeric_limits<double>;

// The values every coordinate takes, each with its negative: the specials of the double format,
// the edges of the globe and the doubles just beyond them, and one ordinary value.
std::vector<double> Values() {
    const double magnitudes[] = {Limits::infinity(),
                                 0.0,
                                 Limits::denorm_min(),
                                 Limits::min(),
                                 Limits::max(),
                                 kHalfPi,
                                 std::nextafter(kHalfPi, 4.0),
                                 kHalfPi + 1e-9,
                                 kPi,
                                 std::nextafter(kPi, 4.0),
                                 kPi + 1e-9,
                                 0.5};
    std::vector<double> values{Limits::quiet_NaN()};
    for (const double m : magnitudes) {
        values.push_back(m);
        values.push_back(-m);
    }
    return values;
}

// Plane points: the specials of the double format and two ordinary values, one on most maps and
// one far beyond them, each with its negative. (Numeric inverses search for each: a few hundred
// points a subject keep the sweep to seconds.)
std::vector<double> PlaneValues() {
    const double magnitudes[] = {Limits::infinity(), 0.0, Limits::denorm_min(), Limits::min(), Limits::max(), 1.0, 1e6};
    std::vector<double> values{Limits::quiet_NaN()};
    for (const double m : magnitudes) {
        values.push_back(m);
        values.push_back(-m);
    }
    return values;
}

// The call running now, for the crash report: written before each call, read only by the signal
// handler.
char gCall[512];

// A crash names the call it happened in, then ends the program as the signal would have.
void ReportCrash(int signal) {
    const char text[] = "\nA call crashed: ";
    (void)!write(2, text, sizeof text - 1);
    (void)!write(2, gCall, std::strlen(gCall));
    (void)!write(2, "\n", 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The watchdog: each call is announced with what it is; one that has not come back within the
// limit ends the program with its description (a hang fails the test instead of blocking the
// suite), and one that crashes names itself.
class Watchdog {
public:
    explicit Watchdog(double seconds) : fLimit(seconds), fThread([this] { Watch(); }) {
        for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) fPrevious.push_back(std::signal(signal, ReportCrash));
    }
    ~Watchdog() {
        int i = 0;
        for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(signal, fPrevious[i++]);
        {
            std::lock_guard lock(fLock);
            fDone = true;
        }
        fWake.notify_all();
        fThread.join();
    }

    // The call about to run; its text is read only if it hangs or crashes.
    void Begin(const std::string& subject, const char* call, double a, double b) {
        std::lock_guard lock(fLock);
        std::snprintf(gCall, sizeof gCall, "%s: %s(%.17g, %.17g)", subject.c_str(), call, a, b);
        fStarted = std::chrono::steady_clock::now();
        fRunning = true;
    }
    void End() {
        std::lock_guard lock(fLock);
        fRunning = false;
    }

private:
    void Watch() {
        std::unique_lock lock(fLock);
        while (!fDone) {
            fWake.wait_for(lock, std::chrono::milliseconds(100));
            if (fRunning && std::chrono::duration<double>(std::chrono::steady_clock::now() - fStarted).count() > fLimit) {
                std::fprintf(stderr, "A call took more than %.0f s, and hangs: %s\n", fLimit, gCall);
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const double fLimit;
    std::mutex fLock;
    std::condition_variable fWake;
    std::chrono::steady_clock::time_point fStarted;
    bool fRunning = false;
    bool fDone = false;
    std::vector<void (*)(int)> fPrevious;
    std::thread fThread;
};

struct Subject {
    std::string name;
    std::shared_ptr<IProjection> bare;
    std::shared_ptr<IFullProjection> full;
};

// The full projection a map of the entry builds at `center` with the factory's defaults, its range
// test on; null where the build refuses.
std::shared_ptr<IFullProjection> MapOf(const std::string& name, const IProjectionFactory& factory, const std::shared_ptr<const Datum>& datum,
                                       const ProjectionCenter& center) {
    auto map = MapWithFactoryDefaults(name, factory, datum, center);
    if (map) map->SetRangeTest(true);
    return map;
}

std::vector<Subject> Subjects(const std::shared_ptr<const Datum>& datum, const char* datumName) {
    std::vector<Subject> subjects;
    ForEachCatalogueFactory([&](const std::string& name, std::uint32_t i, const std::shared_ptr<IProjectionFactory>& factory) {
        ProjectionCenter center = factory->GetDefaultCenter();
        std::shared_ptr<IProjection> bare = CreateOrNull(*factory, datum, center);
        if (!bare) return;
        const IProjection& object = *bare;
        const std::string label = name + " / aspect " + std::to_string(i) + " (" + typeid(object).name() + ") / " + datumName;
        subjects.push_back({label, bare, MapOf(name, *factory, datum, center)});
        // An oblique centre, turned: the rotation's and the auxiliary latitude's paths.
        if (auto oblique = MapOf(name, *factory, datum, ProjectionCenter(0.7, 0.4, 0.3))) {
            subjects.push_back({label + " at (0.7, 0.4, 0.3)", nullptr, oblique});
        }
    });
    return subjects;
}

bool FiniteOrNaN(double v) { return !std::isinf(v); }
bool FiniteOrNaN(const Vector2& v) { return !std::isinf(v.x) && !std::isinf(v.y); }
bool FiniteOrNaN(const Spherical& s) { return !std::isinf(s.latitude) && !std::isinf(s.longitude) && !std::isinf(s.height); }
bool FiniteOrNaN(const Vector3& u) { return !std::isinf(u.x) && !std::isinf(u.y) && !std::isinf(u.z); }
bool Finite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

struct Faults {
    int calls = 0, count = 0;
    std::string first;

    // A fault of `object` ("class" or "map") at (a, b); the first of each kind is kept.
    void Note(bool ok, const std::string& subject, const char* object, const char* what, double a, double b) {
        ++calls;
        if (ok) return;
        ++count;
        const std::string kind = std::string(object) + " " + what;
        if (first.find(kind) != std::string::npos) return;
        char line[512];
        std::snprintf(line, sizeof line, "\n  %s: %s (%.17g, %.17g)", subject.c_str(), kind.c_str(), a, b);
        first += line;
    }
};

// One subject through every call, each under the watchdog.
Faults Sweep(const Subject& subject, Watchdog& watchdog) {
    Faults faults;
    const std::vector<double> values = Values(), planes = PlaneValues();
    const std::string& name = subject.name;
    const auto call = [&](const char* what, double a, double b, auto&& body) {
        watchdog.Begin(name, what, a, b);
        body();
        watchdog.End();
    };
    struct Object {
        const IProjection* projection;
        const char* label;
    };
    std::vector<Object> objects;
    if (subject.bare) objects.push_back({subject.bare.get(), "class"});
    if (subject.full) objects.push_back({subject.full.get(), "map"});
    std::vector<Spherical> points;
    for (const double phi : values)
        for (const double lambda : values) points.push_back({phi, lambda, 0});
    // The height, which most formulas never read, once at an ordinary point.
    for (const double height : {Limits::quiet_NaN(), Limits::infinity(), Limits::max(), Limits::denorm_min()}) points.push_back({0.5, 0.5, height});
    for (const Spherical& p : points) {
        const double phi = p.latitude, lambda = p.longitude;
        const bool finite = std::isfinite(phi) && std::isfinite(lambda);
        for (const Object& object : objects) {
            const IProjection& o = *object.projection;
            const char* label = object.label;
            call("Forward", phi, lambda, [&] {
                const Vector2 v = o.Forward(p);
                faults.Note(FiniteOrNaN(v), name, label, "an infinite image of", phi, lambda);
                faults.Note(finite || !v.IsValid(), name, label, "an image of the non-finite", phi, lambda);
                if (o.IsForwardDefined(p)) faults.Note(Finite(v), name, label, "no finite image of the defined", phi, lambda);
            });
            if (finite && o.UsesUnitVectors()) {
                call("ForwardUnitVector", phi, lambda, [&] {
                    faults.Note(FiniteOrNaN(o.ForwardUnitVector(UnitVectorOf(p))), name, label, "an infinite unit image of", phi, lambda);
                });
            }
            if (o.ForwardsByAxes()) {
                call("ForwardX/Y", phi, lambda, [&] {
                    faults.Note(FiniteOrNaN(o.ForwardX(p)) && FiniteOrNaN(o.ForwardY(phi)), name, label, "an infinite half image of", phi, lambda);
                });
            }
        }
        if (subject.full) {
            call("ForwardChecked", phi, lambda, [&] {
                faults.Note(FiniteOrNaN(subject.full->ForwardChecked(p, true)), name, "map", "an infinite checked image of", phi, lambda);
            });
        }
    }
    for (const double x : planes) {
        for (const double y : planes) {
            const Vector2 v(x, y);
            const bool finite = std::isfinite(x) && std::isfinite(y);
            for (const Object& object : objects) {
                const IProjection& o = *object.projection;
                const char* label = object.label;
                call("Inverse", x, y, [&] {
                    const Spherical s = o.Inverse(v);
                    faults.Note(FiniteOrNaN(s), name, label, "an infinite inverse of", x, y);
                    faults.Note(finite || (std::isnan(s.latitude) && std::isnan(s.longitude)), name, label, "an inverse of the non-finite", x, y);
                    // (Elsewhere it is the inverse again, which the numeric inverses pay for.)
                    if (!finite) faults.Note(!o.IsInverseDefined(v), name, label, "the non-finite defined:", x, y);
                });
                if (o.InvertsToUnitVectors()) {
                    call("InverseUnitVector", x, y, [&] { faults.Note(FiniteOrNaN(o.InverseUnitVector(v)), name, label, "an infinite unit inverse of", x, y); });
                }
                if (o.InvertsValidByAxes()) {
                    call("InverseLatitude/Longitude", x, y, [&] {
                        faults.Note(FiniteOrNaN(o.InverseLatitude(y)) && FiniteOrNaN(o.InverseLongitude(x)), name, label, "an infinite inverse half of", x, y);
                    });
                }
            }
        }
    }
    return faults;
}

// Shards of every kShards-th subject, each its own test, as the other catalogue sweeps.
constexpr int kShards = 4;
class ExtremeInput : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(ExtremeInput, EveryCallAnswersPromptlyWithFiniteNumbersOrNaN) {
    const bool ellipsoid = std::get<0>(GetParam()) == 1;
    const int shard = std::get<1>(GetParam());
    const auto datum = std::make_shared<const Datum>(ellipsoid ? Datum::WGS84() : Datum::DefaultSphere());
    const auto subjects = Subjects(datum, ellipsoid ? "WGS 84" : "sphere");
    ASSERT_FALSE(subjects.empty());
    // A call of a numeric inverse takes milliseconds; a minute is a hang even under the sanitizers.
    Watchdog watchdog(60);
    const char* only = std::getenv("LUM_EXTREME_ONLY");  // a subject's name starts with it: that one alone
    int calls = 0, failing = 0;
    for (std::size_t i = static_cast<std::size_t>(shard); i < subjects.size(); i += kShards) {
        const Subject& subject = subjects[i];
        if (only && subject.name.rfind(only, 0) != 0) continue;
        const auto started = std::chrono::steady_clock::now();
        const Faults faults = Sweep(subject, watchdog);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (seconds > 1) std::printf("%-90s %.1f s\n", subject.name.c_str(), seconds);
        calls += faults.calls;
        if (faults.count) ++failing;
        EXPECT_EQ(faults.count, 0) << faults.first;
    }
    std::printf("%zu subjects, %d checks, %d subjects failing\n", subjects.size(), calls, failing);
}

INSTANTIATE_TEST_SUITE_P(Datums, ExtremeInput, ::testing::Combine(::testing::Values(0, 1), ::testing::Range(0, kShards)));

}  // namespace ExtremeInputSweep
