#pragma once
// The question asked when vector art is read from a file: "Rasterization Options", one edit field
// "Resolution (DPI)" offering 600. A program with the UI model asks it from the start.

namespace RasterizationOptions {

// Shows the dialog and reads the field's text as a number, whether the user confirmed or not (the
// answer does not change how the art is drawn, so there is nothing to cancel); a text that does
// not start with a number gives `suggested`.
double Ask(double suggested);

}  // namespace RasterizationOptions
