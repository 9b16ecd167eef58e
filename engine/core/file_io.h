#pragma once
// Files the game owns, written so that a kill or a power cut leaves either the old bytes or the new
// ones, and read so that nothing planted in a file's place (a FIFO, a device, a folder, a huge file)
// can hang or swamp the reader.
//
// replaceFileDurably: a temporary file beside the target ("NAME.tmp", opened O_EXCL|O_NOFOLLOW so
// it is always our own), every write checked, fsync, close, rename over the target, fsync of the
// folder. Until the rename the old file is untouched; on any failure before it the temporary file
// is removed. A link at the target is replaced, never followed. Without WriteOptions::sync the
// replacement stays whole-or-nothing but may be lost to a power cut (for caches, which can be redone).
//
// readRegularFile: opened non-blocking (a FIFO never blocks the open), checked to be a regular file,
// read whole up to a size limit.
//
// Both go through a table of system calls that tests can replace to fail any step.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// An owned file descriptor, closed when it goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& o) noexcept : fd_(o.release()) {}
    FileDescriptor& operator=(FileDescriptor&& o) noexcept;
    ~FileDescriptor() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes the descriptor; false when close() reported an error (errno says which). Never retried:
    // the descriptor is gone either way.
    bool reset();

private:
    int fd_ = -1;
};

// The steps of a durable write, in order; the failing one is reported.
enum class WriteStep { None, CreateFolder, ClearTemp, Open, Write, Sync, Close, Rename, SyncFolder };
std::string_view toString(WriteStep step);

struct WriteOptions {
    bool createFolders = false;  // create missing parent folders (each created folder's parent is synced)
    mode_t mode = 0666;          // before the umask
    bool keepWatch = false;      // hand back a path-only descriptor of the new file (see WriteResult::watch)
    bool sync = true;            // false: no fsync of the file or its folders (still atomic, not durable)
};

struct WriteResult {
    WriteStep failedStep = WriteStep::None;
    int error = 0;  // errno of the failing step
    // When the temporary name was taken by something that could not be removed (a folder), it was
    // moved to this name first; the caller should say so.
    std::string movedAside;
    // With WriteOptions::keepWatch, an O_PATH descriptor of the file now at the target: nothing can be
    // read or written through it, but fstat() tells whether the file was changed, moved or removed.
    FileDescriptor watch;

    bool ok() const { return failedStep == WriteStep::None; }
    explicit operator bool() const { return ok(); }
    // "STEP: errno text", e.g. "rename: No space left on device"; "" on success.
    std::string reason() const;
};

WriteResult replaceFileDurably(const std::string& path, std::span<const std::uint8_t> bytes,
                               const WriteOptions& options = {});
WriteResult replaceFileDurably(const std::string& path, std::string_view bytes, const WriteOptions& options = {});

// Why a read failed.
enum class ReadFailure { None, Open, NotRegular, TooLarge, Read };

struct ReadOptions {
    bool followLinks = true;  // false: a link at the path is refused (O_NOFOLLOW)
};

struct FileReadResult {
    std::string bytes;  // the whole file when ok()
    ReadFailure failure = ReadFailure::None;
    int error = 0;  // errno for Open and Read

    bool ok() const { return failure == ReadFailure::None; }
    explicit operator bool() const { return ok(); }
    // A short English reason: "No such file or directory", "not a regular file", "larger than N bytes".
    std::string reason(std::size_t maxBytes) const;
};

FileReadResult readRegularFile(const std::string& path, std::size_t maxBytes, const ReadOptions& options = {});

// Moves whatever is at path to "PATH.bad" (".bad-1", ".bad-2" ... when taken; an earlier one is
// never replaced) and syncs the folder. Answers the new name, or "" with errno set.
std::string moveAside(const std::string& path, int maxNames = 1000);

// The folder part of a path ("." for a bare name, "/" for a file at the root).
std::string parentFolder(const std::string& path);

// The system calls the functions above make. Tests install their own to fail any step; every
// member must be set.
struct FileSystemCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* data, size_t size);
    ssize_t (*read)(int fd, void* data, size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
    int (*mkdir)(const char* path, mode_t mode);
    int (*fstat)(int fd, struct stat* st);
};
const FileSystemCalls& systemFileCalls();  // the real ones
// Installs calls (nullptr: the real ones again). Not thread-safe: for tests, before any file work.
void setFileSystemCalls(const FileSystemCalls* calls);

}  // namespace engine
