/*
 * Checks a store of int and string preferences that answers reads from memory while a writer
 * carries the changes to an SQLite file. The file tests share one pattern: change values through
 * one PrefStore, end it by closing, saving or killing its process, then open another on the same
 * path to see what reached the disk. Work that needs a sudden exit, a file size limit or another
 * user runs in a forked child, so the test process keeps its own state. When a file cannot be
 * used, the tests expect a store that still works in memory, a precise error in the log and a file
 * whose bytes have not changed.
 */
#include "engine/prefs/pref_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

#include "engine/core/log.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::PrefStore;
using Entries = std::vector<std::pair<std::string, std::string>>;

// name followed by n ("k" + std::to_string(n) trips a false -Wrestrict in g++ 12)
std::string numbered(std::string name, int n) {
    // The name was taken by value, so appending here leaves the caller's string alone.
    name += std::to_string(n);
    return name;
}

std::string readBytes(const fs::path& p) {
    // A file that cannot be opened reads as an empty string, not as an error, so a
    // before-and-after comparison means something only if the first read gave bytes.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// bytes are there for whoever opens the file next.
void writeBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::vector<std::string> errorLines(const LogCapture& cap) {
    std::vector<std::string> out;
    for (const auto& l : cap.lines())
        if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
}

std::vector<std::string> listDir(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // A directory iterator promises no order; sorting makes the list comparable. Journals left
    // beside a store would show up in it.
    std::sort(names.begin(), names.end());
    return names;
}

// Runs fn in a forked child and returns what it returned (a list of what went wrong, empty when
// all went well), or a note of how the child died.
std::string inChild(const std::function<std::string()>& fn) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string report = fn();
        // _exit skips the destructors and exit handlers inherited from the test process, which
        // must run only in the parent. Exit code 2 marks a report that could not be sent.
        if (write(fds[1], report.data(), report.size()) < 0) _exit(2);
        _exit(0);
    }
    // Without this the parent would hold a write end itself and the read loop would never see the
    // end of the pipe.
    close(fds[1]);
    std::string report;
    char buf[256];
    // The pipe is drained before waitpid: a child with a report larger than the pipe's buffer
    // would block in write and never exit if the parent waited first.
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) report.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // The raw wait status is printed, so exit code 2 shows as 512 and a death by signal 9 as 9. An
    // fn that calls _exit(0) itself sends nothing and counts as success.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " child died (status " + std::to_string(status) + ")";
    return report;
}

class PrefStoreTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed. The iterator enters a folder only when it advances,
    // after the loop body has given that folder its permissions back; errors go to ec so that a
    // missing folder does not throw.
    void TearDown() override {  // the folder can go only once every folder in it is writable again
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(dir, ec))
            if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }

    // The order of these members matters: dir is initialised from folder, and path from dir.
    test_support::TempFolder folder{"vr-prefs"};
    fs::path dir = folder.path();
    std::string path = (dir / "prefs.sqlite3").string();
};

// The same rules hold for a store in memory and one on a file.
class PrefStoreKinds : public PrefStoreTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PrefStoreKinds, ReadsWritesReplacesAndDeletes) {
    PrefStore store;
    // Without open() the store lives in memory, which is the false half of the parameter.
    if (GetParam()) {
        ASSERT_TRUE(store.open(path));
    }
    EXPECT_EQ(store.persistent(), GetParam());

    EXPECT_EQ(store.getInt("Vantor Run"), 0);
    EXPECT_EQ(store.getInt("Vantor Run", 7), 7);
    EXPECT_EQ(store.getString("LastAdTime"), "");
    EXPECT_EQ(store.getString("LastAdTime", "never"), "never");
    EXPECT_FALSE(store.hasKey("Vantor Run"));

    store.setInt("Vantor Run", 12);
    store.setString("LastAdTime", "2026-12-22T10:00:00");
    EXPECT_EQ(store.getInt("Vantor Run"), 12);
    EXPECT_EQ(store.getString("LastAdTime"), "2026-12-22T10:00:00");

