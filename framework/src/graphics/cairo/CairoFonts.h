#pragma once
// How text reaches cairo: fonts named by PostScript name, and the text options that every
// context drawing or measuring the program's text uses.

#include "runtime/encoding/UTFString.h"

#include <cairo.h>

// Makes the font of `postScriptName` current on `context`: a font of the font table is drawn
// from its own file and face, so the face drawn is exactly the face catalogued; a name the
// table does not know goes to cairo as a family name, and the system's font substitution picks
// the nearest installed face (a metric-compatible stand-in where it has one).
void SelectFontFace(cairo_t* context, const UTF8String& postScriptName);

// Unhinted outlines and metrics: text measured at one size lays out the same at any scale and
// on any pixel grid, and a drawing shifted by whole pixels rasterises the same.
void SetTextOptions(cairo_t* context);
