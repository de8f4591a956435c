/*
 * Lets libtiff read and write through an IVirtualIO: OpenTIFFStream passes the stream's address as
 * the client handle, and the callbacks that need the stream cast it back. The stream must
 * therefore outlive the TIFF handle.
 */
#include "TIFFStream.h"

namespace LumRasterFormat {

namespace {

IVirtualIO& StreamOf(thandle_t handle) { return *static_cast<IVirtualIO*>(handle); }

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  // A negative size would turn into a huge unsigned count in the cast below.
  if (size <= 0) return 0;
  return static_cast<tmsize_t>(StreamOf(handle).Read(buffer, static_cast<std::uint64_t>(size)));
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size) {
  if (size <= 0) return 0;
  return static_cast<tmsize_t>(StreamOf(handle).Write(buffer, static_cast<std::uint64_t>(size)));
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  return StreamOf(handle).Seek(offset, whence);
}

int CloseProc(thandle_t) { return 0; }

toff_t SizeProc(thandle_t handle) { return StreamOf(handle).Size(); }

// Zero tells libtiff that nothing is mapped, so it uses ReadProc.
int MapProc(thandle_t, void**, toff_t*) { return 0; }

void UnmapProc(thandle_t, void*, toff_t) {}

}  // namespace

TIFF* OpenTIFFStream(IVirtualIO& stream, const char* mode) {
  return TIFFClientOpen("IVirtualIO", mode, &stream, ReadProc, WriteProc, SeekProc, CloseProc,
                        SizeProc, MapProc, UnmapProc);
}

}  // namespace LumRasterFormat
