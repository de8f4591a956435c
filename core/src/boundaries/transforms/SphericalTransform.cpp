/*
 * Joins two spherical transforms into one, testing second before first, so two identities return
 * first and nothing is allocated.
 */
#include "boundaries/transforms/SphericalTransform.h"

#include "boundaries/transforms/ComposedSphericalTransform.h"

SharedSphericalTransform SphericalTransform::Compose(SharedSphericalTransform first, SharedSphericalTransform second) {
    if (second->IsIdentity()) return first;
    if (first->IsIdentity()) return second;
    return std::make_shared<ComposedSphericalTransform>(std::move(first), std::move(second));
}
