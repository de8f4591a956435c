#pragma once
// The full projection: a projection class, a datum and the chain of optional parts around the
// class (IFullProjection). Map settings, blended projections, distortion maps and range maps
// make one with Create and use it through IFullProjection.

#include "evaluation/full/IFullProjection.h"
#include "evaluation/full/RangeTest.h"
#include "projection/object/ProjectionShared.h"
#include "runtime/threads/RunOnce.h"

#include <cstdint>
#include <memory>
#include <mutex>

class Projection;
class RotationTransform;

class FullProjection final : public IFullProjection {
public:
    // A full projection over `projectionClass` (shared, not copied; never empty) reporting
    // `datum`. Its outline is the class's; its range test, the whole globe, is off.
    static std::shared_ptr<IFullProjection> Create(std::shared_ptr<const IProjection> projectionClass,
                                                   std::shared_ptr<const Datum> datum);

    FullProjection(std::shared_ptr<const IProjection> projectionClass, std::shared_ptr<const Datum> datum);
    // A deep copy of the class, datum and interceptors; transforms, range tests and the user
    // boundary shared; the inversion sample reached through a client of the source's state; no
    // inverter and no analyzer yet. The outline is the copied class's own when it came from the
    // class (so it never refers to the source's class), else the source's.
    FullProjection(const FullProjection& source);
    FullProjection& operator=(const FullProjection&) = delete;
    ~FullProjection() override;

    // ---- IProjection ----
    // The forward chain with the range test by the object's flag; a nested class applies its own.
    Vector2 Forward(const Spherical& point) const override;
    // With a closed form: the inverse chain. The chain too when the class inverts directly (its own
    // search), no forward interceptor is set and each transform has its inverse. Otherwise the
    // numeric inverse of the whole forward chain with the range test off, its inverter built on
    // the first call. The class's answers are taken on the globe (GlobeEdges::OntoGlobe) before
    // anything turns them: an answer off it (a cylinder's longitude beyond the seam) is no point,
    // where a turn would have wrapped it onto some other point.
    Spherical Inverse(const Vector2& point) const override;
    std::uint16_t GetVersion() const override { return fClass->GetVersion(); }
    std::shared_ptr<IProjection> Clone() const override;
    bool HasInverse() const override { return fHasInverse; }
    bool InvertsDirectly() const override { return fInvertsByChain; }
    bool HasFlag1() const override { return !AltersProperties() && fClass->HasFlag1(); }
    bool IsConformal() const override { return !AltersProperties() && fClass->IsConformal(); }
    bool IsEqualArea() const override { return !AltersProperties() && fClass->IsEqualArea(); }
    bool IsEquidistant() const override { return !AltersProperties() && fClass->IsEquidistant(); }
    std::shared_ptr<const Datum> GetDatum() const override { return fDatum; }
    const ProjectionCenter& GetCenter2() const override { return fClass->GetCenter2(); }
    const ProjectionCenter& GetCenter() const override { return fClass->GetCenter(); }
    std::shared_ptr<const ProjectionParameterArray> GetParameters() const override { return fClass->GetParameters(); }
    // The held outline, not the class's.
    Boundary GetBoundary() const override { return fBoundary; }
    const void* GetAuxiliary() const override { return fClass->GetAuxiliary(); }
    // The class's answer; transforms and interceptors are not applied.
    bool IsInverseDefined(const Vector2& point) const override { return fClass->IsInverseDefined(point); }
    // False for a point with a non-finite angle or height (the forward gives it NaN), and when the
    // flag is on, a user boundary is set and the test refuses the point; else the class's answer
    // for the pre-transformed point.
    bool IsForwardDefined(const Spherical& point) const override;
    // The class reads unit vectors while nothing turns, intercepts or tests the point before it:
    // no pre-transform, no forward interceptor, the range test off.
    bool UsesUnitVectors() const override;
    Vector2 ForwardUnitVector(const Vector3& unit) const override;
    // Likewise while its inverse chain is the class's own, without an inverse pre-transform or
    // interceptor.
    bool InvertsToUnitVectors() const override;
    Vector3 InverseUnitVector(const Vector2& point) const override;
    // The class's halves while each chain is the class alone: nothing transforms or intercepts
    // the point and no range test can refuse it (off, or none made); then Forward and Inverse are
    // those of the class (GetProjectionClass), halves and all, the inverse's halves taken onto
    // the globe's edges as its answers are (GlobeEdges::Onto). InvertsValidByAxes also holds when
    // a turn about the polar axis follows the class's inverse; InverseLongitude is then turned.
    bool ForwardsByAxes() const override;
    double ForwardX(const Spherical& point) const override;
    double ForwardY(double latitude) const override;
    bool InvertsByAxes() const override;
    bool InvertsValidByAxes() const override;
    double InverseLatitude(double y) const override;
    double InverseLongitude(double x) const override;
    // Likewise the class's rows while the inverse chain is the class alone.
    bool InvertsByRows() const override;
    InverseRow InverseRowAt(double y) const override;
    double InverseLongitudeInRow(double x, const InverseRow& row) const override;
    // The class's analyzer while the chain is the class alone; otherwise a generic analyzer over
    // this full projection. Made once under the object's lock; the setters of interceptors and
    // transforms drop it.
    std::shared_ptr<IProjectionAnalyzer> GetAnalyzer() const override;

