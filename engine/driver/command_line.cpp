/*
 * Turns the argument list into a CommandLine by parsing the flags, answering a request for help or
 * the version, choosing the log's output and loading the script, in that order. Paths that end the
 * program set exitStatus and return at once. The last return leaves it empty, and the caller goes
 * on with the options and the script.
 */
#include "engine/driver/command_line.h"

#include <cstdio>

#include "engine/core/log.h"

namespace engine {

CommandLine readCommandLine(const ProgramInfo& program, const std::vector<std::string>& args) {
    CommandLine c;
    OptionsResult parsed = parseOptions(args);
    if (!parsed.ok()) {
        std::fprintf(stderr, "%s: %s\n%s", program.name.c_str(), parsed.error.c_str(), usageText(program.name).c_str());
        c.exitStatus = 2;
        return c;
    }
    c.options = std::move(parsed.options);
    const RunOptions& o = c.options;
    // Tested before the version, so help wins when both flags are given.
    if (o.help) {
        std::fputs(usageText(program.name).c_str(), stdout);
        c.exitStatus = 0;
        return c;
    }
    if (o.version) {
        std::printf("%s %s\n", program.title.c_str(), program.version.c_str());
        c.exitStatus = 0;
        return c;
    }
    Log::setSink(o.headless || o.printPrefs ? Log::Sink::StdOut : Log::Sink::StdErr);
    // Read before anything starts.
    if (!o.script.empty()) {
        ScriptParseResult script = loadScript(o.script);
        if (!script.ok()) {
            std::fprintf(stderr, "%s: %s\n", program.name.c_str(), script.error.c_str());
            c.exitStatus = 2;
            return c;
        }
        c.script = std::move(script.actions);
    }
    return c;
}

}  // namespace engine
