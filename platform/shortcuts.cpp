/*
 * One process-wide switch that every shortcut reads, on until Set(false).
 */
#include "platform/shortcuts.h"

namespace Shortcuts {
namespace {
bool s_on = true;
}

bool On() { return s_on; }
void Set(bool on) { s_on = on; }

}  // namespace Shortcuts
