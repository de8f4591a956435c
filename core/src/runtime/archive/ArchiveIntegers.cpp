/*
 * Moves integers between memory and a file as little-endian bytes, whatever the byte order of the
 * machine, by shifting values; the public functions only pick the width for the two templates.
 */
#include "runtime/archive/ArchiveFile.h"

namespace ArchiveFile {
namespace {

template <class T>
T ReadLittleEndian(File::IFileAccess& file) {
    std::uint8_t bytes[sizeof(T)];
    file.Read(bytes, sizeof bytes);
    T value = 0;
    // Runs from the last byte to the first: bytes 34 12 00 00 give 0, 0, 0x12 and then 0x1234.
    for (std::size_t i = sizeof(T); i-- > 0;) value = static_cast<T>((value << 8) | bytes[i]);
    return value;
}

template <class T>
void WriteLittleEndian(File::IFileAccess& file, T value) {
    std::uint8_t bytes[sizeof(T)];
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(value & 0xFF);
        value = static_cast<T>(value >> 8);
    }
    file.Write(bytes, sizeof bytes);
}

}  // namespace

std::uint32_t ReadUInt32(File::IFileAccess& file) { return ReadLittleEndian<std::uint32_t>(file); }
std::uint64_t ReadUInt64(File::IFileAccess& file) { return ReadLittleEndian<std::uint64_t>(file); }
void WriteUInt32(File::IFileAccess& file, std::uint32_t value) { WriteLittleEndian(file, value); }
void WriteUInt64(File::IFileAccess& file, std::uint64_t value) { WriteLittleEndian(file, value); }

}  // namespace ArchiveFile
