/*
 * Maps the sphere by a rescaled azimuthal formula and builds the parameter sets behind it. Two
 * presets share that one formula and differ only in tables of shape numbers. A preset starts from
 * a default array whose last entry is a choice of table row. When parameters are converted, the
 * chosen row is turned into the five shape values that the formula reads. The positions in the
 * array tie these steps together: note at 0, shape values at 1 to 5, choice at 6.
 */
#include "projections/lenticular/GeneralizedWagner.h"

#include "projection/kit/ParameterReader.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projection/parameters/SimpleParameterValues.h"

#include <iterator>

namespace LenticularFamily {

// With Wagner VII's values the pole gives v = 0.9063 and cos psi = 0.4226, so y is 1.334 at
// longitude 0 and 1.445 at longitude pi: the pole is a curved line, not a point.
Vector2 GeneralizedWagner::Forward(const Spherical& p) const noexcept {
    if (!InWorld(p)) return kNoImage;
    double sPsi, cPsi, sLambda, cLambda;
    const double v = m * lum::Sin(p.latitude * m2);  // sin psi
    sPsi = v;
    // The root is real only for |v| <= 1, which m <= 1 ensures. Taking it as positive keeps psi
    // within a quarter turn of the equator.
    cPsi = lum::Sqrt(1 - v * v);
    lum::SinCos(p.longitude * n, sLambda, cLambda);
    // sqrt(2 / (1 + cos z)), cos z = cos psi cos(n lambda): the azimuthal map's radial factor.
    const double k = lum::Sqrt(2 / (1 + cPsi * cLambda));
    // At the centre k = 1, so the scales there are a n across and b m m2 up.
    return {a * k * cPsi * sLambda, b * k * sPsi};
}

namespace {

struct WagnerShape {
    double a, b, m, m2, n;
};

// Appends the note and the five shape values, both state flags set.
void AppendShape(ProjectionParameterArray& parameters, const char* note, const WagnerShape& s) {
    // The order of these calls fixes positions 0 to 5, which PresetDefaults hides and Convert
    // rebuilds by number.
    parameters.Append(std::make_shared<StaticTextParameterValue>(UTF8String(kWagnerNote), UTF8String(note)), 1, 1);
    parameters.Append(std::make_shared<RealParameterValue>(UTF8String(kWagnerA), s.a, std::make_shared<RealFilter>()), 1, 1);
    parameters.Append(std::make_shared<RealParameterValue>(UTF8String(kWagnerB), s.b, std::make_shared<RealFilter>()), 1, 1);
    parameters.Append(std::make_shared<RealParameterValue>(UTF8String(kWagnerM), s.m, std::make_shared<ParametricFilter>()), 1, 1);
    parameters.Append(std::make_shared<RealParameterValue>(UTF8String(kWagnerM2), s.m2, std::make_shared<ParametricFilter>()), 1, 1);
    parameters.Append(std::make_shared<RealParameterValue>(UTF8String(kWagnerN), s.n, std::make_shared<ParametricFilter>()), 1, 1);
}

// The generalized Wagner's defaults, which are Wagner VIII's stored values.
constexpr WagnerShape kWagnerVIIIShape{2.811481094659256, 1.3081533333467745, 0.9211662819778872, 0.8855017059025997, 0.3333333333333333};
// These a and b are what Convert derives from the first row of the table below: d = sqrt(1 *
// 0.9063 / 3) = 0.5496, a = 1.4660 / d = 2.6672, b = 1 / (1.4660 d) = 1.2410. Change the two
// together, or the defaults and the first variant will disagree.
constexpr WagnerShape kWagnerVIIShape{2.6672334514633254, 1.241036383624926, 0.906307787036649, 1, 0.3333333333333333};

// The variant tables, the first row the one a choice outside the table takes.
constexpr WagnerVariant kWagnerVIIVariants[] = {
    {"Wagner", 0.906307787036649, 1, 0.3333333333333333, 1.46601447243446},
    {"Canters", 0.803399832520959, 1, 0.6977, 1.0363},
};
// A row's place is its selection number, so reordering the rows changes what an existing selection
// means. Rows with m2 = 1 give equal-area maps.
constexpr WagnerVariant kWagnerVIIIVariants[] = {
    {"Wagner", 0.9211662819778872, 0.8855017059025997, 0.3333333333333333, 1.46601447243446},
    {"Canters", 0.836999816040474, 0.885501705902598, 0.6603, 1.0304},
    {"meta-Canters", 0.93023474633647, 0.855296875775174, 0.466666666666667, 1.26726608486597},
    {"meta-TsNIIGAiK", 0.965925826289068, 1, 0.6, 1.22676037459211},
    {"batwing", 0.852420182115602, 0.8855017059025997, 0.5833333333333334, 1.09676383457021},
    {"Eurasia map", 0.866025403784438, 1, 0.7333333333333333, 1.04624866953609},
};

// A preset's defaults: the note without text, the shape values hidden, the variant chosen 0.
std::shared_ptr<ProjectionParameterArray> PresetDefaults(const WagnerShape& shape, const WagnerVariant* variants, std::size_t count) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    AppendShape(*parameters, "", shape);
    auto variant = std::make_shared<EnumerationParameterValue>(UTF8String(kWagnerVariant));
    for (std::size_t i = 0; i < count; ++i) variant->AddChoice(UTF8String(variants[i].name));
    // Appended after the shape values so that it lands at position 6, outside the hidden range.
    parameters->Append(variant, 1, 1);
    for (std::uint16_t i = 0; i < 6; ++i) parameters->Hide(i);
    return parameters;
}

}  // namespace

