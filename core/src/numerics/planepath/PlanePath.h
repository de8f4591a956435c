#pragma once
// Plane paths: ordered chains of parametric curves in which each curve starts where the previous
// one ends. A builder makes an empty writable path, adds its curves in order and finishes it;
// readers then walk it curve by curve with iterators. A testable path holds curves that can also
// report their crossings with horizontal and vertical lines.
//
// A path is built on one thread; once finished it is read-only and may be walked by several
// threads at once. Iterators refer to their path's curves without owning them: the path must
// outlive its iterators.

#include "runtime/exceptions/CodedError.h"
#include "numerics/curves/ParametricCurve.h"
#include "numerics/planepath/Vector2Transform.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace IPlanePath {

// Two points closer than this in squared distance (about 3.2e-7 apart) are the same point.
inline constexpr double kClosenessSquared = 1e-13;

class Error : public lum::CodedError<Error, std::uint32_t> {
public:
    enum : std::uint32_t { kPathNotContiguous = 0, kPathNeverFinished = 1, kPathIteratorConstructedWithBadBaseType = 2 };
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {
        {kPathNotContiguous, "IPlanePath::Error: PathNotContiguous"},
        {kPathNeverFinished, "IPlanePath::Error: PathNeverFinished"},
        {kPathIteratorConstructedWithBadBaseType, "IPlanePath::Error: PathIteratorConstructedWithBadBaseType"},
    };
    static constexpr const char* kUnknownText = "IPlanePath::Error: unknown error";
};

using CurvePtr = std::shared_ptr<IParametricCurve>;
using CurvePlusPtr = std::shared_ptr<IParametricCurvePlus>;

// Position in a path's curves. Next and Current are defined only before the end position.
class Iterator {
public:
    virtual ~Iterator() = default;
    virtual void Next() = 0;
    virtual std::shared_ptr<Iterator> Clone() const = 0;
    // True for an iterator of the same kind at the same position of the same path.
    virtual bool Equals(const Iterator& other) const = 0;
    virtual CurvePtr Current() const = 0;
};

// The same over the curves of a testable path, as curves with crossings.
class IteratorPlus {
public:
    virtual ~IteratorPlus() = default;
    virtual void Next() = 0;
    virtual std::shared_ptr<IteratorPlus> Clone() const = 0;
    virtual bool Equals(const IteratorPlus& other) const = 0;
    virtual CurvePlusPtr Current() const = 0;
};

class IReadable {
public:
    virtual ~IReadable() = default;
    // Marks the path finished; it is closed when it ends where it starts (an empty path is
    // closed). Returns the closed flag, which never goes back to false.
    virtual bool Finish() = 0;
    virtual bool IsClosed() const = 0;
    // Iterators at the first curve and one past the last. Throw Error 1 on an unfinished path.
    virtual std::shared_ptr<Iterator> Begin() const = 0;
    virtual std::shared_ptr<Iterator> End() const = 0;
};

class IWritable : public virtual IReadable {
public:
    // Appends a curve. Throws Error 0, leaving the path unchanged, when the curve does not start
    // where the last one ends. Finished paths accept curves too (the closed flag stays).
    virtual void AddCurve(CurvePtr curve) = 0;
};

class ITestable : public virtual IReadable {
public:
    // As IWritable::AddCurve.
    virtual void AddCurve(CurvePlusPtr curve) = 0;
    virtual std::shared_ptr<IteratorPlus> BeginPlus() const = 0;
    virtual std::shared_ptr<IteratorPlus> EndPlus() const = 0;
    // Whether the point lies inside the closed path, by the even-odd rule along the horizontal
    // ray to its right; false for a path that is not closed. A ray passing exactly through a
    // vertex where the path only touches it may be miscounted.
    virtual bool Contains(const Vector2& point) const = 0;
};

class Writable final : public IWritable {
public:
    void AddCurve(CurvePtr curve) override;
    bool Finish() override;
    bool IsClosed() const override { return fClosed; }
    std::shared_ptr<Iterator> Begin() const override;
    std::shared_ptr<Iterator> End() const override;

private:
    std::vector<CurvePtr> fCurves;
    bool fFinished = false;
    bool fClosed = false;
};

