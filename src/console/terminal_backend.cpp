#include "console/terminal_backend.h"

#include <stdexcept>

namespace kwartel {

struct TerminalBackend::State {};
TerminalBackend::TerminalBackend() { throw std::logic_error("terminal back end: not built yet"); }
TerminalBackend::~TerminalBackend() = default;
int TerminalBackend::readKey(const ScreenBuffer&) { return 0; }
void TerminalBackend::busy(const ScreenBuffer&) {}
void TerminalBackend::finish(const ScreenBuffer&) {}

}  // namespace kwartel
