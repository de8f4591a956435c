#pragma once
// What the pseudocylindric family's tests share: projections made through the registry as the
// program makes them (the cylindric tests' helpers), with parameters of one's own, and the
// numeric Jacobian of a forward transform.

#include "projections/tests/cylindric/CylindricTestSupport.h"

#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/IntegerParameterValues.h"

#include <functional>
#include <string>

namespace PseudocylindricTest {

using namespace CylindricTest;
using lum::kQuarterPi;

// A change of a projection's default parameters.
using Change = std::function<void(ProjectionParameterArray&)>;

// A forward image the Parts give: the entry, its parameters, the point (radians) and the image
// (a NaN coordinate is not checked) within the tolerance.
struct ForwardExample {
    const char* name;
    Change change;
    double phi, lambda;
    double x, y;
    double tolerance;
};

// A projection of the entry `name` with its default parameters changed by `change`.
inline std::shared_ptr<IProjection> MakeWith(const char* name, const std::function<void(ProjectionParameterArray&)>& change) {
    const auto factory = FactoryOf(name);
    std::shared_ptr<ProjectionParameterArray> parameters = factory->GetDefaultValues()->Clone();
    change(*parameters);
    const ProjectionCenter center = factory->GetDefaultCenter();
    return factory->Create(Sphere(), center, center, parameters);
}

// Sets the real (or degrees) value at `index`.
inline std::function<void(ProjectionParameterArray&)> SetNumber(std::size_t index, double value) {
    return [=](ProjectionParameterArray& parameters) { dynamic_cast<ScalarParameterValue&>(*parameters.Value(index)).SetValue(value); };
}

// Selects choice `choice` of the enumeration at `index`.
inline std::function<void(ProjectionParameterArray&)> Select(std::size_t index, std::uint16_t choice) {
    return [=](ProjectionParameterArray& parameters) {
        dynamic_cast<EnumerationParameterValue&>(*parameters.Value(index)).SetSelection(choice);
    };
}

// A committed table of this area's data folder. (The cylindric tests' LoadTable names their own
// folder: an inline function is one function in the whole program.)
inline std::vector<ReferenceRow> LoadFamilyTable(const std::string& name) {
    std::vector<ReferenceRow> rows;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(std::string(LUM_TEST_DATA_DIR "/") + name)) {
        const std::vector<double> v = ReferenceTable::Numbers(cells);
        rows.push_back({v.at(0), v.at(1), std::vector<double>(v.begin() + 2, v.end())});
    }
    return rows;
}

// A test name made of a table's file name: its extension dropped, dots as underscores.
inline std::string TableTestName(const std::string& file) {
    std::string name = file.substr(0, file.rfind('.'));
    for (char& c : name)
        if (c == '.') c = '_';
    return name;
}

// h k sin theta' of the forward transform at (phi, lambda): the area scale, |det J| / cos phi,
// by central differences of step `step` radians.
inline double AreaScale(const IProjection& projection, double phi, double lambda, double step = 1e-5) {
    const auto at = [&](double p, double l) { return projection.Forward(Spherical(p, l, 0)); };
    const Vector2 east = at(phi, lambda + step), west = at(phi, lambda - step);
    const Vector2 north = at(phi + step, lambda), south = at(phi - step, lambda);
    const double xl = (east.x - west.x) / (2 * step), yl = (east.y - west.y) / (2 * step);
    const double xp = (north.x - south.x) / (2 * step), yp = (north.y - south.y) / (2 * step);
    return std::fabs(xl * yp - xp * yl) / std::cos(phi);
}

}  // namespace PseudocylindricTest
