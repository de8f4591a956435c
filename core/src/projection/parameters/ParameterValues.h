#pragma once
// Every kind of projection parameter value, for code that builds or inspects parameter sets.

#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/IntegerParameterValues.h"
#include "projection/parameters/PointParameterValues.h"
#include "projection/parameters/ProjectionParameterValue.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projection/parameters/SimpleParameterValues.h"
