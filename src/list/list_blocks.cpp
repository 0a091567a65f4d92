#include "list/list_blocks.h"

namespace kwartel {

bool ListBlockReader::next(ListBlock& block) {
  if (!headerRead_) {
    headerRead_ = true;
    for (;;) {
      list_.readLine(passedOver_);
      if (passedOver_.empty()) break;
      if (list_.atEnd()) atEnd_ = true;
      if (atEnd_) return false;
    }
  }
  if (atEnd_ || list_.atEnd()) {
    atEnd_ = true;
    return false;
  }

  // Written out line by line: the run reads every entry through here.
  BoundedText<255>* const lines = block.lines.data();
  list_.readLine(lines[0]);
  block.lineCount = 1;
  block.ended = true;
  if (lines[0].empty()) return true;
  // A read at the end of the list gives an empty line, which ends the block.
  list_.readLine(lines[1]);
  block.lineCount = 2;
  if (lines[1].empty()) return true;
  list_.readLine(lines[2]);
  block.lineCount = 3;
  if (lines[2].empty()) return true;
  for (;;) {
    if (list_.atEnd()) {
      block.ended = false;
      atEnd_ = true;
      return true;
    }
    list_.readLine(passedOver_);
    if (passedOver_.empty()) return true;
  }
}

}  // namespace kwartel
