#pragma once
// The questions asked before a conversion, one at a time at the top of the
// work area; the answers go into the run's ConversionSettings.

#include <functional>
#include <string>
#include <string_view>

#include "list/run_state.h"
#include "platform/bounded_text.h"

namespace kwartel {

// Asks every question the mode calls for and stores the answers. Returns with
// the work area cleared, colour 7 and the cursor hidden; ESC at a single-key
// question, at the menu of an unknown area code or in a choice ends the run
// through abortRun instead.
void runSettingsDialogue(RunState& state);

enum class AreaCodeCheck { tooShort, recognised, notRecognised };

// The yes/no questions, in the order in which they may come.
enum class YesNoQuestion {
  onlyBaseArea,
  markBaseArea,
  onlyMaxSpeed,
  onlyNew,
  only24Hours,
  dropNoNumber,
  onlyKeyword,
  markKeyword,
  globalPassword,
  globalScript,
  byHand
};

// Where the dialogue's answers come from: the user on the screen, or the
// options of the command line. The dialogue itself decides which questions
// come, in which order, and what each answer sets, whoever answers.
class DialogueAnswers {
 public:
  virtual ~DialogueAnswers() = default;
  // The own area code, as typed.
  virtual std::string areaCode() = 0;
  // After a code that is too short or not in the table: true goes on
  // without the base area (D), false asks again; a stop ends the run.
  virtual bool goOnWithout(AreaCodeCheck check) = 0;
  virtual bool yes(YesNoQuestion question) = 0;
  // The index chosen in the speed, protocol and emulation lists.
  virtual int speed() = 0;
  virtual int protocol() = 0;
  virtual int emulation() = 0;
  // The line inputs (each cut to its field by the settings).
  virtual std::string keyword() = 0;
  virtual std::string password() = 0;
  virtual std::string script() = 0;
  virtual std::string telixFolder() = 0;
};

void runSettingsDialogue(RunState& state, DialogueAnswers& answers);

struct DialogueOptions;
// The dialogue answered by the options, without a screen: the defaults for
// what they do not give, `password` the first line of --password-file. An
// area code the dialogue would ask again for, or would not recognise
// without --area-code-unknown=continue, ends the run with exit code 2.
void answerSettingsDialogue(RunState& state, const DialogueOptions& options, std::string password);

// Stores the typed text as typedAreaCode, normalises it the way the table
// holds its numbers and looks it up among the base-area numbers of rows 1 to
// rowCount; on a match sets ownAreaRow (the last equal row) and clears
// notRecognised.
AreaCodeCheck recogniseAreaCode(RunState& state, std::string_view typed);

// Space steps `index` on (after bound - 1 comes 1), ENTER accepts, ESC ends
// the run; after every key but ESC `drawEntry` redraws the entry of `index`.
void cycleChoice(Console& console, int& index, int bound, const std::function<void(int)>& drawEntry);

// A folder typed for Telix gets its closing backslash, so that the file name
// can simply follow it.
void appendBackslash(BoundedText<255>& text);

}  // namespace kwartel
