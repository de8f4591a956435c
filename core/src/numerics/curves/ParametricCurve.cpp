#include "numerics/curves/ParametricCurve.h"

