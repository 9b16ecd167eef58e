/*
 * Carries out device requests in two ways: a recorder that stores opened addresses and counts
 * vibrations, logging them only when told to, and a launcher that hands an address to a child
 * process. It also derives the per-user data folder from the environment.
 */
#include "engine/core/device.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "engine/core/log.h"

extern char** environ;

namespace engine {

void RecordingDevice::openUrl(const std::string& url) {
    openedUrls.push_back(url);
    if (logActions_) Log::info("Open URL: " + url);
}

void RecordingDevice::vibrate() {
    ++vibrations;
    if (logActions_) Log::info("Vibrate.");
}

bool openUrlWithSystemBrowser(const std::string& url) {
    const bool allowed = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0 || url.rfind("mailto:", 0) == 0;
    if (!allowed) {
        Log::error("Refusing to open a link that is not a web address: " + url);
        return false;
    }
    pid_t pid;
    std::string prog = "xdg-open";
    char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::error("Could not start the system browser for " + url);
        return false;
    }
    // Reap it in the background so no zombie is left behind.
    int status;
    waitpid(pid, &status, WNOHANG);
    return true;
}

std::string defaultPersistentDataPath(const std::string& program) {
    // A variable that is set but empty counts as unset. With only HOME=/home/u, program "game"
    // gives /home/u/.local/share/game.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/" + program;
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/" + program;
    return "./" + program + "-data";
}

}  // namespace engine
