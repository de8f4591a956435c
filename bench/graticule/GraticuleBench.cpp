// Drawing (MakeLines) a graticule at the finest spacing the setters accept, with long excluded
// and additional lists built through the setters: every regular line excluded, and `gap` extra
// lines between each two neighbours. The setters put no bound on the lists; with gap 4 the
// stored graticule is about 6 MB, with gap 16 about 20 MB.

#include "numerics/graticule/Graticule.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

std::shared_ptr<Graticule::Class> FinestWithLongLists(int gap) {
    const double spacing = 360.0 / Graticule::kMaxLinesPerFamily;
    auto g = Graticule::Create(spacing, spacing);
    g->SetNorthPrimaryPruning(true, 3, 30);
    g->SetSouthPrimaryPruning(true, 3, 30);
    // Regular positions are reached by repeated addition, so the excluded values are too. Values
    // go in ascending order, so that each insertion lands at the end of its list.
    const auto fill = [&](double high, double low, void (Graticule::Class::*exclude)(double),
                          void (Graticule::Class::*add)(double)) {
        std::vector<double> positions;
        for (double a = 0; a < high; a += spacing) positions.push_back(a);
        for (double c = -spacing; c >= low; c -= spacing) positions.push_back(c);
        std::sort(positions.begin(), positions.end());
        for (const double p : positions) {
            (*g.*exclude)(p);
            for (int k = 1; k <= gap; ++k) (*g.*add)(p + spacing * k / (gap + 1));
        }
    };
    fill(180, -180, &Graticule::Class::ExcludeMeridian, &Graticule::Class::AddMeridian);
    fill(90, -90, &Graticule::Class::ExcludeParallel, &Graticule::Class::AddParallel);
    return g;
}

void MakeLinesFinestSpacingLongLists(benchmark::State& state) {
    const auto g = FinestWithLongLists(static_cast<int>(state.range(0)));
    const std::size_t listed = g->ExcludedMeridians().size() + g->ExcludedParallels().size() +
                               g->AdditionalMeridians().size() + g->AdditionalParallels().size();
    std::size_t drawn = 0;
    for (auto _ : state) {
        const Graticule::Lines lines = g->MakeLines();
        drawn = lines.meridians->size() + lines.parallels->size();
        benchmark::DoNotOptimize(lines.meridians->data());
    }
    state.counters["listed"] = static_cast<double>(listed);
    state.counters["drawn"] = static_cast<double>(drawn);
}
BENCHMARK(MakeLinesFinestSpacingLongLists)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
