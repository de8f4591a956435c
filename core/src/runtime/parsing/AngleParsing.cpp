/*
 * Reads an angle in two stages: a Boost.Spirit Classic grammar turns the text into sign, degrees,
 * minutes and seconds, then DMSCore checks how these fit together and combines them. The grammar's
 * actions write to members of one shared object, so everything from Reset to the last use of those
 * members runs under gGrammarLock. DMSCore takes a hemisphere letter off the end before the
 * grammar sees the text. The range-checked readers leave the locking to DMSCore, as the mutex is
 * not recursive.
 */
#include "runtime/parsing/AngleParsing.h"

#include "runtime/angles/Rounding.h"
#include "runtime/parsing/AngleGrammarBenchmark.h"
#include "runtime/parsing/Parsing.h"
#include "platform/Process.h"
#include "runtime/selftest/Benchmarks.h"

#include <boost/spirit/include/classic_core.hpp>

#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

namespace Parsing {

namespace {

namespace sc = boost::spirit::classic;

// The grammar with the state of the parse in progress. Forms are ordered alternatives: the first
// whose shape matches at the start is taken and no later one is tried, even when text remains.
// Each form gathers its numbers into its own scratch values and copies them into the state only
// once it has matched as a whole, so a form that fails half-way leaves nothing behind.
class AngleGrammar {
public:
    AngleGrammar() {
        using sc::ch_p;
        using sc::str_p;
        using sc::ureal_p;
        // Makes an action that copies the number just read into target. The target is captured by
        // reference, so it must live as long as the rules; the members used here do.
        auto store = [](double& target) { return [&target](double v) { target = v; }; };

        fSecondsAlone = (ureal_p[store(fScratch1)] >> ch_p('"'))
            [([this](const char*, const char*) { seconds = fScratch1; })];

        // The quote action clears the seconds scratch because the seconds are optional: without it
        // "2'" could pick up the seconds of an earlier parse.
        fMinutesFirst = (ureal_p[store(fScratch2a)] >> ch_p('\'')[([this](char) { fScratch2b = 0; })]
                         >> !(ureal_p[store(fScratch2b)] >> !ch_p('"')))
            [([this](const char*, const char*) { minutes = fScratch2a; seconds = fScratch2b; })];

        // What follows the next number decides its meaning: in 1°3" it is seconds, in 1°2'
        // minutes, and a bare 2 falls through to the last choice, also minutes.
        fDegreeSign = (ureal_p[store(fScratch3)] >> str_p("\xC2\xB0")
                       >> !(fSecondsAlone | fMinutesFirst | ureal_p[store(minutes)]))
            [([this](const char*, const char*) { degrees = fScratch3; })];

        fSlashTail = (ch_p('/')[([this](char) { fScratch4a = fScratch4b = 0; })] >> !ureal_p[store(fScratch4a)]
                      >> !(ch_p('/') >> !ureal_p[store(fScratch4b)]))
            [([this](const char*, const char*) { minutes = fScratch4a; seconds = fScratch4b; })];

        fPlainDegrees = (ureal_p[store(fScratch5)] >> !fSlashTail)
            [([this](const char*, const char*) { degrees = fScratch5; })];

        // fPlainDegrees comes last because it matches any leading number: tried first, it would
        // take the 2 of "2'" and leave the quote unread, so the parse would not be full. The sign
        // is read only here, as ureal_p accepts none.
        fAngle = !(ch_p('-')[([this](char c) { sign = c; })] | ch_p('+')[([this](char c) { sign = c; })])
                 >> (fSecondsAlone | fMinutesFirst | fDegreeSign | fSlashTail | fPlainDegrees);
    }
    // The actions hold this, so those of a copy would write into the original object.
    AngleGrammar(const AngleGrammar&) = delete;
    AngleGrammar& operator=(const AngleGrammar&) = delete;

    void Reset() {
        sign = 0;
        letter = 0;
        degrees = minutes = seconds = 0;
    }

    // Scanner white space may stand before and between tokens; the whole text must be read.
    bool ParseWhole(std::string_view text) {
        return sc::parse(text.data(), text.data() + text.size(), fAngle, sc::space_p).full;
    }

