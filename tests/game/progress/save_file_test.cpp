#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/nrbf/nrbf.h"
#include "engine/prefs/pref_store.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/progress/GameData.h"
#include "tests/support/file_faults.h"
#include "tests/support/game_statics.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
namespace nrbf = engine::nrbf;
using Bytes = std::vector<std::uint8_t>;
using Flags = std::array<bool, 11>;
using Prices = std::array<std::int32_t, 10>;

namespace {

const char* kPathLine = "Persistance Data Path = ";
const char* kSaveFailed = "Exception is detected On Encription...";
const char* kLoadFailed = "Exception is detected On Decription...";
const char* kLibrary = "Assembly-Brikol, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr Prices kTable{0, 0, 0, 500, 650, 800, 920, 1000, 1200, 1500};

// The save file as its layout table gives it, built byte by byte; every row's offset is checked.
Bytes expectedFile(std::int32_t avatar, std::int32_t coins, const Flags& flags, const Prices& prices) {
    Bytes b;
    auto at = [&](std::size_t offset) { EXPECT_EQ(b.size(), offset); };
    auto u8 = [&](int v) { b.push_back(static_cast<std::uint8_t>(v)); };
    auto i32 = [&](std::int32_t v) {
        for (int k = 0; k < 4; ++k) u8(static_cast<int>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF));
    };
    auto text = [&](std::string_view s, int lengthByte) {
        EXPECT_EQ(static_cast<int>(s.size()), lengthByte);
        u8(lengthByte);
        b.insert(b.end(), s.begin(), s.end());
    };
    at(0), u8(0), i32(1), i32(-1), i32(1), i32(0);
    at(17), u8(12), i32(2);
    at(22), text(kLibrary, 70);
    at(93), u8(5), i32(1);
    at(98), text("GameData", 8);
    at(107), i32(4);
    at(111), text("playerAvatarIndex", 17);
    at(129), text("coins", 5);
    at(135), text("checkCharacterAlreadyUnloacked", 30);
    at(166), text("prizeOfPlayerAvatar", 19);
    at(186), u8(0), u8(0), u8(7), u8(7);
    at(190), u8(8), u8(8), u8(1), u8(8);
    at(194), i32(2);
    at(198), i32(avatar);
    at(202), i32(coins);
    at(206), u8(9), i32(3);
    at(211), u8(9), i32(4);
    at(216), u8(15), i32(3), i32(11), u8(1);
    at(226);
    for (bool f : flags) u8(f ? 1 : 0);
    at(237), u8(15), i32(4), i32(10), u8(8);
    at(247);
    for (auto p : prices) i32(p);
    at(287), u8(11);
    at(288);
    return b;
}

std::int32_t le32At(const Bytes& b, std::size_t offset) {
    return static_cast<std::int32_t>(b.at(offset) | b.at(offset + 1) << 8 | b.at(offset + 2) << 16 |
                                     static_cast<std::uint32_t>(b.at(offset + 3)) << 24);
}

Bytes readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& p, std::span<const std::uint8_t> bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

ino_t inodeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A record with every field away from a fresh record's value, derived from n.
GameData recordFrom(int n) {
    GameData r;
    r.savedSelectedPlayer(n % 10);
    r.Coins(n * 37 - 5);
    for (int i = 0; i < 11; ++i) r.MarkCharacterAsUnlocked(i, ((n >> (i % 8)) & 1) != 0 || i == 10);
    return r;
}

Flags flagsOf(const GameData& r) {
    Flags f{};
    for (int i = 0; i < 11; ++i) f[static_cast<std::size_t>(i)] = r.CheckIsCharacterAlreadyUnlocked(i);
    return f;
}
Prices pricesOf(const GameData& r) {
    Prices p{};
    for (int i = 0; i < 10; ++i) p[static_cast<std::size_t>(i)] = r.GetPlayeraAvaterIndexPrice(i);
    return p;
}

