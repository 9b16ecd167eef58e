// The runner-unlock component: the start-up load, buying and choosing runners, prices from the file,
// the saver that outlives the component, and a damaged save file kept aside.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/progress/ChcekObjectLockOrUnlock.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/progress/GameData.h"
#include "tests/support/game_statics.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

const char* kPathLine = "Persistance Data Path = ";
// Byte offsets into the 288-byte save file. Numbers take four bytes, low byte first, and flags one
// byte each: the flag of runner 3 is at 226 + 3 = 229 and its price at 247 + 4 * 3 = 259.
constexpr std::size_t kAvatarAt = 198, kCoinsAt = 202, kFlagsAt = 226, kPricesAt = 247;

// The file once the saves handed to the writer thread have landed.
Bytes readFile(const fs::path& p) {
    DataEncriptionDecription::Flush();
    // A missing file gives an empty vector, not an error.
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& p, const Bytes& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Counts the direct entries only, so a folder with content counts as one.
std::ptrdiff_t entriesIn(const fs::path& dir) {
    return std::distance(fs::directory_iterator(dir), fs::directory_iterator());
}

// Joins four bytes, low byte first: 2C 01 00 00 gives 44 + 256 = 300. The top byte is widened to
// unsigned before the shift, because a set high bit would not fit a signed int. An offset past the
// end throws through at().
std::int32_t le32(const Bytes& b, std::size_t at) {
    return static_cast<std::int32_t>(b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 |
                                     static_cast<std::uint32_t>(b.at(at + 3)) << 24);
}

// The inverse of le32: 300 becomes 2C 01 00 00. Going through unsigned makes the shifts work for
// negative values too, so -1 becomes four FF bytes.
void putLe32(Bytes& b, std::size_t at, std::int32_t v) {
    for (std::size_t k = 0; k < 4; ++k)
        b.at(at + k) = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k));
}

// The fields of a save file, read at their fixed offsets.
struct OnDisk {
    std::int32_t avatar, coins;
    std::array<bool, 11> flags;
    // Waits for pending saves through readFile. A missing file or one of another size gives
    // nullopt, so tests assert the result before they look at its fields.
    static std::optional<OnDisk> of(const fs::path& p) {
        const Bytes b = readFile(p);
        if (b.size() != 288) return std::nullopt;
        OnDisk d{le32(b, kAvatarAt), le32(b, kCoinsAt), {}};
        // Whatever is not zero counts as owned.
        for (std::size_t i = 0; i < 11; ++i) d.flags[i] = b[kFlagsAt + i] != 0;
        return d;
    }
};

class UnlockTest : public ::testing::Test {
protected:
    UnlockTest() {
        // The current record, the instance and the shared saver are statics that outlive a test,
        // so they are reset at both ends of it.
        test_support::resetGameStatics();
        DataEncriptionDecription::SetPersistentDataPath(dir.string());
        // Keeps the expected errors off the terminal; the capture still receives the lines.
        engine::Log::setSink(engine::Log::Sink::None);
    }
    ~UnlockTest() override {
        engine::Log::setSink(engine::Log::Sink::StdErr);
        test_support::resetGameStatics();
    }

    // A component as the home screen brings it, after its first frame.
    ChcekObjectLockOrUnlock& make() {
        ChcekObjectLockOrUnlock* c;
        {
            // The inner block closes the build scope before the frame is stepped. The pointer is
            // declared outside so that it survives the block.
            engine::BuildScope scope(w);
            c = &w.createObject("Unlock").add<ChcekObjectLockOrUnlock>();
        }
        w.step(0.1f);
        return *c;
    }

