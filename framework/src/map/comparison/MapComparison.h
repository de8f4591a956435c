#pragma once
// What the blend dialog shows before two maps are blended: in what the two maps differ, one text
// per differing attribute for each map, split into the differences that block a blend and the
// others. Only reads the two records; runs on the caller's thread.

#include "map/settings/MapDescriptor.h"
#include "runtime/encoding/UTFString.h"

#include <any>
#include <cstdint>
#include <exception>
#include <map>
#include <vector>

namespace BlendedProjection {

// An attribute key (MapAttributes.h) and one map's value under it.
using AttributeMap = std::map<int, std::any>;
using AttributeEntry = AttributeMap::value_type;

// Told of each difference that blocks a blend, with the reason (a BlendedProjection::Error code).
class DifferenceCallback {
public:
    virtual ~DifferenceCallback() = default;
    virtual void Report(const AttributeEntry& entry, std::int32_t reason) = 0;
};

// Collects the reported entries, in report order, into a vector of the caller's (emptied at
// construction); the reasons are not kept.
class AccumulateDifferences final : public DifferenceCallback {
public:
    explicit AccumulateDifferences(std::vector<AttributeEntry>& out) : fOut(out) { out.clear(); }
    void Report(const AttributeEntry& entry, std::int32_t) override { fOut.push_back(entry); }

private:
    std::vector<AttributeEntry>& fOut;
};

// Two maps of one projection whose parameters cannot blend: they count as different projections.
class DifferentProjections : public std::exception {};

}  // namespace BlendedProjection

namespace MapComparison {

using Texts = std::vector<UTF8String>;

// Appends, for every attribute in which the maps differ (ascending key order), the text of each
// map: to blockingFirst and blockingSecond when the difference blocks a blend at the fraction t,
// otherwise to otherFirst and otherSecond. An attribute whose first text is empty is left out.
// Errors other than the blend errors of the test blends leave before any text is appended.
void Write(const MapPageItemChurnDescriptor::Class& first, const MapPageItemChurnDescriptor::Class& second,
           Texts& blockingFirst, Texts& otherFirst, Texts& blockingSecond, Texts& otherSecond, double t);

// Appends, for every attribute in which the maps agree (ascending key order), its text for each
// map: what the two maps share, beside what Write lists of their differences. An attribute
// without text, or one that neither map uses (the distortion settings of a raster map, an
// unspecified auxiliary latitude), is left out.
void WriteAgreements(const MapPageItemChurnDescriptor::Class& first, const MapPageItemChurnDescriptor::Class& second,
                     Texts& agreeingFirst, Texts& agreeingSecond);

// Clears both maps, then stores, under each differing attribute's key, each map's value.
void CollectDifferences(const MapPageItemChurnDescriptor::Class& first, const MapPageItemChurnDescriptor::Class& second,
                        BlendedProjection::AttributeMap& firstMap, BlendedProjection::AttributeMap& secondMap);

// Reports the blocking entries of the first map and runs the test blends at t; a parameter
// blend that fails clears `sameProjection`.
void FindBlockingDifferences(const BlendedProjection::AttributeMap& firstMap,
                             const BlendedProjection::AttributeMap& secondMap, double t,
                             BlendedProjection::DifferenceCallback& callback, bool& sameProjection);

// The text of one attribute for the map whose value is `own` (the other map's `other`); empty
// for a key without text.
UTF8String TextOf(int key, const std::any& own, const std::any& other);

}  // namespace MapComparison
