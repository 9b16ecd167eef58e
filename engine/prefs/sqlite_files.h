#pragma once
// A look at an SQLite database's place before SQLite opens it: SQLite would open a FIFO or a device
// at the database or at one of the files it keeps beside it, and wait on it for ever.
#include <string>

namespace engine {

// Why the database at dbPath or one of SQLite's files beside it ("-wal", "-shm", "-journal") is
// something other than a regular file (a FIFO, a device, a folder): "PATH is not a regular file";
// "" when each is a regular file or absent.
std::string sqliteFilesNotRegular(const std::string& dbPath);

}  // namespace engine
