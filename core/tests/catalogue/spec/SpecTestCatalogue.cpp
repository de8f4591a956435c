// The test projections of SpecTestCatalogue.h, registered with this test program's registry.

#include "SpecTestCatalogue.h"

#include "core/tests/catalogue/support/FactoryTestSupport.h"

#include "catalogue/registry/AddAspect.h"
#include "catalogue/registry/ProjectionDescriptor.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "projection/classes/ProjectionClass.h"

namespace {

using namespace FactoryTest;
using namespace TestAspects;

// Behind the catalogue's 237 positions.
constexpr std::uint32_t kFirstPosition = 10001;

// The order matters: PlateCarreeSpec passes the flag list {false, true}, which pairs with these
// values by position, so the weight takes false and the parallel true.
std::shared_ptr<const ProjectionParameterArray> WeightAndParallel() {
    return Array({std::make_shared<RealParameterValue>(UTF8String("weight"), 0.5, std::make_shared<ParametricFilter>()),
                  DegreesValue("parallel", 30)});
}

// An array with no values rather than a null pointer, so code that dereferences the parameters, as
// OneTooMany::Convert does, has an object to work on.
std::shared_ptr<const ProjectionParameterArray> None() { return Array({}); }

// The descriptor starts with an empty aspect list. The builder functions below create it first and
// then fill the list, so it offers no aspect until AddAspect has run.
class SpecTestDescriptor : public ProjectionDescriptor {
public:
    explicit SpecTestDescriptor(const char* name)
        : ProjectionDescriptor(name, name, "", ProjectionClass::MakeMiscellaneous(), std::make_shared<AspectList>()) {}

