#pragma once
// Outlines of maps made of curves: one closed plane path of the given curves, in order, as the
// only path of a new outline list. A curve that does not start where the previous one ends throws
// IPlanePath::Error 0, so a broken outline fails its projection's construction instead of drawing
// a gap.

#include "projection/object/IProjection.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace kit {

IProjection::Boundary OutlineOf(std::initializer_list<std::shared_ptr<IParametricCurve>> curves);
// The same for a number of curves known only when the outline is built.
IProjection::Boundary OutlineOf(const std::vector<std::shared_ptr<IParametricCurve>>& curves);

}  // namespace kit
