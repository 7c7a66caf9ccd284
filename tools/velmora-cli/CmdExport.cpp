#include "Cli.h"
#include "Commands.h"

namespace velmora::cli {

int RunExport(const Args&) { return Fail("export", "not available yet", kExitUsage); }

}  // namespace velmora::cli
