#pragma once
// The range tests of full projections: whether a spherical point lies inside a user's map
// boundary. A full projection takes its tests from the factory installed here, asking it once for
// the whole globe (an empty path) and again for every user boundary it is given. Until the range
// maps install theirs, the default factory answers the whole globe for every path.
//
// Tests are immutable and may be asked from any number of threads. Installing a factory is safe
// at any time; full projections keep the tests they already hold.

#include "numerics/geometry/Spherical.h"

#include <memory>

class UserPath;

class RangeTest {
public:
    virtual ~RangeTest() = default;
    virtual bool Contains(const Spherical& point) const = 0;
    // True only for a test that contains every point (the whole globe), so that a caller testing
    // many points may skip it.
    virtual bool ContainsEverything() const { return false; }
};

class RangeTestFactory {
public:
    virtual ~RangeTestFactory() = default;
    // The test of the region `path` bounds; an empty pointer, like a path without segments,
    // stands for the whole globe.
    virtual std::shared_ptr<const RangeTest> MakeForUserPath(std::shared_ptr<const UserPath> path) const = 0;
};

namespace RangeMap {

// The installed factory's test for `path`.
std::shared_ptr<const RangeTest> MakeForUserPath(std::shared_ptr<const UserPath> path);

// Installs `factory` (an empty pointer restores the default) and returns the one it replaces.
std::shared_ptr<const RangeTestFactory> InstallRangeTestFactory(std::shared_ptr<const RangeTestFactory> factory);

}  // namespace RangeMap
