#include "Cli.h"
#include "Commands.h"

namespace velmora::cli {

int RunInfo(const Args&) { return Fail("info", "not available yet", kExitUsage); }

}  // namespace velmora::cli
