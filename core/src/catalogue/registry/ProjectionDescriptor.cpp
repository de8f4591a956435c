/*
 * Constructs the two kinds of descriptor. A plain one shares the aspect list it is given, so its
 * creator can go on filling that list afterwards; a preset holds a single factory and takes its
 * note and projection class from the base.
 */
#include "catalogue/registry/ProjectionDescriptor.h"

#include <utility>

ProjectionDescriptor::ProjectionDescriptor(UTF8String name, UTF8String shortName, UTF8String groupName,
                                           std::shared_ptr<IProjectionClass> projectionClass,
                                           std::shared_ptr<AspectList> aspects)
    : fName(std::move(name)),
      fShortName(std::move(shortName)),
      fGroupName(std::move(groupName)),
      fProjectionClass(std::move(projectionClass)),
      fAspectList(std::move(aspects)) {}

// The base is only read here, so it need not outlive the new descriptor.
SpecializationDescriptor::SpecializationDescriptor(UTF8String name, UTF8String shortName, UTF8String groupName,
                                                   const IProjectionDescriptor& base,
                                                   std::shared_ptr<IProjectionFactory> factory)
    : fName(std::move(name)),
      fShortName(std::move(shortName)),
      fGroupName(std::move(groupName)),
      fNote(base.GetName()),
      fFactory(std::move(factory)),
      fProjectionClass(base.GetProjectionClass()) {}
