/*
 * Replaces files by writing a temporary neighbour and renaming it over the target, and reads
 * regular files up to a size limit. Most system calls go through the table that calls points to,
 * shared by the whole process. The helpers report failure by a false or empty result with the
 * reason in errno, so callers must copy errno before the next system call can change it. The two
 * main functions turn that into a result naming the step or kind of failure.
 */
#include "engine/core/file_io.h"

#include <stdio.h>  // renameat2
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace engine {

namespace {

// The system's open() is variadic, so its address does not fit the three-argument pointer in the
// table; this wrapper does.
int realOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

const FileSystemCalls kSystemCalls{realOpen, ::write, ::read, ::fsync, ::close, ::rename, ::unlink, ::mkdir, ::fstat};
const FileSystemCalls* calls = &kSystemCalls;

std::string errnoText(int e) { return std::generic_category().message(e); }

// A signal can interrupt the sync before it finishes; that is no disk error, so it is simply asked
// again.
int fsyncRetrying(int fd) {
    int r;
    do r = calls->fsync(fd);
    while (r != 0 && errno == EINTR);
    return r;
}

// The descriptor is released before the call, so the FileDescriptor's destructor cannot close the
// same number a second time, even when close reports an error.
bool closeChecked(FileDescriptor& fd) {
    if (!fd.valid()) return true;
    return calls->close(fd.release()) == 0;
}

// A write may accept fewer bytes than offered. With 10 bytes of which 4 are taken, the span
// shrinks to the last 6 and the loop offers those next.
bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = calls->write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {  // no progress and no reason: a full device is the only way a file refuses bytes
            errno = ENOSPC;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

bool syncFolder(const std::string& folder) {
    FileDescriptor dir(calls->open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (!dir.valid()) return false;
    const bool synced = fsyncRetrying(dir.get()) == 0;
    // Closing the folder may overwrite errno, so the sync's error is kept and put back when the
    // sync was what failed.
    const int e = errno;
    const bool closed = closeChecked(dir);
    if (!synced) errno = e;
    return synced && closed;
}

// Creates every missing folder above path; with sync, each new folder's parent is synced so it
// survives a cut.
bool createFolders(const std::string& folder, mode_t mode, bool sync) {
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    if (errno != ENOENT) return false;
    const std::string parent = parentFolder(folder);
    // Recursion makes the outermost missing folder first: for "a/b/c" with only "a" present, "a/b"
    // is made before "a/b/c". "/" and "." are their own parents, which ends the climb.
    if (parent != folder && !createFolders(parent, mode, sync)) return false;
    // EEXIST is accepted because the folder may have appeared since the stat above.
    if (calls->mkdir(folder.c_str(), mode) != 0 && errno != EEXIST) return false;
    return !sync || syncFolder(parent);
}

// Turns a partly filled result into a failure. What was moved aside stays reported, but the watch
// is closed, so a failed result never carries a descriptor.
WriteResult failed(WriteStep step, int error, WriteResult r = {}) {
    r.failedStep = step;
    r.error = error;
    r.watch.reset();
    return r;
}

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& o) noexcept {
    // Without this check, assigning an object to itself would close the descriptor it is meant to
    // keep.
    if (this != &o) {
        reset();
        fd_ = o.release();
    }
    return *this;
}

bool FileDescriptor::reset() {
    if (fd_ < 0) return true;
    const int r = ::close(fd_);
    fd_ = -1;
    return r == 0;
}

std::string_view toString(WriteStep step) {
    switch (step) {
        case WriteStep::None:
            return "none";
        case WriteStep::CreateFolder:
            return "create folder";
        case WriteStep::ClearTemp:
            return "clear temporary name";
        case WriteStep::Open:
            return "open";
        case WriteStep::Write:
            return "write";
        case WriteStep::Sync:
            return "fsync";
        case WriteStep::Close:
            return "close";
        case WriteStep::Rename:
            return "rename";
        case WriteStep::SyncFolder:
            return "folder fsync";
    }
    return "?";
}

std::string WriteResult::reason() const {
    if (ok()) return "";
    return std::string(toString(failedStep)) + ": " + errnoText(error);
}

// Trailing and doubled slashes are dropped: "a//b/" becomes "a//b", is cut at the last slash to
// "a/", and ends as "a".
std::string parentFolder(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const auto slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    std::string parent = p.substr(0, slash);
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    return parent;
}

std::string moveAside(const std::string& path, int maxNames) {
    for (int n = 0; n < maxNames; ++n) {
        const std::string aside = path + (n == 0 ? std::string(".bad") : ".bad-" + std::to_string(n));
        // With RENAME_NOREPLACE the kernel checks and renames in one step, failing with EEXIST
        // when the new name is taken.
        int r = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
        if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // The file system cannot refuse to replace in one step; a look first is enough, as
            // nothing else renames files in the game's folders.
            struct stat st;
            if (::lstat(aside.c_str(), &st) == 0) {
                // Gives the same error as a refused rename, so the test at the end of the loop
                // moves on to the next name.
                errno = EEXIST;
            } else {
                r = calls->rename(path.c_str(), aside.c_str());
            }
        }
        if (r == 0) {
            // The move has already succeeded here, so the folder sync is kept from changing the
            // errno the caller sees.
            const int saved = errno;
            syncFolder(parentFolder(path));
            errno = saved;
            return aside;
        }
        if (errno != EEXIST && errno != ENOTEMPTY) return "";
    }
    errno = EEXIST;
    return "";
}

WriteResult replaceFileDurably(const std::string& path, std::span<const std::uint8_t> bytes,
                               const WriteOptions& options) {
    WriteResult result;
    const std::string folder = parentFolder(path);
    if (options.createFolders && !createFolders(folder, 0777, options.sync))
        return failed(WriteStep::CreateFolder, errno);

    const std::string temp = path + ".tmp";
    // Whatever a killed write left under the temporary name (or a link planted there) goes first, so
    // the new file is always our own. Something that cannot be unlinked (a folder) is moved aside.
    if (calls->unlink(temp.c_str()) != 0 && errno != ENOENT) {
        // Keeps the unlink error, as lstat sets its own. If lstat finds nothing there, the name
        // has become free in the meantime and the write goes on.
        const int e = errno;
        struct stat st;
        if (::lstat(temp.c_str(), &st) == 0) {
            result.movedAside = moveAside(temp);
            if (result.movedAside.empty()) return failed(WriteStep::ClearTemp, errno);
        } else if (errno != ENOENT) {
            return failed(WriteStep::ClearTemp, e);
        }
    }

    FileDescriptor file(calls->open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, options.mode));
    if (!file.valid()) return failed(WriteStep::Open, errno, std::move(result));

    WriteStep step = WriteStep::None;
    int error = 0;
    // The first failing step is the one reported, and its errno is copied at once. The file is
    // closed in every case, but a close error counts only when nothing failed earlier.
    if (!writeAll(file.get(), bytes)) {
        step = WriteStep::Write, error = errno;
    } else if (options.sync && fsyncRetrying(file.get()) != 0) {
        step = WriteStep::Sync, error = errno;
    }
    if (!closeChecked(file) && step == WriteStep::None) step = WriteStep::Close, error = errno;
    // Opened before the rename, while the temporary name still leads to the file just written; the
    // descriptor follows that file to its new name. If this open fails, the watch is left invalid
    // and the write still succeeds.
    if (step == WriteStep::None && options.keepWatch)
        result.watch = FileDescriptor(calls->open(temp.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC, 0));
    if (step == WriteStep::None && calls->rename(temp.c_str(), path.c_str()) != 0)
        step = WriteStep::Rename, error = errno;
    if (step != WriteStep::None) {
        // The error was saved above, so this cleanup cannot disturb it.
        calls->unlink(temp.c_str());
        return failed(step, error, std::move(result));
    }
    // The new file is in place; the folder's sync makes the rename itself survive a power cut.
    if (options.sync && !syncFolder(folder)) return failed(WriteStep::SyncFolder, errno, std::move(result));
    return result;
}

WriteResult replaceFileDurably(const std::string& path, std::string_view bytes, const WriteOptions& options) {
    return replaceFileDurably(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                              options);
}

std::string FileReadResult::reason(std::size_t maxBytes) const {
    switch (failure) {
        case ReadFailure::None:
            return "";
        case ReadFailure::Open:
        case ReadFailure::Read:
            return errnoText(error);
        case ReadFailure::NotRegular:
            return "not a regular file";
        case ReadFailure::TooLarge:
            return "larger than " + std::to_string(maxBytes) + " bytes";
    }
    return "?";
}

FileReadResult readRegularFile(const std::string& path, std::size_t maxBytes, const ReadOptions& options) {
    FileReadResult r;
    // Non-blocking, so that opening a FIFO returns at once; regular files ignore the flag.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (options.followLinks ? 0 : O_NOFOLLOW);
    FileDescriptor file(calls->open(path.c_str(), flags, 0));
    if (!file.valid()) {
        r.failure = ReadFailure::Open, r.error = errno;
        // With O_NOFOLLOW, a link at the path makes open fail with ELOOP, which is reported as the
        // wrong kind of file.
        if (r.error == ELOOP && !options.followLinks) r.failure = ReadFailure::NotRegular;
        return r;
    }
    struct stat st;
    if (calls->fstat(file.get(), &st) != 0) {
        r.failure = ReadFailure::Read, r.error = errno;
        return r;
    }
    // The check is made on the open descriptor, not the path, so the file examined is the very one
    // read below.
    if (!S_ISREG(st.st_mode)) {
        r.failure = ReadFailure::NotRegular;
        return r;
    }
    // A file far larger than allowed is refused unread; st_size may be 0 for generated files, so the
    // limit is also held while reading.
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        r.failure = ReadFailure::TooLarge;
        return r;
    }
    const std::size_t cap = maxBytes + 1;  // one more, to see a file that grew
    // The spare 4096 bytes let a file of the stated size reach its end without growing the buffer.
    // With a limit of 10000 and a size of 100, the buffer starts at 4196, then grows to 8392 and
    // 10001 if more data keeps coming.
    r.bytes.resize(std::min<std::size_t>(cap, static_cast<std::size_t>(st.st_size) + 4096));
    std::size_t got = 0;
    for (;;) {
        if (got == r.bytes.size()) {
            // A buffer filled to the cap holds one byte more than allowed, which the check after
            // the loop reports as too large.
            if (r.bytes.size() >= cap) break;
            r.bytes.resize(std::min(cap, r.bytes.size() * 2));
        }
        const ssize_t n = calls->read(file.get(), r.bytes.data() + got, r.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.failure = ReadFailure::Read, r.error = errno;
            r.bytes.clear();
            return r;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Cuts off the unused, zero-filled tail of the buffer.
    r.bytes.resize(got);
    if (got > maxBytes) {
        r.failure = ReadFailure::TooLarge;
        r.bytes.clear();
    }
    return r;
}

// Only the pointer is kept, so the installed table must outlive its use.
void setFileSystemCalls(const FileSystemCalls* c) { calls = c ? c : &kSystemCalls; }

const FileSystemCalls& systemFileCalls() { return kSystemCalls; }

}  // namespace engine
