#pragma once
// The stored fields of two projection specifications compared one by one, for the tests of the
// stored forms that hold a specification (the specification's own, the map settings record's).

#include "catalogue/spec/ProjectionSpec.h"
#include "earth/Datum.h"
#include "evaluation/interruption/IInterruption.h"
#include "projection/parameters/ProjectionParameterArray.h"

#include <gtest/gtest.h>

namespace FactoryTest {

// Every stored field of `a` equals `b`'s: values by content (parameters, datum, centre), the
// undistorted location only where `a` has one, the interruption by kind, the cropping field by
// field. The derived members (the built projections and rotations) are not compared.
inline void ExpectStoredFieldsEqual(const ProjectionSpec& a, const ProjectionSpec& b) {
    EXPECT_EQ(a.fProjectionName, b.fProjectionName);
    EXPECT_TRUE(a.fParameters->Equals(*b.fParameters));
    EXPECT_TRUE(a.fDatum->Equals(*b.fDatum));
    EXPECT_EQ(a.fAuxiliaryLatitude, b.fAuxiliaryLatitude);
    EXPECT_TRUE(a.fCenter.Equals(b.fCenter));
    EXPECT_EQ(a.fAffineTransformation, b.fAffineTransformation);
    EXPECT_EQ(a.fHasUndistortedLocation, b.fHasUndistortedLocation);
    if (a.fHasUndistortedLocation) {
        EXPECT_EQ(a.fUndistortedLatitude, b.fUndistortedLatitude);
        EXPECT_EQ(a.fUndistortedLongitude, b.fUndistortedLongitude);
    }
    EXPECT_EQ(a.fProjectionVersion, b.fProjectionVersion);
    EXPECT_TRUE(a.fInterruption->IsSameKind(*b.fInterruption));
    ASSERT_EQ(a.fCropping == nullptr, b.fCropping == nullptr);
    if (a.fCropping) {
        const Rect2 &r = a.fCropping->fCropRectangle, &s = b.fCropping->fCropRectangle;
        EXPECT_TRUE(r.x0 == s.x0 && r.y0 == s.y0 && r.x1 == s.x1 && r.y1 == s.y1);
        EXPECT_EQ(a.fCropping->fConstrained, b.fCropping->fConstrained);
        EXPECT_EQ(a.fCropping->fWidthRatio, b.fCropping->fWidthRatio);
    }
}

}  // namespace FactoryTest
