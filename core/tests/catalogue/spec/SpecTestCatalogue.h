#pragma once
// Test projections registered in this test program's registry only (at positions far behind the
// catalogue's, under names no catalogue entry uses), for the tests of projection specifications:
//   "test spec plate carree"      equatorial, sphere only, equidistant (17); also named
//                                 "test spec equirectangular"; parameters: a weight (0.5, with
//                                 the weight filter) and an invariant parallel (30 degrees)
//   "test spec Mercator"          fully oblique, sphere only, conformal (5)
//   "test spec equal-area"        fully oblique, sphere only, equal-area (8)
//   "test spec ellipsoidal"       two aspects: equatorial plate carree on the sphere ("test spec
//                                 ellipsoidal", "test spec spherical form") and an ellipsoidal
//                                 fully oblique Mercator ("test spec ellipsoidal form", datum
//                                 restricted)
//   "test spec ellipsoid only"    the ellipsoidal Mercator alone, datum restricted
//   "test spec never valid"       an injection that always hands the class one parameter too many
//   "test spec fixed centre"      the plate carree with its centre fixed at (0.2, 0.3, 0.4)
//   "test spec north only"        undefined south of the equator
//   "test spec vanishing"         offers its aspect only while `gSpecTestAspectsOffered` is set
//   "test spec alternative"       the equatorial plate carree, with the fully oblique Mercator
//                                 filed under version 768 ("test spec alternative form")

#include <atomic>

inline std::atomic<bool> gSpecTestAspectsOffered{true};
