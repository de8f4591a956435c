#pragma once
// A chain of small-circle arcs joined end to start, closed when the last arc ends where the first
// begins. Closed paths are the rings of a user boundary, whose inside test adds up the crossings
// of its paths with a great-circle line and takes the parity. Persisted as "SmallCirclesPath".
//
// Stored body: version word 0x3000000; the closed flag; the segment count (u32); each segment's
// record (SmallCircle::Write).

#include "runtime/exceptions/CodedError.h"
#include "boundaries/smallcircle/SmallCircle.h"
#include "runtime/persist/IPersistable.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

class SmallCirclesPath : public IPersistable {
public:
    static constexpr const char* kClassID = "SmallCirclesPath";

    class Error : public lum::CodedError<Error> {
    public:
        enum : std::int32_t { kChangesDirection = 0, kNotContiguous = 1, kIncomplete = 2, kAppendToClosed = 3 };
        using CodedError::CodedError;
        static constexpr lum::CodeText kTexts[] = {
            {kChangesDirection, "SmallCirclePath::Error: segments change direction"},
            {kNotContiguous, "SmallCirclePath::Error: segments are not contiguous"},
            {kIncomplete, "SmallCirclePath::Error: cannot close because the path is incomplete"},
            {kAppendToClosed, "SmallCirclePath::Error: trying to append to a closed path"},
        };
        static constexpr const char* kUnknownText = "SmallCirclePath::Error: unknown error";
    };

    // Empty and closed.
    SmallCirclesPath() = default;
    SmallCirclesPath(const SmallCirclesPath&) = default;
    SmallCirclesPath& operator=(const SmallCirclesPath&) = default;
    // Reads the stored body and rebuilds the path through Append, so a stored path passes the same
    // checks as a built one: a segment that does not start at the last end is refused with Error 1,
    // one after the path has closed with Error 3, and a stored closed flag that differs from the
    // rebuilt one with Error 2. A count the stream cannot hold ends in its read-past-end error
    // before anything is reserved.
    explicit SmallCirclesPath(PersistIStream& stream);

    // The whole circle about `centre` of angular radius `radius` (radians), as two arcs (north
    // through east to south, then back through west); closed.
    static std::shared_ptr<SmallCirclesPath> MakeCircle(const Spherical& centre, double radius);

    // Appends a copy and returns the stored copy. Error 3 when the path is closed and not empty;
    // Error 1 when the segment does not start at the last end (one location by the boundary point
    // rule); the path is then unchanged. The first segment opens the path; each later one closes
    // it when it ends at the first start.
    const SmallCircle& Append(const SmallCircle& segment);

    // Crossings of the path with the shorter great-circle line from a to b; only the parity
    // counts. A line through a vertex counts once when the arms lie on both sides of it, not at
    // all when they lie on one side. Error 2 when the path is not closed; an empty path counts 0.
    int CountCrossings(const Spherical& a, const Spherical& b) const;

    // Whether the line through a vertex in direction c separates the arms leaving it in
    // directions p and q (azimuths, radians).
    static bool LineBetweenArms(double p, double q, double c);

    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    std::shared_ptr<SmallCirclesPath> Clone() const { return std::make_shared<SmallCirclesPath>(*this); }
    // Same flag, same number of segments, each pair the same arc.
    bool Equals(const SmallCirclesPath& other) const;

    bool IsClosed() const noexcept { return fClosed; }
    const std::vector<SmallCircle>& GetSegments() const noexcept { return fSegments; }

private:
    std::vector<SmallCircle> fSegments;
    bool fClosed = true;
};
