#include "Cli.h"
#include "Commands.h"

namespace velmora::cli {

int RunAdev(const Args&) { return Fail("adev", "not available yet", kExitUsage); }

}  // namespace velmora::cli
