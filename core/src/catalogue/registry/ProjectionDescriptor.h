#pragma once
// The two descriptor implementations. A family derives one class from ProjectionDescriptor per
// projection and fills its aspect list in its constructor; a preset (a projection that another
// registered projection computes with some parameters fixed) derives from SpecializationDescriptor
// and carries one factory of its own. Derived classes add only what their constructors pass.

#include "catalogue/registry/IProjectionDescriptor.h"

class ProjectionDescriptor : public IProjectionDescriptor {
public:
    ProjectionDescriptor(UTF8String name, UTF8String shortName, UTF8String groupName,
                         std::shared_ptr<IProjectionClass> projectionClass, std::shared_ptr<AspectList> aspects);

    // Always the empty name.
    UTF8String GetNote() const override { return {}; }
    std::uint16_t GetKind() const override { return fKind; }
    UTF8String GetName() const override { return fName; }
    UTF8String GetShortName() const override { return fShortName; }
    UTF8String GetGroupName() const override { return fGroupName; }
    std::shared_ptr<IProjectionClass> GetProjectionClass() const override { return fProjectionClass; }
    // The same list object on every call.
    std::shared_ptr<AspectList> GetAspectList() const override { return fAspectList; }
    // The default factory of the list's first entry (which moves the list's cursor to it).
    std::shared_ptr<IProjectionFactory> GetDefaultAspect() const override;

private:
    std::uint16_t fKind = kKind;
    UTF8String fName;
    UTF8String fShortName;
    UTF8String fGroupName;
    std::shared_ptr<IProjectionClass> fProjectionClass;
    std::shared_ptr<AspectList> fAspectList;
};

class SpecializationDescriptor : public IProjectionDescriptor {
public:
    // Takes the base's name as the note and the base's projection class; the base descriptor
    // itself is not kept.
    SpecializationDescriptor(UTF8String name, UTF8String shortName, UTF8String groupName,
                             const IProjectionDescriptor& base, std::shared_ptr<IProjectionFactory> factory);

    // The base projection's name.
    UTF8String GetNote() const override { return fNote; }
    std::uint16_t GetKind() const override { return fKind; }
    UTF8String GetName() const override { return fName; }
    UTF8String GetShortName() const override { return fShortName; }
    UTF8String GetGroupName() const override { return fGroupName; }
    std::shared_ptr<IProjectionClass> GetProjectionClass() const override { return fProjectionClass; }
    // A new list on every call, holding one entry: the preset's factory, without alternatives.
    std::shared_ptr<AspectList> GetAspectList() const override;
    // The preset's factory.
    std::shared_ptr<IProjectionFactory> GetDefaultAspect() const override { return fFactory; }

private:
    std::uint16_t fKind = kKind;
    UTF8String fName;
    UTF8String fShortName;
    UTF8String fGroupName;
    UTF8String fNote;
    std::shared_ptr<IProjectionFactory> fFactory;
    std::shared_ptr<IProjectionClass> fProjectionClass;
};
