#pragma once
// What the vector layer's tests share: a port that keeps the paths it is handed, the random
// generator the reference scripts use too, and the text of a figure.

#include "graphics/port/NullGraphicsPort.h"
#include "numerics/geometry/Vector2.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace VectorTest {

// Records stroked and filled paths: each path's points (move_to, line_to, and the end point of
// curve_to), the calls of the transparency groups and the line widths set.
class PathPort final : public NullGraphicsPort {
public:
    struct Drawn {
        std::vector<Vector2> points;
        bool filled = false;
        int curves = 0;
    };
    void move_to(double x, double y) override {
        current.points.clear();
        current.curves = 0;
        current.points.emplace_back(x, y);
    }
    void line_to(double x, double y) override { current.points.emplace_back(x, y); }
    void curve_to(double, double, double, double, double x, double y) override {
        ++current.curves;
        current.points.emplace_back(x, y);
    }
    void stroke() override { Finish(false); }
    void fill() override { Finish(true); }
    void begin_transparency_group(float) override { ++groups; }
    void set_line_width(float width) override { widths.push_back(width); }

    std::vector<Drawn> paths;
    Drawn current;
    int groups = 0;
    std::vector<float> widths;

private:
    void Finish(bool filled) {
        current.filled = filled;
        paths.push_back(current);
        current = Drawn();
    }
};

// A figure for a test's properties, in two significant digits and an exponent.
inline std::string Scientific(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2e", value);
    return text;
}

// splitmix64, as the fixture script has it; Unit is a double in [0, 1) from the top 53 bits.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : fState(seed) {}
    std::uint64_t Next() {
        fState += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = fState;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1p-53; }

private:
    std::uint64_t fState;
};

}  // namespace VectorTest
