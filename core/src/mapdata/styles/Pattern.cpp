/*
 * Builds match keys from wildcard patterns and tests file-name keys against them. The constructor
 * reverses and folds the text, then normalises its wildcards; the matcher relies on that last
 * step. Matching is a depth-first search with an explicit stack, where each wildcard adds the
 * positions from which the rest of the pattern might continue.
 */
#include "mapdata/styles/Pattern.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kMatchBudget = 1000;

struct Rewrite {
    const char* from;
    const char* to;
};
// Applied in this order, each to its leftmost occurrence, once per pass. The texts are keys, so
// "...?" (reversed) is a '?' before a "..." in the pattern as written.
constexpr Rewrite kRewrites[] = {
    {"...?", "?..."}, {"*?", "?*"}, {"**", "*"}, {"*...", "..."}, {"...*", "..."}, {"......", "..."},
};

// The tests stop at the first mismatch, so the terminating zero is not read past.
bool IsEllipsis(const char* p) { return p[0] == '.' && p[1] == '.' && p[2] == '.'; }

}  // namespace

Pattern::Pattern(const UTF8String& text) : fText(text) {
    std::string key = ReversedKey(text.s);
    RewriteBadWildcardSequences(key);
    fKey = UTF8String(std::move(key), text.header);
}

std::string Pattern::ReversedKey(const std::string& text) {
    std::string key(text.rbegin(), text.rend());
    for (char& c : key) {
        if (c == '\\') c = '/';
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

void Pattern::RewriteBadWildcardSequences(std::string& text) {
    // Repeats because a replacement can create a new run: "a***b" becomes "a**b", then "a*b", and
    // a third pass finds nothing. It ends because each rule either shortens the text or moves a
    // '?' to the left.
    for (bool changed = true; changed;) {
        changed = false;
        for (const Rewrite& rule : kRewrites) {
            const std::size_t at = text.find(rule.from);
            if (at == std::string::npos) continue;
            text.replace(at, std::strlen(rule.from), rule.to);
            changed = true;
        }
    }
}

bool Pattern::NameMatchesPattern(const char* name, const char* pattern) {
    const std::size_t nameLength = std::strlen(name);
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, 0}};  // (name, pattern) positions
    std::size_t taken = 0;
    while (!stack.empty()) {
        // Counts states taken off the stack, not bytes compared, which bounds patterns whose
        // wildcards offer many continuations.
        if (taken == kMatchBudget) {
            std::fprintf(stderr, "Exceeded match limit: NameMatchesPattern(\"%s\", \"%s\")", name, pattern);
            return false;
        }
        ++taken;
        auto [n, p] = stack.back();
        stack.pop_back();
        for (;;) {
            const char c = pattern[p];
            if (c == '\0') {
                if (n == nameLength) return true;
                break;
            }
            if (IsEllipsis(pattern + p)) {
                const std::size_t next = p + 3;
                if (pattern[next] == '\0') return true;
                // Starts at n, so "..." can match nothing. The next pattern byte is compared
                // literally, which is why the rewrites must already have removed a '?' or '*'
                // directly after it.
                for (std::size_t k = n; k < nameLength; ++k)
                    if (name[k] == pattern[next]) stack.emplace_back(k, next);
                break;
            }
            if (c == '*') {
                const std::size_t next = p + 1;
                if (pattern[next] == '\0') {
                    if (std::strchr(name + n, '/') == nullptr) return true;
                    break;
                }
                for (std::size_t k = n; k < nameLength; ++k) {
                    if (name[k] == pattern[next]) stack.emplace_back(k, next);
                    // Tested after the push so that a '/' following '*' in the pattern can match
                    // this very slash.
                    if (name[k] == '/') break;
                }
                break;
            }
            if (c == '?') {
                if (n == nameLength || name[n] == '/') break;
                ++n, ++p;
                continue;
            }
            if (n == nameLength || name[n] != c) break;
            ++n, ++p;
        }
    }
    return false;
}
