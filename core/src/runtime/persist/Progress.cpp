/*
 * Folds a stack of nested ranges into one overall fraction and hands it, with the innermost
 * message, to a polling reader. Push, SetCurrent and Pop change the stack and then call Update,
 * which passes the result to Publish or PublishFraction; Poll picks it up under the same lock and
 * never touches the stack. ProgressTimer is separate: it turns samples of a fraction over time
 * into seconds remaining.
 */
#include "runtime/persist/Progress.h"

#include "runtime/formatting/Formatting.h"
#include "platform/Process.h"

#include <mutex>
#include <vector>

namespace Progress {
namespace {

std::vector<Range>& Stack() {
    static std::vector<Range> stack;
    return stack;
}

struct Published {
    std::mutex lock;
    double fraction = 0;
    bool fractionChanged = false;
    UTF8String message;
    bool messageChanged = false;
};

Published& State() {
    static Published state;
    return state;
}

}  // namespace

int Push(double from, double to, const UTF8String& message) {
    auto& stack = Stack();
    Range range;
    range.message = message.s.empty() && !stack.empty() ? stack.back().message : message;
    range.from = from;
    range.to = to;
    range.currentLow = from;
    range.currentHigh = to;
    stack.push_back(std::move(range));
    Update(true);
    return static_cast<int>(stack.size()) - 1;
}

void SetCurrent(double low, double high) {
    if (Range* range = Innermost()) {
        range->currentLow = low;
        range->currentHigh = high;
    }
    Update(false);
}

void Pop() {
    auto& stack = Stack();
    if (!stack.empty()) stack.pop_back();
    // With low equal to high, the enclosing level folds to its high end, so the finished part
    // counts in full.
    if (!stack.empty()) stack.back().currentLow = stack.back().currentHigh;
    Update(true);
}

Range* Innermost() {
    auto& stack = Stack();
    return stack.empty() ? nullptr : &stack.back();
}

// Works from the innermost level outwards, placing each result inside the next level's current
// part. With an outer range 0..1 at 0.2..0.6 and an inner range 0..10 at 5..10, the inner level
// gives 0.5 and the outer 0.2 + 0.4 * 0.5 = 0.4.
void Update(bool publishMessage) {
    const auto& stack = Stack();
    double f = 0;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        // An empty range counts as not started, which also avoids a division by zero.
        if (it->from == it->to)
            f = 0;
        else
            f = (it->currentLow + (it->currentHigh - it->currentLow) * f - it->from) / (it->to - it->from);
    }
    if (publishMessage)
        Publish(f, stack.empty() ? UTF8String() : stack.back().message);
    else
        PublishFraction(f);
}

void Publish(double fraction, const UTF8String& message) {
    auto& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    state.fraction = fraction;
    state.fractionChanged = true;
    state.message = message;
    state.messageChanged = true;
}

void PublishFraction(double fraction) {
    auto& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    state.fraction = fraction;
    state.fractionChanged = true;
}

PollResult Poll(bool force) {
    auto& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    PollResult result;
    // Reading clears the flag, so several publications between two polls show up once, as the
    // latest value.
    if (state.fractionChanged || force) {
        result.fraction = state.fraction;
        result.fractionIsNew = true;
        state.fractionChanged = false;
    }
    if (state.messageChanged || force) {
        result.message = state.message;
        result.messageIsNew = true;
        state.messageChanged = false;
    }
    return result;
}

}  // namespace Progress

void ProgressTimer::EstimateRemaining(double fraction) {
    EstimateRemainingAt(fraction, platform::TickCount() / 1000.0);
}

void ProgressTimer::EstimateRemainingAt(double fraction, double now) {
    // The negated comparisons also reject NaN. Accepted samples rise strictly in both values,
    // which keeps the rate below positive.
    if (!fTimes.empty() && (!(now > fTimes.back()) || !(fraction > fFractions.back()))) return;
    fTimes.push_back(now);
    fFractions.push_back(fraction);
    // After a gap of more than 60 seconds only the newest sample is left; the span is then 0 and
    // the previous estimate stands.
    while (fTimes.back() - fTimes.front() > 60) {
        fTimes.pop_front();
        fFractions.pop_front();
    }
    const double span = fTimes.back() - fTimes.front();
    if (span < 8) return;
    // Rising from 0.2 to 0.4 in 10 seconds gives a rate of 0.02, so the remaining 0.6 takes 30
    // seconds.
    const double rate = (fFractions.back() - fFractions.front()) / span;
    const double estimate = (1 - fFractions.back()) / rate;
    fValid = true;
    if (estimate < 0)
        fRemaining = 0;
    else if (estimate + 0.5 >= 4294967295.0)
        fRemaining = 0xFFFFFFFFu;  // far beyond any display; keeps the conversion defined
    else
        fRemaining = static_cast<std::uint32_t>(estimate + 0.5);
}

namespace Formatting {

UTF8String Duration(std::uint32_t seconds) {
    if (seconds == 0) return UTF8String();
    // 3725 seconds split into 1 hour and a rest of 125, giving "01:02:05".
    const std::uint32_t hours = seconds / 3600, rest = seconds % 3600;
    if (hours != 0) return Printf("%02u:%02u:%02u", hours, rest / 60, rest % 60);
    return Printf("%02u:%02u", rest / 60, rest % 60);
}

}  // namespace Formatting