    // A save file holding this record (written by a saver, as the game writes it). Leaves gameInfo
    // as it was.
    Bytes saveFile(int avatar, int coins, std::initializer_list<int> owned) {
        // Copied as an optional, so that having no record yet is restored as well. Tests rely on
        // this to plant a file without changing what the game holds in memory.
        const std::optional<GameData> current = GameData::gameInfo;
        GameData r;
        r.savedSelectedPlayer(avatar);
        r.Coins(coins);
        for (int i : owned) r.MarkCharacterAsUnlocked(i, true);
        DataEncriptionDecription().DataEncription(r);
        GameData::gameInfo = current;
        // The saver is already gone here, but its write may still be pending; readFile waits for
        // it and returns the complete bytes.
        return readFile(file);
    }

    // Valid only while a record is loaded, which make() sees to. After gameInfo has been reset it
    // must not be called until a component has started.
    GameData& current() { return *GameData::gameInfo; }

    test_support::TempFolder folder{"vr-unlock"};
    // The path is built from dir, so dir has to stay declared before file.
    fs::path dir = folder.path(), file = dir / "DataInfo.dat";
    engine::LogCapture cap;
    engine::World w;
};

TEST_F(UnlockTest, FreshInstallOwnsAndChoosesRunnerZeroWithAnEmptyPurse) {
    ChcekObjectLockOrUnlock& c = make();
    EXPECT_TRUE(cap.has(kPathLine + file.string()));
    const auto disk = OnDisk::of(file);
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->avatar, 0);
    EXPECT_EQ(disk->coins, 0);
    // Only the first entry is given, so the other ten are false: runner 0 is owned and no one
    // else.
    EXPECT_EQ(disk->flags, (std::array<bool, 11>{true}));
    // The component's own record is the current one.
    EXPECT_EQ(current(), c.gameDataInstance);
    EXPECT_TRUE(current().CheckIsCharacterAlreadyUnlocked(0));
    EXPECT_EQ(ChcekObjectLockOrUnlock::instance.get(), &c);
    EXPECT_EQ(entriesIn(dir), 1) << "only the save file is there";
    // indexOf gives -1 for a line that was not logged.
    EXPECT_EQ(cap.indexOf("Exception is detected On Encription..."), -1);
}

TEST_F(UnlockTest, PricesOfAnEditedFileAreTheOnesCharged) {
    // The edit starts from a file the saver wrote, so only the two prices differ from a real save.
    Bytes edited = saveFile(0, 300, {0});
    putLe32(edited, kPricesAt + 4 * 3, 300);  // runner 3: 500 -> 300
    putLe32(edited, kPricesAt + 4 * 4, 301);  // runner 4: 650 -> 301
    writeFile(file, edited);
    ChcekObjectLockOrUnlock& c = make();
    ASSERT_EQ(current().GetPlayeraAvaterIndexPrice(3), 300);

    // Runner 4 costs 301 and the purse holds 300, so one missing coin refuses it. Trying it first
    // leaves the whole purse for runner 3.
    c.CheckPlayerAvatarUnlock(4, current().GetPlayeraAvaterIndexPrice(4));
    EXPECT_FALSE(current().CheckIsCharacterAlreadyUnlocked(4));
    EXPECT_EQ(current().Coins(), 300);

    // The price equals the purse: 300 - 300 leaves 0, and the runner is both bought and chosen.
    c.CheckPlayerAvatarUnlock(3, current().GetPlayeraAvaterIndexPrice(3));
    EXPECT_EQ(current().Coins(), 0);
    EXPECT_EQ(current().savedSelectedPlayer(), 3);
    const Bytes after = readFile(file);
    EXPECT_EQ(le32(after, kCoinsAt), 0);
    EXPECT_EQ(le32(after, kAvatarAt), 3);
    EXPECT_EQ(after[kFlagsAt + 3], 1);
    EXPECT_EQ(le32(after, kPricesAt + 4 * 4), 301) << "edited prices stay in the file";
}