class SaveFile : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::resetGameStatics();
        DataEncriptionDecription::SetPersistentDataPath(dir.string());
        engine::Log::setSink(engine::Log::Sink::None);
    }
    void TearDown() override {
        engine::Log::setSink(engine::Log::Sink::StdErr);
        test_support::resetGameStatics();
        std::error_code ec;  // the folder can go only once it is writable again
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    }

    // A file holding a record with prices of its own.
    GameData writeOtherRecord(int n) {
        GameData r = recordFrom(n);
        Prices prices;
        for (std::size_t i = 0; i < 10; ++i) prices[i] = static_cast<std::int32_t>(n + 100 * i);
        writeFile(file, expectedFile(r.savedSelectedPlayer(), r.Coins(), flagsOf(r), prices));
        GameData::gameInfo.reset();
        DataEncriptionDecription().DataDecription();
        EXPECT_TRUE(GameData::gameInfo.has_value());
        return *GameData::gameInfo;
    }

    test_support::TempFolder folder{"vr-progress"};
    fs::path dir = folder.path(), file = dir / "DataInfo.dat", temp = dir / "DataInfo.dat.tmp";
    engine::LogCapture cap;
    DataEncriptionDecription saver;
};

TEST_F(SaveFile, FreshInstallCreatesTheFileOfTheTable) {
    GameData own;  // the first record constructed becomes current
    ASSERT_TRUE(GameData::gameInfo.has_value());
    EXPECT_EQ(*GameData::gameInfo, own);
    saver.DataSaveOrLoad(own);

    EXPECT_TRUE(cap.has(std::string(kPathLine) + dir.string() + "/DataInfo.dat"));
    Flags flags{};
    flags[0] = true;
    EXPECT_EQ(readFile(file), expectedFile(0, 0, flags, kTable));
    EXPECT_TRUE(own.CheckIsCharacterAlreadyUnlocked(0));
    EXPECT_EQ(*GameData::gameInfo, own);
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(cap.indexOf(kSaveFailed), -1);
}

TEST_F(SaveFile, EveryFieldSitsAtItsOffsetAndReadsBack) {
    GameData r = recordFrom(0x5A);
    r.savedSelectedPlayer(7);
    r.Coins(0x12345678);
    GameData::gameInfo.reset();
    saver.DataEncription(r);
    const Bytes b = readFile(file);
    ASSERT_EQ(b.size(), 288u);
    EXPECT_EQ(le32At(b, 198), 7);
    EXPECT_EQ(le32At(b, 202), 0x12345678);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(b[226 + i], r.CheckIsCharacterAlreadyUnlocked(i) ? 1 : 0) << i;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(le32At(b, 247 + 4 * i), kTable[i]) << i;
    EXPECT_EQ(b, expectedFile(7, 0x12345678, flagsOf(r), kTable));

    saver.DataDecription();
    ASSERT_TRUE(GameData::gameInfo.has_value());
    EXPECT_EQ(*GameData::gameInfo, r);
}

TEST_F(SaveFile, PricesTravelInTheFile) {
    const GameData loaded = writeOtherRecord(77);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(loaded.GetPlayeraAvaterIndexPrice(i), 77 + 100 * i);
    EXPECT_EQ(loaded.Coins(), 77 * 37 - 5);
    // Saved again, the file keeps them.
    saver.DataEncription(loaded);
    EXPECT_EQ(le32At(readFile(file), 247 + 4 * 9), 77 + 900);
}

TEST_F(SaveFile, StartWithAFileLoadsItAndLeavesItAlone) {
    const GameData inFile = writeOtherRecord(21);
    const Bytes before = readFile(file);
    GameData::gameInfo.reset();
    GameData own;
    saver.DataSaveOrLoad(own);
    EXPECT_TRUE(cap.has(std::string(kPathLine) + file.string()));
    EXPECT_EQ(*GameData::gameInfo, inFile);
    EXPECT_EQ(readFile(file), before);
    EXPECT_FALSE(own.CheckIsCharacterAlreadyUnlocked(0));  // the component's own record is not touched
}

