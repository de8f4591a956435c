#pragma once
// The base of the program's polymorphic iterators (colour channels, channel names, polygon
// vertices). An iterator walks Count() items by position: First() goes to position 0, Next()
// moves one on without bound, and IsDone() is true exactly when the position equals Count().
// What the current item is, and how it is read, is for each derived interface to add.

#include <cstdint>

class IteratorBase {
public:
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool IsDone() const = 0;
    virtual std::uint64_t Count() const = 0;
    virtual ~IteratorBase() = default;

protected:
    IteratorBase() = default;
    IteratorBase(const IteratorBase&) = default;
    IteratorBase& operator=(const IteratorBase&) = default;
};
