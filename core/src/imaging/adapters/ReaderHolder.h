#pragma once
// The owner of one reader or writer object made by the raster format library. Objects the
// library makes are freed by the library (DisposeReaderWriter), never by delete: resetting the
// holder to another object gives the held one back first, and so does destruction.

#include "LumRasterFormat/LumRasterFormat.h"

#include <utility>

namespace LumRasterFormat {

template <class T>
class ReaderHolder {
public:
    ReaderHolder() noexcept = default;
    explicit ReaderHolder(T* object) noexcept : fObject(object) {}
    ReaderHolder(const ReaderHolder&) = delete;
    ReaderHolder& operator=(const ReaderHolder&) = delete;
    ReaderHolder(ReaderHolder&& other) noexcept : fObject(std::exchange(other.fObject, nullptr)) {}
    ReaderHolder& operator=(ReaderHolder&& other) noexcept {
        Reset(std::exchange(other.fObject, nullptr));
        return *this;
    }
    ~ReaderHolder() { Reset(); }

    // Gives the held object back to the library, then holds `object` (may be null).
    void Reset(T* object = nullptr) noexcept {
        if (fObject != nullptr && fObject != object) DisposeReaderWriter(fObject);
        fObject = object;
    }

    // Hands the object over without giving it back.
    T* Release() noexcept { return std::exchange(fObject, nullptr); }

    T* Get() const noexcept { return fObject; }
    T* operator->() const noexcept { return fObject; }
    explicit operator bool() const noexcept { return fObject != nullptr; }

private:
    T* fObject = nullptr;
};

}  // namespace LumRasterFormat
