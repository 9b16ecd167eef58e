// The runner buttons: their three looks and captions, clicks that buy or choose, and missing parts.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/progress/ChcekObjectLockOrUnlock.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/progress/GameData.h"
#include "game/progress/SelectPlayerOnClick.h"
#include "tests/support/game_statics.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The file once the saves handed to the writer thread have landed.
Bytes readFile(const fs::path& p) {
    // A save still queued would leave older bytes on disk, so the flush must come before the open.
    // A file that cannot be opened gives an empty vector, which lets before-and-after comparisons
    // work even when nothing has been saved yet.
    DataEncriptionDecription::Flush();
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Each test gets a world, a save folder and reset game statics. Buttons are compared through Look,
// which gathers caption, coin, lock and clickability so that one failed check prints all four.
class SelectButtonTest : public ::testing::Test {
protected:
    // What a button shows.
    struct Look {
        std::string caption;
        bool coinShown, lockShown, clickable;
        bool operator==(const Look&) const = default;
        friend std::ostream& operator<<(std::ostream& os, const Look& l) {
            return os << '"' << l.caption << "\" coin " << l.coinShown << " lock " << l.lockShown << " clickable "
                      << l.clickable;
        }
    };
    static Look owned() { return {"Select", false, false, true}; }
    static Look selected() { return {"Selected", false, false, false}; }
    static Look affordable() { return {"Unlock", true, true, true}; }
    // The amount is passed as caption text, not as a number, because the button groups thousands:
    // a gap of 1000 reads "Need 1,000 more".
    static Look tooDear(const char* short_) { return {std::string("Need ") + short_ + " more", true, true, false}; }

    // The members below are already built when this body runs, so dir and the world can be used
    // here. The save path is set before the component starts, and the step comes after the build
    // scope has closed.
    SelectButtonTest() {
        test_support::resetGameStatics();
        DataEncriptionDecription::SetPersistentDataPath(dir.string());
        engine::Log::setSink(engine::Log::Sink::None);
        // The home screen's component, started on a fresh install.
        {
            engine::BuildScope scope(w);
            unlock = &w.createObject("Unlock").add<ChcekObjectLockOrUnlock>();
        }
        w.step(0.1f);
    }
    // This body runs before the members are destroyed, so the statics are reset while the world
    // and the folder still exist.
    ~SelectButtonTest() override {
        engine::Log::setSink(engine::Log::Sink::StdErr);
        test_support::resetGameStatics();
    }

    // A button as the popup builds it: caption, coin image and lock symbol under the button.
    SelectPlayerOnClick& makeButton(int id, bool withParts = true) {
        SelectPlayerOnClick* s;
        {
            // The id and the part pointers are filled in after the component is added but before
            // the scope closes, so the step below runs on a fully wired button.
            engine::BuildScope scope(w);
            engine::Object& root = w.createObject("Runner" + std::to_string(id));
            s = &root.add<SelectPlayerOnClick>();
            s->buttonID = id;
            engine::Image& face = root.add<engine::Image>();
            s->button = &root.add<engine::Button>();
            s->button->setTargetGraphic(&face);
            if (withParts) {
                s->selectedPlayerButtonText = &w.createObject("Caption", &root).add<engine::Text>();
                s->money = &w.createObject("Coin", &root).add<engine::Image>();
                s->lockIcon = &w.createObject("Lock", &root);
            }
        }
        w.step(0.1f);
        return *s;
    }

    // All three parts are dereferenced, so this must not be called on a button made with withParts
    // false.
    static Look lookOf(const SelectPlayerOnClick& s) {
        return {s.selectedPlayerButtonText->text(), s.money->enabled(), s.lockIcon->activeSelf(),
                s.button->interactable()};
    }

    GameData& current() { return *GameData::gameInfo; }

    // Order matters here: dir is taken from folder and file from dir. Members are destroyed in
    // reverse, so the world goes before the folder its saves live in.
    test_support::TempFolder folder{"vr-select"};
    fs::path dir = folder.path(), file = dir / "DataInfo.dat";
    engine::LogCapture cap;
    engine::World w;
    ChcekObjectLockOrUnlock* unlock = nullptr;
};

TEST_F(SelectButtonTest, FreshInstallLooks) {
    // Runner 3 costs 500, as the exact-purse test shows, so "Need 500 more" means the purse starts
    // at 0. Runners 1 and 2 can therefore be unlocked with no coins at all, and runner 0 is chosen
    // from the start.
    const Look expected[] = {selected(),     affordable(),   affordable(),     tooDear("500"),   tooDear("650"),
                             tooDear("800"), tooDear("920"), tooDear("1,000"), tooDear("1,200"), tooDear("1,500")};
    for (int id = 0; id < 10; ++id) {
        SCOPED_TRACE(id);
        // Clearing the log makes the price line checked below come from this button and not from
        // an earlier one.
        engine::Log::clearCaptured();
        EXPECT_EQ(lookOf(makeButton(id)), expected[id]);
        EXPECT_TRUE(cap.has("Player Avatar Price " + std::to_string(current().GetPlayeraAvaterIndexPrice(id))));
    }
}

TEST_F(SelectButtonTest, AnExactPurseBuysAndTheButtonTurnsToSelected) {
    current().Coins(500);
    SelectPlayerOnClick& b = makeButton(3);
    EXPECT_EQ(lookOf(b), affordable());
    b.button->click();
    EXPECT_EQ(lookOf(b), selected()) << "the runner just bought is the chosen one";
    EXPECT_EQ(current().Coins(), 0);
    EXPECT_EQ(current().savedSelectedPlayer(), 3);
    EXPECT_TRUE(current().CheckIsCharacterAlreadyUnlocked(3));
    // The size is asserted first because the checks below index into the bytes. Byte 198 follows
    // the chosen runner (3 here, 0 after the second click), byte 202 the purse of 42, and byte 226
    // plus the id is 1 once that runner is unlocked.
    const Bytes saved = readFile(file);
    ASSERT_EQ(saved.size(), 288u);
    EXPECT_EQ(saved[198], 3);
    EXPECT_EQ(saved[226 + 3], 1);

    // Select on an owned runner: chosen again, purse kept, saved; the other owned one reads Select.
    current().Coins(42);
    SelectPlayerOnClick& zero = makeButton(0);
    EXPECT_EQ(lookOf(zero), owned());
    zero.button->click();
    EXPECT_EQ(lookOf(zero), selected());
    // The clicked button changes at once, but the other one is only checked after a step has let
    // it refresh.
    w.step(0.1f);
    EXPECT_EQ(lookOf(b), owned());
    EXPECT_EQ(current().savedSelectedPlayer(), 0);
    EXPECT_EQ(current().Coins(), 42);
    EXPECT_EQ(readFile(file)[198], 0);
    EXPECT_EQ(readFile(file)[202], 42);
}

TEST_F(SelectButtonTest, OneCoinShortSaysWhatIsMissingAndCannotBeClicked) {
    current().Coins(499);
    SelectPlayerOnClick& b = makeButton(3);
    EXPECT_EQ(lookOf(b), tooDear("1"));
    // Taken after the button was built, so the comparison at the end covers the click alone.
    const Bytes before = readFile(file);
    b.button->click();
    EXPECT_EQ(current().Coins(), 499);
    EXPECT_FALSE(current().CheckIsCharacterAlreadyUnlocked(3));
    EXPECT_EQ(readFile(file), before);
}

TEST_F(SelectButtonTest, OtherButtonsFollowThePurseAndTheChoice) {
    current().Coins(700);
    SelectPlayerOnClick& three = makeButton(3);
    SelectPlayerOnClick& four = makeButton(4);
    EXPECT_EQ(lookOf(four), affordable());
    three.button->click();
    EXPECT_EQ(current().Coins(), 200);
    // Runner 4 costs 650. The purchase of runner 3 leaves 700 - 500 = 200 coins, so after the step
    // the gap is 650 - 200 = 450.
    w.step(0.1f);
    EXPECT_EQ(lookOf(four), tooDear("450")) << "refreshed after another button's purchase";
    current().Coins(2000);  // a prize won elsewhere
    w.step(0.1f);
    EXPECT_EQ(lookOf(four), affordable());
}

TEST_F(SelectButtonTest, ANegativePurseIsClearedInMemoryByARefresh) {
    const Bytes before = readFile(file);
    current().Coins(-30);
    SelectPlayerOnClick& b = makeButton(1);
    // The step inside makeButton has already refreshed the button, which raised -30 to 0. Runner 1
    // is still affordable because an empty purse is enough for it.
    EXPECT_EQ(current().Coins(), 0);
    EXPECT_EQ(lookOf(b), affordable());
    EXPECT_EQ(readFile(file), before) << "the refresh saves nothing";
}

TEST_F(SelectButtonTest, MissingPartsAndBadSettingsAreSurvived) {
    // No caption, coin or lock: the click still buys.
    SelectPlayerOnClick& bare = makeButton(1, false);
    bare.button->click();
    EXPECT_TRUE(current().CheckIsCharacterAlreadyUnlocked(1));

    // A runner that does not exist: logged, not clickable.
    engine::Log::clearCaptured();
    // Ids run from 0 to 9, so 10 is the first one past the end.
    SelectPlayerOnClick& none = makeButton(10);
    EXPECT_TRUE(cap.hasError("A runner button stands for runner 10, which does not exist (runners are 0 to 9)."));
    EXPECT_FALSE(none.button->interactable());
    EXPECT_TRUE(none.lockIcon->activeSelf());

    // No avatar-unlock component left: the click changes nothing and says so.
    SelectPlayerOnClick& two = makeButton(2);
    // The button was built while the component still existed. The step after this gives the world
    // a chance to finish the removal before the click.
    unlock->object().destroy();
    w.step(0.1f);
    two.button->click();
    EXPECT_TRUE(cap.hasError("There is no avatar-unlock component; runner 2 was neither bought nor chosen."));
    EXPECT_FALSE(current().CheckIsCharacterAlreadyUnlocked(2));

    // The behaviour removed while its button stays: a click reaches nothing.
    engine::Button* kept = two.button.get();
    // The count is compared with itself rather than with a fixed number, so the test asks only
    // that the removed behaviour takes its one listener with it. The button pointer is copied out
    // first because two must not be read once it is destroyed.
    const std::size_t listeners = kept->onClick().listenerCount();
    two.destroy();
    w.step(0.1f);
    EXPECT_EQ(kept->onClick().listenerCount(), listeners - 1);
    EXPECT_NO_THROW(kept->click());
}

}  // namespace
