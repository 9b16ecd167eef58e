#include "engine/core/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writePlain(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// System calls that fail one chosen step with a chosen errno; everything else is the real call.
struct Fault {
    engine::WriteStep step = engine::WriteStep::None;
    int error = 0;
} fault;
int writes = 0;

int faultyOpen(const char* path, int flags, mode_t mode) {
    const bool folder = (flags & O_DIRECTORY) != 0;
    if (fault.step == engine::WriteStep::Open && (flags & O_CREAT)) return errno = fault.error, -1;
    if (fault.step == engine::WriteStep::SyncFolder && folder) return errno = fault.error, -1;
    return ::open(path, flags, mode);
}
ssize_t faultyWrite(int fd, const void* data, size_t size) {
    // The first write goes half-way, the next fails: a write that stops part of the way through.
    if (fault.step == engine::WriteStep::Write && writes++ > 0) return errno = fault.error, -1;
    return ::write(fd, data, fault.step == engine::WriteStep::Write ? size / 2 : size);
}
int faultyFsync(int fd) {
    if (fault.step == engine::WriteStep::Sync) return errno = fault.error, -1;
    return ::fsync(fd);
}
int faultyClose(int fd) {
    ::close(fd);
    if (fault.step == engine::WriteStep::Close) return errno = fault.error, -1;
    return 0;
}
int faultyRename(const char* from, const char* to) {
    if (fault.step == engine::WriteStep::Rename) return errno = fault.error, -1;
    return ::rename(from, to);
}
ssize_t faultyRead(int fd, void* data, size_t size) {
    if (fault.step == engine::WriteStep::Write) return errno = fault.error, -1;  // reads: any fault fails them
    return ::read(fd, data, size);
}
const engine::FileSystemCalls kFaulty{faultyOpen,   faultyWrite, faultyRead, faultyFsync, faultyClose,
                                      faultyRename, ::unlink,    ::mkdir,    ::fstat};

class FileIo : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vr-file-io-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        file = dir / "data.bin";
    }
    void TearDown() override {
        engine::setFileSystemCalls(nullptr);
        fault = {};
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir, file;
};