TEST_F(SaveFile, AFailedLoadLogsAndKeepsTheCurrentRecord) {
    GameData valid = recordFrom(9);
    saver.DataEncription(valid);
    const Bytes good = readFile(file);
    nrbf::Writer w;
    const std::array<bool, 11> f{};
    const nrbf::MemberValue members[] = {
        {"playerAvatarIndex", std::int32_t{1}},
        {"coins", std::int32_t{2}},
        {"checkCharacterAlreadyUnloacked", std::span<const bool>(f)},
        {"prizeOfPlayerAvatar", std::span<const std::int32_t>(kTable)},
    };
    const Bytes otherRoot = [&] {
        auto s = w.writeObject(kLibrary, "GameDataV2", members);
        return Bytes(s.begin(), s.end());
    }();

    struct Case {
        std::string name;
        std::function<void()> prepare;
    };
    std::vector<Case> cases = {
        {"no file", [&] { fs::remove(file); }},
        {"empty file", [&] { writeFile(file, {}); }},
        {"root not GameData", [&] { writeFile(file, otherRoot); }},
        {"a folder at the path", [&] { fs::remove(file), fs::create_directory(file); }},
        {"far larger than a save",
         [&] {
             Bytes big = good;
             big.resize(4u << 20, 0);
             writeFile(file, big);
         }},
    };
    for (std::size_t n = 1; n < good.size(); ++n)
        cases.push_back({"truncated to " + std::to_string(n), [&, n] { writeFile(file, std::span(good).first(n)); }});

    GameData current = recordFrom(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove(file, ec);
        writeFile(file, good);
        c.prepare();
        GameData::gameInfo = current;
        engine::Log::clearCaptured();
        EXPECT_NO_THROW(saver.DataDecription());
        EXPECT_TRUE(cap.has(kLoadFailed, engine::LogLevel::Info));
        EXPECT_FALSE(cap.hasError(kLoadFailed));
        ASSERT_TRUE(GameData::gameInfo.has_value());
        EXPECT_EQ(*GameData::gameInfo, current);
        fs::remove_all(file, ec);
    }
}

