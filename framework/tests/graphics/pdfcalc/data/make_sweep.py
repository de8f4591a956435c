#!/usr/bin/python3
"""Random calculator-function programs with Ghostscript's results, for the evaluator's sweep.

Writes one case a line: tolerance, the function's inputs, the program, and what Ghostscript's
PostScript interpreter (gs -dNODISPLAY) leaves on the stack after running the program on the
inputs, bottom first. Needs Debian's ghostscript.

Two kinds of case:
  exact  programs of 1 to 30 operators over all 42 operators. Ghostscript keeps its reals in
         single precision, so the generator admits a step only when its exact result is a
         single-precision number (and an integer below 2^24 for integers): then Ghostscript's
         result is exact, and ours must agree to 1e-12 relative. Transcendental operators enter
         only where their double result lands on such a number (sin 90, 2.25 sqrt, 1 1 atan).
  float  one real-valued operator on random single-precision inputs: Ghostscript's result is the
         exact one rounded to single precision, so ours must agree to 6e-8 relative (2^-24 and
         a little).

Steps where the function language deliberately differs from PostScript are never generated:
  cvi of a non-integer (ours leaves it, PostScript truncates); round of an exact half (ours goes
  to even, PostScript up); atan with a negative numerator (ours -180..180, PostScript 0..360) or
  of 0 0 (ours 0, PostScript an error); exp of a negative or zero base (ours NaN, PostScript a
  power); ln, log, sqrt outside their domains, div, idiv and mod by 0 (ours NaN, infinities or
  our own error, PostScript an error); idiv, mod, bitshift, and, or, xor, not on reals or counts
  given as reals (ours truncates, PostScript refuses them); bitshift results beyond 32 bits and
  right shifts of negatives (ours 32-bit arithmetic, Ghostscript 64-bit logical); eq and ne across
  kinds (ours an error, PostScript false) and on procedures; truncate and cvi beyond 32 bits
  (ours -2147483648, PostScript the whole number or an error); -2147483648 idiv -1 (ours an error,
  its quotient being no 32-bit integer; Ghostscript's 64-bit integers give 2147483648), while
  -2147483648 mod -1 is 0 in both and is generated.

Usage: make_sweep.py [--exact N] [--float N] [--seed S] OUTPUT
"""
import argparse
import math
import random
import struct
import subprocess
import sys
import tempfile

INT_LIMIT = 1 << 24
MAX_STACK = 24


def is_single(v):
    if math.isnan(v) or math.isinf(v) or abs(v) > 1e30:
        return False
    if v != 0 and abs(v) < 2.0 ** -40:
        return False
    return struct.unpack('f', struct.pack('f', v))[0] == v


def single(v):
    return struct.unpack('f', struct.pack('f', v))[0]


class Num:
    def __init__(self, value, is_int):
        self.value, self.is_int = value, is_int

    def ok(self):
        if self.is_int:
            return float(self.value).is_integer() and abs(self.value) <= INT_LIMIT
        return is_single(self.value)


class Bool:
    def __init__(self, value):
        self.value = value


def text_of_real(v):
    t = repr(float(v))
    assert 'e' not in t, t
    return t


class Generator:
    def __init__(self, rng):
        self.rng = rng

    def literal(self):
        r = self.rng.random()
        if r < 0.45:
            return str(self.rng.randint(-20, 20)), Num(0, True)
        if r < 0.6:
            return str(self.rng.randint(-5000, 5000)), Num(0, True)
        if r < 0.75:
            angle = self.rng.choice([0, 30, 45, 60, 90, 120, 135, 150, 180, 270, 360, -90, -180, 450, 720])
            return str(angle), Num(0, True)
        m = self.rng.randint(0, 4)
        k = self.rng.randint(-2000, 2000)
        return text_of_real(k / 2 ** m), Num(0, False)

    def push_literal(self, stack, words):
        text, num = self.literal()
        num.value = float(text)
        stack.append(num)
        words.append(text)

    def program(self, stack, length, depth):
        """Appends up to `length` steps valid from `stack` (a list of Num and Bool, changed in
        place to the state afterwards); returns the words."""
        words = []
        steps = 0
        attempts = 0
        while steps < length and attempts < length * 20:
            attempts += 1
            if self.step(stack, words, depth):
                steps += 1
        return words

    def step(self, stack, words, depth):
        rng = self.rng
        if len(stack) < 2 or (len(stack) < MAX_STACK and rng.random() < 0.25):
            self.push_literal(stack, words)
            return True
        op = rng.choice(OPERATORS)
        return op(self, stack, words, depth)


