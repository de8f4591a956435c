#pragma once
// The analyzer of a conformal map whose first partials come in closed form: each partial is read
// off them, the scale along the parallel equals the scale along the meridian, and the areal scale
// is its square. A map's analyzer supplies PartialsImpl and ScaleHSquaredImpl.

#include "projection/analyzer/ProjectionAnalyzer.h"

namespace ConformalWorldFamily {

class ConformalAnalyzer : public ProjectionAnalyzer {
public:
    using ProjectionAnalyzer::ProjectionAnalyzer;

    double XPhiImpl(const Spherical& p) override { return PartialsImpl(p).phi.x; }
    double XLambdaImpl(const Spherical& p) override { return PartialsImpl(p).lambda.x; }
    double YPhiImpl(const Spherical& p) override { return PartialsImpl(p).phi.y; }
    double YLambdaImpl(const Spherical& p) override { return PartialsImpl(p).lambda.y; }
    double ScaleKSquaredImpl(const Spherical& p) override { return ScaleHSquared(p); }
    double ArealScaleImpl(const Spherical& p) override { return ScaleHSquared(p); }
};

}  // namespace ConformalWorldFamily
