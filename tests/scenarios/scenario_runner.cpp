// scenario_runner PROGRAM SCENARIO: plays one headless scenario (tests/scenarios/README.md) with the
// real program in a fresh data folder and checks its log: the expected lines in the order written,
// none of the forbidden ones, the exit status and the stored preferences. On a failure it prints
// what was missing or found, then the whole log with the matched and missing lines marked.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// One check from the scenario file. A line of 0 marks a pattern added by the runner itself, and
// the messages name it so.
struct Pattern {
    std::string text;
    int line = 0;   // in the scenario file
    int count = 0;  // for "count": how many lines must match
};

struct Scenario {
    std::vector<std::string> flags;
    std::string fixture;
    std::vector<Pattern> expects, forbids, counts, prefs, files;
    int status = 0;
};

// A whole-line match where '*' stands for any run of characters (none included).
bool globMatch(const std::string& pattern, const std::string& text) {
    // Greedy matching that remembers only the latest star. On a mismatch that star swallows one
    // more character and the rest is tried again: for "a*bc" against "abxbc" the first b fits, c
    // fails on x, and the star grows to "bx" before the final bc matches.
    size_t p = 0, t = 0, star = std::string::npos, resume = 0;
    while (t < text.size()) {
        // The star is tested before the plain comparison, so a '*' in a pattern is a wildcard even
        // where the log has a '*' too.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The text is used up, so only trailing stars may have been left over: "ab" against "a" fails
    // here.
    return p == pattern.size();
}

std::string trim(const std::string& s) {
    // The '\r' lets files with Windows line ends read the same. The check for npos must come
    // first, as a blank string has no range to cut out.
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Reads the "# key: value" lines. A comment that starts with a lower-case word and a colon must be
// one of the keys, so that a misspelt key fails instead of checking nothing.
bool readScenario(const std::string& path, Scenario& sc, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string raw;
    for (int lineNo = 1; std::getline(in, raw); ++lineNo) {
        const std::string line = trim(raw);
        // Other lines are the script's own actions, which the program reads from this same file.
        if (line.rfind("#", 0) != 0) continue;
        const std::string body = trim(line.substr(1));
        size_t k = 0;
        while (k < body.size() && body[k] >= 'a' && body[k] <= 'z') ++k;
        // Prose comments pass through here: "# Note: x" starts with a capital, and in "# see
        // below: x" the first word is followed by a space instead of a colon.
        if (k == 0 || k >= body.size() || body[k] != ':') continue;
        const std::string key = body.substr(0, k);
        const std::string value = trim(body.substr(k + 1));
        const std::string where = path + ":" + std::to_string(lineNo) + ": ";
        if (key == "expect") {
            sc.expects.push_back({value, lineNo});
        } else if (key == "forbid") {
            sc.forbids.push_back({value, lineNo});
        } else if (key == "count") {
            const size_t space = value.find(' ');
            const std::string number = value.substr(0, space);
            char* end = nullptr;
            const long n = std::strtol(number.c_str(), &end, 10);
            // "3 Saved *" splits into 3 and "Saved *". A missing space has to be caught here,
            // because the substr below would throw on npos.
            if (space == std::string::npos || *end != '\0' || n < 0) {
                error = where + "a count is a number and a line: " + value;
                return false;
            }
            sc.counts.push_back({trim(value.substr(space)), lineNo, int(n)});
        } else if (key == "file") {
            sc.files.push_back({value, lineNo});
        } else if (key == "prefs") {
            sc.prefs.push_back({value, lineNo});
        } else if (key == "flags") {
            std::istringstream words(value);
            for (std::string w; words >> w;) sc.flags.push_back(w);
        } else if (key == "fixture") {
            sc.fixture = value;
        } else if (key == "status") {
            char* end = nullptr;
            sc.status = int(std::strtol(value.c_str(), &end, 10));
            // The empty check is needed because strtol stops at once on an empty value, where *end
            // is already the terminator.
            if (value.empty() || *end != '\0') {
                error = where + "the status is not a number: " + value;
                return false;
            }
        } else {
            error = where + "unknown key \"" + key + "\" (expect, forbid, count, prefs, file, flags, fixture, status)";
            return false;
        }
        // An empty pattern would match nothing but an empty line. Only flags may be left blank,
        // since no words simply add no arguments.
        if (value.empty() && key != "flags") {
            error = where + "\"" + key + "\" has no value";
            return false;
        }
    }
    // Without an expected line a scenario could pass on an empty log, as forbidden patterns find
    // nothing there.
    if (sc.expects.empty()) {
        error = path + ": a scenario needs at least one \"# expect:\" line";
        return false;
    }
    return true;
}

struct Output {
    // Stays -1 when the program could not be run, a value no exited process reports.
    int status = -1;
    std::vector<std::string> lines;
};

// Runs the program with its standard output and error in one pipe.
Output run(const std::vector<std::string>& args) {
    Output out;
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("pipe");
        return out;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        // Input comes from /dev/null so that the program cannot sit waiting on a terminal.
        const int devNull = open("/dev/null", O_RDONLY);
        if (devNull >= 0) dup2(devNull, STDIN_FILENO);
        std::vector<char*> argv;
        // The pointers refer to the strings in args, which stay alive until execv replaces the
        // process. The closing null is how execv finds the end of the list.
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv failed. The message goes into the pipe and so into the printed
        // log, and _exit leaves without flushing buffers copied from the parent.
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    // The parent has to drop its write end, or read would never report the end of the output and
    // the loop would hang.
    close(fds[1]);
    std::string text;
    char buf[8192];
    // Everything is read before waitpid. The other way round, a program that fills the pipe would
    // block on writing while the runner waits for it to exit.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buf, size_t(n));
    }
    close(fds[0]);
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {}
    // Death by a signal becomes 128 plus its number, as shells report it: signal 11 gives 139.
    out.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);) out.lines.push_back(l);
    return out;
}