def nums(stack, count):
    return len(stack) >= count and all(isinstance(v, Num) for v in stack[-count:])


def unary(name, fn, precondition=lambda a: True, result_int=lambda a: a.is_int):
    def apply(gen, stack, words, depth):
        if not nums(stack, 1) or not precondition(stack[-1]):
            return False
        a = stack[-1]
        r = Num(fn(a.value), result_int(a))
        if not r.ok():
            return False
        stack[-1] = r
        words.append(name)
        return True
    return apply


def binary(name, fn, precondition=lambda a, b: True, result_int=lambda a, b: a.is_int and b.is_int):
    def apply(gen, stack, words, depth):
        if not nums(stack, 2) or not precondition(stack[-2], stack[-1]):
            return False
        a, b = stack[-2], stack[-1]
        try:
            value = fn(a.value, b.value)
        except (ValueError, OverflowError, ZeroDivisionError):
            return False
        r = Num(value, result_int(a, b))
        if not r.ok():
            return False
        stack[-2:] = [r]
        words.append(name)
        return True
    return apply


def compare(name, fn):
    def apply(gen, stack, words, depth):
        if not nums(stack, 2):
            return False
        a, b = stack[-2], stack[-1]
        stack[-2:] = [Bool(fn(a.value, b.value))]
        words.append(name)
        return True
    return apply


def int32(v):
    v = int(v) & 0xFFFFFFFF
    return v - (1 << 32) if v & 0x80000000 else v


def bitwise(name, fn):
    def apply(gen, stack, words, depth):
        if len(stack) < 2:
            return False
        a, b = stack[-2], stack[-1]
        if isinstance(a, Num) and isinstance(b, Num) and a.is_int and b.is_int:
            r = Num(float(int32(fn(int(a.value), int(b.value)))), True)
            if not r.ok():
                return False
        elif isinstance(a, Bool) and isinstance(b, Bool):
            r = Bool(bool(fn(a.value, b.value)))
        else:
            return False
        stack[-2:] = [r]
        words.append(name)
        return True
    return apply


def op_not(gen, stack, words, depth):
    if not stack:
        return False
    a = stack[-1]
    if isinstance(a, Bool):
        stack[-1] = Bool(not a.value)
    elif a.is_int:
        stack[-1] = Num(float(~int(a.value)), True)
    else:
        return False
    words.append('not')
    return True


def op_bitshift(gen, stack, words, depth):
    if not nums(stack, 2) or not stack[-2].is_int or not stack[-1].is_int:
        return False
    x, s = int(stack[-2].value), int(stack[-1].value)
    if not -31 <= s <= 31 or (s < 0 and x < 0):
        return False
    r = x << s if s >= 0 else x >> -s
    if r != int32(r) or abs(r) > INT_LIMIT:
        return False
    stack[-2:] = [Num(float(r), True)]
    words.append('bitshift')
    return True


def equality(name, negate):
    def apply(gen, stack, words, depth):
        if len(stack) < 2:
            return False
        a, b = stack[-2], stack[-1]
        if type(a) is not type(b):
            return False
        stack[-2:] = [Bool((a.value == b.value) != negate)]
        words.append(name)
        return True
    return apply


def push_bool(value):
    def apply(gen, stack, words, depth):
        if len(stack) >= MAX_STACK:
            return False
        stack.append(Bool(value))
        words.append('true' if value else 'false')
        return True
    return apply


