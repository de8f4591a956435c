#pragma once
// Page items draw into windows through the draw context of the graphics layer.

#include "graphics/drawcontext/DrawContext.h"
