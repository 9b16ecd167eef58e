#pragma once
// What the window benchmarks share: starting a program of the build with its own environment, reading
// its log as it comes (so it never blocks on a full pipe), its CPU time while it runs, its peak memory
// once it ends, fresh temporary folders, and medians. Every wait has a deadline: a program that hangs
// is killed and reported, never waited for.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline fs::path self() {
    std::error_code ec;
    return fs::canonical("/proc/self/exe", ec);
}
inline fs::path buildDir() { return self().parent_path().parent_path(); }
inline std::string gameProgram() { return (buildDir() / "app" / "vantor-run").string(); }
inline std::string bareProgram() { return (self().parent_path() / "bench_sdl_bare").string(); }

// True when a window can be opened at all; says why not on standard error.
inline bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    const char* v = std::getenv("SDL_VIDEODRIVER");
    if ((d && *d) || (w && *w) || (v && *v)) return true;
    std::fprintf(stderr, "No display: run under Xvfb, e.g. Xvfb :86 -screen 0 1920x1080x24 & DISPLAY=:86 %s\n",
                 self().filename().c_str());
    return false;
}

// A fresh folder under the temporary folder, removed with its contents when this goes.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "vr-bench") {
        std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::string operator/(std::string_view name) const { return (path_ / name).string(); }
    bool ok() const { return !path_.empty(); }

private:
    fs::path path_;
};

// Environment changes for a child: a value sets the variable, nullopt removes it.
using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct Ended {
    int status = -1;  // exit status, or -1 when it did not exit by itself (killed, signalled)
    double peakMiB = 0.0;
    bool timedOut = false;
};

// A program started with its standard output and error going into one pipe we read.
// CPU time (user + system, every thread) of a process so far, from /proc/<pid>/stat; -1 when it is gone.
inline double cpuSecondsOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');  // the name may hold spaces and parentheses
    if (close == std::string::npos) return -1.0;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {  // fields 14 and 15: utime, stime
        if (i == 14) utime = std::stoull(f);
        if (i == 15) stime = std::stoull(f);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The X server of DISPLAY when it runs on this machine (an Xvfb or Xorg process given that display
// as an argument); 0 when none is found.
inline pid_t displayServerPid() {
    const char* d = std::getenv("DISPLAY");
    if (!d || d[0] != ':') return 0;
    std::string display(d);
    display = display.substr(0, display.find('.'));  // ":86.0" -> ":86"
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(e.path() / "cmdline");
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> args;
        for (size_t at = 0; at < all.size();) {
            const size_t end = all.find('\0', at);
            args.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = end == std::string::npos ? all.size() : end + 1;
        }
        if (args.empty()) continue;
        const std::string program = std::filesystem::path(args[0]).filename().string();
        if (program != "Xvfb" && program != "Xorg" && program != "X") continue;
        for (size_t i = 1; i < args.size(); ++i)
            if (args[i] == display) return pid_t(std::stol(name));
    }
    return 0;
}

class Child {
public:
    Child(const std::vector<std::string>& argv, const Env& env) {
        int fds[2];
        if (pipe(fds) != 0) return;
        started_ = Clock::now();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            for (const auto& [name, value] : env) {
                if (value)
                    setenv(name.c_str(), value->c_str(), 1);
                else
                    unsetenv(name.c_str());
            }
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            std::fprintf(stderr, "cannot start %s\n", args[0]);
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return;
        }
        fd_ = fds[0];
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~Child() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool running() const { return pid_ > 0 && !reaped_; }
    pid_t pid() const { return pid_; }
    const std::string& output() const { return output_; }
    double secondsSinceStart() const { return std::chrono::duration<double>(Clock::now() - started_).count(); }

    // Reads its output until a whole line equal to `line` has come (seconds from the start to it), the
    // output ends, or `timeout` seconds from now pass (-1 for both).
    double waitForLine(std::string_view line, double timeout) {
        const Clock::time_point deadline = after(timeout);
        size_t from = 0;
        while (true) {
            for (size_t nl; (nl = output_.find('\n', from)) != std::string::npos; from = nl + 1)
                if (std::string_view(output_).substr(from, nl - from) == line) return lineAt_[lineIndex(nl)];
            if (Clock::now() >= deadline || !readSome(deadline)) return -1.0;
        }
    }
    // Keeps reading its output for `seconds`; false when the output ended first.
    bool drainFor(double seconds) {
        const Clock::time_point deadline = after(seconds);
        while (Clock::now() < deadline)
            if (!readSome(deadline)) return false;
        return true;
    }
    // CPU time (user + system, every thread) so far; -1 once it is gone.
    double cpuSeconds() const { return cpuSecondsOf(pid_); }
    // Waits up to `timeout` seconds for it to end (reading its output), then kills it.
    Ended finish(double timeout) {
        Ended e;
        if (pid_ <= 0) return e;
        const Clock::time_point deadline = after(timeout);
        while (readSome(deadline)) {}
        int status = 0;
        rusage use{};
        pid_t got = 0;
        while ((got = wait4(pid_, &status, WNOHANG, &use)) == 0 && Clock::now() < deadline) usleep(2000);
        if (got == 0) {
            e.timedOut = true;
            kill(pid_, SIGKILL);
            wait4(pid_, &status, 0, &use);
        }
        reaped_ = true;
        e.status = WIFEXITED(status) && !e.timedOut ? WEXITSTATUS(status) : -1;
        e.peakMiB = double(use.ru_maxrss) / 1024.0;
        return e;
    }
    // Asks it to quit (SDL turns SIGTERM into a quit event) and waits up to `timeout` seconds.
    Ended stop(double timeout) {
        if (running()) kill(pid_, SIGTERM);
        return finish(timeout);
    }

private:
    static Clock::time_point after(double seconds) {
        return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }
    // The arrival time of the line ending at output offset `nl`.
    size_t lineIndex(size_t nl) const {
        return size_t(std::lower_bound(lineEnds_.begin(), lineEnds_.end(), nl) - lineEnds_.begin());
    }
    // Waits until the deadline for output and reads what came; false once the output has ended.
    bool readSome(Clock::time_point deadline) {
        if (fd_ < 0) return false;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, int(std::clamp<long long>(left, 0, 1000))) <= 0) return true;
        char buf[8192];
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            close(fd_);
            fd_ = -1;
            return false;
        }
        if (n > 0) {
            const double at = secondsSinceStart();
            for (ssize_t i = 0; i < n; ++i)
                if (buf[i] == '\n') {
                    lineEnds_.push_back(output_.size() + size_t(i));
                    lineAt_.push_back(at);
                }
            output_.append(buf, size_t(n));
        }
        return true;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    bool reaped_ = false;
    Clock::time_point started_;
    std::string output_;
    std::vector<size_t> lineEnds_;  // offsets of the '\n's
    std::vector<double> lineAt_;    // when each came
};

