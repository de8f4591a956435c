/*
 * Checks the six factory functions against one another: a call yields a new object, the name
 * object is shared within a family, and IsSame holds exactly for pairs of one family. One table of
 * factories and expected names drives a full pairwise comparison.
 */
#include "projection/classes/ProjectionClass.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Family {
    std::function<std::shared_ptr<IProjectionClass>()> make;
    const char* name;
};

const std::vector<Family>& Families() {
    static const std::vector<Family> families = {
        {ProjectionClass::MakeCylindric, "Cylindric"},   {ProjectionClass::MakePseudocylindric, "Pseudocylindric"},
        {ProjectionClass::MakeConic, "Conic"},           {ProjectionClass::MakeAzimuthal, "Azimuthal"},
        {ProjectionClass::MakeLenticular, "Lenticular"}, {ProjectionClass::MakeMiscellaneous, "Miscellaneous"},
    };
    return families;
}

TEST(ProjectionClass, NamesAndFamilies) {
    for (const Family& a : Families()) {
        const auto first = a.make(), second = a.make();
        EXPECT_NE(first.get(), second.get());  // a new object per call
        EXPECT_EQ(first->GetName().s, a.name);
        EXPECT_EQ(first->GetName().header, 0u);
        EXPECT_EQ(&first->GetName(), &second->GetName());  // one constant per family
        EXPECT_TRUE(first->IsSame(*second));
        // Covers all 36 ordered pairs, so both directions of a mixed pair are checked. Wrapping
        // one name in std::string makes == compare text instead of pointers.
        for (const Family& b : Families()) EXPECT_EQ(first->IsSame(*b.make()), std::string(a.name) == b.name) << a.name << " " << b.name;
    }
}

TEST(ProjectionClass, AnotherImplementationIsNeverTheSame) {
    // Carries the name of a real family and claims to equal everything, so a match by name or by
    // asking the argument would answer true.
    class Elsewhere final : public IProjectionClass {
    public:
        const UTF8String& GetName() const override {
            static const UTF8String name("Conic");
            return name;
        }
        bool IsSame(const IProjectionClass&) const override { return true; }
    } elsewhere;
    EXPECT_FALSE(ProjectionClass::MakeConic()->IsSame(elsewhere));
}

}  // namespace