    // ---- IFullProjection ----
    Vector2 ForwardChecked(const Spherical& point, bool test) const override;
    Spherical PrepareSphericalPoint(const Spherical& point) const override;
    // Inverse's chain is then the class's closed form and the inverse pre-transform, a turn by
    // its matrix: no inverse post-transform or interceptor, and a class that gives angles, not
    // unit vectors. The class's halves are taken onto the globe's edges as its answers are.
    const RotationTransform* InverseTurnAfterAxes() const override;
    double ClassInverseLatitude(double y) const override;
    double ClassInverseLongitude(double x) const override;
    ForwardSteps StepsOfForward() const override;
    ForwardSteps StepsOfForwardChecked() const override;
    std::shared_ptr<const IProjection> GetProjectionClass() const override { return fClass; }
    void SetForwardInterceptor(std::shared_ptr<const ForwardInterceptor> interceptor) override;
    std::shared_ptr<const ForwardInterceptor> GetForwardInterceptor() const override { return fForwardInterceptor; }
    void SetPreTransform(std::shared_ptr<const SphericalTransform> transform) override;
    std::shared_ptr<const SphericalTransform> GetPreTransform() const override { return fPreTransform; }
    void SetPostTransform(std::shared_ptr<const Vector2Transform> transform) override;
    std::shared_ptr<const Vector2Transform> GetPostTransform() const override { return fPostTransform; }
    void SetInversePostTransform(std::shared_ptr<const Vector2Transform> transform) override;
    std::shared_ptr<const Vector2Transform> GetInversePostTransform() const override { return fInversePostTransform; }
    void SetInversePreTransform(std::shared_ptr<const SphericalTransform> transform) override;
    std::shared_ptr<const SphericalTransform> GetInversePreTransform() const override { return fInversePreTransform; }
    void SetBoundary(Boundary boundary) override;
    bool AltersProperties() const override;
    bool IsMirrored() const override;
    void SetUserBoundary(std::shared_ptr<const UserPath> path) override;
    bool SetRangeTest(bool enable) override;
    bool GetRangeTest() const override { return fRangeTestOn; }
    void SetAnchor(const Anchor& anchor) override;
    Anchor GetAnchor() const override;
    void SetCropRectangle(const Rect2& rectangle) override;
    Rect2 GetCropRectangle() const override { return fCropRectangle; }

    // ---- FullProjection alone ----
    // Stores the interceptor (an empty one too); the chain counts as having a closed-form
    // inverse again.
    void SetInverseInterceptor(std::shared_ptr<const InverseInterceptor> interceptor);
    std::shared_ptr<const InverseInterceptor> GetInverseInterceptor() const { return fInverseInterceptor; }