    char sign = 0;    // 0, '-' or '+'
    char letter = 0;  // 0 or one of "nNsSeEwW"
    double degrees = 0, minutes = 0, seconds = 0;

private:
    using Rule = sc::rule<sc::phrase_scanner_t>;
    double fScratch1 = 0, fScratch2a = 0, fScratch2b = 0, fScratch3 = 0, fScratch4a = 0, fScratch4b = 0, fScratch5 = 0;
    Rule fSecondsAlone, fMinutesFirst, fDegreeSign, fSlashTail, fPlainDegrees, fAngle;
};

// Every use of the grammar, and its construction, happens under this lock.
std::mutex gGrammarLock;
AngleGrammar* gGrammar = nullptr;  // built once, kept for the life of the process

// The caller must hold gGrammarLock, since the null test and the construction have no protection
// of their own.
AngleGrammar& GrammarLocked() {
    if (!gGrammar) gGrammar = new AngleGrammar;
    return *gGrammar;
}

bool IsWhole(double v) { return static_cast<double>(Math::RoundHalfEven(v)) == v; }

// strchr also finds the terminating NUL, so without the first test an absent letter or sign,
// stored as 0, would count as a member.
bool IsOneOf(char c, const char* set) { return c != 0 && std::strchr(set, c) != nullptr; }

}  // namespace

void DMSGrammar() {
    std::lock_guard<std::mutex> lock(gGrammarLock);
    GrammarLocked();
}

bool DMSCore(const UTF8String& text, double& result, bool latitudeLetters, bool longitudeLetters) {
    std::lock_guard<std::mutex> lock(gGrammarLock);
    AngleGrammar& g = GrammarLocked();
    g.Reset();

    UTF8String trimmed = RemoveWhitespace(text, true, true);
    if (!trimmed.empty() && IsOneOf(trimmed.s.back(), "nNsSeEwW")) {
        g.letter = trimmed.s.back();
        trimmed.s.pop_back();
        trimmed = RemoveWhitespace(trimmed, false, true);
    }
    if (!g.ParseWhole(trimmed.s)) return false;

    const bool latitudeLetter = IsOneOf(g.letter, "nNsS");
    const bool longitudeLetter = IsOneOf(g.letter, "eEwW");
    if (latitudeLetter && (g.sign != 0 || !latitudeLetters)) return false;
    if (longitudeLetter && (g.sign != 0 || !longitudeLetters)) return false;
    // A field of 0 counts as absent. "1.1/2.2" fails here because 1.1 is not whole and minutes
    // follow, while "1/2.2" passes.
    if (!IsWhole(g.degrees) && (g.minutes != 0 || g.seconds != 0)) return false;
    if (!IsWhole(g.minutes) && g.seconds != 0) return false;
    // The limit applies only below a larger non-zero field: 70" alone is 70 seconds, but 1'70"
    // fails. Exactly 60 is accepted.
    if (g.seconds > 60 && (g.degrees != 0 || g.minutes != 0)) return false;
    if (g.minutes > 60 && g.degrees != 0) return false;

    double factor = 1;
    if (IsOneOf(g.letter, "sSwW")) factor = -1;
    else if (g.sign == '-') factor = -1;
    result = ((g.minutes / 60 + g.degrees) + g.seconds / 3600) * factor;
    return true;
}

bool DMS(const UTF8String& text, double& degrees) {
    // The && keeps the range test from reading degrees when DMSCore has failed and written
    // nothing.
    return DMSCore(text, degrees, false, false) && degrees >= -360 && degrees <= 360;
}

bool DMSLatitude(const UTF8String& text, double& degrees) {
    return DMSCore(text, degrees, true, false) && degrees >= -90 && degrees <= 90;
}

bool DMSLongitude(const UTF8String& text, double& degrees) {
    return DMSCore(text, degrees, false, true) && degrees >= -180 && degrees <= 360;
}

bool DMSLatitudeLongitude(const UTF8String& text, std::pair<double, double>& latitudeLongitude) {
    std::vector<UTF8String> pieces;
    Split(RemoveWhitespace(text, true, true), pieces, ",");
    if (pieces.size() != 2) return false;
    double latitude = 0, longitude = 0;
    // Each piece takes its own kind of letter, so "10N, 20W" gives 10 and -20.
    if (!DMSLatitude(pieces[0], latitude) || !DMSLongitude(pieces[1], longitude)) return false;
    latitudeLongitude = {latitude, longitude};
    return true;
}

double TimeBareDMSGrammar(const char* text, int repetitions) {
    std::lock_guard<std::mutex> lock(gGrammarLock);
    AngleGrammar& g = GrammarLocked();
    const std::string_view view(text);
    // The clock starts once the lock is held and the grammar is built, so neither is part of the
    // measured time.
    const std::int64_t start = platform::PerformanceCounter();
    double sum = 0;
    for (int i = 0; i < repetitions; ++i) {
        g.Reset();
        g.ParseWhole(view);
        sum += g.degrees + g.minutes + g.seconds;
    }
    Benchmarks::Consume(sum);
    return Benchmarks::SecondsSince(start);
}

}  // namespace Parsing
