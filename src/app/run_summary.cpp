/*
 * Turns the state a run leaves behind into one line of JSON and delivers it to a file or standard
 * output. The text is built by appending to a single string, so the order of the calls is the
 * order of the members. Building it writes nothing; delivery is a separate step that can throw, or
 * leave a warning in the run state for the caller to print afterwards.
 */
#include "app/run_summary.h"

#include <algorithm>

#include "app/command_line.h"
#include "app/conversion_run.h"
#include "list/line_speeds.h"
#include "output/data_encoding.h"
#include "output/output_writer.h"
#include "output/replacement_output.h"
#include "output/telix_directory.h"
#include "platform/file_error.h"
#include "platform/program_end.h"
#include "platform/replacement_file.h"
#include "platform/standard_stream.h"

namespace kwartel {

namespace {

// The summary screen that was shown decides first, and the exit code counts only when there was
// none: a run that showed its counts and then ended with a non-zero code is still "converted".
const char* outcomeOf(const RunState& state, int exitCode) {
  switch (state.summaryShown) {
    case RunState::Summary::counts: return "converted";
    case RunState::Summary::shortOne: return "stopped-on-form";
    case RunState::Summary::none: break;
  }
  // Before the run's end, an end without a failure is a stop the user
  // chose (S or Esc at a question, --existing stop).
  return exitCode == 0 ? "stopped" : "aborted";
}

std::string_view kindWord(const ConversionSettings& settings) {
  return outputKindOfRun(settings.outputMode, settings.offlineReport).formatWord;
}

// The opening brace alone has length 1, so the first member gets no comma: "{" becomes {"outcome":
// and the next call adds , "error": after its value. The name goes in unescaped, so it must need
// no escaping.
void member(std::string& json, std::string_view name) {
  json += json.size() > 1 ? ", \"" : "\"";
  json += name;
  json += "\": ";
}

void number(std::string& json, std::string_view name, std::uint64_t value) {
  member(json, name);
  json += std::to_string(value);
}

// Adds no quotes itself, unlike the fixed words written in runSummaryJson. Empty text becomes
// null, not "".
void text(std::string& json, std::string_view name, const std::string& value) {
  member(json, name);
  if (value.empty()) {
    json += "null";
    return;
  }
  appendJsonFileName(json, value);
}

}  // namespace

std::string runSummaryJson(RunState& state, int exitCode, const std::string& error) {
  const ConversionSettings& s = state.settings;
  const RunCounters& c = state.counters;
  const OutputKind& kind = outputKind(s.outputMode);
  const char* outcome = outcomeOf(state, exitCode);
  const bool converted = state.summaryShown == RunState::Summary::counts;

  std::string json = "{";
  member(json, "outcome");
  json += '"';
  json += outcome;
  json += '"';
  text(json, "error", std::string(outcome) == "aborted" ? error : std::string());
  member(json, "kind");
  json += '"';
  json += kindWord(s);
  json += '"';
  // Worked out from the settings whatever the outcome, so a path here does not prove that a file
  // was written.
  const std::string file = s.outputMode == OutputMode::telixDirectory ? directoryPath(state)
                                                                      : outputPathOf(state, std::string(kind.fileName));
  text(json, "file", file);
  text(json, "list", state.listFile);
  number(json, "total", c.totalCount);
  number(json, "written", c.writtenCount);
  number(json, "new", c.newCount);
  number(json, "changed", c.changedCount);
  number(json, "offline", c.offlineCount);
  number(json, "name_changes", c.nameChangeCount);
  // As on the screen: only where the base area was asked about.
  member(json, "base_area");
  json += s.onlyBaseArea || s.markBaseArea ? std::to_string(c.baseAreaCount) : "null";
  number(json, "not_24h", c.not24hCount);
  member(json, "speeds");
  json += '{';
  // Choices count from 1 and index the counters directly, so element 0 is left out. This nested
  // object sets its own commas, because member() would put one before its first entry.
  for (int k = 1; k <= speedChoices; ++k) {
    json += k > 1 ? ", \"" : "\"";
    json += lineSpeedOfChoice(k).text;
    json += "\": " + std::to_string(c.speedClassCount[static_cast<std::size_t>(k)]);
  }
  json += '}';
  member(json, "limit_reached");
  json += converted && showsLimitTag(kind, c) ? "true" : "false";
  number(json, "boycotted", converted && showsBoycottNote(kind, c) ? 1 : 0);
  json += "}\n";
  return json;
}

void writeRunSummary(RunState& state, const std::string& path, const std::string& json) {
  constexpr ReplacementWords words{.creating = "creating the summary", .finishing = "finishing the summary"};
  std::unique_ptr<ReplacementFile> file = path == standardOutputPath
                                              ? ReplacementFile::onStream(openStandardOutput(), standardOutputName)
                                              : openReplacementFile(state.files, path, path, words);
  // Throwing here skips the commit below.
  IoStatus status = file->write(json.data(), json.size());
  if (!status.ok()) throw fileError(FileAccess::writing, "writing the summary", file->target(), status);
  std::string warning = settleCommit(file->commit(), file->target(), words);
  if (!warning.empty()) state.warnings.push_back(std::move(warning));
}

}  // namespace kwartel
