#pragma once
// The identifier of a persistable class: a byte string of at most 255 bytes, compared byte for
// byte (case matters).

#include <string>

using ClassID = std::string;

constexpr std::size_t kMaxClassIDLength = 255;