    // Returns the descriptor's own list, not a copy, so additions through the reference show up in
    // the descriptor. Use it only while the descriptor is alive.
    AspectList& List() const { return *GetAspectList(); }
};

std::unique_ptr<IProjectionDescriptor> PlateCarreeSpec() {
    auto d = std::make_unique<SpecTestDescriptor>("test spec plate carree");
    // One array serves as both the aspect's parameters and the basis of its flags, which keeps the
    // two in step. A value added in WeightAndParallel also needs an entry in the flag list below.
    const auto defaults = WeightAndParallel();
    AddAspect<EquatorialPlateCarree>(
        d->List(), {.parameters = defaults,
                    .names = {{"test spec plate carree", "plate carree"}, {"test spec equirectangular", "equirectangular"}},
                    .properties = 17,
                    .extent = nullptr,
                    .flags = AspectFlags::Make(false, false, false, defaults, {false, true})});
    return d;
}

// Leaves the datum and the flags at their defaults and uses the one name as both long and short
// name. Specs that need a restricted datum, a fixed centre or several names build their aspect
// themselves.
template <class T>
std::unique_ptr<IProjectionDescriptor> SphereOnly(const char* name, std::uint8_t properties) {
    auto d = std::make_unique<SpecTestDescriptor>(name);
    AddAspect<T>(d->List(), {.parameters = None(), .names = {{name, name}}, .properties = properties, .extent = nullptr});
    return d;
}

// Sets the ellipsoid datum together with the first flag, which the other specs with explicit flags
// leave false. EllipsoidalSpec and EllipsoidOnlySpec share it, so a change here alters both.
void AddEllipsoidalMercator(AspectList& list, const char* name) {
    AddAspect<Mercator>(list, {.datum = AspectDatum::kEllipsoid,
                               .parameters = None(),
                               .names = {{name, name}},
                               .properties = 5,
                               .extent = nullptr,
                               .flags = AspectFlags::Make(true, false, false, None(), {})});
}

// Both aspects sit in one list, the spherical one first. Their three names are all different, so a
// name picks out one aspect, and the descriptor itself bears the first name of the spherical
// aspect.
std::unique_ptr<IProjectionDescriptor> EllipsoidalSpec() {
    auto d = std::make_unique<SpecTestDescriptor>("test spec ellipsoidal");
    AddAspect<EquatorialPlateCarree>(
        d->List(), {.parameters = None(),
                    .names = {{"test spec ellipsoidal", "ellipsoidal"}, {"test spec spherical form", "spherical form"}},
                    .properties = 17,
                    .extent = nullptr});
    AddEllipsoidalMercator(d->List(), "test spec ellipsoidal form");
    return d;
}

// Unlike EllipsoidalSpec there is no spherical aspect beside the Mercator, so this descriptor has
// nothing to offer for a sphere.
std::unique_ptr<IProjectionDescriptor> EllipsoidOnlySpec() {
    auto d = std::make_unique<SpecTestDescriptor>("test spec ellipsoid only");
    AddEllipsoidalMercator(d->List(), "test spec ellipsoid only");
    return d;
}

// Hands the class its parameters with one value more than it takes.
class OneTooMany final : public ParameterInjections {
public:
    std::shared_ptr<const ProjectionParameterArray> Convert(std::shared_ptr<const ProjectionParameterArray> parameters) const override {
        // The array comes in shared and const, so the extra value goes into a clone. Appending to
        // the original would change the parameters for every other holder.
        std::shared_ptr<ProjectionParameterArray> more = parameters->Clone();
        more->Append(RealValue("extra", 0), 1, 1);
        return more;
    }
};

std::unique_ptr<IProjectionDescriptor> NeverValidSpec() {
    auto d = SphereOnly<PlateCarree>("test spec never valid", 17);
    // SphereOnly has added exactly one aspect, so index 0 is that aspect. The injections can only
    // be attached once it is in the list.
    d->GetAspectList()->At(0)->SetParameterInjections(std::make_shared<OneTooMany>());
    return d;
}

// The fixed centre goes with the second and third flags, which are true here and false in the
// other specs that give flags.
std::unique_ptr<IProjectionDescriptor> FixedCentreSpec() {
    auto d = std::make_unique<SpecTestDescriptor>("test spec fixed centre");
    AddAspect<PlateCarree>(d->List(), {.parameters = None(),
                                       .names = {{"test spec fixed centre", "fixed"}},
                                       .properties = 17,
                                       .center = {0.2, 0.3, 0.4},
                                       .extent = nullptr,
                                       .flags = AspectFlags::Make(false, true, true, None(), {})});
    return d;
}

// Its aspect list is empty while the tests withdraw its aspect.
class VanishingDescriptor final : public IProjectionDescriptor {
public:
    // Wraps a complete descriptor and forwards the names and the class to it, so those answers
    // stay the same while the aspect is withdrawn.
    VanishingDescriptor() : fOffered(SphereOnly<PlateCarree>("test spec vanishing", 17)) {}
    UTF8String GetNote() const override { return {}; }
    std::uint16_t GetKind() const override { return kKind; }
    UTF8String GetName() const override { return fOffered->GetName(); }
    UTF8String GetShortName() const override { return fOffered->GetName(); }
    UTF8String GetGroupName() const override { return {}; }
    std::shared_ptr<IProjectionClass> GetProjectionClass() const override { return fOffered->GetProjectionClass(); }
    std::shared_ptr<AspectList> GetAspectList() const override {
        // The flag is read on each call, so one registered descriptor can lose its aspect and
        // regain it between two calls. While withdrawn, each call makes a new empty list and
        // leaves the real one untouched.
        return gSpecTestAspectsOffered ? fOffered->GetAspectList() : std::make_shared<AspectList>();
    }
    // Goes through GetAspectList and not through fOffered, so the withdrawal counts here too;
    // First is then called on an empty list.
    std::shared_ptr<IProjectionFactory> GetDefaultAspect() const override { return GetAspectList()->First(); }

private:
    std::unique_ptr<IProjectionDescriptor> fOffered;
};

std::unique_ptr<IProjectionDescriptor> AlternativeSpec() {
    auto d = std::make_unique<SpecTestDescriptor>("test spec alternative");
    // The returned index has to be kept: AddAspectVersion uses it to file the Mercator as version
    // 768 of this same entry instead of as a separate aspect.
    const std::uint32_t index = AddAspect<EquatorialPlateCarree>(
        d->List(), {.parameters = None(), .names = {{"test spec alternative", "alternative"}}, .properties = 17, .extent = nullptr});
    AddAspectVersion<Mercator>(d->List(), index, 768,
                               {.parameters = None(),
                                .names = {{"test spec alternative form", "alternative form"}},
                                .properties = 5,
                                .extent = nullptr});
    return d;
}

// The lambda runs while the program's static objects are initialised, and the constant exists only
// to trigger it. Creators take no arguments, hence the small lambdas around the templates that
// need a name.
const bool gRegistered = [] {
    const ProjectionCreator creators[] = {
        PlateCarreeSpec,
        [] { return SphereOnly<Mercator>("test spec Mercator", 5); },
        [] { return SphereOnly<CylindricEqualArea>("test spec equal-area", 8); },
        EllipsoidalSpec,
        EllipsoidOnlySpec,
        NeverValidSpec,
        FixedCentreSpec,
        [] { return SphereOnly<NorthOnly>("test spec north only", 0); },
        [] { return std::make_unique<VanishingDescriptor>(); },
        AlternativeSpec,
    };
    // Positions follow the order of the array: the ten creators get 10001 to 10010. Add new ones
    // at the end, since an insertion shifts the position of each one after it.
    std::uint32_t position = kFirstPosition;
    for (const ProjectionCreator& creator : creators) RegisterProjectionCreator(position++, creator);
    return true;
}();

}  // namespace
