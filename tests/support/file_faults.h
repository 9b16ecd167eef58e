#pragma once
// File system calls that fail one chosen step of a durable write with a chosen errno, for the
// engine's file_io; every other call is the real one. A failed write step first writes half of what
// it was given (a write that stops part of the way through), then fails.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "engine/core/file_io.h"

namespace test_support {

class FileFaults {
public:
    // Installs the faulty calls for this scope.
    FileFaults(engine::WriteStep step, int error) {
        state() = {step, error, 0};
        engine::setFileSystemCalls(&kCalls);
    }
    ~FileFaults() {
        engine::setFileSystemCalls(nullptr);
        state() = {};
    }
    FileFaults(const FileFaults&) = delete;
    FileFaults& operator=(const FileFaults&) = delete;

private:
    struct State {
        engine::WriteStep step = engine::WriteStep::None;
        int error = 0;
        int writes = 0;
    };
    static State& state() {
        static State s;
        return s;
    }
    static bool failing(engine::WriteStep step) { return state().step == step; }
    static int fail() {
        errno = state().error;
        return -1;
    }

    static int open(const char* path, int flags, mode_t mode) {
        if (failing(engine::WriteStep::Open) && (flags & O_CREAT)) return fail();
        if (failing(engine::WriteStep::SyncFolder) && (flags & O_DIRECTORY)) return fail();
        return ::open(path, flags, mode);
    }
    static ssize_t write(int fd, const void* data, size_t size) {
        if (!failing(engine::WriteStep::Write)) return ::write(fd, data, size);
        if (state().writes++ > 0) return fail();
        return ::write(fd, data, size / 2);
    }
    static ssize_t read(int fd, void* data, size_t size) {
        if (failing(engine::WriteStep::Write)) return fail();  // reads fail along with writes
        return ::read(fd, data, size);
    }
    static int fsync(int fd) { return failing(engine::WriteStep::Sync) ? fail() : ::fsync(fd); }
    static int close(int fd) {
        ::close(fd);
        return failing(engine::WriteStep::Close) ? fail() : 0;
    }
    static int rename(const char* from, const char* to) {
        return failing(engine::WriteStep::Rename) ? fail() : ::rename(from, to);
    }

    static constexpr engine::FileSystemCalls kCalls{open,   write,    read,    fsync,  close,
                                                    rename, ::unlink, ::mkdir, ::fstat};
};

}  // namespace test_support