// The data folder's path reads as $DATA in the log, so that expectations can name files in it.
void maskDataDir(std::vector<std::string>& lines, const std::string& dir) {
    for (std::string& l : lines)
        for (size_t at; (at = l.find(dir)) != std::string::npos;) l.replace(at, dir.size(), "$DATA");
}

}  // namespace

// Returns 0 when all checks hold, 1 when the scenario fails, and 2 when it could not be set up.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROGRAM SCENARIO\n", argv[0]);
        return 2;
    }
    const std::string program = argv[1], file = argv[2];
    Scenario sc;
    std::string error;
    if (!readScenario(file, sc, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    // A script action that misses its target leaves the rest of the scenario meaningless.
    sc.forbids.push_back({"ERROR: Script line *", 0});

    // Optional so that a failure to create the folder can be caught here, while the folder itself
    // outlives the try block and serves both runs of the program.
    std::optional<test_support::TempFolder> folder;
    try {
        folder.emplace("vr-scenario");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    const fs::path& data = folder->path();
    if (!sc.fixture.empty()) {
        const fs::path from = fs::path(file).parent_path() / "fixtures" / sc.fixture;
        // With the error code these calls report trouble through ec instead of throwing, so a bad
        // fixture ends in a message and status 2.
        std::error_code ec;
        if (!fs::is_directory(from, ec)) {
            std::fprintf(stderr, "%s: no fixture folder %s\n", file.c_str(), from.c_str());
            return 2;
        }
        fs::copy(from, data, fs::copy_options::recursive, ec);
        if (ec) {
            std::fprintf(stderr, "cannot copy the fixture %s: %s\n", from.c_str(), ec.message().c_str());
            return 2;
        }
    }

    std::vector<std::string> args{program, "--headless", "--data-dir", data.string(), "--script", file};
    args.insert(args.end(), sc.flags.begin(), sc.flags.end());
    Output out = run(args);
    // This has to come before the matching, because the patterns name the folder as $DATA.
    maskDataDir(out.lines, data.string());

    std::vector<std::string> problems;
    if (out.status != sc.status)
        problems.push_back("exit status " + std::to_string(out.status) + ", expected " + std::to_string(sc.status));

    // Expected lines, in order: each is looked for after the previous one that was found.
    std::vector<int> matchedBy(out.lines.size(), -1);                  // log line -> expect index
    // One slot more than there are lines, because pos equals the line count once the last line has
    // been matched.
    std::vector<std::vector<int>> missingAfter(out.lines.size() + 1);  // log position -> missing expects
    size_t pos = 0;
    for (size_t e = 0; e < sc.expects.size(); ++e) {
        size_t i = pos;
        while (i < out.lines.size() && !globMatch(sc.expects[e].text, out.lines[i])) ++i;
        if (i < out.lines.size()) {
            matchedBy[i] = int(e);
            pos = i + 1;
        } else {
            missingAfter[pos].push_back(int(e));
            problems.push_back("expected line " + std::to_string(sc.expects[e].line) + " not found" +
                               (pos ? " after log line " + std::to_string(pos) : "") + ": " + sc.expects[e].text);
        }
    }
    // Forbidden patterns are tried on the whole log, including lines that an expectation has
    // already matched.
    std::vector<bool> forbidden(out.lines.size(), false);
    for (const Pattern& f : sc.forbids)
        for (size_t i = 0; i < out.lines.size(); ++i)
            if (globMatch(f.text, out.lines[i])) {
                forbidden[i] = true;
                problems.push_back("log line " + std::to_string(i + 1) + " is forbidden by " +
                                   (f.line ? "line " + std::to_string(f.line) : std::string("the runner")) + " (" +
                                   f.text + "): " + out.lines[i]);
            }

    for (const Pattern& c : sc.counts) {
        int n = 0;
        // Order plays no part here, and lines matched by an expectation count as well. A count of
        // 0 demands that no line matches.
        for (const std::string& l : out.lines) n += globMatch(c.text, l) ? 1 : 0;
        if (n != c.count)
            problems.push_back(std::to_string(n) + " lines match line " + std::to_string(c.line) + ", expected " +
                               std::to_string(c.count) + ": " + c.text);
    }

    for (const Pattern& f : sc.files) {
        std::error_code ec;
        // The text is a path inside the data folder and is taken literally, without wildcards.
        if (!fs::exists(data / f.text, ec))
            problems.push_back("file of line " + std::to_string(f.line) + " not in the data folder: " + f.text);
    }

    std::vector<std::string> stored;
    if (!sc.prefs.empty()) {
        // A second run on the same data folder prints what the first one stored, so it must come
        // after that one has exited.
        stored = run({program, "--print-prefs", "--data-dir", data.string()}).lines;
        for (const Pattern& p : sc.prefs) {
            bool found = false;
            for (const std::string& s : stored) found = found || globMatch(p.text, s);
            if (!found)
                problems.push_back("stored preference of line " + std::to_string(p.line) + " not found: " + p.text);
        }
    }

    // The marked log is printed either way: ctest -V shows it for a scenario that passes.
    if (problems.empty()) {
        std::printf("passed %s: %zu expected lines found\n", file.c_str(), sc.expects.size());
    } else {
        std::printf("FAILED %s\n", file.c_str());
        for (const std::string& p : problems) std::printf("  %s\n", p.c_str());
    }
    std::printf("--- log (= expected and found, - expected and missing, ! forbidden)\n");
    // Goes one step past the last line to print the expectations missing at the end; the break
    // then stops it before the log is indexed.
    for (size_t i = 0; i <= out.lines.size(); ++i) {
        for (int e : missingAfter[i]) std::printf("-      %s\n", sc.expects[size_t(e)].text.c_str());
        if (i == out.lines.size()) break;
        // Forbidden wins over expected when a line is both.
        const char mark = forbidden[i] ? '!' : matchedBy[i] >= 0 ? '=' : ' ';
        std::printf("%c %4zu %s\n", mark, i + 1, out.lines[i].c_str());
    }
    if (!sc.prefs.empty()) {
        std::printf("--- stored preferences\n");
        for (const std::string& s : stored) std::printf("       %s\n", s.c_str());
    }
    return problems.empty() ? 0 : 1;
}
