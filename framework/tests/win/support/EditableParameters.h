#pragma once
// The parameters a user may edit in the catalogue: the default values of every aspect of every
// registered projection whose Parameters dialog shows at least one row, for the shell's tests
// natively and under Wine (their g++ side; this header is not plain).

#include "projection/parameters/ProjectionParameterArray.h"

#include <memory>
#include <string>
#include <vector>

namespace EditableParameters {

struct Aspect {
    std::string projection;  // the registered name
    std::shared_ptr<const ProjectionParameterArray> defaults;
};

// In the registry's order, each projection's aspects in list order.
std::vector<Aspect> OfTheCatalogue();

}  // namespace EditableParameters
