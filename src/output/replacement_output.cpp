#include "output/replacement_output.h"

#include "platform/replacement_file.h"

namespace kwartel {

std::unique_ptr<BufferedReplacement> openReplacement(RunState& state, const std::string& path,
                                                     const ReplacementWords& words) {
  return std::make_unique<BufferedReplacement>(openReplacementFile(state.files, path, path, words));
}

void commitReplacement(RunState& state, BufferedReplacement& out, const ReplacementWords& words) {
  std::string warning = settleCommit(out.commit(), out.target(), words);
  if (!warning.empty()) state.warnings.push_back(std::move(warning));
}

}  // namespace kwartel
