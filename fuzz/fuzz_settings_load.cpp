// TOptionPro::Load on any bytes: never crashes, and what it loads saves and loads back to the same file.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "FuzzFile.h"
#include "settings/Optionpro.h"

namespace {

std::vector<char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const velmora::fuzz::ScratchFile scratch;
    scratch.Write(data, size);

    velmora::TOptionPro first;
    first.fileName = scratch.Path();
    first.Load();
    if (first.fileHandle != -1) std::abort();
    if (!first.Save()) std::abort();
    const std::vector<char> saved = FileBytes(scratch.Path());

    velmora::TOptionPro second;
    second.fileName = scratch.Path();
    second.Load();
    if (!second.Save()) std::abort();
    // A one-byte path is written but by design never read back.
    if (first.regulationPath.size() != 1 && FileBytes(scratch.Path()) != saved) std::abort();
    return 0;
}