class Testable final : public ITestable {
public:
    void AddCurve(CurvePlusPtr curve) override;
    bool Finish() override;
    bool IsClosed() const override { return fClosed; }
    std::shared_ptr<Iterator> Begin() const override;
    std::shared_ptr<Iterator> End() const override;
    std::shared_ptr<IteratorPlus> BeginPlus() const override;
    std::shared_ptr<IteratorPlus> EndPlus() const override;
    bool Contains(const Vector2& point) const override;

private:
    std::vector<CurvePlusPtr> fCurves;
    bool fFinished = false;
    bool fClosed = false;
};

// Iterator over a Writable path.
class IteratorImpl final : public Iterator {
public:
    IteratorImpl(const std::vector<CurvePtr>& curves, std::size_t position) noexcept
        : fCurves(&curves), fPosition(position) {}
    void Next() override { ++fPosition; }
    std::shared_ptr<Iterator> Clone() const override { return std::make_shared<IteratorImpl>(*this); }
    bool Equals(const Iterator& other) const override;
    CurvePtr Current() const override { return (*fCurves)[fPosition]; }

private:
    const std::vector<CurvePtr>* fCurves;
    std::size_t fPosition;
};

// Iterator over a Testable path, yielding its curves as plain curves.
class IteratorReadableImpl final : public Iterator {
public:
    IteratorReadableImpl(const std::vector<CurvePlusPtr>& curves, std::size_t position) noexcept
        : fCurves(&curves), fPosition(position) {}
    void Next() override { ++fPosition; }
    std::shared_ptr<Iterator> Clone() const override { return std::make_shared<IteratorReadableImpl>(*this); }
    bool Equals(const Iterator& other) const override;
    CurvePtr Current() const override { return (*fCurves)[fPosition]; }

private:
    const std::vector<CurvePlusPtr>* fCurves;
    std::size_t fPosition;
};

// Iterator over a Testable path, yielding curves with crossings.
class IteratorPlusImpl final : public IteratorPlus {
public:
    IteratorPlusImpl(const std::vector<CurvePlusPtr>& curves, std::size_t position) noexcept
        : fCurves(&curves), fPosition(position) {}
    void Next() override { ++fPosition; }
    std::shared_ptr<IteratorPlus> Clone() const override { return std::make_shared<IteratorPlusImpl>(*this); }
    bool Equals(const IteratorPlus& other) const override;
    CurvePlusPtr Current() const override { return (*fCurves)[fPosition]; }

private:
    const std::vector<CurvePlusPtr>* fCurves;
    std::size_t fPosition;
};

// A curve seen through a plane transform: the wrapped curve's point at t, transformed.
class ParametricCurveTransform final : public IParametricCurve {
public:
    ParametricCurveTransform(CurvePtr curve, std::shared_ptr<const Vector2Transform> transform) noexcept
        : fCurve(std::move(curve)), fTransform(std::move(transform)) {}
    Vector2 Evaluate(UnitInterval t) const override { return fTransform->Apply(fCurve->Evaluate(t)); }

private:
    CurvePtr fCurve;
    std::shared_ptr<const Vector2Transform> fTransform;
};

using ReadableList = std::vector<std::shared_ptr<IReadable>>;

std::shared_ptr<IWritable> NewWritable();
std::shared_ptr<ITestable> NewTestable();

// The same paths, in order, as readable paths (an empty pointer stays empty).
std::shared_ptr<ReadableList> ToReadable(const std::shared_ptr<std::vector<std::shared_ptr<IWritable>>>& paths);
std::shared_ptr<ReadableList> ToReadable(const std::shared_ptr<std::vector<std::shared_ptr<ITestable>>>& paths);

// New finished paths whose curves are those of `paths` seen through `transform`. The contiguity
// rule applies to the transformed ends (Error 0); an unfinished input path throws Error 1.
std::shared_ptr<ReadableList> TransformPaths(const std::shared_ptr<ReadableList>& paths,
                                             const std::shared_ptr<const Vector2Transform>& transform);

}  // namespace IPlanePath