// The last lines of a program's output, to show why it failed.
inline std::string tail(const std::string& text, size_t lines = 12) {
    size_t at = text.size();
    for (size_t n = 0; n <= lines && at > 0; ++n) {
        const size_t nl = text.rfind('\n', at - 1);
        at = nl == std::string::npos ? 0 : nl;
    }
    return text.substr(at);
}

// A frame from the file `vantor-run --frame-times FILE` writes: a header line, then "start_ms
// work_ms presented" for each frame (older builds wrote no third column: every frame presented).
struct FrameTime {
    double startMs = 0.0, workMs = 0.0;
    bool presented = true;
};
inline std::vector<FrameTime> readFrameTimes(const std::string& file) {
    std::vector<FrameTime> out;
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        FrameTime t;
        int presented = 1;
        if (!(fields >> t.startMs >> t.workMs)) break;
        if (fields >> presented) t.presented = presented != 0;
        out.push_back(t);
    }
    return out;
}

// The value at fraction q (0.5: the median) of the sorted values; 0 for none.
inline double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(q * double(v.size())));
    return v[i];
}
inline double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// The renderers the window benchmarks compare: SDL's OpenGL one (llvmpipe under Xvfb) and its
// software one. The software one is given SDL_FRAMEBUFFER_ACCELERATION=0: without it SDL shows the
// software renderer's pictures through an OpenGL texture, and a bare window presenting at 60 Hz then
// costs some 60% of a core on llvmpipe instead of 2%.
struct Renderer {
    const char* name;
    const char* driver;                   // SDL_RENDER_DRIVER
    const char* framebufferAcceleration;  // SDL_FRAMEBUFFER_ACCELERATION, or null to leave it as it is
};
inline constexpr Renderer kRenderers[] = {{"opengl", "opengl", nullptr}, {"software", "software", "0"}};

// The environment of a program under test: the renderer, no sound device, its caches in `cache` (an
// empty folder for a first launch), and no shader cache from elsewhere.
inline Env windowEnv(const Renderer& renderer, const std::string& cache) {
    const char* audio = std::getenv("SDL_AUDIODRIVER");
    Env env = {{"SDL_RENDER_DRIVER", renderer.driver},
               {"SDL_AUDIODRIVER", audio ? audio : "dummy"},
               {"XDG_CACHE_HOME", cache},
               {"MESA_SHADER_CACHE_DIR", std::nullopt},
               {"MESA_GLSL_CACHE_DIR", std::nullopt}};
    if (renderer.framebufferAcceleration)
        env.emplace_back("SDL_FRAMEBUFFER_ACCELERATION", renderer.framebufferAcceleration);
    return env;
}

// A benchmark that cannot measure says why and makes the program's exit status 1.
inline bool& anyFailed() {
    static bool failed = false;
    return failed;
}
inline void fail(benchmark::State& state, const std::string& why) {
    anyFailed() = true;
    state.SkipWithError(why.c_str());
}

// main() of a window benchmark: without a display it stops at once, with status 1.
inline int runWindowBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    if (!haveDisplay()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return anyFailed() ? 1 : 0;
}

}  // namespace bench
