#pragma once
// The pair (k, k') of an elliptic modulus and its complement, kept so that k^2 + k'^2 == 1 holds
// exactly in doubles wherever the last bits allow it. For an ellipsoid k is the eccentricity e
// and k' = b/a; k = 0 is a sphere. Immutable once built; NaN passes through unchecked.

#include "runtime/exceptions/CodedError.h"

#include <cstdint>
#include <exception>

class Moduli {
public:
    class Error : public lum::CodedError<Error> {
    public:
        using CodedError::CodedError;
        static constexpr lum::CodeText kTexts[] = {
            {0, "Moduli: The modulus or its complement is not between 0 and 1"},
            {1, "Moduli: Incoherent modulus and complement"},
        };
        static constexpr const char* kUnknownText = "Moduli: unknown error";
    };

    // The sphere: (0, 1).
    Moduli() noexcept : fK(0), fKPrime(1) {}
    // From k alone: k' = sqrt(1 - k^2), then balanced. Error 0 when k < 0 or k >= 1.
    explicit Moduli(double k);
    // From both: no range test; Error 1 when k^2 + k'^2 is off 1 by more than 8 units of
    // roundoff; otherwise nudged by single units in the last place until the sum is 1 exactly.
    Moduli(double k, double kPrime);

    double GetK() const noexcept { return fK; }            // the modulus (eccentricity)
    double GetKPrime() const noexcept { return fKPrime; }  // the complement (b/a)

private:
    void Balance();

    double fK;
    double fKPrime;
};