    // A key holds one kind: the other kind replaces it, and reading the old kind gives the default.
    store.setString("Vantor Run", "twelve");
    EXPECT_TRUE(store.hasKey("Vantor Run"));
    // An int cannot be read from a string entry, so the caller's default comes back although
    // hasKey is true.
    EXPECT_EQ(store.getInt("Vantor Run", -1), -1);
    EXPECT_EQ(store.getString("Vantor Run"), "twelve");
    store.setInt("Vantor Run", 13);
    EXPECT_EQ(store.getInt("Vantor Run"), 13);
    EXPECT_EQ(store.getString("Vantor Run", "none"), "none");

    store.setInt("IsSoundOn", 1);
    // Entries are sorted by key and show an int as decimal text, so the list alone does not tell 1
    // from "1".
    EXPECT_EQ(store.entries(),
              (Entries{{"IsSoundOn", "1"}, {"LastAdTime", "2026-12-22T10:00:00"}, {"Vantor Run", "13"}}));

    store.deleteKey("Vantor Run");
    // Deleting a key that was never set does nothing.
    store.deleteKey("never set");
    EXPECT_FALSE(store.hasKey("Vantor Run"));
    EXPECT_EQ(store.getInt("Vantor Run"), 0);
    EXPECT_TRUE(store.hasKey("IsSoundOn"));

    store.deleteAll();
    EXPECT_TRUE(store.entries().empty());
    store.setInt("IsMusicOn", 1);
    EXPECT_EQ(store.getInt("IsMusicOn"), 1);
}

INSTANTIATE_TEST_SUITE_P(MemoryAndFile, PrefStoreKinds, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST_F(PrefStoreTest, ValuesSurviveReopen) {
    // Quotes and SQL inside a key: it comes back unchanged only if it is handled as data and never
    // as part of a statement.
    const std::string awkwardKey = "it's \"odd\"'); DROP TABLE prefs; --";
    // The length is given because the constructor would otherwise stop at the NUL and keep just
    // "a".
    const std::string nulString("a\0b", 3);
    {
        PrefStore store(path);
        ASSERT_TRUE(store.persistent());
        store.setInt("Vantor Run", 5);
        store.setInt("Vantor Run", 41);  // the last write wins
        store.setInt("min", INT_MIN);
        store.setInt("max", INT_MAX);
        store.setString("empty", "");
        store.setString("text", "Ünïcödé ✓");
        store.setString(awkwardKey, nulString);
        store.setString("kind", "was a string");
        store.setInt("kind", 3);
        store.setInt("gone", 1);
        store.deleteKey("gone");
    }
    // Keys sort by their bytes, so the capital V comes before all the lower-case keys and "it's"
    // falls between "empty" and "kind".
    const Entries expected{{"Vantor Run", "41"},  {"empty", ""},          {awkwardKey, nulString}, {"kind", "3"},
                           {"max", "2147483647"}, {"min", "-2147483648"}, {"text", "Ünïcödé ✓"}};
    {
        PrefStore store(path);
        EXPECT_EQ(store.entries(), expected);
        EXPECT_EQ(store.getString("empty", "x"), "");  // stored as an empty text, not as missing
        EXPECT_EQ(store.getInt("kind"), 3);

        // Everything set after a delete-all is kept, everything before it is gone.
        store.setInt("before", 1);
        // The order of queued changes must hold: were the delete carried out last, "after" would
        // be lost as well.
        store.deleteAll();
        store.setInt("after", 2);
    }
    PrefStore store(path);
    EXPECT_EQ(store.entries(), (Entries{{"after", "2"}}));
}

// The first store leaves one key to delete and one to replace, so the killed child has an insert,
// a replacement and a delete to get to disk.
TEST_F(PrefStoreTest, ValueWrittenSurvivesKillHalfASecondLater) {
    {
        PrefStore store(path);
        store.setInt("gone", 1);
        store.setInt("IsMusicOn", 1);
    }
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Opened after the fork, so the store and its writer belong wholly to the process that
        // gets killed.
        PrefStore store(path);
        store.setInt("Vantor Run", 99);
        store.setString("LastAdTime", "2026-12-22T10:00:00");
        store.deleteKey("gone");
        store.setInt("IsMusicOn", 0);
        char c = 1;
        // The byte tells the parent that all four changes have been made, so the half second is
        // counted from the last of them.
        if (write(ready[1], &c, 1) != 1) _exit(2);
        // Never returns, so the store's destructor cannot run and write what the writer had not.
        for (;;) pause();
    }
    // With the parent's write end closed, a child that dies early makes the read return 0 and the
    // test fail; otherwise it would hang.
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // SIGKILL takes the process's memory but not what the kernel has already accepted, so this
    // tests that the writes were made in time, not that they would survive a power cut.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    PrefStore store(path);
    EXPECT_EQ(store.entries(),
              (Entries{{"IsMusicOn", "0"}, {"LastAdTime", "2026-12-22T10:00:00"}, {"Vantor Run", "99"}}));
}

