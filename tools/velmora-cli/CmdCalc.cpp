#include "Cli.h"
#include "Commands.h"

namespace velmora::cli {

int RunCalc(const Args&) { return Fail("calc", "not available yet", kExitUsage); }

}  // namespace velmora::cli
