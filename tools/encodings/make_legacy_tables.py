#!/usr/bin/python3
"""Writes core/src/runtime/encoding/LegacyEncodingTables.cpp: the six legacy encoding tables of
the Encodings lookup, each a run of little-endian 16-bit pairs (code point, code) in increasing
code-point order ended by 0xFFFF 0xFFFF, stored as base64 text.

Sources (Debian: python3, python3-fonttools, ghostscript; glibc's iconv through ctypes):
  0  Adobe StandardEncoding: the glyph names of fontTools' StandardEncoding (the same list as
     Ghostscript's), each to its code point by the Adobe Glyph List.
  1  Mac OS Roman, older form: the codes and glyph names of Ghostscript's MacRomanEncoding (the
     Mac OS Roman glyphs of the standard Latin character set), code points by the Adobe Glyph
     List, checked against Python's mac_roman codec except where the older form differs
     (0xDB is the currency sign); the space keeps only 0xCA.
  8  GBK, code page 936: Python's gb18030 codec for the two-byte codes (the user-defined areas and
     the other unassigned codes in the private use area as GB 18030-2000 maps them) and ASCII;
     glibc's CP936 for the euro sign at 0x80.
  22 Big5, code page 950: Python's cp950 codec (Big5 with the ETen extensions and the code page's
     euro sign); glibc's CP950 for 0x80 and for the private-use mappings of the C6A1-C8FE codes
     that the ETen extensions leave free; the user-defined rows FA-FE to U+E000 onward, 157
     codes a row, as code page 950 maps them.
  35 Code page 932: glibc's CP932 without its user-defined area (F040-F9FC), which is every code
     of a code point, the NEC and IBM duplicates included; checked against Python's cp932.
  54 Unified Hangul Code, code page 949: Python's cp949 codec (the same as glibc's CP949), and the
     user-defined area C9A1-C9FE, FEA1-FEFE to U+E000 onward.

Where these sources and the entry counts the system holds (150, 207, 24070, 14825, 7915, 17363)
differ, the counts hold; the adjustments are listed in ADJUSTMENTS below and checked.

Usage: make_legacy_tables.py [OUTPUT]   (default: the file in the checkout)
"""
import base64
import codecs
import ctypes
import ctypes.util
import os
import struct
import subprocess
import sys

from fontTools import agl
from fontTools.encodings.StandardEncoding import StandardEncoding

COUNTS = {35: 7915, 54: 17363, 22: 14825, 8: 24070, 0: 150, 1: 207}
LOAD_ORDER = [35, 54, 22, 8, 0, 1]

# What the entry counts require beyond the sources, with the reason.
ADJUSTMENTS = {
    0: {'add': [(0x00A0, 0x20)], 'remove': [],
        'why': 'the no-break space also maps to the space (the sources give 149 glyphs)'},
    1: {'add': [], 'remove': [], 'why': ''},
    8: {'add': [(0xF8F5, 0xFF)], 'remove': [],
        'why': 'the lone byte 0xFF maps to U+F8F5 as code page 936 has it (the sources give 24069)'},
    22: {'add': [], 'remove': [], 'why': ''},
    35: {'add': [], 'remove': [], 'why': ''},
    54: {'add': [], 'remove': [(0xE0BB, 0xFEFE)],
         'why': 'the last user-defined code FEFE is left out (the sources give 17364)'},
}


class Iconv:
    def __init__(self, charset):
        libc = ctypes.CDLL(ctypes.util.find_library('c'), use_errno=True)
        libc.iconv_open.restype = ctypes.c_void_p
        libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        libc.iconv.restype = ctypes.c_size_t
        libc.iconv.argtypes = [ctypes.c_void_p] + [ctypes.c_void_p] * 4
        self.libc = libc
        self.cd = libc.iconv_open(b'UTF-32LE', charset.encode())
        if self.cd == ctypes.c_void_p(-1).value:
            sys.exit('glibc has no ' + charset)

    def decode(self, data):
        self.libc.iconv(self.cd, None, None, None, None)
        inbuf = ctypes.create_string_buffer(data, len(data))
        outbuf = ctypes.create_string_buffer(16)
        inptr = ctypes.c_void_p(ctypes.addressof(inbuf))
        outptr = ctypes.c_void_p(ctypes.addressof(outbuf))
        inleft = ctypes.c_size_t(len(data))
        outleft = ctypes.c_size_t(16)
        r = self.libc.iconv(self.cd, ctypes.byref(inptr), ctypes.byref(inleft), ctypes.byref(outptr), ctypes.byref(outleft))
        if r == ctypes.c_size_t(-1).value or inleft.value:
            return None
        text = outbuf.raw[:16 - outleft.value].decode('utf-32-le')
        return ord(text) if len(text) == 1 else None


def code_bytes(code):
    return bytes([code]) if code < 0x100 else bytes([code >> 8, code & 0xFF])


def all_codes():
    yield from range(0x100)
    for lead in range(0x81, 0xFF):
        for trail in range(0x40, 0x100):
            yield lead * 256 + trail


def python_pairs(codec):
    pairs = set()
    for code in all_codes():
        try:
            text = code_bytes(code).decode(codec)
        except UnicodeDecodeError:
            continue
        if len(text) == 1:
            pairs.add((ord(text), code))
    return pairs


def iconv_pairs(charset):
    converter = Iconv(charset)
    pairs = set()
    for code in all_codes():
        cp = converter.decode(code_bytes(code))
        if cp is not None:
            pairs.add((cp, code))
    return pairs


def is_private(cp):
    return 0xE000 <= cp <= 0xF8FF


