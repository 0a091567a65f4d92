#include "list/list_format.h"

#include <string>
#include <vector>

#include "list/abn_list.h"
#include "list/nodelist.h"
#include "platform/dos_text.h"
#include "platform/dos_text_blocks.h"

namespace kwartel {

namespace {

constexpr char commentStart = ';';

class ZebReader : public ListReader {
 public:
  ZebReader(DosTextReader& list, bool atBlockStart) : blocks_(list, atBlockStart) {}
  bool next(ListBlock& block) override { return blocks_.next(block); }

 private:
  ListBlockReader blocks_;
};

class AbnReader : public ListReader {
 public:
  AbnReader(DosTextReader& list, bool atBlockStart) : list_(list), headerRead_(atBlockStart) {}

  bool next(ListBlock& block) override {
    if (!headerRead_) {
      headerRead_ = true;
      passHeader();
    }
    // Several empty lines are one separator.
    const bool started = pending_ && !lines_[0].empty();
    pending_ = false;
    while (!started) {
      if (list_.atEnd()) return false;
      read(0);
      if (!lines_[0].empty()) break;
    }
    std::size_t count = 1;
    // The end of the list ends the last block.
    while (!list_.atEnd()) {
      read(count);
      if (lines_[count].empty()) break;
      ++count;
    }
    abnBlockOf(lines_.data(), count, block);
    return true;
  }

 private:
  void read(std::size_t k) {
    if (lines_.size() <= k) lines_.resize(k + 1);
    list_.readLine(lines_[k]);
  }
  // Up to the column line and the rule after it.
  void passHeader() {
    BoundedText<255> line;
    while (!list_.atEnd()) {
      list_.readLine(line);
      if (!isAbnColumnLine(line.view())) continue;
      if (list_.atEnd()) return;
      // The rule comes after the column line; an entry line in its place
      // is the first entry.
      list_.readLine(lines_.empty() ? lines_.emplace_back() : lines_[0]);
      if (!isAbnRule(lines_[0].view())) pending_ = true;
      return;
    }
  }

  DosTextReader& list_;
  bool headerRead_;
  bool pending_ = false;
  std::vector<BoundedText<255>> lines_;
};

class NodelistReader : public ListReader {
 public:
  NodelistReader(DosTextReader& list, const NodelistPlace& place) : list_(list), place_(place) {}

  bool next(ListBlock& block) override {
    while (!list_.atEnd()) {
      list_.readLine(line_);
      if (readNodelistLine(line_.view(), place_, block)) return true;
    }
    return false;
  }

 private:
  DosTextReader& list_;
  NodelistPlace place_;
  BoundedText<255> line_;
};

bool isNodelistStart(DosTextReader& lines) {
  BoundedText<255> line;
  while (!lines.atEnd()) {
    lines.readLine(line);
    if (!line.empty() && line[0] == commentStart) continue;
    return nodelistSystemOf(line.view()).has_value();
  }
  return false;
}

bool isAbnStart(DosTextReader& lines) {
  BoundedText<255> line;
  while (!lines.atEnd()) {
    lines.readLine(line);
    if (line.empty()) return false;
    if (isAbnColumnLine(line.view())) return true;
  }
  return false;
}

}  // namespace

ListKind listKindOf(std::string_view firstBytes) {
  // Each look reads the lines from the start.
  const LineEnd lineEnd = lineEndOf(firstBytes).value_or(LineEnd::carriageReturn);
  auto lines = [&] { return readerOfBytes(firstBytes, "list", lineEnd); };
  if (isAbnStart(*lines())) return ListKind::abn;
  if (isNodelistStart(*lines())) return ListKind::nodelist;
  return ListKind::zeb;
}

bool isPackedNodelistName(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == name.npos) return false;
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) c = upperCaseKey(c);
  static constexpr std::string_view archives[] = {"ZIP", "ARC", "ARJ", "RAR", "LZH", "LHA", "ZOO", "PAK", "7Z",
                                                  "GZ",  "Z",   "BZ2", "XZ",  "TAR", "TGZ", "CAB", "SQZ"};
  for (std::string_view archive : archives)
    if (extension == archive) return true;
  // NODELIST.Pnn: the archive's letter (A arc, Z zip, J arj, R rar, L lzh, ...)
  // and the last digits of the day.
  if (extension.size() < 2 || extension[0] < 'A' || extension[0] > 'Z') return false;
  for (std::size_t k = 1; k < extension.size(); ++k)
    if (extension[k] < '0' || extension[k] > '9') return false;
  return true;
}

const ListKindNames& namesOf(ListKind kind) {
  static constexpr ListKindNames names[] = {
      {"ZEBlijst", "ZEB-lijst", "zeb"},
      {"ABN-lijst", "ABN-lijst", "abn"},
      {"nodelist", "nodelist", "nodelist"},
  };
  return names[static_cast<std::size_t>(kind)];
}

std::unique_ptr<ListReader> listReaderFor(ListKind kind, DosTextReader& list, bool atBlockStart,
                                          const ListPlace& place) {
  switch (kind) {
    case ListKind::abn: return std::make_unique<AbnReader>(list, atBlockStart);
    case ListKind::nodelist: return std::make_unique<NodelistReader>(list, place.nodelist);
    case ListKind::zeb: break;
  }
  return std::make_unique<ZebReader>(list, atBlockStart);
}

std::optional<std::uint64_t> blockStartIn(ListKind kind, File& list, std::uint64_t from, std::uint64_t limit,
                                          LineEnd lineEnd, IoStatus& status) {
  status = {};
  // A block of the ZEB list and of the ABN list starts right after an
  // empty line, and nothing before that line changes how the blocks after
  // it are read: the ABN list's header, the one part read otherwise, comes
  // before its first empty line. A nodelist's pieces start at the lines
  // that set the net, with the place the lines before them tell.
  if (kind == ListKind::nodelist) return nodelistBlockStart(list, from, limit, lineEnd, status);
  return findBlockStart(list, from, limit, lineEnd, status);
}

void movePlace(ListKind kind, File& list, std::uint64_t from, std::uint64_t to, LineEnd lineEnd, ListPlace& place,
               IoStatus& status) {
  status = {};
  if (kind == ListKind::nodelist) moveNodelistPlace(list, from, to, lineEnd, place.nodelist, status);
}

}  // namespace kwartel
