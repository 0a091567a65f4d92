/*
 * Builds the RuntimeError from a failed operation's status and hands it back; throwing it is left
 * to the caller.
 */
#include "platform/file_error.h"

namespace kwartel {

RuntimeError fileError(FileAccess access, std::string failed, std::string file, const IoStatus& status) {
  int code = status.code;
  if (code == 0) code = access == FileAccess::reading ? dos::diskReadError : dos::diskWriteError;
  return RuntimeError{code, std::move(failed), std::move(file), status.reason};
}

}  // namespace kwartel
