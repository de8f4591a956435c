#pragma once
// Derivatives of sampled data at its first sample: through n = 2 to 7 samples (x_i, y_i) the
// Newton divided-difference table of the interpolating polynomial, and that polynomial's first or
// second derivative at x_0. The first sample is the point of evaluation; the others may lie on
// either side of it in any order. Abscissae must differ: equal ones divide by zero and give
// infinite or NaN results, unchecked. The sample count is fixed per function (a template
// argument), not a run-time argument, except in FirstDerivative(degree, ...).

#include <cstdint>
#include <limits>

namespace NewtonPolynomial {

// table[k] = f[x_0, ..., x_k], computed in place from a copy of the ordinates.
template <int N>
void Coefficients(const double* x, const double* y, double* table) noexcept {
    static_assert(N >= 2 && N <= 7, "2 to 7 samples");
    for (int k = 0; k < N; ++k) table[k] = y[k];
    for (int i = 1; i < N; ++i)
        for (int j = N - 1; j >= i; --j) table[j] = (table[j] - table[j - 1]) / (x[j] - x[j - i]);
}

inline void Coefficients2(const double* x, const double* y, double* table) noexcept { Coefficients<2>(x, y, table); }
inline void Coefficients3(const double* x, const double* y, double* table) noexcept { Coefficients<3>(x, y, table); }
inline void Coefficients4(const double* x, const double* y, double* table) noexcept { Coefficients<4>(x, y, table); }
inline void Coefficients5(const double* x, const double* y, double* table) noexcept { Coefficients<5>(x, y, table); }
inline void Coefficients6(const double* x, const double* y, double* table) noexcept { Coefficients<6>(x, y, table); }
inline void Coefficients7(const double* x, const double* y, double* table) noexcept { Coefficients<7>(x, y, table); }

// p'(x_0) = f_1 + sum over k = 2 .. N-1 of f_k * prod over j = 1 .. k-1 of (x_0 - x_j).
template <int N>
double FirstDerivativeFromTable(const double* x, const double* table) noexcept {
    static_assert(N >= 2 && N <= 7, "2 to 7 samples");
    double sum = table[1], product = 1;
    for (int k = 2; k < N; ++k) {
        product *= x[0] - x[k - 1];
        sum += product * table[k];
    }
    return sum;
}

// p''(x_0) = 2 (f_2 + sum over k = 3 .. N-1 of f_k * sum over j < k of prod over i < k, i != j,
// of (x_0 - x_i)), indices from 1.
template <int N>
double SecondDerivativeFromTable(const double* x, const double* table) noexcept {
    static_assert(N >= 3 && N <= 7, "3 to 7 samples");
    double a = table[2];
    for (int k = 3; k < N; ++k) {
        double sum = 0;
        for (int j = 1; j < k; ++j) {
            double product = 1;
            for (int i = 1; i < k; ++i)
                if (i != j) product *= x[0] - x[i];
            sum += product;
        }
        a += table[k] * sum;
    }
    return 2 * a;
}

// The same from the samples (the table is built first).
template <int N>
double FirstDerivative(const double* x, const double* y) noexcept {
    double table[N];
    Coefficients<N>(x, y, table);
    return FirstDerivativeFromTable<N>(x, table);
}

// p''(x_0); 0 for two samples (a line).
template <int N>
double SecondDerivative(const double* x, const double* y) noexcept {
    if constexpr (N == 2) {
        return 0;
    } else {
        double table[N];
        Coefficients<N>(x, y, table);
        return SecondDerivativeFromTable<N>(x, table);
    }
}

// p'(x_0) of the polynomial of the given degree through degree + 1 samples: 0 for degree 0,
// NaN for degrees above 6.
inline double FirstDerivative(std::uint8_t degree, const double* x, const double* y) noexcept {
    switch (degree) {
        case 0: return 0;
        case 1: return FirstDerivative<2>(x, y);
        case 2: return FirstDerivative<3>(x, y);
        case 3: return FirstDerivative<4>(x, y);
        case 4: return FirstDerivative<5>(x, y);
        case 5: return FirstDerivative<6>(x, y);
        case 6: return FirstDerivative<7>(x, y);
        default: return std::numeric_limits<double>::quiet_NaN();
    }
}

}  // namespace NewtonPolynomial
