#include "Cli.h"
#include "Commands.h"

namespace velmora::cli {

int RunSettings(const Args&) { return Fail("settings", "not available yet", kExitUsage); }

}  // namespace velmora::cli
