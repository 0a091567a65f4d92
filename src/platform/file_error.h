#pragma once
// One rule for the number a failed file operation carries when it ends the
// program: the DOS error number the operation gave, and where it gave none,
// 100 for reading and 101 for writing, as DOS reported a failed transfer.

#include <string>

#include "platform/file_system.h"
#include "platform/program_end.h"

namespace kwartel {

enum class FileAccess { reading, writing };

// `failed` says what failed ("writing the report"), `file` names the file as
// the program shows it.
RuntimeError fileError(FileAccess access, std::string failed, std::string file, const IoStatus& status);

}  // namespace kwartel