TEST_F(PrefStoreTest, SaveWritesEverythingBeforeItReturns) {
    // The child leaves without closing the store, straight after save().
    EXPECT_EQ(inChild([&] {
                  PrefStore store(path);
                  // 50 numbered keys, LastAdTime and IsSpined make the 52 entries counted below.
                  // The second save() shows that a change made after one save is covered by the
                  // next.
                  for (int i = 0; i < 50; ++i) store.setInt(numbered("k", i), i);
                  store.setString("LastAdTime", "2026-12-22T10:00:00");
                  store.save();
                  store.setInt("IsSpined", 1);
                  store.save();
                  // Leaves before inChild can send a report, so the pipe is empty and the result
                  // "" means success. The return after it only gives the lambda its string result.
                  _exit(0);
                  return std::string();
              }),
              "");
    PrefStore store(path);
    EXPECT_EQ(store.getInt("k49"), 49);
    EXPECT_EQ(store.getString("LastAdTime"), "2026-12-22T10:00:00");
    EXPECT_EQ(store.getInt("IsSpined"), 1);
    EXPECT_EQ(store.entries().size(), 52u);
}

// A save the caller does not wait for: once done, everything changed before it (held changes
// too) is in the file, also for a process that then leaves without closing the store. A saving
// outlives its store and is done once the store is closed; a store in memory has nothing to do.
TEST_F(PrefStoreTest, ASaveInTheBackgroundCoversEveryEarlierChange) {
    EXPECT_TRUE(PrefStore().saveInBackground().done());
    EXPECT_EQ(inChild([&] {
                  PrefStore store(path);
                  store.setString("WheelOwedPrizes", "700@100");
                  // From here changes are held back, so IsSpined reaches the file only if the
                  // background save hands it over too.
                  store.holdChanges(true);
                  store.setInt("IsSpined", 1);
                  const PrefStore::Saving saving = store.saveInBackground();
                  saving.wait();
                  if (!saving.done()) return std::string("not done after its wait");
                  _exit(0);
                  return std::string();
              }),
              "");
    // Declared outside the block so that it outlives the store it comes from.
    PrefStore::Saving left;
    {
        PrefStore store(path);
        EXPECT_EQ(store.getString("WheelOwedPrizes"), "700@100");
        EXPECT_EQ(store.getInt("IsSpined"), 1);
        store.setInt("IsSpined", 0);
        left = store.saveInBackground();
    }
    EXPECT_TRUE(left.done());
    EXPECT_EQ(PrefStore(path).getInt("IsSpined"), 0);
}

