#pragma once
// The object the program holds when it projects points: one projection class with a datum and
// the optional parts of the chain around it, in this order:
//   forward = range test, pre-transform, forward interceptor or class, post-transform;
//   inverse = inverse post-transform, inverse interceptor or class, inverse pre-transform;
// or, where the chain has no closed-form inverse (every interrupted map), a numeric inverse of
// the whole forward chain with the range test off. A full projection is itself an IProjection,
// so it can be the class of another.
//
// A full projection is configured through its setters before it is shared; after that its
// queries and both mappings may run on any number of threads. Numeric inverses on one object wait
// for each other; workers that invert in parallel each take a Clone, and clones share the
// inversion sample.

#include "evaluation/full/Interceptors.h"
#include "numerics/geometry/Rect2.h"
#include "numerics/planepath/Vector2Transform.h"
#include "projection/object/IProjection.h"

#include <array>
#include <limits>
#include <memory>

class RangeTest;
class RotationTransform;
class SphericalTransform;
class UserPath;

class IFullProjection : public virtual IProjection, public virtual CheckedForwardTransformation {
public:
    using Anchor = std::array<double, 4>;

    // Forward with the range test when `test` is true (and a test exists), whatever the object's
    // flag says; a nested full projection without an interceptor gets the same choice.
    Vector2 ForwardChecked(const Spherical& point, bool test) const override = 0;
    // Passes a copy of the pointer to SetUserBoundary.
    void SetUserBoundaryCopy(const std::shared_ptr<const UserPath>& path) { SetUserBoundary(path); }
    // The same as SetRangeTest.
    bool EnableRangeTest(bool enable) { return SetRangeTest(enable); }
    // The point as the class sees it: pre-transformed, moved into its lobe by the interceptor
    // or prepared by a nested class. (NaN, NaN, 0) when the range test (by the object's flag)
    // refuses it.
    virtual Spherical PrepareSphericalPoint(const Spherical& point) const = 0;
    // For a grid walker: the turn that follows a class inverting by axes (IProjection), where the
    // inverse is that and nothing more. Then Inverse(v) of every finite v is exactly the turn's
    // TurnSinCos of lum::SinCos of the class's InverseLatitude(v.y) and InverseLongitude(v.x),
    // height 0; the class's halves are the ClassInverseLatitude and ClassInverseLongitude here.
    // Null for every other chain.
    virtual const RotationTransform* InverseTurnAfterAxes() const { return nullptr; }
    virtual double ClassInverseLatitude(double /*y*/) const { return std::numeric_limits<double>::quiet_NaN(); }
    virtual double ClassInverseLongitude(double /*x*/) const { return std::numeric_limits<double>::quiet_NaN(); }
    // For a caller that carries many points through Forward and takes its steps itself (a
    // reprojection that keeps each row's and column's angles): where Forward is the class alone
    // or a turn of the sphere before it, Forward(p) of every p with finite angles and height is
    // exactly NaN where `test` (when not null) does not contain p, else
    //   no turn:              projectionClass->Forward(p);
    //   a turn, unit false:   projectionClass->Forward(turn->Apply(p));
    //   a turn, unit true:    projectionClass->ForwardUnitVector(turn->Turn(p)).
    // The test is left out when it contains every point. All null for every other chain (an
    // interceptor, a post-transform, another pre-transform, a class that is not a kit class).
    struct ForwardSteps {
        const IProjection* projectionClass = nullptr;
        const RotationTransform* turn = nullptr;
        bool unit = false;
        const RangeTest* test = nullptr;
    };
    virtual ForwardSteps StepsOfForward() const { return {}; }
    // The same for ForwardChecked(p, true): the range test is taken whatever the flag says, and a
    // nested full projection's too.
    virtual ForwardSteps StepsOfForwardChecked() const { return {}; }
    virtual std::shared_ptr<const IProjection> GetProjectionClass() const = 0;
    // Stores the interceptor (an empty one too); the chain no longer has a closed-form inverse.
    virtual void SetForwardInterceptor(std::shared_ptr<const ForwardInterceptor> interceptor) = 0;
    virtual std::shared_ptr<const ForwardInterceptor> GetForwardInterceptor() const = 0;
    virtual void SetPreTransform(std::shared_ptr<const SphericalTransform> transform) = 0;
    virtual std::shared_ptr<const SphericalTransform> GetPreTransform() const = 0;
    // The held outline becomes the base outline (the class's or SetBoundary's) through this
    // transform alone.
    virtual void SetPostTransform(std::shared_ptr<const Vector2Transform> transform) = 0;
    virtual std::shared_ptr<const Vector2Transform> GetPostTransform() const = 0;
    virtual void SetInversePostTransform(std::shared_ptr<const Vector2Transform> transform) = 0;
    virtual std::shared_ptr<const Vector2Transform> GetInversePostTransform() const = 0;
    virtual void SetInversePreTransform(std::shared_ptr<const SphericalTransform> transform) = 0;
    virtual std::shared_ptr<const SphericalTransform> GetInversePreTransform() const = 0;
    // Replaces the base outline; the held outline is it through the current post-transform.
    virtual void SetBoundary(Boundary boundary) = 0;
    // Whether a nested class, the post-transform or the forward interceptor alters properties.
    virtual bool AltersProperties() const = 0;
    // The exclusive or of the same three parts' mirroring.
    virtual bool IsMirrored() const = 0;
    // With a path, the range test becomes the test of the region it bounds; without one, the
    // range-test flag is cleared and the test dropped.
    virtual void SetUserBoundary(std::shared_ptr<const UserPath> path) = 0;
    // Sets the range-test flag (Forward then refuses points outside the test); returns the
    // previous value.
    virtual bool SetRangeTest(bool enable) = 0;
    virtual bool GetRangeTest() const = 0;
    // A record kept for the map's range state: stored when all four are numbers, else only
    // marked unset.
    virtual void SetAnchor(const Anchor& anchor) = 0;
    // The stored anchor, or four NaN while unset.
    virtual Anchor GetAnchor() const = 0;
    // The plane rectangle the map's range is cropped to: stored when none of its four values is
    // NaN, otherwise cleared. Clones share it.
    virtual void SetCropRectangle(const Rect2& rectangle) = 0;
    // The stored rectangle, or four NaN when there is none.
    virtual Rect2 GetCropRectangle() const = 0;

    // Clone as a full projection.
    std::shared_ptr<IFullProjection> CloneFull() const { return std::dynamic_pointer_cast<IFullProjection>(Clone()); }
    void SetPostTransformCopy(const std::shared_ptr<const Vector2Transform>& transform) { SetPostTransform(transform); }
    void SetPreTransformCopy(const std::shared_ptr<const SphericalTransform>& transform) { SetPreTransform(transform); }
    void SetInversePreTransformCopy(const std::shared_ptr<const SphericalTransform>& transform) {
        SetInversePreTransform(transform);
    }
};
