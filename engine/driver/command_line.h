#pragma once
// The program's start: flags read, --help and --version answered, the script read. A bad flag or
// script is printed with the program's name and ends the program with status 2.
#include <optional>
#include <string>
#include <vector>

#include "engine/driver/options.h"
#include "engine/driver/script.h"

namespace engine {

// Given by the program: the engine knows no names of its own.
struct ProgramInfo {
    std::string name;     // the command, "vantor-run"
    std::string title;    // shown by --version
    std::string version;  // "0.1.0"
};

struct CommandLine {
    RunOptions options;
    std::vector<ScriptAction> script;
    std::optional<int> exitStatus;  // set: the program ends now with this status
};

// args without the program's own name. Also points the log at stdout for headless runs.
CommandLine readCommandLine(const ProgramInfo& program, const std::vector<std::string>& args);

}  // namespace engine