    // The state shared with every clone (the inversion sample).
    const std::shared_ptr<ProjectionShared>& GetShared() const noexcept { return fShared; }
    // The numeric inverter, once the first numeric inverse has built it; empty before.
    std::shared_ptr<const InverseTransformation> GetInverter() const;

private:
    // The point refused by the range test: the flag (or the caller's choice) is on and a test
    // exists that does not contain it. A flag without a test refuses nothing.
    bool Refuses(const Spherical& point, bool test) const { return test && fRefusingTest && !fRefusingTest->Contains(point); }
    // Sets fRefusingTest after the range test changes.
    void UpdateRefusingTest() { fRefusingTest = fRangeTest && !fRangeTest->ContainsEverything() ? fRangeTest.get() : nullptr; }
    void DropAnalyzer();
    // After a setter that changes the forward mapping: a shared state of its own, as the inversion
    // sample and image cover of the state shared with its copies are those of the mapping before.
    void Remapped() { fShared = ProjectionShared::Create(*this); }
    void UpdateBoundary();
    // Decides again whether Inverse runs the inverse chain, and the routes of both directions
    // (after any setter of the chain).
    void UpdateInverseRoute();
    // Decides again whether the forward hands the class the turned unit vector and the inverse
    // turns the class's vector (after either pre-transform changes).
    void UpdateUnitRoute();
    // The generic inverter's answer, the inverter built on the first call.
    [[gnu::noinline]] Spherical InverseNumerically(const Vector2& point) const;
    // The image of a point given in the class's own latitude and longitude (before the
    // pre-transform), through the class and the post-transform, with no range test: what Forward
    // gives for the point the pre-transform turns there, without the turn's rounding. NaN with a
    // forward interceptor, which reads the globe's point.
    Vector2 ForwardInOwnFrame(const Spherical& point) const;
    class OwnFrameForward;
    // The class's forward and inverse of a point the chain has prepared, by the route the class's
    // kind fixed at construction.
    Vector2 ClassForward(const Spherical& point) const;
    Vector2 ClassForwardChecked(const Spherical& point, bool test) const;
    Spherical ClassInverse(const Vector2& point) const;
    bool ClassUsesUnitVectors() const;
    Vector2 ClassForwardUnitVector(const Vector3& unit) const;
    bool ClassInvertsToUnitVectors() const;
    Vector3 ClassInverseUnitVector(const Vector2& point) const;
    Vector2 NestedForwardUnitVector(const Vector3& unit) const;
    Vector3 NestedInverseUnitVector(const Vector2& point) const;
    // Forward and Inverse, as the full projection this one is nested in calls them.
    Vector2 NestedForward(const Spherical& point) const;
    Spherical NestedInverse(const Vector2& point) const;
    // StepsOfForward, or with `checked` StepsOfForwardChecked.
    ForwardSteps StepsOfForward(bool checked) const;
    // Decides again how Forward and Inverse reach the class (after any setter of the chain).
    void UpdateForwardRoute();
    // The whole chain, link by link, where no shorter route serves. `checked`: ForwardChecked's
    // chain, with `test` passed on to a nested full projection.
    [[gnu::noinline]] Vector2 ForwardChain(const Spherical& point, bool test, bool checked) const;
    [[gnu::noinline]] Spherical InverseChain(const Vector2& point) const;
    // Inverse's kIntercepted route: the scheme's inverse taken onto the globe, and where it finds
    // no point the numeric inverse of the forward chain (as InverseChain).
    Spherical InterceptedInverse(const Vector2& point) const;
    // Inverse's routes that pass the inverse post-transform (every one but kClass and kTurned).
    Spherical InverseThroughFrame(const Vector2& point) const;
    // Inverse of a point the routes found no point for, where an inverse post-transform brought
    // it to the class: pulled towards the origin by a few units in the last place, the answer
    // whose image is `point` within that pull, or none (see the definition).
    [[gnu::noinline]] Spherical InverseJustInside(const Vector2& point) const;

