#include "output/replacement_output.h"

#include "platform/file_error.h"
#include "platform/program_end.h"
#include "platform/replacement_file.h"

namespace kwartel {

std::unique_ptr<BufferedReplacement> openReplacement(RunState& state, const std::string& path,
                                                     const ReplacementWords& words) {
  IoStatus status;
  std::unique_ptr<ReplacementFile> file = ReplacementFile::create(state.files, path, status);
  if (!file) {
    if (words.abortCreating != nullptr)
      throw AbortedRun{unusableInput(path, std::string(words.abortCreating) + ": " + status.reason)};
    throw fileError(FileAccess::writing, words.creating, path, status);
  }
  return std::make_unique<BufferedReplacement>(std::move(file));
}

void commitReplacement(RunState& state, BufferedReplacement& out, const ReplacementWords& words) {
  ReplacementFile::CommitResult result = out.commit();
  if (result.committed()) {
    if (!result.status.ok()) state.warnings.push_back(folderSyncWarning(out.target(), result.status));
    return;
  }
  if (words.abortReplacing != nullptr && result.step == CommitStep::rename)
    throw AbortedRun{unusableInput(out.target(), std::string(words.abortReplacing) + ": " + result.status.reason)};
  throw fileError(FileAccess::writing, std::string(words.finishing) + " (" + commitStepName(result.step) + ")",
                  out.target(), result.status);
}

}  // namespace kwartel
