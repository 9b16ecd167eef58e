#pragma once
// Runs a shell command (the real program, usually) and hands back its exit status and what it wrote
// to standard output; a command that should be read whole ends with "2>&1".
#include <string>

namespace test_support {

struct ShellResult {
    int status = -1;  // the exit status; -1 when it did not exit (a signal) or could not start
    std::string out;
};

ShellResult runShell(const std::string& command);

// The program under test in the build tree ($VR_BUILD_DIR/app/vantor-run, else ./app/vantor-run).
std::string programPath();

}  // namespace test_support
