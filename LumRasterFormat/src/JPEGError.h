#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace LumRasterFormat {

// libjpeg's error manager with an error exit that jumps back to the library call in progress
// instead of ending the process. A caller sets `jump` with setjmp in the frame that calls into
// libjpeg (that frame holds only trivially destructible locals), sets `armed` while inside
// libjpeg and clears it on every way out.
struct JPEGError {
  jpeg_error_mgr manager;  // first member: libjpeg hands back a pointer to it
  std::jmp_buf jump;
  bool armed = false;
  // Set by the first warning (corrupt or missing data, a premature end) and never cleared;
  // libjpeg's own warning count is reset when it starts reading a datastream.
  bool warned = false;

  // jpeg_std_error with the jumping exit; warnings keep libjpeg's standard handling and are
  // also noted in `warned`.
  void Install(jpeg_common_struct& object);
  // Raises libjpeg's error `code` on the object, as libjpeg's own checks do.
  [[noreturn]] static void Raise(j_common_ptr object, int code);
  // Leaves the libjpeg call in progress without a message.
  [[noreturn]] static void Abandon(j_common_ptr object);

  void (*standardEmit)(j_common_ptr, int) = nullptr;  // libjpeg's, which the noting one calls
};

}  // namespace LumRasterFormat
