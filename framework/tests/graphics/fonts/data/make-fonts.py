#!/usr/bin/python3
"""Writes the tiny fonts the font-table tests classify, into this folder.

Each face has a few box-shaped glyphs and names of its own (family "Lumtest ..."), so the tests
never depend on what the machine has installed. Needs python3-fonttools (Debian's python3).
"""
import os
import sys

from fontTools.cffLib import FDArrayIndex, FDSelect, FontDict
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.ttCollection import TTCollection

HERE = os.path.dirname(os.path.abspath(__file__))

# Glyph name -> (code point or None, advance width). U+8FBC is the Adobe-Japan1 probe character.
GLYPHS = [(".notdef", None, 500), ("A", 0x41, 600), ("B", 0x42, 640), ("uni8FBC", 0x8FBC, 1000)]


def box(pen, width):
    pen.moveTo((50, 0))
    pen.lineTo((50, 700))
    pen.lineTo((width - 50, 700))
    pen.lineTo((width - 50, 0))
    pen.closePath()


def names(family, style, ps):
    return {"familyName": family, "styleName": style, "psName": ps, "fullName": f"{family} {style}",
            "uniqueFontIdentifier": ps, "version": "Version 1.000"}


def truetype(family, style, ps, fs_type=0, weight=400, glyphs=GLYPHS):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([g[0] for g in glyphs])
    fb.setupCharacterMap({g[1]: g[0] for g in glyphs if g[1] is not None})
    outlines = {}
    for name, _, width in glyphs:
        pen = TTGlyphPen(None)
        box(pen, width)
        outlines[name] = pen.glyph()
    fb.setupGlyf(outlines)
    fb.setupHorizontalMetrics({g[0]: (g[2], 50) for g in glyphs})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable(names(family, style, ps))
    fb.setupOS2(fsType=fs_type, usWeightClass=weight, sTypoAscender=800, sTypoDescender=-200,
                usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    return fb


def opentype_cff(family, style, ps, fs_type=0, glyphs=GLYPHS):
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder([g[0] for g in glyphs])
    fb.setupCharacterMap({g[1]: g[0] for g in glyphs if g[1] is not None})
    charstrings = {}
    for name, _, width in glyphs:
        pen = T2CharStringPen(width, None)
        box(pen, width)
        charstrings[name] = pen.getCharString()
    fb.setupCFF(ps, {"FullName": f"{family} {style}", "FamilyName": family}, charstrings, {})
    fb.setupHorizontalMetrics({g[0]: (g[2], 50) for g in glyphs})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable(names(family, style, ps))
    fb.setupOS2(fsType=fs_type, sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    return fb


def cid_keyed(family, ps, ordering):
    """An OpenType face whose CFF is CID-keyed with registry Adobe and the given ordering."""
    glyphs = [(".notdef", None, 500), ("cid00001", 0x41, 600), ("cid00002", 0x4E00, 1000)]
    fb = opentype_cff(family, "Regular", ps, glyphs=glyphs)
    top = fb.font["CFF "].cff.topDictIndex[0]
    private = top.Private
    top.ROS = ("Adobe", ordering, 0)
    top.CIDCount = len(glyphs)
    fd = FontDict()
    fd.setCFF2(False)
    fd.Private = private
    fd.FontName = ps
    array = FDArrayIndex()
    array.append(fd)
    top.FDArray = array
    top.FDSelect = FDSelect()
    top.FDSelect.format = 3
    top.FDSelect.gidArray = [0] * len(glyphs)
    top.rawDict.pop("Private", None)
    del top.Private
    for name in list(top.CharStrings.keys()):
        top.CharStrings[name].private = private
    return fb


def save(fb_or_font, name):
    path = os.path.join(HERE, name)
    font = fb_or_font.font if hasattr(fb_or_font, "font") else fb_or_font
    font.save(path)
    return path


def main():
    save(truetype("Lumtest Sans", "Regular", "LumtestSans-Regular"), "lumtest-truetype.ttf")
    save(opentype_cff("Lumtest CFF", "Regular", "LumtestCFF-Regular", fs_type=0x0008), "lumtest-cff.otf")
    save(truetype("Lumtest Restricted", "Regular", "LumtestRestricted-Regular", fs_type=0x0002),
         "lumtest-restricted.ttf")
    # Faces the catalogue rules refuse: a PostScript name with a space, a hidden family.
    save(truetype("Lumtest Spaced", "Regular", "Lumtest Spaced"), "lumtest-spaced.ttf")
    save(truetype(".Lumtest Hidden", "Regular", "LumtestHidden-Regular"), "lumtest-hidden.ttf")
    # Stand-ins for the default-font rules: regular and bold faces of families with those names.
    for family, ps, weight in [("Helvetica", "Lumtest-Helvetica", 400), ("Helvetica", "Lumtest-HelveticaBold", 700),
                               ("Calibri", "Lumtest-Calibri", 400), ("Arial", "Lumtest-Arial", 400)]:
        style = "Bold" if weight >= 600 else "Regular"
        save(truetype(family, style, ps, weight=weight), f"{ps.lower()}.ttf")

    # A collection of two faces.
    # Its faces have none of the East Asian probe characters.
    plain = GLYPHS[:3]
    first = truetype("Lumtest Pair", "One", "LumtestPair-One", glyphs=plain).font
    second = truetype("Lumtest Pair", "Two", "LumtestPair-Two", glyphs=plain).font
    collection = TTCollection()
    collection.fonts = [first, second]
    collection.save(os.path.join(HERE, "lumtest-collection.ttc"))

    # A variable (multiple-master) face.
    variable = truetype("Lumtest Variable", "Regular", "LumtestVariable-Regular")
    variable.setupFvar(axes=[("wght", 100, 400, 900, "Weight")], instances=[])
    variable.setupGvar({})
    save(variable, "lumtest-variable.ttf")

    # A bare CFF program: glyph names, no SFNT wrapper.
    cff_font = TTFont(os.path.join(HERE, "lumtest-cff.otf"))
    with open(os.path.join(HERE, "lumtest-bare.cff"), "wb") as out:
        out.write(cff_font.getTableData("CFF "))

    # CID-keyed faces.
    save(cid_keyed("Lumtest CID Japan", "LumtestCIDJapan-Regular", "Japan1"), "lumtest-cid-japan1.otf")
    save(cid_keyed("Lumtest CID GB", "LumtestCIDGB-Regular", "GB1"), "lumtest-cid-gb1.otf")
    # FreeType calls only a bare CID-keyed CFF program a CID-keyed face.
    with open(os.path.join(HERE, "lumtest-cid-japan1.cff"), "wb") as out:
        out.write(TTFont(os.path.join(HERE, "lumtest-cid-japan1.otf")).getTableData("CFF "))
    return 0


if __name__ == "__main__":
    sys.exit(main())