def conditional(with_else):
    def apply(gen, stack, words, depth):
        if not stack or not isinstance(stack[-1], Bool) or depth >= 3:
            return False
        condition = stack.pop().value
        below = list(stack)
        branches = []
        for _ in range(2 if with_else else 1):
            state = list(below)
            body = gen.program(state, gen.rng.randint(0, 6), depth + 1)
            branches.append((body, state))
        taken = branches[0] if condition else (branches[1] if with_else else ([], below))
        stack[:] = taken[1]
        for body, _ in branches:
            words.append('{ ' + ' '.join(body) + ' }' if body else '{ }')
        words.append('ifelse' if with_else else 'if')
        return True
    return apply


def op_dup(gen, stack, words, depth):
    if not stack or len(stack) >= MAX_STACK:
        return False
    stack.append(stack[-1])
    words.append('dup')
    return True


def op_exch(gen, stack, words, depth):
    if len(stack) < 2:
        return False
    stack[-2], stack[-1] = stack[-1], stack[-2]
    words.append('exch')
    return True


def op_pop(gen, stack, words, depth):
    if not stack:
        return False
    stack.pop()
    words.append('pop')
    return True


def op_copy(gen, stack, words, depth):
    n = gen.rng.randint(0, min(len(stack), 4))
    if len(stack) + n > MAX_STACK:
        return False
    if n:
        stack.extend(stack[-n:])
    words.extend([str(n), 'copy'])
    return True


def op_index(gen, stack, words, depth):
    if not stack or len(stack) >= MAX_STACK:
        return False
    n = gen.rng.randint(0, len(stack) - 1)
    stack.append(stack[-1 - n])
    words.extend([str(n), 'index'])
    return True


def op_roll(gen, stack, words, depth):
    n = gen.rng.randint(0, len(stack))
    j = gen.rng.randint(-7, 7)
    if n:
        k = j % n
        group = stack[len(stack) - n:]
        stack[len(stack) - n:] = group[n - k:] + group[:n - k]
    words.extend([str(n), str(j), 'roll'])
    return True


def part_sin(a):
    return math.sin(a * 0.017453292519943295)


def part_cos(a):
    return math.cos(a * 0.017453292519943295)


def part_atan(num, den):
    return math.atan2(num, den) * 57.29577951308232


def part_exp(base, exponent):
    return math.exp(math.log(base) * exponent)


def part_log(a):
    return math.log(a) * (1 / math.log(10))


def trunc_div(a, b):
    q = abs(int(a)) // abs(int(b))
    return float(q if (a < 0) == (b < 0) else -q)


def trunc_mod(a, b):
    r = abs(int(a)) % abs(int(b))
    return float(r if a >= 0 else -r)


def round_up(a):
    return float(math.floor(a + 0.5))


OPERATORS = [
    unary('abs', abs), binary('add', lambda a, b: a + b),
    binary('atan', part_atan, lambda a, b: a.value >= 0 and not (a.value == 0 and b.value == 0), lambda a, b: False),
    unary('ceiling', lambda a: float(math.ceil(a))), unary('cos', part_cos, result_int=lambda a: False),
    unary('cvi', lambda a: a, lambda a: float(a.value).is_integer() and abs(a.value) < 2 ** 31, lambda a: True),
    unary('cvr', lambda a: a, result_int=lambda a: False),
    binary('div', lambda a, b: a / b, lambda a, b: b.value != 0, lambda a, b: False),
    binary('exp', part_exp, lambda a, b: a.value > 0, lambda a, b: False),
    unary('floor', lambda a: float(math.floor(a))),
    binary('idiv', trunc_div, lambda a, b: a.is_int and b.is_int and b.value != 0 and
           not (a.value == -2 ** 31 and b.value == -1)),
    unary('ln', math.log, lambda a: a.value > 0, lambda a: False),
    unary('log', part_log, lambda a: a.value > 0, lambda a: False),
    binary('mod', trunc_mod, lambda a, b: a.is_int and b.is_int and b.value != 0),
    binary('mul', lambda a, b: a * b), unary('neg', lambda a: -a),
    unary('round', round_up, lambda a: a.value - math.floor(a.value) != 0.5),
    unary('sin', part_sin, result_int=lambda a: False),
    unary('sqrt', math.sqrt, lambda a: a.value >= 0, lambda a: False),
    binary('sub', lambda a, b: a - b),
    unary('truncate', lambda a: float(math.trunc(a)), lambda a: abs(a.value) < 2 ** 31),
    bitwise('and', lambda a, b: a & b), op_bitshift, equality('eq', False), push_bool(False),
    compare('ge', lambda a, b: a >= b), compare('gt', lambda a, b: a > b), compare('le', lambda a, b: a <= b),
    compare('lt', lambda a, b: a < b), equality('ne', True), op_not, bitwise('or', lambda a, b: a | b),
    push_bool(True), bitwise('xor', lambda a, b: a ^ b), conditional(False), conditional(True),
    op_copy, op_dup, op_exch, op_index, op_pop, op_roll,
]
assert len(OPERATORS) == 42


