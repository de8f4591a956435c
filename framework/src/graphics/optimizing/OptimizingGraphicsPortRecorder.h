#pragma once
// The port drawing code uses when its drawing is to be kept as a display list rather than
// rasterised (labels placed by scripts, text items, parts of map drawing): the optimizing port in
// front of a recorder, so that the list holds only calls that have an effect, checked before they
// are written. The recording is complete, and the list readable and storable, once the port is
// destroyed; while it lives the list's write stream is held and saving the list is refused.

#include "graphics/displaylist/GraphicsPortRecorder.h"
#include "graphics/optimizing/OptimizingGraphicsPort.h"

#include <memory>

class OptimizingGraphicsPortRecorder final : public OptimizingGraphicsPort {
public:
    // Opens the list's write stream (the recorder's refusal, another writer or readers, throws
    // and no port exists). The optimizing part starts from its defaults; no call is recorded yet.
    explicit OptimizingGraphicsPortRecorder(std::shared_ptr<DisplayList> list)
        : OptimizingGraphicsPort(&fRecorder), fRecorder(std::move(list)) {}
    // The recorder goes first (it closes the write stream), then the optimizing part with its
    // end-of-use checks. The optimizing part only stores the recorder's address while the
    // recorder is being made, and makes no call on it until drawing starts.
    ~OptimizingGraphicsPortRecorder() override = default;

private:
    GraphicsPortRecorder fRecorder;
};