    // How a point reaches the class and comes back, decided whenever the chain changes rather
    // than link by link for every point.
    enum class Route : std::uint8_t {
        kClass,   // nothing around the class
        kTurned,  // a rotation without a matrix (a centre on the equator) before the class, no other link
        kUnit,    // a rotation by a matrix that hands the class the turned unit vector while it reads one
        kUnitOut, // another pre-transform that writes the unit vector the class reads (an auxiliary latitude's series)
        kIntercepted,  // inverse only: an inverse interceptor around the class, no transform (an interrupted map)
        kChain,   // any other chain
    };

    std::shared_ptr<const IProjection> fClass;
    std::shared_ptr<const Datum> fDatum;
    std::shared_ptr<const ForwardInterceptor> fForwardInterceptor;
    std::shared_ptr<const InverseInterceptor> fInverseInterceptor;
    std::shared_ptr<const SphericalTransform> fPreTransform;
    std::shared_ptr<const Vector2Transform> fPostTransform;
    std::shared_ptr<const Vector2Transform> fInversePostTransform;
    std::shared_ptr<const SphericalTransform> fInversePreTransform;
    mutable std::shared_ptr<InverseTransformation> fInverter;
    // The outline before the post-transform (the class's or SetBoundary's) and the held one.
    Boundary fBaseBoundary;
    Boundary fBoundary;
    std::shared_ptr<const RangeTest> fWholeGlobe;
    std::shared_ptr<const RangeTest> fRangeTest;
    // The range test when it may refuse a point; null for none or the whole globe, which every
    // point would otherwise ask through a call.
    const RangeTest* fRefusingTest = nullptr;
    std::shared_ptr<const UserPath> fUserBoundary;
    std::shared_ptr<ProjectionShared> fShared;
    mutable std::mutex fAnalyzerLock;
    mutable std::shared_ptr<IProjectionAnalyzer> fAnalyzer;
    mutable OnceFlag fInverterOnce;
    Anchor fAnchor;
    Rect2 fCropRectangle;  // four NaN when there is none
    // The pre-transform, when it is a rotation by a matrix and the class reads turned vectors.
    const RotationTransform* fUnitRotation = nullptr;
    // The inverse pre-transform, when it is a rotation by a matrix.
    const RotationTransform* fUnitInverseRotation = nullptr;
    // The pre-transform and the inverse pre-transform when each is a rotation of any kind: called
    // as themselves, their common turns cost no call (a map's centre is such a rotation).
    const RotationTransform* fRotation = nullptr;
    const RotationTransform* fInverseRotation = nullptr;
    // Whether the inverse pre-transform reads the class's unit vector itself (an auxiliary
    // latitude's series: the vector holds the sine and cosine it wants).
    bool fInversePreReadsUnitVectors = false;
    // Whether the pre-transform writes the unit vector the class reads (an auxiliary latitude's
    // series give the sine and cosine of the latitude it makes).
    bool fPreWritesUnitVectors = false;
    const IFullProjection* fNested;  // the class, when it is a full projection itself
    // The class as itself where its kind allows, so that each point reaches its formulas without
    // the interface's virtual-base detour: an aspect class (one virtual call, to its own
    // formulas), or a nested full projection (a direct call, this class being final). Both null
    // for any other class, which is called through the interface.
    const Projection* fProjectionClass = nullptr;
    const FullProjection* fNestedFull = nullptr;
    Route fForwardRoute = Route::kChain;
    Route fInverseRoute = Route::kChain;
    bool fRangeTestOn = false;
    bool fHasInverse;
    bool fInvertsByChain = false;  // Inverse runs the inverse chain, not the generic inverter
    bool fForwardIntercepted = false;  // SetForwardInterceptor was called (an empty one counts)
    bool fAnchorSet = false;
    bool fBoundaryFromClass = true;  // the base outline is the class's
};
