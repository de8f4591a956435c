// The two descriptor implementations: kind, names, notes and what a preset keeps of its base.

#include "catalogue/registry/ProjectionDescriptor.h"

#include "CatalogueTestSupport.h"

#include <gtest/gtest.h>

namespace DescriptorTestFile {
namespace {

using namespace CatalogueTest;

// Shared pointers to objects the catalogue only passes around, made without the classes: they
// share ownership with an int and are compared, never dereferenced.
template <class T>
std::shared_ptr<T> Opaque(const std::shared_ptr<int>& owner) {
    // The aliasing constructor joins the owner's control block but stores the int's address under
    // another type. What is released at the end is therefore still the int, and T may stay
    // incomplete. Two owners give two different addresses, so an equality check tells one opaque
    // object from another.
    return std::shared_ptr<T>(owner, reinterpret_cast<T*>(owner.get()));
}

TEST(ProjectionDescriptors, APlainDescriptorKeepsWhatItIsGivenWithKind768AndNoNote) {
    const auto classOwner = std::make_shared<int>(1);
    const auto projectionClass = Opaque<IProjectionClass>(classOwner);
    const ProjectionDescriptor d("Lambert azimuthal equal-area", "Lambert equal-area", "", projectionClass, nullptr);
    EXPECT_EQ(d.GetKind(), 768);
    EXPECT_EQ(d.GetNote(), UTF8String());
    EXPECT_EQ(d.GetName(), UTF8String("Lambert azimuthal equal-area"));
    EXPECT_EQ(d.GetShortName(), UTF8String("Lambert equal-area"));
    EXPECT_EQ(d.GetGroupName(), UTF8String());
    EXPECT_EQ(d.GetProjectionClass(), projectionClass);
}

TEST(ProjectionDescriptors, APresetNotesItsBaseAndTakesItsClassButNotTheBaseItself) {
    const auto classOwner = std::make_shared<int>(1);
    const auto factoryOwner = std::make_shared<int>(2);
    const auto projectionClass = Opaque<IProjectionClass>(classOwner);
    const auto factory = Opaque<IProjectionFactory>(factoryOwner);
    const auto base = std::make_shared<ProjectionDescriptor>("cylindric equal-area", "cylindric equal-area", "",
                                                             projectionClass, nullptr);
    // Taken before the preset exists, because the preset receives the base by reference. If it
    // kept a shared pointer to the base, the count would go from 1 to 2 and the comparison below
    // would fail.
    const long baseUses = base.use_count();
    const SpecializationDescriptor preset("Balthasart", "Balthasart", "cylindric equal-area", *base, factory);
    EXPECT_EQ(base.use_count(), baseUses);
    EXPECT_EQ(preset.GetKind(), 768);
    // The constructor has no argument for the note, so this text can only come from the base. The
    // group is the third argument, which happens to hold the same words here.
    EXPECT_EQ(preset.GetNote(), UTF8String("cylindric equal-area"));
    EXPECT_EQ(preset.GetName(), UTF8String("Balthasart"));
    EXPECT_EQ(preset.GetShortName(), UTF8String("Balthasart"));
    EXPECT_EQ(preset.GetGroupName(), UTF8String("cylindric equal-area"));
    EXPECT_EQ(preset.GetProjectionClass(), projectionClass);
    EXPECT_EQ(preset.GetDefaultAspect(), factory);
}

}  // namespace

}  // namespace DescriptorTestFile
