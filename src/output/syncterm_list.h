#pragma once
// The selection as SyncTERM's dialling list, syncterm.lst: an INI file, one
// section per BBS named after it, its keys each on a line of their own after
// a tab, LF line ends. SyncTERM draws its list in code page 437, so the
// list's bytes stay as they are, apart from those that could break a line,
// a section or a value.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "list/bbs_entry.h"
#include "output/export_file.h"
#include "output/output_writer.h"

namespace kwartel {

inline constexpr const char* syncTermListFileName = "syncterm.lst";
// SyncTERM reads no more sections of one list.
inline constexpr std::uint64_t syncTermEntryLimit = 100000;

// SyncTERM keeps only the first of the sections whose names match without
// regard to case (a to z) and drops the others whole, and it keeps 30
// bytes of a name; so each name given out differs from all before it.
class SyncTermSectionNames {
 public:
  static constexpr std::size_t nameLimit = 30;

  SyncTermSectionNames();

  // What take compares names by: the first nameLimit bytes of `name`,
  // folded to small letters, hashed; it reads nothing else, so it may be
  // made apart, on another thread.
  static std::uint64_t fingerprint(std::string_view name);

  // The section name of a BBS named `name` (already fit for the brackets):
  // the name itself when no name given out so far matches it, otherwise the
  // name with " (n)", n the smallest from 2 on that makes it new, the name
  // cut so that both fit in nameLimit bytes. The text stays valid until the
  // next call. `print`: fingerprint(name).
  std::string_view take(std::string_view name, std::uint64_t print);
  std::string_view take(std::string_view name) { return take(name, fingerprint(name)); }

 private:
  // Names are remembered as their fingerprints, not their bytes, in open
  // addressing over many small tables: each grows on its own, so growing
  // never holds an old table of all names beside its new one. Equal names
  // have equal fingerprints, so no two sections ever match; two different
  // names with the same one (for n names, odds of about n * n / 2^65 that
  // any two do) would only give the second a number it did not need.
  template <typename Slot>
  class Table {
   public:
    Table();
    // The slot of `print`, or nullptr.
    const Slot* find(std::uint64_t print) const;
    Slot& insert(std::uint64_t print);
    void erase(std::uint64_t print);

   private:
    struct Part {
      std::vector<Slot> slots;
      std::size_t count = 0;
    };
    static constexpr unsigned partBits = 6;
    static void grow(Part& part);
    std::vector<Part> parts_;
  };
  struct NameSlot {
    std::uint64_t bits = 0;  // the fingerprint; 0: empty
    std::uint64_t print() const { return bits; }
    void setPrint(std::uint64_t print) { bits = print; }
  };
  // Twelve bytes, not sixteen: the fingerprint in two halves.
  struct NumberSlot {
    std::uint32_t low = 0, high = 0;
    std::uint32_t next = 2;
    std::uint64_t print() const { return std::uint64_t{high} << 32 | low; }
    void setPrint(std::uint64_t print) {
      low = static_cast<std::uint32_t>(print);
      high = static_cast<std::uint32_t>(print >> 32);
    }
  };

  bool taken(std::uint64_t print) const { return names_.find(print) != nullptr || next_.find(print) != nullptr; }
  bool numberedBefore(std::string_view name) const;
  std::uint32_t nextNumber(std::uint64_t base) const;

  // Every name given out but those a base's next number tells (its
  // numbered names with the whole base), and every name the list asked
  // for: 8 bytes a name, in one of the two tables. Those asked for more
  // than once stand in next_, with the n to try first when they come again
  // (every smaller one was taken when it was last asked, and names only add
  // up); the others in names_.
  Table<NameSlot> names_;
  Table<NumberSlot> next_;
  std::size_t numberedNames_ = 0;  // names asked for that look like "<base> (<n>)"
  std::string candidate_;
};

// Opening creates the replacement of the list; each entry is a section;
// finishing puts the list in the old one's place. The keys, the name an
// entry asks for and its fingerprint are made apart; the name is made
// unique in list order, as the records are written.
class SyncTermListWriter final : public ExportWriter {
 public:
  explicit SyncTermListWriter(RunState& state) : ExportWriter(state, syncTermListFileName) {}

  void encode(const BbsEntry& entry, std::string& record) const override;
  bool writeEncoded(std::string_view record) override;

 private:
  SyncTermSectionNames names_;
  std::string piece_;
};

}  // namespace kwartel
