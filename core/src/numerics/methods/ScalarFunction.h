#pragma once
// A real function of one real variable, handed to the root finder, the minimiser and the
// integrator. Callers derive a small class holding their own constants and keep it on the stack;
// the numerical methods take it by const reference and never keep it after the call.

class ScalarFunction {
public:
    // f(x). May return NaN; each numerical method states how it reacts.
    virtual double Evaluate(double x) const = 0;
    virtual ~ScalarFunction() = default;
};
