#pragma once
// A port on which every operation does nothing: the base of ports that act on some calls only
// (the state tracker ignores drawing; the PDF writer reads the font settings from its tracker),
// which override those and inherit the rest.

#include "graphics/port/ForwardingGraphicsPort.h"

class NullGraphicsPort : public ForwardingGraphicsPort<NullGraphicsPort> {
private:
    friend class ForwardingGraphicsPort<NullGraphicsPort>;

    template <GraphicsOperation op, class... Arguments>
    void Forward(const Arguments&...) {}
};
