#include "Cli.h"
#include "Commands.h"

namespace velmora::cli {

int RunRecord(const Args&) { return Fail("record", "not available yet", kExitUsage); }

}  // namespace velmora::cli
