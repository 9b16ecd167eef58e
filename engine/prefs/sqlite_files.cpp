/*
 * Checks the database path and its three companion files with stat, which follows links, and names
 * the first that is not regular.
 */
#include "engine/prefs/sqlite_files.h"

#include <sys/stat.h>

namespace engine {

std::string sqliteFilesNotRegular(const std::string& dbPath) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string p = dbPath + suffix;
        struct stat st;
        if (::stat(p.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return p + " is not a regular file";
    }
    return "";
}

}  // namespace engine
