#include "Cli.h"
#include "Commands.h"

namespace velmora::cli {

int RunPsd(const Args&) { return Fail("psd", "not available yet", kExitUsage); }

}  // namespace velmora::cli
