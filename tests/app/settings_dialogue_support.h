#pragma once
// A settings dialogue on a scripted console that keeps a copy of the screen
// at every key read, so a test can tell which questions were asked, how
// they looked and where the cursor was shown.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings_dialogue.h"
#include "app/startup.h"
#include "console/prompts.h"
#include "platform/program_end.h"
#include "support/spy_backend.h"
#include "support/test_support.h"

namespace kwartel::test {

// A base-area table whose rows carry these base-area numbers, in order.
inline void setBaseAreaNumbers(BaseAreaTable& table, const std::vector<int>& numbers) {
  clearBaseAreaTable(table);
  for (std::size_t i = 0; i < numbers.size(); ++i)
    table.setSlot(static_cast<int>(i) + 1, 0, static_cast<std::int16_t>(numbers[i]));
  table.rowCount = static_cast<int>(numbers.size());
}

// A dialogue that keeps the screen as each key was awaited.
struct DialogueRun : InMemory {
  explicit DialogueRun(std::string keys, OutputMode mode = OutputMode::telixDirectory)
      : backend(std::move(keys)), console(backend), state(console, files) {
    backend.onReadKey = [this](const ScreenBuffer& screen) { snapshots.push_back(screen); };
    showBanner(console);
    resetRunState(state);
    state.settings.outputMode = mode;
    setBaseAreaNumbers(state.baseAreas, {50, 590, 2150});
  }

  // The exit code when the dialogue ended the program, nothing when it
  // returned.
  std::optional<int> run() {
    return exitCodeOf([&] { runSettingsDialogue(state); });
  }

  const ScreenBuffer& screen() const { return console.screen(); }
  const ConversionSettings& settings() const { return state.settings; }

  SpyBackend backend;
  Console console;
  RunState state;
  std::vector<ScreenBuffer> snapshots;  // the screen as each key was awaited
};

// Which question a screen shows, by what it asks ("menu" for the menu of an
// unknown area code), "?" for anything else.
inline std::string questionOnScreen(const ScreenBuffer& screen) {
  struct Known {
    std::string_view id;
    std::string_view start;
  };
  static constexpr Known known[] = {
      {"areaCode", "Type uw netnummer in"},
      {"menu", "Netnummer niet herkend!"},
      {"onlyBaseArea", "Alleen BBS-en in uw basisgebied"},
      {"markBaseArea", "Wel BBS-en in uw basisgebied"},
      {"speed", "Hoogste lijnsnelheid"},
      {"onlyMaxSpeed", "Selekteer alleen BBS-en die max. snelheid"},
      {"onlyNew", "Alleen nieuwe"},
      {"only24Hours", "Selekteer alleen BBS-en die 24"},
      {"dropNoNumber", "Verwijder BBS-en"},
      {"onlyKeyword", "Alleen BBS-en met een sleutelwoord"},
      {"markKeyword", "Wel BBS-en met een sleutelwoord"},
      {"keyword", "Wat is het sleutelwoord"},
      {"protocol", "Selekteer standaard protocol"},
      {"emulation", "Selekteer standaard emulatie"},
      {"password", "Voeg een globaal paswoord"},
      {"script", "Voeg een globaal script"},
      {"telixFolder", "In welke directory"},
      {"byHand", "Wilt U handmatig"},
  };
  std::string row = screenRow(screen, workAreaRow);
  for (const Known& k : known)
    if (row.starts_with(k.start)) return std::string(k.id);
  return "?";
}

inline constexpr std::string_view bareAreaCodeQuestion = "Type uw netnummer in (daarna ENTER):";

// The questions in the order they were asked, e.g. "areaCode onlyBaseArea".
// Several key
// reads of one question (a line being typed, a choice being stepped) count
// once; the area-code question counts again each time it starts afresh.
inline std::string questionsAsked(const std::vector<ScreenBuffer>& snapshots) {
  std::string result, last;
  for (const ScreenBuffer& screen : snapshots) {
    std::string id = questionOnScreen(screen);
    bool fresh = id == "areaCode" && screenRow(screen, workAreaRow) == bareAreaCodeQuestion;
    if (id == last && !fresh) continue;
    if (!result.empty()) result += ' ';
    result += id;
    last = id;
  }
  return result;
}

// A key read that belongs to one of the dialogue's line inputs.
inline bool atLineInput(const ScreenBuffer& screen) {
  std::string id = questionOnScreen(screen);
  return id == "areaCode" || id == "keyword" || id == "telixFolder" ||
         screenRow(screen, workAreaRow + 1).starts_with("Globaal ");
}

// A row from `column` on, as runs of one foreground colour: "7:Alleen |14:N".
// Blanks after the last written character are left off.
inline std::string look(const ScreenBuffer& screen, int row, int column = 1) {
  int end = ScreenBuffer::columns;
  while (end >= column && screen.at(end, row).code == ' ') --end;
  std::string result;
  int colourOfRun = -1;
  for (int c = column; c <= end; ++c) {
    const Cell& cell = screen.at(c, row);
    if (cell.foreground() != colourOfRun) {
      if (colourOfRun != -1) result += '|';
      colourOfRun = cell.foreground();
      result += std::to_string(colourOfRun) + ":";
    }
    result.push_back(static_cast<char>(cell.code));
  }
  return result;
}

// The yes/no settings that are on, in declaration order.
inline std::string flagsOn(const ConversionSettings& s) {
  std::string result;
  auto add = [&](bool on, const char* name) {
    if (!on) return;
    if (!result.empty()) result += ' ';
    result += name;
  };
  add(s.onlyBaseArea, "onlyBaseArea");
  add(s.markBaseArea, "markBaseArea");
  add(s.onlyMaxSpeed, "onlyMaxSpeed");
  add(s.onlyNew, "onlyNew");
  add(s.only24Hours, "only24Hours");
  add(s.dropNoNumber, "dropNoNumber");
  add(s.onlyKeyword, "onlyKeyword");
  add(s.markKeyword, "markKeyword");
  add(s.manualSelection, "manualSelection");
  return result;
}

// Keys that bring a Telix run with the code 050 (known) to each question,
// named by what it asks, every earlier question answered with its default;
// passwordInput and scriptInput answer yes to get to the text's input.
namespace to {
inline const std::string onlyBaseArea = "050\r";
inline const std::string markBaseArea = onlyBaseArea + "N";
inline const std::string speed = markBaseArea + "N";
inline const std::string onlyMaxSpeed = speed + "\r";
inline const std::string onlyNew = onlyMaxSpeed + "N";
inline const std::string only24Hours = onlyNew + "N";
inline const std::string dropNoNumber = only24Hours + "N";
inline const std::string onlyKeyword = dropNoNumber + "N";
inline const std::string markKeyword = onlyKeyword + "N";
inline const std::string keyword = onlyKeyword + "J";
inline const std::string protocol = markKeyword + "N";
inline const std::string emulation = protocol + "\r";
inline const std::string passwordQuestion = emulation + "\r";
inline const std::string passwordInput = passwordQuestion + "J";
inline const std::string scriptQuestion = passwordQuestion + "N";
inline const std::string scriptInput = scriptQuestion + "J";
inline const std::string telixFolder = scriptQuestion + "N";
inline const std::string byHand = telixFolder + "\r";
inline const std::string menu = "05a8\r";
}  // namespace to

}  // namespace kwartel::test
