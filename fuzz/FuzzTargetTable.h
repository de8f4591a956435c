#pragma once
// The fuzz targets of a fuzzing build, by the name each is run by (fuzz_NAME): their entry points
// under names of their own (lum_fuzz_program in cmake/LumoraHelpers.cmake generates the table).

#include <cstddef>
#include <cstdint>

struct FuzzTarget {
    const char* name;
    int (*testOneInput)(const std::uint8_t* data, std::size_t size);
    // Null where the target needs no start-up of its own.
    int (*initialize)(int* argc, char*** argv);
};

extern const FuzzTarget kFuzzTargets[];
extern const std::size_t kFuzzTargetCount;