// Held changes never reach the writer until they are handed over: a process that ends without
// closing the store (a kill) loses only the changes held since; save() and the store's end write them.
TEST_F(PrefStoreTest, HeldChangesWaitForTheirHandOverAndTheEndWritesThem) {
    EXPECT_EQ(inChild([&] {
                  PrefStore store(path);
                  store.setInt("a", 1);
                  // "a" is queued before the hold and changed again during it; the reopened store
                  // must show the later value, "two".
                  store.holdChanges(true);
                  store.setInt("b", 2);
                  store.setString("a", "two");
                  if (!store.changesHeld()) return std::string("nothing held");
                  store.save();
                  store.setInt("c", 3);
                  store.flush();
                  store.save();
                  store.setInt("lost", 4);
                  // The hold stays on through save() and flush(): "lost" is held again without
                  // another holdChanges(true), and the exit then drops it.
                  if (!store.changesHeld()) return std::string("the last change is not held");
                  _exit(0);
                  return std::string();
              }),
              "");
    {
        PrefStore store(path);
        EXPECT_EQ(store.entries(), (Entries{{"a", "two"}, {"b", "2"}, {"c", "3"}}));
        store.holdChanges(true);
        // Held changes keep their order too: the delete clears a, b and c, "d" is set and removed
        // again, and "e" alone is left when the store closes.
        store.deleteAll();
        store.setInt("d", 5);
        store.deleteKey("d");
        store.setInt("e", 6);
    }
    EXPECT_EQ(PrefStore(path).entries(), (Entries{{"e", "6"}}));
}

// A full disk (here a file size limit): the failed changes stay queued and reach the file later.
TEST_F(PrefStoreTest, FailedWriteIsKeptAndWrittenLater) {
    const std::string big(1 << 20, 'b');
    EXPECT_EQ(inChild([&] {
                  std::string bad;
                  LogCapture cap;
                  PrefStore store(path);
                  store.setInt("Vantor Run", 1);
                  // Makes sure the write-ahead log exists and has a size, which becomes the limit
                  // below.
                  store.save();
                  // By default this signal kills a process that passes its file size limit;
                  // ignored, the write fails with an error the store can handle.
                  signal(SIGXFSZ, SIG_IGN);
                  rlimit lim{};
                  getrlimit(RLIMIT_FSIZE, &lim);
                  // The limit is the log's present size, so it cannot grow by a single byte. The
                  // hard limit is kept, because an ordinary user could not raise it again
                  // afterwards.
                  const rlimit full{static_cast<rlim_t>(fs::file_size(path + "-wal")), lim.rlim_max};
                  setrlimit(RLIMIT_FSIZE, &full);
                  store.setString("big", big);
                  store.setInt("Vantor Run", 2);
                  store.save();
                  if (store.writerStats().failures == 0) bad += " no failure;";
                  // A failed write must not undo the values in memory, and save() has to return
                  // even though nothing could be stored.
                  if (store.getString("big") != big || store.getInt("Vantor Run") != 2) bad += " memory lost;";
                  setrlimit(RLIMIT_FSIZE, &lim);
                  store.setInt("IsSoundOn", 1);
                  store.save();
                  store.close();
                  const auto errors = errorLines(cap);
                  // One error is expected however many tries failed. rfind with position 0 matches
                  // only at the start of the text, so the reason in the brackets is left open.
                  if (errors.size() != 1 ||
                      errors[0].rfind("Could not write the preference store \"" + path + "\" (", 0) != 0)
                      for (const auto& e : errors) bad += " log: " + e;
                  if (!cap.has("The preference store \"" + path + "\" is written again.")) bad += " no recovery line;";
                  return bad;
              }),
              "");
    PrefStore store(path);
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of 1 MiB.
    EXPECT_TRUE(store.getString("big") == big) << "the 1 MiB value is lost";
    EXPECT_EQ(store.getInt("Vantor Run"), 2);
    EXPECT_EQ(store.getInt("IsSoundOn"), 1);
}