// Walks one component through the rules for buying and choosing. Runners 0 to 9 are accepted, an
// owned one is chosen for free, and another needs a purse that is not negative and covers its
// price. A negative purse is set to 0 for a valid index only, and a refused call saves nothing.
TEST_F(UnlockTest, BuyOrChoose) {
    struct Case {
        const char* name;
        int coins;
        std::vector<int> owned;
        int index;
        std::optional<int> price;  // the record's price when not given
        // Expected:
        bool saved;
        int chosen;  // the record starts with runner 0 chosen
        int coinsAfter;
        // Can differ from coinsAfter, because the save happens before a negative purse is cleared:
        // with -40 coins the file gets -40 while memory ends at 0.
        std::optional<int> coinsOnDisk;  // when saved
    };
    // The purses follow from the prices: runner 3 costs 500, so 499 is one short, and runner 9
    // costs 1500, so 2000 leaves 500. Index 10 has an ownership flag but is no runner. With
    // INT_MAX coins, subtracting a price of -1 would overflow, which is why that row uses the
    // largest purse.
    const std::vector<Case> cases = {
        {"exact price buys, purse empty", 500, {0}, 3, {}, true, 3, 0, 0},
        {"one coin short buys nothing", 499, {0}, 3, {}, false, 0, 499, {}},
        {"dearest runner, more than enough", 2000, {0}, 9, {}, true, 9, 500, 500},
        {"owned runner is chosen, purse kept", 120, {0, 5}, 5, {}, true, 5, 120, 120},
        {"a free runner is taken", 0, {0}, 2, {}, true, 2, 0, 0},
        {"negative purse: not even a free runner", -1, {0}, 1, {}, false, 0, 0, {}},
        {"negative purse: an owned runner is chosen, purse saved then cleared", -40, {0, 5}, 5, {}, true, 5, 0, -40},
        {"index 10 is ignored", 5000, {0, 10}, 10, 0, false, 0, 5000, {}},
        {"index -1 is ignored, no clamp either", -5, {0}, -1, 0, false, 0, -5, {}},
        {"index 10 with a negative purse: no clamp", -5, {0}, 10, 0, false, 0, -5, {}},
        {"a negative price charges nothing", INT_MAX, {0}, 4, -1, true, 4, INT_MAX, INT_MAX},
    };
    ChcekObjectLockOrUnlock& c = make();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Refers to the record inside gameInfo, so the checks after the call see what the
        // component changed.
        GameData& r = current();
        r.savedSelectedPlayer(0);
        r.Coins(k.coins);
        // Clears all eleven flags first, as the previous case may have bought a runner.
        for (int i = 0; i < 11; ++i) r.MarkCharacterAsUnlocked(i, false);
        for (int i : k.owned) r.MarkCharacterAsUnlocked(i, true);
        // Taken before the call to show later that neither buying nor choosing alters a price.
        const std::array<int, 10> pricesBefore = [&] {
            std::array<int, 10> p{};
            for (int i = 0; i < 10; ++i) p[static_cast<std::size_t>(i)] = r.GetPlayeraAvaterIndexPrice(i);
            return p;
        }();
        // A save still pending from the previous case could bring the file back after its removal,
        // and a case that expects no save would then fail.
        DataEncriptionDecription::Flush();
        fs::remove(file);

        // value_or evaluates its argument even when the case gives a price, so the price getter is
        // also called with 10 and -1 and has to cope with them.
        c.CheckPlayerAvatarUnlock(k.index, k.price.value_or(r.GetPlayeraAvaterIndexPrice(k.index)));

        EXPECT_EQ(r.savedSelectedPlayer(), k.chosen);
        EXPECT_EQ(r.Coins(), k.coinsAfter);
        for (int i = 0; i < 11; ++i) {
            const bool ownedBefore = std::find(k.owned.begin(), k.owned.end(), i) != k.owned.end();
            // Ownership may change for the requested runner alone, and only when the case saves;
            // runners owned before stay owned.
            EXPECT_EQ(r.CheckIsCharacterAlreadyUnlocked(i), ownedBefore || (k.saved && i == k.index)) << i;
        }
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(r.GetPlayeraAvaterIndexPrice(i), pricesBefore[static_cast<std::size_t>(i)]);
        // exists() does not wait for the writer thread as readFile does, so the wait has to be
        // explicit.
        DataEncriptionDecription::Flush();
        ASSERT_EQ(fs::exists(file), k.saved);
        if (k.saved) {
            const auto disk = OnDisk::of(file);
            ASSERT_TRUE(disk);
            EXPECT_EQ(disk->avatar, k.chosen);
            EXPECT_EQ(disk->coins, *k.coinsOnDisk);
            EXPECT_TRUE(disk->flags[static_cast<std::size_t>(k.index)]);
        }
    }
}