// The argument must not be null, and it is left unchanged: the result is a new array or the shared
// defaults.
std::shared_ptr<const ProjectionParameterArray> WagnerInjections::Convert(std::shared_ptr<const ProjectionParameterArray> parameters) const {
    const ProjectionParameterArray& p = *parameters;
    // This check comes first because the loop below reads the defaults at the same positions.
    if (p.Count() != fDefaults->Count()) return fDefaults;
    for (std::uint64_t i = 0; i < p.Count(); ++i)
        if (!p.Value(i) || p.Value(i)->GetKind() != fDefaults->Value(i)->GetKind()) return fDefaults;
    const auto* choice = kit::ParameterReader::At<EnumerationParameterValue>(p, 6);
    const std::uint16_t k = choice ? choice->GetSelection() : 0;
    // With two variants, a selection of 5 takes row 0.
    const WagnerVariant& v = fVariants[k < fCount ? k : 0];
    // Dividing by d makes a b m n m2 = 1, which keeps areas at the centre for any row, while a / b
    // = w^2 sets the proportions.
    const double d = lum::Sqrt(v.m2 * v.m * v.n);
    auto injected = std::make_shared<ProjectionParameterArray>();
    injected->Append(p.Value(0), 1, 1);
    injected->Append(std::make_shared<RealParameterValue>(UTF8String(kWagnerA), v.w / d, std::make_shared<RealFilter>()), 1, 1);
    injected->Append(std::make_shared<RealParameterValue>(UTF8String(kWagnerB), 1 / (d * v.w), std::make_shared<RealFilter>()), 1, 1);
    injected->Append(std::make_shared<RealParameterValue>(UTF8String(kWagnerM), v.m, std::make_shared<ParametricFilter>()), 1, 1);
    injected->Append(std::make_shared<RealParameterValue>(UTF8String(kWagnerM2), v.m2, std::make_shared<ParametricFilter>()), 1, 1);
    injected->Append(std::make_shared<RealParameterValue>(UTF8String(kWagnerN), v.n, std::make_shared<ParametricFilter>()), 1, 1);
    injected->Append(p.Value(6), 1, 1);
    return injected;
}

std::shared_ptr<ProjectionParameterArray> GeneralizedWagnerParameters() {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    // These defaults are not equal-area themselves: m2 is 0.8855 and a b m n is about 1.129.
    AppendShape(*parameters, "For an equal-area projection, m\u2082 must be 1 and a\u2219b\u2219m\u2219n must equal 1.", kWagnerVIIIShape);
    return parameters;
}

std::unique_ptr<IProjectionDescriptor> MakeWagnerVII() {
    // One array serves both as the preset's parameters and as the pattern and fallback of its
    // injections, so the count and kinds agree.
    const auto defaults = PresetDefaults(kWagnerVIIShape, kWagnerVIIVariants, std::size(kWagnerVIIVariants));
    return MakeOwnPreset({.name = "Wagner VII", .group = "Wagner", .base = "generalized Wagner", .names = {"Wagner VII", "Hammer-Wagner"},
                          .parameters = defaults,
                          .injections = std::make_shared<WagnerInjections>(defaults, kWagnerVIIVariants, std::size(kWagnerVIIVariants))});
}

std::unique_ptr<IProjectionDescriptor> MakeWagnerVIII() {
    // The shape must match the first row of the table passed with it, since Convert falls back to
    // these defaults without recomputing a and b.
    const auto defaults = PresetDefaults(kWagnerVIIIShape, kWagnerVIIIVariants, std::size(kWagnerVIIIVariants));
    return MakeOwnPreset({.name = "Wagner VIII", .group = "Wagner", .base = "generalized Wagner", .names = {"Wagner VIII"},
                          .parameters = defaults,
                          .injections = std::make_shared<WagnerInjections>(defaults, kWagnerVIIIVariants, std::size(kWagnerVIIIVariants))});
}

}  // namespace LenticularFamily
