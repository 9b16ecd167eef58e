/*
 * Runs the durable file replacement, the bounded reader, the parent-folder helper and the settings
 * reader against real files. The fixture gives each test its own temporary folder with one target
 * path in it, and the plain helpers go around the engine, so that its results are checked by
 * independent reads. Failures that a healthy disk does not give are injected through a scoped
 * fault object naming a write step and an errno; the fault lasts as long as that object lives.
 * Each result is then compared with what is really left in the folder.
 */
#include "engine/core/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "engine/core/settings_file.h"
#include "tests/support/file_faults.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so this alone does not tell a missing
// file from an empty one.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream closes when the function returns, so the text can be read back at once.
void writePlain(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

class FileIo : public ::testing::Test {
protected:
    // Must stay the first member: dir is taken from it and file from dir, and members are
    // initialized in the order they are declared.
    test_support::TempFolder folder{"vr-file-io"};
    fs::path dir = folder.path(), file = dir / "data.bin";
};

TEST_F(FileIo, ReplacesTheFileAndLeavesNothingBeside) {
    ASSERT_TRUE(engine::replaceFileDurably(file, std::string_view("first")));
    EXPECT_EQ(readAll(file), "first");
    const auto r = engine::replaceFileDurably(file, std::string_view("second, longer"));
    EXPECT_TRUE(r.ok()) << r.reason();
    EXPECT_EQ(readAll(file), "second, longer");
    EXPECT_FALSE(fs::exists(dir / "data.bin.tmp"));
    // Counting the entries also catches a leftover under a name nobody thought of; the one entry
    // is data.bin itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);

    // A link at the target is replaced by the file, and what it pointed at stays as it was.
    writePlain(dir / "elsewhere", "keep me");
    // create_symlink fails if the name is taken, so the file from the first part has to go first.
    fs::remove(file);
    fs::create_symlink(dir / "elsewhere", file);
    ASSERT_TRUE(engine::replaceFileDurably(file, std::string_view("new")));
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(readAll(file), "new");
    EXPECT_EQ(readAll(dir / "elsewhere"), "keep me");

    // A link planted under the temporary name leads nowhere either.
    fs::create_symlink(dir / "elsewhere", dir / "data.bin.tmp");
    // If the temporary file were opened through the link, "newer" would land in elsewhere, which
    // the next check rules out.
    ASSERT_TRUE(engine::replaceFileDurably(file, std::string_view("newer")));
    EXPECT_EQ(readAll(dir / "elsewhere"), "keep me");
    EXPECT_EQ(readAll(file), "newer");
}

// Without createFolders the missing parent shows up as a failed open with ENOENT; with it, both
// levels "a" and "a/b" are made on the way.
TEST_F(FileIo, MissingFoldersAreCreatedOnlyWhenAsked) {
    const fs::path deep = dir / "a" / "b" / "c.xml";
    const auto refused = engine::replaceFileDurably(deep, std::string_view("x"));
    EXPECT_EQ(refused.failedStep, engine::WriteStep::Open);
    EXPECT_EQ(refused.error, ENOENT);
    EXPECT_EQ(refused.reason(), "open: No such file or directory");
    EXPECT_TRUE(engine::replaceFileDurably(deep, std::string_view("x"), {.createFolders = true}));
    EXPECT_EQ(readAll(deep), "x");

    // A regular file stands where a parent folder is needed, so no folder can be made there and
    // the failure is reported for that earlier step, not for the open.
    writePlain(dir / "plain", "");
    const auto blocked =
        engine::replaceFileDurably(dir / "plain" / "x", std::string_view("x"), {.createFolders = true});
    EXPECT_EQ(blocked.failedStep, engine::WriteStep::CreateFolder);
    EXPECT_EQ(blocked.error, ENOTDIR);
}

// A folder cannot be opened as the temporary file, so it is renamed out of the way. With ".bad"
// already taken, the next free name is ".bad-1", and the result tells the caller where the folder
// went.
TEST_F(FileIo, AFolderUnderTheTemporaryNameIsMovedAside) {
    fs::create_directories(dir / "data.bin.tmp" / "inside");
    fs::create_directories(dir / "data.bin.tmp.bad");  // an earlier one is never replaced
    const auto r = engine::replaceFileDurably(file, std::string_view("saved"));
    EXPECT_TRUE(r.ok()) << r.reason();
    EXPECT_EQ(readAll(file), "saved");
    EXPECT_EQ(r.movedAside, (dir / "data.bin.tmp.bad-1").string());
    // The folder is moved whole, with its contents, not emptied or deleted.
    EXPECT_TRUE(fs::exists(dir / "data.bin.tmp.bad-1" / "inside"));
}

// Every step failed with each of the errors a full, broken or read-only device gives: the old file
// stays byte for byte (until the rename; after it, the new one is in place but not known to be
// durable, and the failure is still reported), no temporary file is left, the step and errno come back.
TEST_F(FileIo, AFailedStepLeavesTheOldFileAndSaysWhich) {
    using S = engine::WriteStep;
    // The two texts differ in both letter and length, so a partly overwritten, cut or mixed file
    // would equal neither.
    const std::string old(3000, 'o');
    const std::string next(5000, 'n');
    for (S step : {S::Open, S::Write, S::Sync, S::Close, S::Rename, S::SyncFolder}) {
        for (int error : {ENOSPC, EIO, EROFS}) {
            SCOPED_TRACE(std::string(engine::toString(step)) + " " + std::to_string(error));
            // Puts the old content back for each of the 18 combinations. It has to succeed, which
            // it can because the faults of the previous round ended with their scope.
            ASSERT_TRUE(engine::replaceFileDurably(file, old));
            test_support::FileFaults faults(step, error);
            const auto r = engine::replaceFileDurably(file, next, {.keepWatch = true});
            EXPECT_EQ(r.failedStep, step);
            EXPECT_EQ(r.error, error);
            // A watch was asked for, but a failed write hands none out, even when the rename had
            // already happened.
            EXPECT_FALSE(r.watch.valid());
            // Syncing the folder is the one step here that comes after the rename, so only its
            // failure finds the new content in place.
            EXPECT_EQ(readAll(file), step == S::SyncFolder ? next : old);
            EXPECT_FALSE(fs::exists(dir / "data.bin.tmp"));
        }
    }
}

// Without sync nothing is synced (a failing fsync or folder open goes unnoticed), yet the write is
// still whole: a failure before the rename leaves the old file and no temporary one.
TEST_F(FileIo, AnUnsyncedWriteSkipsEverySyncButStaysAtomic) {
    using S = engine::WriteStep;
    const fs::path deep = dir / "cache" / "pic.bmp";
    for (S step : {S::Sync, S::SyncFolder}) {
        SCOPED_TRACE(std::string(engine::toString(step)));
        // Each round starts without the folder, so creating it is also tried while the sync fault
        // is active.
        fs::remove_all(dir / "cache");
        test_support::FileFaults faults(step, EIO);
        const auto r =
            engine::replaceFileDurably(deep, std::string_view("picture"), {.createFolders = true, .sync = false});
        EXPECT_TRUE(r.ok()) << r.reason();
        EXPECT_EQ(readAll(deep), "picture");
        // The same fault does stop a write with default options, which proves that it was active
        // while the unsynced write passed.
        EXPECT_EQ(engine::replaceFileDurably(deep, std::string_view("durable")).failedStep, step);
    }
    ASSERT_TRUE(engine::replaceFileDurably(file, std::string_view("old")));
    // Turning sync off drops only the syncs: a failed write is still reported and still cleans up
    // its temporary file.
    test_support::FileFaults faults(S::Write, ENOSPC);
    EXPECT_EQ(engine::replaceFileDurably(file, std::string_view("new"), {.sync = false}).failedStep, S::Write);
    EXPECT_EQ(readAll(file), "old");
    EXPECT_FALSE(fs::exists(dir / "data.bin.tmp"));
}

// Equal inode numbers show that the kept descriptor belongs to the very file now at the target
// path, not to one that was replaced. The size of 3 is the length of "abc".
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

    // One row of the table: what to read and how, then the failure and bytes expected. A refused
    // file gives no bytes at all, not a shortened piece.
    struct Case {
        fs::path path;
        std::size_t limit;
        bool followLinks;
        F failure;
        std::string bytes;
    };
    // The limit is inclusive: the ten-byte file passes with 10 and is refused with 9. A link
    // counts as the file it points to only while followLinks is on.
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
        // "?" marks content that differs from run to run; there only a known field name is looked
        // for.
        if (c.bytes == "?")
            EXPECT_NE(r.bytes.find("Pid:"), std::string::npos);
        else
            EXPECT_EQ(r.bytes, c.bytes);
    }
    // reason() takes the limit because the message for a file that is too large quotes it; a
    // failed open gives the system's text for the errno.
    EXPECT_EQ(engine::readRegularFile(dir / "missing", 1).reason(1), "No such file or directory");
    EXPECT_EQ(engine::readRegularFile(file, 9).reason(9), "larger than 9 bytes");

    // The Write fault reaches reads as well: the open succeeds, the read then fails with EIO, and
    // no partial bytes come back.
    test_support::FileFaults faults(engine::WriteStep::Write, EIO);
    const auto failed = engine::readRegularFile(file, 100);
    EXPECT_EQ(failed.failure, F::Read);
    EXPECT_EQ(failed.reason(100), "Input/output error");
    EXPECT_TRUE(failed.bytes.empty());
}

