/*
 * Carries a writer's bytes into a buffered replacement; open() must come before put() or commit(),
 * because out_ holds nothing until then.
 */
#include "output/export_file.h"

#include "output/replacement_output.h"
#include "platform/file_error.h"

namespace kwartel {

namespace {
constexpr ReplacementWords exportWords{.creating = "creating the export", .finishing = "closing the export"};
}  // namespace

std::string ExportFile::path() const { return outputPathOf(state_, fileName_); }

void ExportFile::open() { out_ = openReplacement(state_, path(), exportWords); }

// Reached from put() when appendIfRoom turns the bytes down; a failed append throws an error made
// from the target and the status.
void ExportFile::putSlow(std::string_view bytes) {
  IoStatus status = out_->append(bytes.data(), bytes.size());
  if (!status.ok()) throw fileError(FileAccess::writing, "writing the export", out_->target(), status);
}

void ExportFile::commit() { commitReplacement(state_, *out_, exportWords); }

}  // namespace kwartel