TEST_F(PrefStoreTest, WriterBatchesABurstAndCheckpointsWhenIdle) {
    PrefStore store(path);
    for (int i = 0; i < 2000; ++i) store.setInt("Vantor Run", i);
    store.save();
    // A transaction per write would be 2000 commits.
    EXPECT_LE(store.writerStats().commits, 20);
    // Polls for at most 250 * 20 ms = 5 seconds and stops at the first checkpoint.
    for (int i = 0; i < 250 && store.writerStats().checkpoints == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(store.writerStats().checkpoints, 1);
    EXPECT_EQ(store.writerStats().failures, 0);
}

// A file that is not a store of ours is never changed: the session runs in memory.
TEST_F(PrefStoreTest, UnusableFileIsLeftAsItIsAndTheStoreWorksInMemory) {
    auto makeDb = [&](const char* sql) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    // A fixed seed gives the same noise in every run.
    std::mt19937 rng(7);
    std::string noise(4096, '\0');
    for (char& ch : noise) ch = static_cast<char>(rng());

    // What to put at the store's path, and the reason the log must then give in brackets.
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string reason;
    };
    // "header only" begins with SQLite's 16-byte signature, its closing NUL included, and goes on
    // with noise, so checking the signature alone would not be enough to turn it down.
    const Case cases[] = {
        {"random bytes", [&] { writeBytes(path, noise); }, "file is not a database"},
        {"text", [&] { writeBytes(path, "best=12\n"); }, "file is not a database"},
        {"header only", [&] { writeBytes(path, std::string("SQLite format 3\0", 16) + noise); },
         "file is not a database"},
        {"other table",
         [&] { makeDb("CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('ann', 3);"); },
         "it holds other tables"},
        {"other prefs columns", [&] { makeDb("CREATE TABLE prefs(key TEXT PRIMARY KEY, value BLOB);"); },
         "its prefs table has other columns"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so files left by the one before cannot affect the
        // listing at the end.
        fs::remove_all(dir);
        fs::create_directory(dir);
        c.make();
        const std::string before = readBytes(path);
        // Guards the comparison below: had make() produced nothing, two empty reads would pass as
        // an unchanged file.
        ASSERT_FALSE(before.empty());
        {
            LogCapture cap;
            PrefStore store(path);
            EXPECT_FALSE(store.persistent());
            store.setInt("Vantor Run", 3);
            store.save();
            EXPECT_EQ(store.getInt("Vantor Run"), 3);
            store.close();
            EXPECT_EQ(errorLines(cap),
                      std::vector<std::string>{"Could not open the preference store \"" + path + "\" (" + c.reason +
                                               "); the file is left as it is and preferences are "
                                               "kept in memory for this session."});
        }
        EXPECT_EQ(readBytes(path), before);
        // No journal may be left beside the foreign file either.
        EXPECT_EQ(listDir(dir), std::vector<std::string>{"prefs.sqlite3"});
    }
}

// SQLite would wait on a FIFO for ever: anything but a regular file at the store's path or at one of
// its journal's paths is refused before SQLite sees it.
TEST_F(PrefStoreTest, AFifoOrFolderInPlaceOfTheStoreIsRefusedAtOnce) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        for (bool fifo : {true, false}) {
            // The bad entry sits at the store's own path or at a journal's. The error names the
            // store and, in brackets, this entry.
            const std::string at = path + suffix;
            SCOPED_TRACE(at + (fifo ? " fifo" : " folder"));
            fs::remove_all(dir);
            fs::create_directory(dir);
            if (fifo)
                ASSERT_EQ(mkfifo(at.c_str(), 0600), 0);
            else
                fs::create_directory(at);
            LogCapture cap;
            PrefStore store(path);
            EXPECT_FALSE(store.persistent());
            store.setInt("Vantor Run", 3);
            EXPECT_EQ(store.getInt("Vantor Run"), 3);
            EXPECT_EQ(errorLines(cap),
                      std::vector<std::string>{"Could not open the preference store \"" + path + "\" (" + at +
                                               " is not a regular file); the file is left as it is and preferences "
                                               "are kept in memory for this session."});
            // Only the planted entry is there: with a bad journal path, the database file itself
            // is not created.
            EXPECT_EQ(listDir(dir), std::vector<std::string>{fs::path(at).filename().string()});
        }
    }
}

