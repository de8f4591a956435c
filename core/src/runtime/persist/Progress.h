#pragma once
// Progress of long operations: one process-wide stack of nested ranges, folded into one overall
// fraction (0..1) and the innermost message, published for the user-interface thread to poll.
// The stack belongs to the one thread running the current long operation; only the published
// state is shared (under a lock).

#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <deque>

namespace Progress {

struct Range {
    UTF8String message;
    double from = 0, to = 0;
    double currentLow = 0, currentHigh = 0;
};

// Opens a level over [from, to]; an empty message inherits the enclosing level's. Returns the
// level's index (0 for the outermost) and publishes fraction and message.
int Push(double from, double to, const UTF8String& message);
// Sets the innermost level's current part and publishes the fraction.
void SetCurrent(double low, double high);
// Closes the innermost level; the enclosing one counts its current part as done.
void Pop();
// The innermost level, for callers that set its current part directly before Update(false).
// Null when the stack is empty.
Range* Innermost();
// Folds the stack into one fraction and publishes it (and, when asked, the innermost message).
void Update(bool publishMessage);
void Publish(double fraction, const UTF8String& message);
void PublishFraction(double fraction);

struct PollResult {
    double fraction = 0;
    bool fractionIsNew = false;
    UTF8String message;
    bool messageIsNew = false;
};
// The published values that changed since the last poll (all of them with force).
PollResult Poll(bool force);

// Closes a level on every exit from a scope.
class Level {
public:
    Level(double from, double to, const UTF8String& message) { Push(from, to, message); }
    ~Level() { Pop(); }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
};

}  // namespace Progress

// Estimates the seconds remaining from the rise of the overall fraction over the last minute.
class ProgressTimer {
public:
    ProgressTimer() = default;
    // Adds a sample (only when time and fraction both moved forward) and re-estimates once the
    // samples span at least 8 seconds.
    void EstimateRemaining(double fraction);
    // As EstimateRemaining, at an explicit time in seconds (for tests and replay).
    void EstimateRemainingAt(double fraction, double nowSeconds);
    bool IsValid() const { return fValid; }
    std::uint32_t Remaining() const { return fRemaining; }

private:
    bool fValid = false;
    std::uint32_t fRemaining = 0;
    std::deque<double> fTimes;
    std::deque<double> fFractions;
};

namespace Formatting {
// "mm:ss" below an hour, "hh:mm:ss" from one (hours not capped); the empty text for 0.
UTF8String Duration(std::uint32_t seconds);
}  // namespace Formatting
