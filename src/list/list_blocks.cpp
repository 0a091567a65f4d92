#include "list/list_blocks.h"

namespace kwartel {

bool ListBlockReader::next(ListBlock& block) {
  if (!headerRead_) {
    headerRead_ = true;
    for (;;) {
      list_.readLine(passedOver_);
      console_.step();
      if (passedOver_.empty()) break;
      if (list_.atEnd()) atEnd_ = true;
      if (atEnd_) return false;
    }
  }
  if (atEnd_ || list_.atEnd()) {
    atEnd_ = true;
    return false;
  }

  list_.readLine(block.lines[0]);
  console_.step();
  block.lineCount = 1;
  // A read at the end of the list gives an empty line, which ends the block.
  while (block.lineCount < ListBlock::maxLines && !block.lines[block.lineCount - 1].empty())
    list_.readLine(block.lines[block.lineCount++]);
  block.ended = block.lines[block.lineCount - 1].empty();
  while (!block.ended) {
    if (list_.atEnd()) {
      atEnd_ = true;
      return true;
    }
    list_.readLine(passedOver_);
    console_.step();
    block.ended = passedOver_.empty();
  }
  return true;
}

}  // namespace kwartel
