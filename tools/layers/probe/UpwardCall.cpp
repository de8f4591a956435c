// A program of the graphics layer that calls into the document above it. It is never meant to
// link: the test Layers.AnUpwardCallFailsToLink builds it against the graphics layer and the
// layers below and expects the linker to refuse exactly this call.

#include "document/units/Units.h"

int main(int argc, char**) { return Units::PointsPerUnit(static_cast<std::uint32_t>(argc)) > 0.0 ? 0 : 1; }