TEST_F(UnlockTest, StartChecksTheChosenRunnerOfTheFile) {
    struct Case {
        const char* name;
        int avatar, coins;
        std::initializer_list<int> owned;
        int chosenAfter, coinsAfter;
        bool ownedAfter;
    };
    // In the second row runner 3 costs 500, so 650 leaves 150. In the third the choice stays on a
    // runner that is not owned, as start-up neither buys him nor falls back to another.
    const Case cases[] = {
        {"owned: chosen again, nothing changes", 4, 77, {0, 4}, 4, 77, true},
        {"not owned but affordable: bought", 3, 650, {0}, 3, 150, true},
        {"not owned and too dear: left as it is", 5, 10, {0}, 5, 10, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        saveFile(k.avatar, k.coins, k.owned);
        // The record of the previous row is still in memory; starting a component replaces it with
        // the one in the file.
        make();
        EXPECT_EQ(current().savedSelectedPlayer(), k.chosenAfter);
        EXPECT_EQ(current().Coins(), k.coinsAfter);
        EXPECT_EQ(current().CheckIsCharacterAlreadyUnlocked(k.avatar), k.ownedAfter);
        const auto disk = OnDisk::of(file);
        ASSERT_TRUE(disk);
        EXPECT_EQ(disk->coins, k.coinsAfter);
        EXPECT_EQ(disk->flags[static_cast<std::size_t>(k.avatar)], k.ownedAfter);
    }
}

TEST_F(UnlockTest, TheLatestComponentIsTheInstanceAndItsSaverOutlivesIt) {
    ChcekObjectLockOrUnlock& first = make();
    ChcekObjectLockOrUnlock& second = make();
    EXPECT_EQ(ChcekObjectLockOrUnlock::instance.get(), &second);
    ASSERT_EQ(ChcekObjectLockOrUnlock::instanceData, second.data);
    EXPECT_NE(first.data, second.data);

    // A second owner, copied before the component is destroyed, since second cannot be used after
    // that.
    std::shared_ptr<DataEncriptionDecription> held = second.data;
    second.object().destroy();
    w.step(0.1f);
    EXPECT_EQ(ChcekObjectLockOrUnlock::instance.get(), nullptr);

    // A run saving its purse after the scene is gone.
    current().Coins(321);
    // Saves through the static pointer, and below through the held copy. Both reach the same
    // saver, which needs no living component.
    ChcekObjectLockOrUnlock::instanceData->DataEncription(current());
    EXPECT_EQ(OnDisk::of(file)->coins, 321);
    current().Coins(322);
    held->DataEncription(current());
    EXPECT_EQ(OnDisk::of(file)->coins, 322);

    // A component starting later reads the file again: what was not saved is gone.
    current().Coins(9999);
    make();
    // 322 was the last purse saved. The 9999 existed in memory only and is overwritten by the
    // load.
    EXPECT_EQ(current().Coins(), 322);
}

// A save file that is there but does not load is moved aside before anything is saved over it.
class DamagedSaveTest : public UnlockTest {
protected:
    // The first kept file has no number: n = 0 gives DataInfo.dat.bad and n = 1 gives
    // DataInfo.dat.bad-1.
    fs::path aside(int n) const {
        return n == 0 ? dir / "DataInfo.dat.bad" : dir / ("DataInfo.dat.bad-" + std::to_string(n));
    }
    std::string keptLine(int n) const {
        return "The save file could not be loaded; it is kept as " + aside(n).string() + ".";
    }
};

TEST_F(DamagedSaveTest, TheDamagedFileIsKeptAndAFreshRecordSaved) {
    const Bytes good = saveFile(6, 4321, {0, 6});
    struct Case {
        const char* name;
        Bytes damaged;
    };
    // The 200 bytes end two bytes into the runner number at 198. The last case has the right
    // length but the wrong content, so a check of the size alone would not catch it.
    const Case cases[] = {
        {"truncated", Bytes(good.begin(), good.begin() + 200)},
        {"empty", {}},
        {"not a save at all", Bytes(288, 0x5A)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Also removes the kept file of the previous case, so that aside(0) is free again.
        for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        // With a record still in memory, that one would be saved in place of a fresh one.
        GameData::gameInfo.reset();  // a new launch of the game
        writeFile(file, k.damaged);
        engine::Log::clearCaptured();

        make();
        EXPECT_EQ(readFile(aside(0)), k.damaged);
        EXPECT_TRUE(cap.hasError(keptLine(0)));
        EXPECT_LT(cap.indexOf("Exception is detected On Decription..."), cap.indexOf(keptLine(0)));
        // Then on as a first start: the component's fresh record, runner 0 bought for nothing.
        const auto disk = OnDisk::of(file);
        ASSERT_TRUE(disk);
        EXPECT_EQ(disk->avatar, 0);
        EXPECT_EQ(disk->coins, 0);
        EXPECT_EQ(disk->flags, (std::array<bool, 11>{true}));
    }
}

TEST_F(DamagedSaveTest, EarlierKeptFilesAreNeverReplaced) {
    make();
    for (int n = 0; n < 3; ++n) {
        // Each round gets its own length and fill, such as 12 bytes of 2 for n = 2, so that a kept
        // file that was swapped or overwritten shows.
        const Bytes damaged(static_cast<std::size_t>(10 + n), static_cast<std::uint8_t>(n));
        writeFile(file, damaged);
        engine::Log::clearCaptured();
        make();
        EXPECT_TRUE(cap.hasError(keptLine(n)));
        // Checks the earlier kept files again after each new one.
        for (int m = 0; m <= n; ++m)
            EXPECT_EQ(readFile(aside(m)), Bytes(static_cast<std::size_t>(10 + m), static_cast<std::uint8_t>(m))) << m;
    }
    // A name freed since is used again; the taken ones are skipped.
    fs::remove(aside(1));
    writeFile(file, Bytes{7});
    make();
    EXPECT_EQ(readFile(aside(1)), Bytes{7});
    EXPECT_EQ(readFile(aside(2)), Bytes(12, 2));
    EXPECT_FALSE(fs::exists(aside(3)));
}

TEST_F(DamagedSaveTest, TheRecordInMemoryReplacesTheDamagedFile) {
    // Loaded earlier in this launch; then the file goes bad before the next scene's component.
    saveFile(2, 900, {0, 2});
    make();
    writeFile(file, Bytes{1, 2, 3});
    // The load fails, but the record from the first component is still there and is written out,
    // so runner 2 and the 900 coins survive.
    make();
    EXPECT_EQ(readFile(aside(0)), (Bytes{1, 2, 3}));
    auto disk = OnDisk::of(file);
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->avatar, 2);
    EXPECT_EQ(disk->coins, 900);

    // Even when the chosen runner can be neither chosen nor bought, the file is there afterwards.
    current().savedSelectedPlayer(7);
    // Runner 7 is not owned and 10 coins do not buy him, so the buying path saves nothing. The
    // file must come from the replacement of the damaged one.
    current().Coins(10);
    writeFile(file, Bytes{4});
    make();
    EXPECT_EQ(readFile(aside(1)), Bytes{4});
    disk = OnDisk::of(file);
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->avatar, 7);
    EXPECT_EQ(disk->coins, 10);
}

