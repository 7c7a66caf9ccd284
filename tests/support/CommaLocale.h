#pragma once
// A German locale, whose decimal separator is a comma, built for the test with localedef: Qt
// programs run with the user's locale in the C library, and text meant for files must not follow it.

#include <clocale>
#include <cstdlib>
#include <string>

#include "support/TestFiles.h"

namespace velmora::test {

class CommaLocale {
public:
    static constexpr const char* kName = "de_DE.UTF-8";

    // Made() is false where the locale cannot be built (no locale sources on the machine).
    CommaLocale() {
        const std::string build = "localedef -i de_DE -f UTF-8 " + dir_.File(kName) + " >/dev/null 2>&1";
        made_ = std::system(build.c_str()) == 0;
        if (made_) setenv("LOCPATH", dir_.Path().c_str(), 1);
    }
    ~CommaLocale() {
        std::setlocale(LC_NUMERIC, "C");
        unsetenv("LOCPATH");
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool Made() const { return made_; }
    // Switches this process's number formatting to the comma; false if that fails.
    bool Activate() const { return made_ && std::setlocale(LC_NUMERIC, kName) != nullptr; }

private:
    TempDir dir_;
    bool made_ = false;
};

}  // namespace velmora::test