// Changes queued while another program holds the store locked are tried again at the end for a
// bounded time; given up, the keys that were not stored are named.
TEST_F(PrefStoreTest, ChangesLockedOutAtTheEndAreRetriedThenNamed) {
    { PrefStore(path).setInt("IsSoundOn", 1); }
    auto lockStore = [&] {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // No waiting in this helper connection: if it cannot get the lock at once, the check below
        // fails.
        sqlite3_busy_timeout(db, 0);
        EXPECT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        return db;
    };

    // Held to the end and beyond: given up, named.
    {
        LogCapture cap;
        // Lives outside the inner block so that the lock outlasts the store and its last tries.
        sqlite3* holder = nullptr;
        {
            PrefStore store(path);
            holder = lockStore();
            store.setInt("Vantor Run", 19667);
            store.setString("name", "ann");
        }
        const auto errors = errorLines(cap);
        ASSERT_FALSE(errors.empty());
        // Only the last line is compared, since failed tries before it may have logged their own
        // error.
        EXPECT_EQ(errors.back(), "The preference store \"" + path +
                                     "\" could not be written before the end; not stored: \"Vantor Run\", \"name\".");
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        // 0 is the default for a missing key, so the value given up really is not in the file.
        EXPECT_EQ(PrefStore(path).getInt("Vantor Run"), 0);
    }

    // Released once the first try failed: the retry at the end stores it.
    {
        LogCapture cap;
        sqlite3* holder = nullptr;
        {
            PrefStore store(path);
            holder = lockStore();
            store.setInt("Vantor Run", 842);
            while (store.writerStats().failures == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::thread release([&] {
                sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_close(holder);
            });
            // Joined before the store's block ends, so the lock is gone by the time the store
            // closes.
            release.join();
        }
        // The first failure may be logged, but no key may be reported as given up.
        for (const auto& e : errorLines(cap)) EXPECT_EQ(e.find("not stored"), std::string::npos) << e;
        EXPECT_EQ(PrefStore(path).getInt("Vantor Run"), 842);
    }
}

TEST_F(PrefStoreTest, DamagedStoreIsLeftAsItIs) {
    {
        PrefStore store(path);
        // 2000 values of 200 characters are 400,000 bytes, well over the size asserted below, so
        // half the file still holds many pages.
        for (int i = 0; i < 2000; ++i) store.setString(numbered("key", i), std::string(200, 'x'));
    }
    // Cut the file in half: the pages of the table are gone.
    std::string bytes = readBytes(path);
    ASSERT_GT(bytes.size(), 100000u);
    bytes.resize(bytes.size() / 2);
    writeBytes(path, bytes);

    LogCapture cap;
    {
        PrefStore store(path);
        EXPECT_FALSE(store.persistent());
        store.setInt("Vantor Run", 3);
        EXPECT_EQ(store.getInt("Vantor Run"), 3);
    }
    const auto errors = errorLines(cap);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Could not open the preference store \"" + path + "\" (", 0), 0u) << errors[0];
    // Neither the change made in memory nor closing the store may touch the damaged file.
    EXPECT_EQ(readBytes(path), bytes);
}

TEST_F(PrefStoreTest, RowsOfUnknownKindAreSkippedAndKept) {
    {
        PrefStore store(path);
        store.setInt("IsSoundOn", 1);
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // One row has kind 7, the other an integer of 2 to the 40th, far above INT_MAX. They are put
    // in directly because PrefStore's setters cannot make such rows.
    sqlite3_exec(db,
                 "INSERT INTO prefs VALUES('future', 7, NULL, 'x'); INSERT INTO prefs VALUES('huge', 0, "
                 "1099511627776, "
                 "NULL);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);

    LogCapture cap;
    {
        PrefStore store(path);
        EXPECT_TRUE(store.persistent());
        EXPECT_EQ(store.entries(), (Entries{{"IsSoundOn", "1"}}));
        store.setInt("IsMusicOn", 1);
    }
    EXPECT_EQ(errorLines(cap),
              std::vector<std::string>{"The preference store \"" + path +
                                       "\" holds 2 entries it cannot read; they are left as they are."});
    db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    // IsSoundOn, the two unreadable rows and IsMusicOn: writing a new key has not removed what
    // could not be read.
    EXPECT_EQ(sqlite3_column_int(s, 0), 4);
    // The statement must be finalized first, as sqlite3_close refuses a connection that still has
    // one open.
    sqlite3_finalize(s);
    sqlite3_close(db);
}

TEST_F(PrefStoreTest, PathThatCannotBeCreatedRunsInMemory) {
    writeBytes(dir / "file", "not a folder");
    // A folder that does not exist, a plain file used as a folder, and a folder where the store
    // file should be.
    const std::string paths[] = {(dir / "missing" / "prefs.sqlite3").string(),
                                 (dir / "file" / "prefs.sqlite3").string(), dir.string()};
    for (const auto& p : paths) {
        SCOPED_TRACE(p);
        LogCapture cap;
        {
            PrefStore store(p);
            EXPECT_FALSE(store.persistent());
            store.setString("LastAdTime", "2026-12-22T10:00:00");
            EXPECT_EQ(store.getString("LastAdTime"), "2026-12-22T10:00:00");
            store.save();
        }
        const auto errors = errorLines(cap);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("Could not open the preference store \"" + p + "\" (", 0), 0u) << errors[0];
    }
    // The missing folder has not been created along the way.
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"file"});
    EXPECT_EQ(readBytes(dir / "file"), "not a folder");
}

