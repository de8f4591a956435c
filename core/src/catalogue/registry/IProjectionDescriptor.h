#pragma once
// What the registry knows of one registered projection: its names, its projection class and the
// list of its aspects, each aspect represented by the factory that makes it. Descriptors are made
// once, by the registry's build, and never change afterwards; every operation is a read.

#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <memory>

class AspectList;
class IProjectionClass;
class IProjectionFactory;

class IProjectionDescriptor {
public:
    // The kind every descriptor reports.
    static constexpr std::uint16_t kKind = 768;

    virtual ~IProjectionDescriptor() = default;
    // A note on the projection: empty for a plain descriptor, the base projection's name for a
    // preset.
    virtual UTF8String GetNote() const = 0;
    virtual std::uint16_t GetKind() const = 0;
    // The projection's name, its main key in the registry.
    virtual UTF8String GetName() const = 0;
    // The name listed inside the group.
    virtual UTF8String GetShortName() const = 0;
    // The group under which related projections are listed together; empty when none.
    virtual UTF8String GetGroupName() const = 0;
    virtual std::shared_ptr<IProjectionClass> GetProjectionClass() const = 0;
    // One entry per aspect: its default factory, with its alternative factories filed by
    // projection version.
    virtual std::shared_ptr<AspectList> GetAspectList() const = 0;
    // The factory of the first aspect; empty when there is none.
    virtual std::shared_ptr<IProjectionFactory> GetDefaultAspect() const = 0;
};
