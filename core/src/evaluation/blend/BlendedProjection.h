#pragma once
// The projection of a map blended from two maps of different projections: for a weight p in
// [0, 1] a spherical point x maps to ((1 - p) A(x) + p B(x)) s, where A and B are the two source
// maps' full projections and s is 1 in every blend the program makes. The blend has no closed
// form inverse: it inverts numerically from the density tree of its own forward mapping. Its
// datum is the blend of the two source datums; its outline is traced by the map layer and stored
// with SetBoundary; its only parameter is the weight ("Parent's ratio").
//
// Forward only reads and may run on any number of threads; a numeric inverse serves one thread
// at a time, so workers invert on their own clones (clones share the density tree).

#include "evaluation/blend/BlendSourceBlock.h"
#include "projection/object/Projection.h"
#include "runtime/exceptions/CodedError.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

class Datum;
class IFullProjection;

namespace BlendedProjection {

// The exception of every blend step: one code, whose text begins "Blended projection: ".
// Codes 2, 3, 11, 12, 13 and 15 are thrown by the blends; 4 to 10 and 14 are the reasons the
// comparison of two maps gives for differences that block a blend; -1 a tracing that ran past
// its last piece; any other code reads "unknown error".
class Error : public lum::CodedError<Error> {
public:
    enum : std::int32_t {
        kRanPastEnd = -1,               // no sentence of its own
        kIncompatibleProjections = 2,
        kIncompatibleBoundaries,
        kAuxiliaryLatitudesDiffer,
        kDatabasesDiffer,
        kLineStylesDiffer,
        kInterruptionsDiffer,
        kRasterVersusDistortionDiffer,
        kRenderQualityDiffers,
        kTissotDiffers,
        kIncompatibleParameters,
        kNonIntegerParameters,
        kIncompatibleGraticules,
        kIncompatibleDistortion,
        kIncompatibleCropping,
    };
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {
        {kIncompatibleProjections, "Blended projection: The two projections are incompatible."},
        {kIncompatibleBoundaries, "Blended projection: The boundaries of the two projections are incompatible."},
        {kAuxiliaryLatitudesDiffer, "Blended projection: The auxiliary latitudes of the two projections differ."},
        {kDatabasesDiffer, "Blended projection: The databases of the two projections differ."},
        {kLineStylesDiffer, "Blended projection: The linestyles of the two projections differ."},
        {kInterruptionsDiffer, "Blended projection: The interruption schemes of the two projections differ."},
        {kRasterVersusDistortionDiffer, "Blended projection: The raster versus distortion schemes of the two projections differ."},
        {kRenderQualityDiffers, "Blended projection: The render quality settings of the two projections differ."},
        {kTissotDiffers, "Blended projection: The Tissot settings of the two projections differ."},
        {kIncompatibleParameters,
         "Blended projection: The parameters of the two projections are incompatible in count, type, or value."},
        {kNonIntegerParameters, "Blended projection: The blend proportion results in non-integer values for integer parameters."},
        {kIncompatibleGraticules, "Blended projection: The graticules of the two projections have incompatible settings."},
        {kIncompatibleDistortion, "Blended projection: The distortion settings of the two projections are incompatible."},
        {kIncompatibleCropping, "Blended projection: The cropping settings of the two projections are incompatible."},
    };
    static constexpr const char* kUnknownText = "Blended projection: unknown error";
};

// The datum between two datums (weights wA, wB, normally 1 - p and p): an ellipsoid by semimajor
// axis and flattening when either is an ellipsoid proper (IntRangeError 0 or 1 for a flattening
// outside [0, 1]), else a sphere by both axes; axes in the units of A's; prime meridian and the
// seven transformation parameters mixed linearly; no names, every code -1. DatumError of the
// records passes through.
std::shared_ptr<const Datum> BlendDatums(const Datum& a, double wA, const Datum& b, double wB);

// The label of the weight, the blend's only parameter.
extern const char* const kRatioLabel;

class Class final : public Projection {
public:
    // Keeps both full projections (shared, not copied), p and the scale; `center` becomes the
    // blend centre and both centres; the blocks are kept for GetSourceSettings. The datum is
    // BlendDatums of the two full projections' datums. Error 2 when the sources answer
    // GetAuxiliary differently; IntRangeError when p lies outside [0, 1].
    Class(double p, double scale, const ProjectionCenter& center, std::shared_ptr<BlendSourceBlock> blockA,
          std::shared_ptr<BlendSourceBlock> blockB, std::shared_ptr<const IFullProjection> a,
          std::shared_ptr<const IFullProjection> b);
    // Clones of both sources; weight, scale, centres and blocks copied; outline, datum,
    // parameters and density tree shared; no inverter yet.
    Class(const Class& source);

    std::shared_ptr<IProjection> Clone() const override { return std::make_shared<Class>(*this); }
    // Both sources conformal (a mean of two maps holomorphic in the same isothermal coordinates
    // stays so), both equidistant. Inverse, the second flag and equal-area never hold: a mean of
    // two equal-area maps is not equal-area.
    bool IsConformal() const override;
    bool IsEquidistant() const override;
    const void* GetAuxiliary() const override;
    // Both sources map the point.
    bool IsForwardDefined(const Spherical& point) const override;

    ProjectionCenter GetBlendCenter() const { return fBlendCenter; }
    bool UsesAuxiliaryLatitude() const noexcept { return false; }
    double GetProportion() const noexcept { return fP; }
    // The two source maps' parameter blocks, shared (callers copy before they change them).
    std::pair<std::shared_ptr<BlendSourceBlock>, std::shared_ptr<BlendSourceBlock>> GetSourceSettings() const {
        return {fBlockA, fBlockB};
    }
    const std::shared_ptr<const IFullProjection>& GetSourceA() const noexcept { return fA; }
    const std::shared_ptr<const IFullProjection>& GetSourceB() const noexcept { return fB; }
    // Stores the traced outline (before the object is shared).
    void SetBoundary(Boundary boundary) noexcept { StoreBoundary(std::move(boundary)); }

protected:
    // NaN where either source gives NaN.
    Vector2 ForwardImpl(const Spherical& point) const override;
    // The outline comes from the map layer's tracing (SetBoundary).
    void BuildBoundary() override {}

private:
    std::shared_ptr<const IFullProjection> fA;
    std::shared_ptr<const IFullProjection> fB;
    double fP;
    double fScale;
    ProjectionCenter fBlendCenter;
    std::shared_ptr<BlendSourceBlock> fBlockA;
    std::shared_ptr<BlendSourceBlock> fBlockB;
};

}  // namespace BlendedProjection