TEST_F(FileIo, ReplacesTheFileAndLeavesNothingBeside) {
    ASSERT_TRUE(engine::replaceFileDurably(file, std::string_view("first")));
    EXPECT_EQ(readAll(file), "first");
    const auto r = engine::replaceFileDurably(file, std::string_view("second, longer"));
    EXPECT_TRUE(r.ok()) << r.reason();
    EXPECT_EQ(readAll(file), "second, longer");
    EXPECT_FALSE(fs::exists(dir / "data.bin.tmp"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);

    // A link at the target is replaced by the file, and what it pointed at stays as it was.
    writePlain(dir / "elsewhere", "keep me");
    fs::remove(file);
    fs::create_symlink(dir / "elsewhere", file);
    ASSERT_TRUE(engine::replaceFileDurably(file, std::string_view("new")));
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(readAll(file), "new");
    EXPECT_EQ(readAll(dir / "elsewhere"), "keep me");

    // A link planted under the temporary name leads nowhere either.
    fs::create_symlink(dir / "elsewhere", dir / "data.bin.tmp");
    ASSERT_TRUE(engine::replaceFileDurably(file, std::string_view("newer")));
    EXPECT_EQ(readAll(dir / "elsewhere"), "keep me");
    EXPECT_EQ(readAll(file), "newer");
}

TEST_F(FileIo, MissingFoldersAreCreatedOnlyWhenAsked) {
    const fs::path deep = dir / "a" / "b" / "c.xml";
    const auto refused = engine::replaceFileDurably(deep, std::string_view("x"));
    EXPECT_EQ(refused.failedStep, engine::WriteStep::Open);
    EXPECT_EQ(refused.error, ENOENT);
    EXPECT_EQ(refused.reason(), "open: No such file or directory");
    EXPECT_TRUE(engine::replaceFileDurably(deep, std::string_view("x"), {.createFolders = true}));
    EXPECT_EQ(readAll(deep), "x");

    writePlain(dir / "plain", "");
    const auto blocked =
        engine::replaceFileDurably(dir / "plain" / "x", std::string_view("x"), {.createFolders = true});
    EXPECT_EQ(blocked.failedStep, engine::WriteStep::CreateFolder);
    EXPECT_EQ(blocked.error, ENOTDIR);
}

TEST_F(FileIo, AFolderUnderTheTemporaryNameIsMovedAside) {
    fs::create_directories(dir / "data.bin.tmp" / "inside");
    fs::create_directories(dir / "data.bin.tmp.bad");  // an earlier one is never replaced
    const auto r = engine::replaceFileDurably(file, std::string_view("saved"));
    EXPECT_TRUE(r.ok()) << r.reason();
    EXPECT_EQ(readAll(file), "saved");
    EXPECT_EQ(r.movedAside, (dir / "data.bin.tmp.bad-1").string());
    EXPECT_TRUE(fs::exists(dir / "data.bin.tmp.bad-1" / "inside"));
}

// Every step failed with each of the errors a full, broken or read-only device gives: the old file
// stays byte for byte (until the rename; after it, the new one is in place but not known to be
// durable, and the failure is still reported), no temporary file is left, the step and errno come back.
TEST_F(FileIo, AFailedStepLeavesTheOldFileAndSaysWhich) {
    using S = engine::WriteStep;
    const std::string old(3000, 'o');
    const std::string next(5000, 'n');
    for (S step : {S::Open, S::Write, S::Sync, S::Close, S::Rename, S::SyncFolder}) {
        for (int error : {ENOSPC, EIO, EROFS}) {
            SCOPED_TRACE(std::string(engine::toString(step)) + " " + std::to_string(error));
            engine::setFileSystemCalls(nullptr);
            ASSERT_TRUE(engine::replaceFileDurably(file, old));
            fault = {step, error};
            writes = 0;
            engine::setFileSystemCalls(&kFaulty);
            const auto r = engine::replaceFileDurably(file, next, {.keepWatch = true});
            EXPECT_EQ(r.failedStep, step);
            EXPECT_EQ(r.error, error);
            EXPECT_FALSE(r.watch.valid());
            EXPECT_EQ(readAll(file), step == S::SyncFolder ? next : old);
            EXPECT_FALSE(fs::exists(dir / "data.bin.tmp"));
        }
    }
}

TEST_F(FileIo, TheWatchSeesTheFileThatWasWritten) {
    auto r = engine::replaceFileDurably(file, std::string_view("abc"), {.keepWatch = true});
    ASSERT_TRUE(r.watch.valid());
    struct stat watched, there;
    ASSERT_EQ(::fstat(r.watch.get(), &watched), 0);
    ASSERT_EQ(::stat(file.c_str(), &there), 0);
    EXPECT_EQ(watched.st_ino, there.st_ino);
    EXPECT_EQ(watched.st_size, 3);
}

TEST_F(FileIo, TheReaderTakesOnlyRegularFilesWithinTheLimit) {
    using F = engine::ReadFailure;
    writePlain(file, "0123456789");
    writePlain(dir / "empty", "");
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // nobody writes: a blocking open would hang
    fs::create_symlink(file, dir / "link");

    struct Case {
        fs::path path;
        std::size_t limit;
        bool followLinks;
        F failure;
        std::string bytes;
    };
    const Case cases[] = {
        {file, 10, true, F::None, "0123456789"},
        {file, 9, true, F::TooLarge, ""},
        {dir / "empty", 10, true, F::None, ""},
        {dir / "missing", 10, true, F::Open, ""},
        {dir / "folder", 10, true, F::NotRegular, ""},
        {dir / "fifo", 10, true, F::NotRegular, ""},
        {"/dev/zero", 10, true, F::NotRegular, ""},
        {dir / "link", 10, true, F::None, "0123456789"},
        {dir / "link", 10, false, F::NotRegular, ""},
        {"/proc/self/status", 1 << 20, true, F::None, "?"},  // size 0 to fstat, yet it has text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        const auto r = engine::readRegularFile(c.path, c.limit, {.followLinks = c.followLinks});
        EXPECT_EQ(r.failure, c.failure) << r.reason(c.limit);
        if (c.bytes == "?")
            EXPECT_NE(r.bytes.find("Pid:"), std::string::npos);
        else
            EXPECT_EQ(r.bytes, c.bytes);
    }
    EXPECT_EQ(engine::readRegularFile(dir / "missing", 1).reason(1), "No such file or directory");
    EXPECT_EQ(engine::readRegularFile(file, 9).reason(9), "larger than 9 bytes");

    fault = {engine::WriteStep::Write, EIO};
    engine::setFileSystemCalls(&kFaulty);
    const auto failed = engine::readRegularFile(file, 100);
    EXPECT_EQ(failed.failure, F::Read);
    EXPECT_EQ(failed.reason(100), "Input/output error");
    EXPECT_TRUE(failed.bytes.empty());
}

TEST(FilePaths, ParentFolder) {
    EXPECT_EQ(engine::parentFolder("/a/b/c"), "/a/b");
    EXPECT_EQ(engine::parentFolder("/a//b/"), "/a");
    EXPECT_EQ(engine::parentFolder("/c"), "/");
    EXPECT_EQ(engine::parentFolder("c"), ".");
    EXPECT_EQ(engine::parentFolder("a/c"), "a");
}

}  // namespace
