#pragma once
// Which of a user's parameter values pass to a new projection or aspect when a map changes its
// projection and is told to keep the user's parameters.

#include "catalogue/factories/AspectFlags.h"

#include <memory>

class ProjectionParameterArray;

// A new array of the defaults' length and order, states always the defaults'. Position d takes
// the first current value whose label (text and header) and type name equal those of default d,
// and for an enumeration also its choices (EnumerationParameterValue::SameChoices); otherwise,
// and always for a static-text default, for a parameter the flags mark invariant, or when the
// current array is empty, it takes default d. One current value may serve several positions.
// Every value of the result is a copy of its own (Clone), so editing the result changes neither
// input.
std::unique_ptr<ProjectionParameterArray> CarryOverParameters(const AspectFlags& flags,
                                                              const ProjectionParameterArray& defaults,
                                                              const ProjectionParameterArray& current);
