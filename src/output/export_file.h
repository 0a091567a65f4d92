#pragma once
// What the writers of the working folder's files share: the file is made
// beside the old one under the name the writer gives it (or the existing
// file whose name differs from it only in case), its bytes are gathered and
// appended, and the finished file takes the old one's place.

#include <memory>
#include <string>
#include <string_view>

#include "list/run_state.h"
#include "output/buffered_replacement.h"
#include "output/output_writer.h"

namespace kwartel {

class ExportFile {
 public:
  ExportFile(RunState& state, const char* fileName) : state_(state), fileName_(fileName) {}

  // The host path: the file in the working folder, or the existing file
  // whose name differs from it only in case.
  std::string path() const;
  // Creates the replacement, or ends the run.
  void open();
  // Appends the bytes, or ends the run.
  void put(std::string_view bytes) {
    if (!out_->appendIfRoom(bytes.data(), bytes.size())) putSlow(bytes);
  }
  // Puts the finished file in the old one's place, or ends the run.
  void commit();
  // Removes the new file; the old one stays as it was.
  void discard() { out_.reset(); }

 private:
  void putSlow(std::string_view bytes);
  RunState& state_;
  const char* fileName_;
  std::unique_ptr<BufferedReplacement> out_;
};

// A writer of such a file: opening creates the replacement, each record is
// appended as it was made, finishing puts the file in the old one's place.
// A writer adds what its file has around and between the records.
class ExportWriter : public OutputWriter {
 public:
  void open() override { file_.open(); }
  bool writeEncoded(std::string_view record) override {
    file_.put(record);
    return true;
  }
  void finish() override { file_.commit(); }

 protected:
  ExportWriter(RunState& state, const char* fileName) : file_(state, fileName) {}
  ExportFile file_;
};

}  // namespace kwartel