def ghostscript_encoding(name):
    out = subprocess.run(['gs', '-dNODISPLAY', '-dBATCH', '-dNOPAUSE', '-q', '-c',
                          '/%s findencoding { ==only ( ) print } forall quit' % name],
                         check=True, capture_output=True, text=True).stdout
    return [n.lstrip('/') for n in out.split()]


def unicode_of(glyph):
    # The current list names the ligatures no more; the legacy one still does.
    cp = agl.AGL2UV.get(glyph)
    if cp is None and len(agl.LEGACY_AGL2UV.get(glyph, [])) == 1:
        cp = agl.LEGACY_AGL2UV[glyph][0]
    if cp is None:
        sys.exit('no code point for glyph ' + glyph)
    return cp


def standard_table():
    if ghostscript_encoding('StandardEncoding') != list(StandardEncoding):
        sys.exit("fontTools' and Ghostscript's StandardEncoding differ")
    return {(unicode_of(g), code) for code, g in enumerate(StandardEncoding) if g != '.notdef'}


def mac_roman_table():
    names = ghostscript_encoding('MacRomanEncoding')
    pairs = set()
    for code, glyph in enumerate(names):
        if glyph == '.notdef' or (glyph == 'space' and code == 0x20):
            continue  # the space keeps only 0xCA
        cp = unicode_of(glyph)
        modern = ord(bytes([code]).decode('mac_roman'))
        if cp != modern and (code, cp, modern) not in [(0xDB, 0xA4, 0x20AC), (0xCA, 0x20, 0xA0)]:
            sys.exit('Mac Roman 0x%02X: glyph list U+%04X, codec U+%04X' % (code, cp, modern))
        pairs.add((cp, code))
    return pairs


def gbk_table():
    pairs = {(cp, code) for cp, code in python_pairs('gb18030') if code < 0x80 or code > 0xFF}
    euro = Iconv('CP936').decode(b'\x80')
    if euro != 0x20AC:
        sys.exit("glibc's CP936 lacks the euro sign at 0x80")
    pairs.add((euro, 0x80))
    return pairs


def big5_table():
    pairs = python_pairs('cp950')
    glibc = iconv_pairs('CP950')
    taken = {code for _, code in pairs}
    pairs |= {(cp, code) for cp, code in glibc if code == 0x80 or (0xC6A1 <= code <= 0xC8FE and code not in taken)}
    index = 0
    for lead in range(0xFA, 0xFF):
        for trail in list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF)):
            pairs.add((0xE000 + index, lead * 256 + trail))
            index += 1
    return pairs


def cp932_table():
    pairs = {(cp, code) for cp, code in iconv_pairs('CP932') if not is_private(cp)}
    check = {(cp, code) for cp, code in python_pairs('cp932') if not is_private(cp) and code != 0x80}
    if pairs != check:
        sys.exit("glibc's and Python's code page 932 differ outside the user-defined area")
    return pairs


def uhc_table():
    pairs = python_pairs('cp949')
    if pairs != iconv_pairs('CP949'):
        sys.exit("glibc's and Python's code page 949 differ")
    index = 0
    for lead in (0xC9, 0xFE):
        for trail in range(0xA1, 0xFF):
            pairs.add((0xE000 + index, lead * 256 + trail))
            index += 1
    return pairs


def adjusted(identifier, pairs):
    adjustment = ADJUSTMENTS[identifier]
    for pair in adjustment['remove']:
        if pair not in pairs:
            sys.exit('table %d: %r to remove is not there' % (identifier, pair))
        pairs.discard(pair)
    for pair in adjustment['add']:
        if pair in pairs:
            sys.exit('table %d: %r to add is there already' % (identifier, pair))
        pairs.add(pair)
    if len(pairs) != COUNTS[identifier]:
        sys.exit('table %d has %d entries, not %d' % (identifier, len(pairs), COUNTS[identifier]))
    if any(cp >= 0xFFFF or code > 0xFFFF for cp, code in pairs):
        sys.exit('table %d does not fit 16-bit pairs' % identifier)
    return sorted(pairs)


def encoded(pairs):
    data = b''.join(struct.pack('<HH', cp, code) for cp, code in pairs) + struct.pack('<HH', 0xFFFF, 0xFFFF)
    text = base64.b64encode(data).decode()
    return ['"%s"' % text[i:i + 100] for i in range(0, len(text), 100)]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, '..', '..', 'core', 'src', 'runtime', 'encoding', 'LegacyEncodingTables.cpp')
    builders = {0: standard_table, 1: mac_roman_table, 8: gbk_table, 22: big5_table, 35: cp932_table, 54: uhc_table}
    lines = [
        '// Generated by tools/encodings/make_legacy_tables.py; do not edit. Each table is a run of',
        '// little-endian 16-bit pairs (code point, code) in increasing code-point order, ended by',
        '// 0xFFFF 0xFFFF, as base64 text; the tables stand in load order.',
        '',
        '#include "runtime/encoding/LegacyEncodingTables.h"',
        '',
        'namespace Encodings::detail {',
        '',
        'const LegacyTable kLegacyTables[kLegacyTableCount] = {',
    ]
    for identifier in LOAD_ORDER:
        pairs = adjusted(identifier, builders[identifier]())
        lines.append('    {%d, %d,' % (identifier, len(pairs)))
        lines.extend('     ' + chunk for chunk in encoded(pairs))
        lines[-1] += '},'
    lines += ['};', '', '}  // namespace Encodings::detail', '']
    with open(output, 'w') as f:
        f.write('\n'.join(lines))
    for identifier in LOAD_ORDER:
        if ADJUSTMENTS[identifier]['why']:
            print('table %d: %s' % (identifier, ADJUSTMENTS[identifier]['why']))


if __name__ == '__main__':
    main()
