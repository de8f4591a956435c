// The isoperimetric maps in the catalogue, at positions 83 and 84, after the other families.

#include "catalogue/kit/FamilyKit.h"
#include "projections/isoperimetric/Isoperimetric.h"
#include "runtime/math/Constants.h"

namespace {

[[maybe_unused]] const bool gRegistered = kit::Register({
    {83, [] {
         return kit::Describe({}, ProjectionClass::MakeConic(),
                              {kit::AspectOf<IsoperimetricEquatorial>({.names = {{"isoperimetric cordiform", "isoperimetric"}}})});
     }},
    {84, [] {
         return AzimuthalFamily::Describe({kit::AspectOf<IsoperimetricAzimuthal>(
             {.names = {{"isoperimetric pseudoazimuthal", "isoperimetric"}}, .center = {lum::kHalfPi, 0, 0}})});
     }},
});

}  // namespace
