#include "platform/interrupt_cleanup.h"

namespace kwartel::interrupt {

void addTemporary(const char*) {}
void removeTemporary(const char*) {}
void setRestoreHook(RestoreHook) {}
void installHandlers() {}
void removeAllTemporaries() {}

}  // namespace kwartel::interrupt
