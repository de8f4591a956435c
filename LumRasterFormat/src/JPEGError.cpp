#include "JPEGError.h"

#include <cstdlib>

namespace LumRasterFormat {

namespace {

JPEGError& ErrorOf(j_common_ptr object) { return *reinterpret_cast<JPEGError*>(object->err); }

[[noreturn]] void JumpingErrorExit(j_common_ptr object) {
  (*object->err->output_message)(object);
  JPEGError::Abandon(object);
}

// Level -1 is a warning; higher levels are trace messages.
void NotingEmitMessage(j_common_ptr object, int level) {
  JPEGError& error = ErrorOf(object);
  if (level < 0) error.warned = true;
  (*error.standardEmit)(object, level);
}

}  // namespace

void JPEGError::Install(jpeg_common_struct& object) {
  object.err = jpeg_std_error(&manager);
  manager.error_exit = JumpingErrorExit;
  standardEmit = manager.emit_message;
  manager.emit_message = NotingEmitMessage;
}

void JPEGError::Raise(j_common_ptr object, int code) {
  object->err->msg_code = code;
  (*object->err->error_exit)(object);
  Abandon(object);  // error_exit never returns; this only satisfies [[noreturn]]
}

void JPEGError::Abandon(j_common_ptr object) {
  JPEGError& error = ErrorOf(object);
  // Every call into libjpeg is made armed; an unarmed error would be a fault of this library.
  if (!error.armed) std::abort();
  error.armed = false;
  std::longjmp(error.jump, 1);
}

}  // namespace LumRasterFormat