// A folder the game may not write to (permissions hold for root too: the child drops them).
TEST_F(PrefStoreTest, UnwritableFolderKeepsTheStoredValuesReadable) {
    const fs::path ro = dir / "ro";
    fs::create_directory(ro);
    const std::string roPath = (ro / "prefs.sqlite3").string();
    {
        PrefStore store(roPath);
        store.setInt("Vantor Run", 12);
        store.setString("LastAdTime", "2026-12-22T10:00:00");
    }
    const std::string before = readBytes(roPath);
    // The child may run as another user, who must be able to pass through dir to reach ro.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);

    struct Case {
        const char* name;
        fs::perms filePerms;
    };
    // With 0666 the file itself could be written, but SQLite also has to create its journal files
    // beside it, which the folder's 0555 forbids; both cases must therefore end the same way.
    for (const Case& c : {Case{"file read-only", fs::perms(0644)}, Case{"file writable", fs::perms(0666)}}) {
        SCOPED_TRACE(c.name);
        fs::permissions(ro, fs::perms(0755));
        fs::permissions(roPath, c.filePerms);
        fs::permissions(ro, fs::perms(0555));
        EXPECT_EQ(
            inChild([&] {
                // Root ignores permission bits, so it has to become an ordinary user. The group
                // goes first: after setuid the process would no longer have the right to change
                // it.
                if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return std::string("setuid");
                std::string bad;
                LogCapture cap;
                {
                    PrefStore store(roPath);
                    // Unlike a damaged file, this one is readable: its values are loaded, and only
                    // later changes stay in memory.
                    if (store.persistent()) bad += " persistent;";
                    if (store.getInt("Vantor Run") != 12) bad += " best not loaded;";
                    if (store.getString("LastAdTime") != "2026-12-22T10:00:00") bad += " time not loaded;";
                    store.setInt("Vantor Run", 13);
                    if (store.getInt("Vantor Run") != 13) bad += " set lost;";
                    store.save();
                    PrefStore fresh((ro / "new.sqlite3").string());
                    if (fresh.persistent()) bad += " new file persistent;";
                }
                // Both stores are closed by now, so closing may not add an error of its own.
                const auto errors = errorLines(cap);
                const std::string head = "Could not write the preference store \"" + roPath + "\" (";
                const std::string tail = "its values are loaded and changes are kept in memory for this session.";
                // The first error is checked by its start and its end, leaving SQLite's reason
                // between them open. The size test comes before compare, because the subtraction
                // would wrap around for a shorter line.
                if (errors.size() != 2 || errors[0].rfind(head, 0) != 0 || errors[0].size() < tail.size() ||
                    errors[0].compare(errors[0].size() - tail.size(), tail.size(), tail) != 0 ||
                    errors[1].rfind("Could not open the preference store \"" + (ro / "new.sqlite3").string(), 0) != 0)
                    for (const auto& e : errors) bad += " log: " + e;
                return bad;
            }),
            "");
        EXPECT_EQ(readBytes(roPath), before);
        EXPECT_EQ(listDir(ro), std::vector<std::string>{"prefs.sqlite3"});
    }
}

}  // namespace