// A flipped bit either fails the load, leaving the record, or gives a consistent record.
TEST_F(SaveFile, BitFlipsFailCleanlyOrLoad) {
    const GameData r = recordFrom(0x33);
    saver.DataEncription(r);
    const Bytes good = readFile(file);
    const GameData current = recordFrom(4);
    int failed = 0;
    for (std::size_t bit = 0; bit < good.size() * 8; ++bit) {
        Bytes b = good;
        b[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        writeFile(file, b);
        GameData::gameInfo = current;
        engine::Log::clearCaptured();
        saver.DataDecription();
        ASSERT_TRUE(GameData::gameInfo.has_value());
        if (cap.has(kLoadFailed)) {
            ++failed;
            EXPECT_EQ(*GameData::gameInfo, current) << bit;
        } else if (bit / 8 >= 198 && bit / 8 < 206) {
            EXPECT_NE(*GameData::gameInfo, r) << bit;  // a value flip reads as another value
        }
    }
    EXPECT_GT(failed, 0);
}

TEST_F(SaveFile, ShortArraysAreFilledFromAFreshRecordAndLongOnesCut) {
    auto writeWith = [&](std::vector<char> flags, std::vector<std::int32_t> prices) {
        std::unique_ptr<bool[]> f(new bool[flags.size() + 1]);
        for (std::size_t i = 0; i < flags.size(); ++i) f[i] = flags[i] != 0;
        const nrbf::MemberValue members[] = {
            {"playerAvatarIndex", std::int32_t{4}},
            {"coins", std::int32_t{999}},
            {"checkCharacterAlreadyUnloacked", std::span<const bool>(f.get(), flags.size())},
            {"prizeOfPlayerAvatar", std::span<const std::int32_t>(prices)},
        };
        nrbf::Writer w;
        writeFile(file, w.writeObject(kLibrary, "GameData", members));
        GameData::gameInfo.reset();
        saver.DataDecription();
        EXPECT_FALSE(cap.has(kLoadFailed));
        EXPECT_TRUE(GameData::gameInfo.has_value());
        return GameData::gameInfo.value_or(recordFrom(0));
    };

    const GameData shortOne = writeWith({1, 0, 1, 1, 1}, {1, 2, 3});
    EXPECT_EQ(shortOne.savedSelectedPlayer(), 4);
    EXPECT_EQ(shortOne.Coins(), 999);
    EXPECT_EQ(flagsOf(shortOne), (Flags{true, false, true, true, true, false, false, false, false, false, false}));
    EXPECT_EQ(pricesOf(shortOne), (Prices{1, 2, 3, 500, 650, 800, 920, 1000, 1200, 1500}));

    const GameData empty = writeWith({}, {});
    EXPECT_EQ(flagsOf(empty), Flags{});
    EXPECT_EQ(pricesOf(empty), kTable);

    std::vector<char> manyFlags(20, 1);
    std::vector<std::int32_t> manyPrices(15, 7);
    const GameData longOne = writeWith(manyFlags, manyPrices);
    Flags all;
    all.fill(true);
    EXPECT_EQ(flagsOf(longOne), all);
    Prices sevens;
    sevens.fill(7);
    EXPECT_EQ(pricesOf(longOne), sevens);
    saver.DataEncription(longOne);
    EXPECT_EQ(readFile(file), expectedFile(4, 999, all, sevens));
}

TEST_F(SaveFile, AFailedSaveLogsAnErrorAndLeavesTheOldFile) {
    const GameData old = recordFrom(5);
    const GameData next = recordFrom(6);
    struct Case {
        const char* name;
        std::function<void()> prepare;  // after the old file is written
        bool oldFileStays;
    };
    const fs::path notAFolder = dir / "plain";
    const std::vector<Case> cases = {
        {"folder missing", [&] { DataEncriptionDecription::SetPersistentDataPath((dir / "gone").string()); }, false},
        {"folder is a file",
         [&] {
             writeFile(notAFolder, Bytes{1});
             DataEncriptionDecription::SetPersistentDataPath(notAFolder.string());
         },
         false},
        {"no folder set", [&] { DataEncriptionDecription::SetPersistentDataPath(""); }, true},
        {"save file is a folder",
         [&] {
             fs::remove(file);
             fs::create_directories(file / "x");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataEncriptionDecription::SetPersistentDataPath(dir.string());
        std::error_code ec;
        fs::remove_all(file, ec);
        fs::remove_all(temp, ec);
        saver.DataEncription(old);
        const Bytes before = readFile(file);
        c.prepare();
        GameData::gameInfo = next;
        engine::Log::clearCaptured();
        EXPECT_NO_THROW(saver.DataEncription(next));
        EXPECT_TRUE(cap.hasError(kSaveFailed));
        EXPECT_EQ(*GameData::gameInfo, next);
        if (c.oldFileStays) {
            EXPECT_EQ(readFile(file), before);
        }
        if (fs::is_directory(file)) {
            EXPECT_TRUE(fs::exists(file / "x"));
        }
        if (!fs::is_directory(temp)) {
            EXPECT_FALSE(fs::exists(temp));
        }
        // The next save tries again and, with the fault gone, succeeds.
        DataEncriptionDecription::SetPersistentDataPath(dir.string());
        fs::remove_all(file, ec);
        fs::remove_all(temp, ec);
        engine::Log::clearCaptured();
        saver.DataEncription(next);
        EXPECT_FALSE(cap.hasError(kSaveFailed));
        EXPECT_EQ(readFile(file), expectedFile(next.savedSelectedPlayer(), next.Coins(), flagsOf(next), kTable));
    }
}

// Each step of the save failed as a full disk, a broken device or a read-only file system fails it:
// the old file stays byte for byte (after the rename, the folder's sync failing, the new one is in
// place), the purse in memory is what the game made it, and one error line and one line with the
// reason are logged however often the save is tried; the next save that can, writes.
TEST_F(SaveFile, EveryFailingStepKeepsTheOldFileAndSaysWhyOnce) {
    using S = engine::WriteStep;
    const GameData old = recordFrom(20);
    const GameData next = recordFrom(21);
    for (S step : {S::Open, S::Write, S::Sync, S::Close, S::Rename, S::SyncFolder}) {
        for (int error : {ENOSPC, EIO, EROFS}) {
            const std::string reason = std::string(engine::toString(step)) + ": " + std::strerror(error);
            SCOPED_TRACE(reason);
            saver.DataEncription(old);
            const Bytes before = readFile(file);
            GameData::gameInfo = next;
            engine::Log::clearCaptured();
            {
                test_support::FileFaults faults(step, error);
                for (int i = 0; i < 5; ++i) saver.DataEncription(next);  // tried again every few seconds
            }
            EXPECT_EQ(*GameData::gameInfo, next);
            const Bytes after = readFile(file);
            if (step == S::SyncFolder)
                EXPECT_EQ(le32At(after, 202), next.Coins());
            else
                EXPECT_EQ(after, before);
            EXPECT_FALSE(fs::exists(temp));
            ASSERT_EQ(cap.lines().size(), 2u);
            EXPECT_EQ(cap.lines()[0].text, kSaveFailed);
            EXPECT_EQ(cap.lines()[0].level, engine::LogLevel::Error);
            EXPECT_EQ(cap.lines()[1].text,
                      "The save file could not be written (" + reason + "); the game keeps trying.");

            saver.DataEncription(next);
            EXPECT_EQ(readFile(file), expectedFile(next.savedSelectedPlayer(), next.Coins(), flagsOf(next), kTable));
            EXPECT_EQ(cap.lines().size(), 2u);
        }
    }
}

// A save handed to the writer thread keeps the guarantees of one that waits: a failure leaves the old
// file whole, is logged and is what Flush answers. A caller that saves every frame does not hand the
// same failed bytes over again before the retry period; new bytes, and a save without a clock (a
// pause, the end), go at once.
TEST_F(SaveFile, ABackgroundSaveThatFailsKeepsTheOldFileAndWaitsBeforeTryingTheSameBytesAgain) {
    const GameData old = recordFrom(30), next = recordFrom(31), newer = recordFrom(32);
    const auto holds = [&](const GameData& r) {
        return readFile(file) == expectedFile(r.savedSelectedPlayer(), r.Coins(), flagsOf(r), kTable);
    };
    saver.DataEncription(old);
    {
        test_support::FileFaults faults(engine::WriteStep::Write, ENOSPC);
        saver.DataEncriptionInBackground(next, 10.0);
        EXPECT_FALSE(DataEncriptionDecription::Flush());
    }
    EXPECT_TRUE(holds(old));
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_TRUE(cap.hasError(kSaveFailed));
    // The device has room again, but the same bytes wait for their period.
    saver.DataEncriptionInBackground(next, 10.5);
    EXPECT_FALSE(DataEncriptionDecription::Flush());
    EXPECT_TRUE(holds(old));
    saver.DataEncriptionInBackground(next, 11.0);
    EXPECT_TRUE(DataEncriptionDecription::Flush());
    EXPECT_TRUE(holds(next));

    for (const bool newBytes : {false, true}) {
        SCOPED_TRACE(newBytes ? "new bytes" : "a save without a clock");
        {
            test_support::FileFaults faults(engine::WriteStep::Rename, EIO);
            saver.DataEncriptionInBackground(newBytes ? next : old, 20.0);
            EXPECT_FALSE(DataEncriptionDecription::Flush());
        }
        if (newBytes) {
            saver.DataEncriptionInBackground(newer, 20.1);
            EXPECT_TRUE(DataEncriptionDecription::Flush());
            EXPECT_TRUE(holds(newer));
        } else {
            EXPECT_TRUE(saver.DataEncription(old));
            EXPECT_TRUE(holds(old));
        }
    }
    // One error line and one reason for each distinct failure, however the saves were paced.
    EXPECT_EQ(cap.lines().size(), 6u);
}

// Fsyncs held until the test lets them go, with the temporary files opened counted: the writer
// thread is caught in the middle of a write.
struct SyncGate {
    static inline std::mutex m;
    static inline std::condition_variable cv;
    static inline bool reached = false, open = false;
    static inline int files = 0;

    static int fsync(int fd) {
        {
            std::unique_lock lock(m);
            reached = true;
            cv.notify_all();
            cv.wait(lock, [] { return open; });
        }
        return ::fsync(fd);
    }
    static int openFile(const char* path, int flags, mode_t mode) {
        if (flags & O_CREAT) {
            std::lock_guard lock(m);
            ++files;
        }
        return ::open(path, flags, mode);
    }
    static void let() {
        std::lock_guard lock(m);
        open = true;
        cv.notify_all();
    }
    static void waitUntilReached() {
        std::unique_lock lock(m);
        cv.wait(lock, [] { return reached; });
    }
};

// While a save is being written, newer ones wait, each replacing the one before: the latest bytes
// win, with one more write, and the frame thread never waits for any of it.
TEST_F(SaveFile, BackgroundSavesAskedForDuringAWriteLeaveOnlyTheLatestToWrite) {
    saver.DataEncription(recordFrom(50));
    const Bytes before = readFile(file);
    engine::FileSystemCalls calls = engine::systemFileCalls();
    calls.fsync = SyncGate::fsync;
    calls.open = SyncGate::openFile;
    engine::setFileSystemCalls(&calls);
    saver.DataEncriptionInBackground(recordFrom(51));
    SyncGate::waitUntilReached();
    for (int n = 52; n <= 56; ++n) saver.DataEncriptionInBackground(recordFrom(n));
    EXPECT_EQ(readFile(file), before);  // the first is still in its sync
    SyncGate::let();
    EXPECT_TRUE(DataEncriptionDecription::Flush());
    engine::setFileSystemCalls(nullptr);
    const GameData last = recordFrom(56);
    EXPECT_EQ(readFile(file), expectedFile(last.savedSelectedPlayer(), last.Coins(), flagsOf(last), kTable));
    EXPECT_EQ(SyncGate::files, 2);
    EXPECT_FALSE(cap.hasError(kSaveFailed));
}

// A folder under the temporary name (left by anything) would stop every save: it is moved aside.
// A record that must follow a note of the preference store reaches the file only once the note's
// saving is done, whoever saves it; the frame thread asks (Holds) rather than waits. The store's
// writer is held up by another connection's write lock (for at most its busy timeout).
TEST_F(SaveFile, SavesWaitForTheStoreSavingTheyFollow) {
    const GameData old = recordFrom(40), next = recordFrom(41);
    ASSERT_TRUE(saver.DataEncription(old));
    EXPECT_TRUE(saver.Holds(old));
    const std::string storePath = (dir / "prefs.sqlite3").string();
    engine::PrefStore store(storePath);
    ASSERT_TRUE(store.persistent());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(storePath.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    store.setString("WheelOwedPrizes", "700@100");
    const engine::PrefStore::Saving note = store.saveInBackground();
    DataEncriptionDecription::WriteAfter(note);
    saver.DataEncriptionInBackground(next);
    const Bytes during = readFile(file);
    const bool held = !saver.Holds(next);
    if (!note.done()) {  // still held up after the file was read: nothing may have been written
        EXPECT_EQ(during, expectedFile(old.savedSelectedPlayer(), old.Coins(), flagsOf(old), kTable));
        EXPECT_TRUE(held);
    }

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(DataEncriptionDecription::Flush());
    EXPECT_TRUE(note.done());
    EXPECT_TRUE(saver.Holds(next));
    EXPECT_FALSE(saver.Holds(old));
    EXPECT_EQ(readFile(file), expectedFile(next.savedSelectedPlayer(), next.Coins(), flagsOf(next), kTable));
}

TEST_F(SaveFile, AFolderUnderTheTemporaryNameIsMovedAside) {
    saver.DataEncription(recordFrom(1));
    fs::create_directories(temp / "x");
    saver.DataEncription(recordFrom(2));
    EXPECT_FALSE(cap.hasError(kSaveFailed));
    EXPECT_EQ(le32At(readFile(file), 202), recordFrom(2).Coins());
    EXPECT_TRUE(fs::exists(dir / "DataInfo.dat.tmp.bad" / "x"));
    EXPECT_TRUE(cap.has("Something in the way of the save at " + temp.string() + " is kept as " +
                        (dir / "DataInfo.dat.tmp.bad").string() + "."));
}

TEST_F(SaveFile, AnUnwritableFolderFailsTheSave) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root; the cases above cover the failure";
    saver.DataEncription(recordFrom(1));
    const Bytes before = readFile(file);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    saver.DataEncription(recordFrom(2));
    EXPECT_TRUE(cap.hasError(kSaveFailed));
    EXPECT_EQ(readFile(file), before);
}

// A write that stops half-way (the file size limit here, a full disk on a device): the old file stays
// and the temporary file is removed. Run in a child so the limit binds nobody else.
TEST_F(SaveFile, AShortWriteLeavesTheOldFile) {
    const GameData old = recordFrom(11);
    saver.DataEncription(old);
    const Bytes before = readFile(file);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim {};
        ::getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = 100;
        ::setrlimit(RLIMIT_FSIZE, &lim);
        engine::Log::clearCaptured();
        DataEncriptionDecription().DataEncription(recordFrom(12));
        ::_exit(engine::Log::contains(kSaveFailed, engine::LogLevel::Error) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "no error line in the child";
    EXPECT_EQ(readFile(file), before);
    EXPECT_FALSE(fs::exists(temp));
}

TEST_F(SaveFile, ALeftoverTemporaryFileIsIgnoredAndReplaced) {
    writeFile(temp, Bytes(5000, 0xEE));
    GameData own;
    saver.DataSaveOrLoad(own);  // no save file: the stale temporary file is not taken for one
    Flags flags{};
    flags[0] = true;
    EXPECT_EQ(readFile(file), expectedFile(0, 0, flags, kTable));
    EXPECT_FALSE(fs::exists(temp));

    writeFile(temp, Bytes(10, 0));
    const GameData r = recordFrom(8);
    GameData::gameInfo = recordFrom(1);
    saver.DataEncription(r);
    saver.DataDecription();
    EXPECT_EQ(*GameData::gameInfo, r);
    EXPECT_FALSE(fs::exists(temp));

    // A link under the temporary name leads the save nowhere else.
    const fs::path outside = dir / "outside";
    writeFile(outside, Bytes{1, 2, 3});
    fs::create_symlink(outside, temp);
    saver.DataEncription(recordFrom(9));
    EXPECT_EQ(readFile(outside), (Bytes{1, 2, 3}));
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
    EXPECT_EQ(le32At(readFile(file), 202), recordFrom(9).Coins());
    EXPECT_FALSE(cap.hasError(kSaveFailed));
}

TEST_F(SaveFile, AnUnchangedSaveLeavesTheDiskAlone) {
    const GameData r = recordFrom(40);
    saver.DataEncription(r);
    const ino_t first = inodeOf(file);
    DataEncriptionDecription().DataEncription(r);  // any saver: the process's last write counts
    EXPECT_EQ(inodeOf(file), first);

    // Removed: written again.
    fs::remove(file);
    saver.DataEncription(r);
    const Bytes mine = readFile(file);
    EXPECT_EQ(mine.size(), 288u);

    // Replaced by another file: written again.
    const ino_t ours = inodeOf(file);
    const GameData other = recordFrom(3);
    writeFile(dir / "other", expectedFile(other.savedSelectedPlayer(), other.Coins(), flagsOf(other), kTable));
    fs::rename(dir / "other", file);
    ASSERT_NE(inodeOf(file), ours);
    saver.DataEncription(r);
    EXPECT_EQ(readFile(file), mine);

    // Edited in place (a new modification time): written again.
    {
        const int fd = ::open(file.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        const std::uint8_t byte = 0x7F;
        ASSERT_EQ(::pwrite(fd, &byte, 1, 202), 1);
        const timespec times[2] = {{1000, 0}, {1000, 0}};
        ::futimens(fd, times);
        ::close(fd);
    }
    saver.DataEncription(r);
    EXPECT_EQ(readFile(file), mine);

    // Moved away (its change time moves on; file times tick coarsely, hence the pause): written again.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    fs::rename(file, dir / "moved");
    saver.DataEncription(r);
    EXPECT_EQ(readFile(file), mine);

    // Another record: written.
    const ino_t before = inodeOf(file);
    GameData changed = r;
    changed.Coins(r.Coins() + 1);
    saver.DataEncription(changed);
    EXPECT_NE(inodeOf(file), before);
    EXPECT_EQ(le32At(readFile(file), 202), r.Coins() + 1);
}

// Kills a process at random moments while it saves changing records; after every kill the file
// loads and holds the last record the process finished saving or the one it was saving.
TEST_F(SaveFile, KilledWhileSavingTheFileStillLoads) {
    constexpr int kKills = 300;
    std::mt19937 rng(20240511);
    std::uniform_int_distribution<int> delayUs(0, 5000);
    auto recordOf = [](int seq) {
        GameData r = recordFrom(seq);
        r.Coins(seq);
        return r;
    };
    saver.DataEncription(recordOf(0));
    int last = 0;  // the record the file holds
    int unfinished = 0;
    for (int k = 0; k < kKills; ++k) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            DataEncriptionDecription child;
            for (int seq = last + 1;; ++seq) {
                child.DataEncription(recordOf(seq));
                if (::write(fds[1], &seq, sizeof seq) != sizeof seq) ::_exit(2);
            }
        }
        ::close(fds[1]);
        // The first save finished, then a moment at random: however slow the machine, every child saves.
        int done = last, seq;
        ASSERT_EQ(::read(fds[0], &seq, sizeof seq), static_cast<ssize_t>(sizeof seq));
        done = seq;
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended on its own";
        while (::read(fds[0], &seq, sizeof seq) == sizeof seq) done = seq;
        ::close(fds[0]);

        GameData::gameInfo.reset();
        engine::Log::clearCaptured();
        saver.DataDecription();
        ASSERT_FALSE(cap.has(kLoadFailed)) << "kill " << k;
        ASSERT_TRUE(GameData::gameInfo.has_value());
        const int held = GameData::gameInfo->Coins();
        ASSERT_TRUE(held == done || held == done + 1) << "kill " << k << ": holds " << held << ", done " << done;
        EXPECT_EQ(*GameData::gameInfo, recordOf(held));
        if (held != done) ++unfinished;
        last = held;
    }
    EXPECT_GT(last, kKills);  // every child saved at least once
    RecordProperty("records", last);
    RecordProperty("killedAfterRename", unfinished);
}

TEST(GameDataRecord, FirstConstructedBecomesCurrentAndIndicesAreChecked) {
    GameData::gameInfo.reset();
    GameData first;
    first.Coins(5);
    GameData second;
    ASSERT_TRUE(GameData::gameInfo.has_value());
    EXPECT_EQ(GameData::gameInfo->Coins(), 0);  // a copy of the first, made when it was new
    EXPECT_EQ(GameData::gameInfo->savedSelectedPlayer(), 0);
    EXPECT_EQ(pricesOf(second), kTable);
    EXPECT_EQ(flagsOf(second), Flags{});

    second.MarkCharacterAsUnlocked(10, true);
    EXPECT_TRUE(second.CheckIsCharacterAlreadyUnlocked(10));
    for (int bad : {-1, 11, 1000}) {
        GameData copy = second;
        copy.MarkCharacterAsUnlocked(bad, true);
        EXPECT_EQ(copy, second);
        EXPECT_FALSE(second.CheckIsCharacterAlreadyUnlocked(bad));
    }
    for (int bad : {-1, 10}) EXPECT_EQ(second.GetPlayeraAvaterIndexPrice(bad), std::numeric_limits<int>::max());
    GameData::gameInfo.reset();
}

}  // namespace
