#pragma once
// One source map of a blend as the blend keeps it: the map layer's parameter block, opaque below
// the map layer, which hands it back when it writes or rebuilds the blend.

#include <memory>

class BlendSourceBlock {
public:
    virtual ~BlendSourceBlock() = default;
};
