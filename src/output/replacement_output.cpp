/*
 * Decides where an output goes, opens its buffered replacement and settles its commit, drawing on
 * the run's files, settings and list of warnings.
 */
#include "output/replacement_output.h"

#include "platform/replacement_file.h"
#include "platform/standard_stream.h"

namespace kwartel {

std::unique_ptr<BufferedReplacement> openReplacement(RunState& state, const std::string& path,
                                                     const ReplacementWords& words) {
  if (path == standardOutputPath)
    return std::make_unique<BufferedReplacement>(ReplacementFile::onStream(openStandardOutput(), standardOutputName));
  return std::make_unique<BufferedReplacement>(openReplacementFile(state.files, path, path, words));
}

// A path named in the settings is used as it stands; only the fixed name is looked up without
// regard to case.
std::string outputPathOf(RunState& state, const std::string& fileName) {
  const std::string& named = state.settings.outputPath;
  return named.empty() ? resolveCaseBlind(state.files, fileName) : named;
}

void commitReplacement(RunState& state, BufferedReplacement& out, const ReplacementWords& words) {
  // An empty text means there is nothing to warn of; any other is kept in the state and the run
  // goes on.
  std::string warning = settleCommit(out.commit(), out.target(), words);
  if (!warning.empty()) state.warnings.push_back(std::move(warning));
}

}  // namespace kwartel
