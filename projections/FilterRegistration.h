#pragma once
// Registration of a family's filter classes with the class registry. Each class is read by its
// stream constructor; a refused or damaged body throws from it and leaves nothing behind.

#include "runtime/persist/IPersistable.h"

template <class Filter>
IPersistable* ConstructFilter(PersistIStream& stream) {
    return new Filter(stream);
}

// Registers the classes in the order given; the result initialises a file's static.
template <class... Filters>
bool RegisterFilterClasses() {
    (IPersistable::RegisterClass(Filters::kClassID, &ConstructFilter<Filters>), ...);
    return true;
}