TEST_F(DamagedSaveTest, NothingIsMovedWhenTheFileLoadsOrIsAbsent) {
    make();  // absent: created
    saveFile(1, 5, {0, 1});
    make();  // loads
    EXPECT_FALSE(fs::exists(aside(0)));
    // Neither start leaves a second file next to the save.
    EXPECT_EQ(entriesIn(dir), 1);
    EXPECT_EQ(cap.indexOf("Exception is detected On Decription..."), -1);
}

}  // namespace

namespace {

// Start-up with something other than a file in the save file's place: nothing waits on it, it is
// kept aside as a damaged file is, and the game goes on from a fresh record.
TEST_F(DamagedSaveTest, AFifoOrAFolderAtTheSaveFileIsKeptAsideWithoutWaiting) {
    for (bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "fifo" : "folder");
        // remove_all is needed because the folder case leaves a folder with content, which a plain
        // remove refuses.
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        GameData::gameInfo.reset();
        if (fifo)
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);  // nobody writes to it: a blocking read never returns
        else
            fs::create_directories(file / "inside");
        engine::Log::clearCaptured();
        make();
        EXPECT_TRUE(cap.has("The save file " + file.string() + " is not a regular file; it is not read."));
        EXPECT_TRUE(cap.hasError(keptLine(0)));
        // The kept entry still has its own type, so it was moved as it was and not read or copied.
        EXPECT_EQ(fs::status(aside(0)).type(), fifo ? fs::file_type::fifo : fs::file_type::directory);
        const auto disk = OnDisk::of(file);
        ASSERT_TRUE(disk);
        EXPECT_EQ(disk->flags, (std::array<bool, 11>{true}));
    }
}

