#pragma once
// The centre of a projection that its parameters define (two-point projections, the Chamberlin
// trimetric): a parametric aspect asks it instead of taking the user's centre. The families
// implement it.

class ProjectionCenter;
class ProjectionParameterArray;

class ParametricCenter {
public:
    virtual ~ParametricCenter() = default;
    // Writes the centre that `parameters` imply into `center`.
    virtual void Compute(const ProjectionParameterArray& parameters, ProjectionCenter& center) const = 0;
};
