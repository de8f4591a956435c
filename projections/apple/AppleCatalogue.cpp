// The apple in the catalogue, at position 1.

#include "catalogue/kit/FamilyKit.h"
#include "projections/apple/Apple.h"
#include "runtime/math/Constants.h"

namespace {

// Registers one entry under position 1 while the program's statics are initialised; its lambda
// describes a single polar aspect, declared equal-area and centred at latitude pi/2, with no
// parameters or extent.
[[maybe_unused]] const bool gRegistered = kit::Register({
    {1, [] {
         return AzimuthalFamily::Describe({kit::AspectOf<ApplePolar>({.names = {{"quasiazimuthal equal-area apple", "apple"}},
                                                                      .properties = Projection::kEqualArea,
                                                                      .center = {lum::kHalfPi, 0, 0}})});
     }},
});

}  // namespace