// Repeated and trailing slashes do not count as parts, so "/a//b/" has the last part "b" and the
// parent "/a". The root is its own end point, and a bare name gives "." instead of an empty path.
TEST(FilePaths, ParentFolder) {
    EXPECT_EQ(engine::parentFolder("/a/b/c"), "/a/b");
    EXPECT_EQ(engine::parentFolder("/a//b/"), "/a");
    EXPECT_EQ(engine::parentFolder("/c"), "/");
    EXPECT_EQ(engine::parentFolder("c"), ".");
    EXPECT_EQ(engine::parentFolder("a/c"), "a");
}

}  // namespace

namespace {

// The settings files go through the bounded reader: nothing in their place can hold up the start.
TEST_F(FileIo, SettingsFilesThatAreNotFilesAreRefusedWithALine) {
    writePlain(file, std::string(100, '#'));
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    engine::LogCapture cap;
    // The last argument is the limit in words, used only for the log line. 100 bytes at a limit of
    // 100 still pass.
    EXPECT_EQ(engine::readSettingsFile(file, "game settings", 100, "100 bytes"), std::string(100, '#'));
    // A fifo, a folder and a missing file all give the same line and an empty result, so the
    // caller falls back in one way for all three.
    for (const fs::path& p : {dir / "fifo", dir / "folder", dir / "missing"}) {
        EXPECT_FALSE(engine::readSettingsFile(p, "game settings", 100, "100 bytes"));
        EXPECT_TRUE(cap.hasError("Cannot read the game settings " + p.string() + "; the built-in settings are used."));
    }
    EXPECT_FALSE(engine::readSettingsFile(file, "game settings", 99, "99 bytes"));
    EXPECT_TRUE(cap.hasError("The game settings " + file.string() +
                             " are larger than 99 bytes; the built-in settings are used."));
}

}  // namespace
