#pragma once
// The abstract base of the program's polymorphic iterators: colour channels, channel names and
// the points of plane polygons. Usage: First, then the current item of the derived interface
// and Next until IsDone; First must come before the other operations.

#include <cstdint>

class IteratorBase {
public:
    // Positions on the first item.
    virtual void First() = 0;
    // Advances by one item.
    virtual void Next() = 0;
    // Whether the position is past the last item.
    virtual bool IsDone() const = 0;
    // The number of items.
    virtual std::uint64_t Count() const = 0;
    virtual ~IteratorBase() = default;

protected:
    IteratorBase() = default;
    IteratorBase(const IteratorBase&) = default;
    IteratorBase& operator=(const IteratorBase&) = default;
};
