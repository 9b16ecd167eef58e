// The three switches of the sound manager, their first-start defaults and their feedback.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "game/frontend/SoundManager.h"
#include "tests/support/game_statics.h"

namespace {

// Each test starts from empty prefs, a device that counts vibrations and an audio output that
// counts starts per clip, so every kind of feedback can be told from silence.
class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() {
        test_support::resetGameStatics();
        w.setPrefs(&prefs);
        w.setDevice(&device);
        engine::AudioLibrary& lib = engine::AudioSystem::of(w).library();
        lib.add({"music", 30.0f});
        lib.add({"click", 0.1f});
    }
    // A manager as a scene brings it, after its first frame (empty when it removed itself).
    engine::Ref<SoundManager> make() {
        // The clip list and the source are filled in while the scope is open, so the manager has
        // them before the step runs its first frame.
        engine::BuildScope scope(w);
        engine::Object& o = w.createObject("SoundManager");
        SoundManager& s = o.add<SoundManager>();
        s.audioSource = &o.add<engine::AudioSource>(engine::AudioClip{"music"}, true);
        s.soundSFXClips = {engine::AudioClip{"click"}};
        // Taken before the step, because a duplicate removes itself in it and a raw pointer would
        // then dangle.
        engine::Ref<SoundManager> ref = &s;
        scope.end();
        w.step(0.1f);
        return ref;
    }
    engine::NullAudioOutput& out() { return *engine::AudioSystem::of(w).nullOutput(); }
    uint64_t clicks() { return out().startCount("click"); }
    uint64_t musicStarts() { return out().startCount("music"); }

    engine::World w;
    engine::PrefStore prefs;
    engine::RecordingDevice device{"", ""};
};

TEST_F(SoundManagerTest, FirstStartTurnsEverythingOnAndPlaysTheMusicWithoutFeedback) {
    SoundManager& s = *make();
    for (const char* key : {"IsGameStartedFirstTime", "IsMusicOn", "IsSoundOn", "IsVibrationOn"})
        EXPECT_EQ(prefs.getInt(key), 1) << key;
    EXPECT_TRUE(s.audioSource->isPlaying());
    EXPECT_EQ(clicks(), 0u);
    EXPECT_EQ(device.vibrations, 0);
    EXPECT_EQ(SoundManager::instance.get(), &s);
    EXPECT_TRUE(s.object().keepAlive());
}

TEST_F(SoundManagerTest, LaterStartsKeepWhatIsStoredAndOnlyExactlyOneIsOn) {
    struct Case {
        bool hasKey;
        int music;
    };
    // The last case has no key at all: it counts as off and must stay missing, where the others
    // must stay as stored.
    for (const Case c : {Case{true, 0}, Case{true, 2}, Case{true, -1}, Case{false, 0}}) {
        SCOPED_TRACE(c.music);
        prefs.deleteAll();
        // Marks the first start as done; without it the manager would write its defaults and turn
        // the music on.
        prefs.setInt("IsGameStartedFirstTime", 1);
        if (c.hasKey) prefs.setInt("IsMusicOn", c.music);
        SoundManager& s = *make();
        EXPECT_FALSE(s.audioSource->isPlaying());
        EXPECT_EQ(prefs.hasKey("IsMusicOn"), c.hasKey);  // nothing written back
        // The old manager has to be gone before the next case, or the next one would remove itself
        // as a duplicate.
        s.object().destroy();
        w.step(0.1f);
    }
}

TEST_F(SoundManagerTest, SwitchesStoreFirstThenGiveFeedback) {
    SoundManager& s = *make();
    const uint64_t starts = musicStarts();

    s.CheckMusicOnOff(1, false);  // already playing: not restarted
    EXPECT_EQ(musicStarts(), starts);
    s.CheckMusicOnOff(0, false);
    EXPECT_FALSE(s.audioSource->isPlaying());
    EXPECT_EQ(prefs.getInt("IsMusicOn"), 0);

    // The first argument picks the effect clip and -1 means none; the second is the new switch
    // value and the third says the call merely reflects what is stored.
    s.CheckSoundOnOff(0, 1, false);  // music off, sound on: the click still plays
    EXPECT_EQ(clicks(), 1u);
    s.CheckSoundOnOff(0, 0, false);  // turning sound off: no click
    EXPECT_EQ(clicks(), 1u);
    s.CheckSoundOnOff(0, 1, false);  // turning it on: one click, after storing
    EXPECT_EQ(clicks(), 2u);
    // Stores 1 without a click. The auto-loaded 0 that follows must leave that 1 in place, which
    // the read below confirms.
    s.CheckSoundOnOff(-1, 1, false);
    s.CheckSoundOnOff(-1, 0, true);  // auto-loaded: nothing written, nothing played
    EXPECT_EQ(clicks(), 2u);
    EXPECT_EQ(prefs.getInt("IsSoundOn"), 1);

    s.CheckVibrationOnOff(1, true);  // the settings popup opening
    EXPECT_EQ(device.vibrations, 0);
    // Turning vibration off is stored but not felt; just the change to 1 with the last argument
    // false vibrates, so the count goes 0, 0, 1.
    s.CheckVibrationOnOff(0, false);
    EXPECT_EQ(device.vibrations, 0);
    s.CheckVibrationOnOff(1, false);
    EXPECT_EQ(device.vibrations, 1);
    s.CheckVibrationOnOff(0, true);  // auto-loaded: nothing written
    EXPECT_EQ(prefs.getInt("IsVibrationOn"), 1);

    engine::LogCapture cap;
    // Sound is switched on here, so a click is due and the clip list, which holds index 0 alone,
    // is asked for index 5.
    s.CheckSoundOnOff(5, 1, false);
    EXPECT_TRUE(cap.hasError("SoundManager has no effect clip 5."));
}

TEST_F(SoundManagerTest, ADuplicateFromAReloadedSceneRemovesItself) {
    engine::Ref<SoundManager> first = make();
    // The second manager is built while the first is live and is gone after its first frame,
    // before starting any music: the count stays at the first one's single start.
    engine::Ref<SoundManager> second = make();
    EXPECT_TRUE(first);
    EXPECT_EQ(SoundManager::instance, first);
    EXPECT_FALSE(second);
    EXPECT_EQ(musicStarts(), 1u);
}

}  // namespace