def exact_case(rng):
    gen = Generator(rng)
    stack, inputs = [], []
    for _ in range(rng.randint(0, 4)):
        gen.push_literal(stack, inputs)
    words = gen.program(stack, rng.randint(1, 30), 0)
    return '1e-12', inputs, '{ ' + ' '.join(words) + ' }'


def random_single(rng, low, high):
    return single(rng.uniform(low, high))


def float_case(rng):
    while True:
        op = rng.choice(['add', 'sub', 'mul', 'div', 'sqrt', 'sin', 'cos', 'atan', 'exp', 'ln', 'log'])
        if op in ('add', 'sub', 'mul', 'div'):
            args = [random_single(rng, -1e4, 1e4), random_single(rng, -1e4, 1e4)]
        elif op in ('sin', 'cos'):
            args = [random_single(rng, -720, 720)]
        elif op == 'atan':
            args = [random_single(rng, 1e-3, 1e3), random_single(rng, -1e3, 1e3)]
        elif op == 'exp':
            args = [random_single(rng, 1e-2, 1e2), random_single(rng, -4, 4)]
        else:
            args = [random_single(rng, 1e-3, 1e6)]
        # The shortest text of the double is the single-precision number exactly.
        inputs = [repr(a) for a in args]
        if all('e' not in t for t in inputs) and not (op == 'div' and args[1] == 0):
            return '6e-8', inputs, '{ %s }' % op


def run_ghostscript(cases):
    lines = ['/report { { ==only ( ) print } forall (\\n) print } bind def']
    for _, inputs, program in cases:
        lines.append('{ [ %s %s exec ] } stopped { cleartomark (ERROR\\n) print } { report } ifelse'
                     % (' '.join(inputs), program))
    with tempfile.NamedTemporaryFile('w', suffix='.ps', delete=False) as f:
        f.write('\n'.join(lines) + '\n')
        name = f.name
    out = subprocess.run(['gs', '-dNODISPLAY', '-dBATCH', '-dNOPAUSE', '-q', name],
                         check=True, capture_output=True, text=True).stdout
    results = [line.strip() for line in out.split('\n')[:len(cases)]]
    if len(results) != len(cases):
        sys.exit('Ghostscript answered %d of %d cases' % (len(results), len(cases)))
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--exact', type=int, default=3000)
    parser.add_argument('--float', type=int, default=1000)
    parser.add_argument('--seed', type=int, default=41)
    parser.add_argument('output')
    args = parser.parse_args()
    rng = random.Random(args.seed)
    cases = [exact_case(rng) for _ in range(args.exact)] + [float_case(rng) for _ in range(args.float)]
    results = []
    for start in range(0, len(cases), 20000):
        results += run_ghostscript(cases[start:start + 20000])
    errors = sum(1 for r in results if r == 'ERROR')
    if errors:
        sys.exit('%d generated programs fail in Ghostscript: the generator is wrong' % errors)
    with open(args.output, 'w') as f:
        f.write('# tolerance\tinputs\tprogram\tGhostscript stack; made by make_sweep.py --exact %d --float %d --seed %d\n'
                % (args.exact, args.float, args.seed))
        for (tolerance, inputs, program), result in zip(cases, results):
            f.write('%s\t%s\t%s\t%s\n' % (tolerance, ' '.join(inputs), program, result))


if __name__ == '__main__':
    main()