// An edited or badly copied file: a whole record with bytes after it is the player's record; a
// runner number the game does not have chooses runner 0, with one line.
TEST_F(DamagedSaveTest, TrailingBytesAreIgnoredAndAnUnknownRunnerBecomesRunnerZero) {
    Bytes longer = saveFile(6, 4321, {0, 6});
    // The cast turns '\xFF' into the byte 255 whether char is signed or not. The file grows from
    // 288 to 292 bytes, which is the 4 in the log line.
    for (int b : {'\n', '\0', 'x', '\xFF'}) longer.push_back(static_cast<std::uint8_t>(b));
    writeFile(file, longer);
    make();
    EXPECT_EQ(current().Coins(), 4321);
    EXPECT_EQ(current().savedSelectedPlayer(), 6);
    EXPECT_TRUE(cap.has("The save file " + file.string() + " holds 4 bytes after its record; they are ignored."));
    EXPECT_FALSE(fs::exists(aside(0)));
    EXPECT_EQ(cap.indexOf("Exception is detected On Decription..."), -1);

    // The first number past the last runner, one below the first, and a very large one.
    for (int avatar : {10, -1, 1 << 30}) {
        SCOPED_TRACE(avatar);
        GameData::gameInfo.reset();
        // The saver writes the number unchecked, so the correction under test is the one made on
        // loading.
        saveFile(avatar, 77, {0, 3});
        engine::Log::clearCaptured();
        make();
        EXPECT_EQ(current().savedSelectedPlayer(), 0);
        EXPECT_EQ(current().Coins(), 77);
        const std::string line = "The save file names runner " + std::to_string(avatar) +
                                 ", which is not one of the game's; runner 0 is chosen.";
        // Counts equal lines, because the message has to appear once and not be repeated.
        int times = 0;
        for (const auto& l : cap.lines()) times += l.text == line;
        EXPECT_EQ(times, 1);
        // The corrected choice reaches the file too, so the next start finds a valid runner.
        EXPECT_EQ(OnDisk::of(file)->avatar, 0);
        EXPECT_FALSE(fs::exists(aside(0)));
    }
}

}  // namespace
