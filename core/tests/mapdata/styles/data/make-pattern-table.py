#!/usr/bin/env python3
"""Writes patterns.csv: random names and match keys (patterns with the wildcard rewrites already
applied) with whether the name matches, decided by Python's regular expressions: "..." is .*,
"*" is [^/]*, "?" is [^/], read from the left, every other byte itself.

Rows: name,pattern,1 or 0 (names and patterns never hold a comma).
Usage: make-pattern-table.py > patterns.csv
"""
import random
import re

REWRITES = [('...?', '?...'), ('*?', '?*'), ('**', '*'), ('*...', '...'), ('...*', '...'), ('......', '...')]


def rewrite(text):
    changed = True
    while changed:
        changed = False
        for old, new in REWRITES:
            at = text.find(old)
            if at >= 0:
                text = text[:at] + new + text[at + len(old):]
                changed = True
    return text


def regex(pattern):
    out, i = [], 0
    while i < len(pattern):
        if pattern.startswith('...', i):
            out.append('.*')
            i += 3
        elif pattern[i] == '*':
            out.append('[^/]*')
            i += 1
        elif pattern[i] == '?':
            out.append('[^/]')
            i += 1
        else:
            out.append(re.escape(pattern[i]))
            i += 1
    return re.compile(''.join(out), re.S)


def main():
    rng = random.Random(1729)
    tokens = ['a', 'b', '/', '.', '*', '?', '...', 'ab', '/a']
    rows = set()
    while len(rows) < 6000:
        pattern = rewrite(''.join(rng.choice(tokens) for _ in range(rng.randint(0, 6))))
        if rng.random() < 0.5:
            # A name built from the pattern, so that many pairs match.
            name = ''.join({'*': rng.choice(['', 'a', 'ab']), '?': rng.choice('ab.'), '.': '.'}.get(c, c) for c in pattern)
            name = name.replace('..', rng.choice(['', 'b/', 'a/b']))
        else:
            name = ''.join(rng.choice('ab/.') for _ in range(rng.randint(0, 8)))
        rows.add('%s,%s,%d' % (name, pattern, 1 if regex(pattern).fullmatch(name) else 0))
    print('# Written by make-pattern-table.py: name, match key, whether the name matches.')
    print('\n'.join(sorted(rows)))


if __name__ == '__main__':
    main()
