#include "Cli.h"
#include "Commands.h"

namespace velmora::cli {

int RunDecode(const Args&) { return Fail("decode", "not available yet", kExitUsage); }

}  // namespace velmora::cli
