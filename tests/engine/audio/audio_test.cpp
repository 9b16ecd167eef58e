// Audio sources on the null output: the own clip and one-shots over it, clip ends by game time,
// unknown clips, sources that are hidden or destroyed, and the sound folder scan.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace engine;

class AudioTest : public ::testing::Test {
protected:
    static constexpr float kDt = 0.1f;

    AudioTest() {
        audio.library().add({"music", 10.0f});
        audio.library().add({"click", 0.25f});
        audio.library().add({"win", 1.0f});
    }
    AudioSource& source(AudioClip clip = {}, bool loop = false) {
        return w.createObject("speaker").add<AudioSource>(std::move(clip), loop);
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) w.step(kDt);
    }
    NullAudioOutput& out() { return *audio.nullOutput(); }

    World w;
    AudioSystem& audio = AudioSystem::of(w);
};

TEST(NullAudioOutput, KeepsTheNamesOfTheLastOneShotsOldestFirst) {
    engine::NullAudioOutput out(3);
    for (const char* name : {"a", "b", "c", "d", "e"}) out.start({engine::AudioClip{name}, false, true});
    EXPECT_EQ(out.lastOneShots(), (std::deque<std::string>{"c", "d", "e"}));
    EXPECT_EQ(out.oneShotCount(), 5u);
    engine::NullAudioOutput none(0);
    none.start({engine::AudioClip{"a"}, false, true});
    EXPECT_TRUE(none.lastOneShots().empty());
}

TEST_F(AudioTest, OneShotPlaysOverTheClipWithoutStoppingIt) {
    AudioSource& s = source(audio.clip("music"), true);
    s.play();
    step();
    s.playOneShot(audio.clip("click"));
    s.playOneShot(audio.clip("win"));

    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.oneShotsPlaying(), 2u);
    EXPECT_TRUE(out().playingClip("music"));
    EXPECT_TRUE(out().playingClip("click"));
    EXPECT_EQ(out().oneShotCount(), 2u);
    EXPECT_EQ(out().lastOneShots(), (std::deque<std::string>{"click", "win"}));
    EXPECT_EQ(out().startCount("music"), 1u);

    step(3);  // 0.3 s: the click (0.25 s) is over, the win goes on, the music never stopped
    EXPECT_FALSE(out().playingClip("click"));
    EXPECT_TRUE(out().playingClip("win"));
    EXPECT_EQ(s.oneShotsPlaying(), 1u);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(out().startCount("music"), 1u);

    // A one-shot on an idle source does not make it "playing".
    AudioSource& idle = source(audio.clip("music"));
    idle.playOneShot(audio.clip("click"));
    EXPECT_FALSE(idle.isPlaying());
    EXPECT_EQ(idle.oneShotsPlaying(), 1u);
}

TEST_F(AudioTest, ClipEndsAfterItsLengthUnlessItLoops) {
    AudioSource& once = source(audio.clip("win"));
    AudioSource& looped = source(audio.clip("win"), true);
    once.play();
    looped.play();
    step(9);  // 0.9 s
    EXPECT_TRUE(once.isPlaying());
    step(2);  // 1.1 s
    EXPECT_FALSE(once.isPlaying());
    EXPECT_TRUE(looped.isPlaying());

    // play() again starts it from the beginning as a single voice.
    step(5);
    looped.play();
    ASSERT_TRUE(looped.isPlaying());
    EXPECT_EQ(out().voices().size(), 1u);
    EXPECT_EQ(out().voices()[0].elapsed, 0.0f);

    // A clip whose length is unknown and does not loop is over at the next frame.
    audio.library().add({"noLength"});
    AudioSource& unknown = source(audio.clip("noLength"));
    unknown.play();
    EXPECT_TRUE(unknown.isPlaying());
    step();
    EXPECT_FALSE(unknown.isPlaying());
}

TEST_F(AudioTest, StopEndsTheClipAndTheOneShots) {
    AudioSource& s = source(audio.clip("music"), true);
    s.play();
    s.playOneShot(audio.clip("win"));
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.oneShotsPlaying(), 0u);
    EXPECT_TRUE(out().voices().empty());
    s.stop();  // twice is harmless
}

TEST_F(AudioTest, UnknownClipLogsOnceAndPlaysNothing) {
    LogCapture cap;
    AudioClip missing = audio.clip("trumpet");
    AudioSource& s = source(missing, true);
    s.play();
    s.playOneShot(missing);
    s.playOneShot(AudioClip{"trumpet"});
    step();
    s.play();

    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(out().voices().empty());
    EXPECT_EQ(out().oneShotCount(), 0u);
    int errors = 0;
    for (const LogLine& l : cap.lines())
        errors += l.level == LogLevel::Error && l.text == "Audio clip not found: trumpet";
    EXPECT_EQ(errors, 1);

    // A clip given by file name finds the clip; an empty clip plays nothing and says nothing.
    AudioSource& byFile = source(AudioClip{"click.wav"});
    byFile.play();
    EXPECT_TRUE(out().playingClip("click"));
    const size_t lines = cap.lines().size();
    source().play();
    source().playOneShot({});
    EXPECT_EQ(cap.lines().size(), lines);
}

TEST_F(AudioTest, HidingOrDestroyingTheSourceStopsItsSound) {
    AudioSource& hidden = source(audio.clip("music"), true);
    AudioSource& doomed = source(audio.clip("music"), true);
    hidden.play();
    hidden.playOneShot(audio.clip("win"));
    doomed.play();
    ASSERT_EQ(out().voices().size(), 3u);

    hidden.object().setActive(false);
    doomed.object().destroy();
    step();
    EXPECT_FALSE(hidden.isPlaying());
    EXPECT_TRUE(out().voices().empty());
    EXPECT_EQ(audio.sourceCount(), 0u);

    // A hidden source does not play, says so once, and plays again once shown.
    LogCapture cap;
    hidden.play();
    hidden.play();
    EXPECT_TRUE(out().voices().empty());
    EXPECT_TRUE(cap.hasError("Can not play a disabled audio source on speaker"));
    EXPECT_EQ(cap.lines().size(), 1u);
    hidden.object().setActive(true);
    EXPECT_FALSE(hidden.isPlaying());  // showing does not restart it
    hidden.play();
    EXPECT_TRUE(hidden.isPlaying());
}

TEST_F(AudioTest, VolumeAndMuteReachTheVoices) {
    AudioSource& s = source(audio.clip("music"), true);
    s.setVolume(0.5f);
    s.play();
    s.playOneShot(audio.clip("win"), 0.5f);
    ASSERT_EQ(out().voices().size(), 2u);
    EXPECT_FLOAT_EQ(out().voices()[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(out().voices()[1].volume, 0.25f);

    s.setMute(true);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(out().voices()[0].volume, 0.0f);
    EXPECT_EQ(out().voices()[1].volume, 0.0f);
    s.setMute(false);
    s.setVolume(7.0f);
    EXPECT_FLOAT_EQ(out().voices()[0].volume, 1.0f);
    EXPECT_FLOAT_EQ(out().voices()[1].volume, 0.5f);
}

// The application's pause, as every back end tells the world (a window losing the focus, a script's
// "background"), holds the output and every clip where it is; coming back resumes them.
TEST_F(AudioTest, TheApplicationsPauseHoldsEveryClipWhereItIs) {
    AudioSource& s = source(audio.clip("win"));
    s.play();
    step(5);
    w.applicationPaused(true);
    EXPECT_TRUE(audio.paused());
    EXPECT_TRUE(out().paused());
    step(20);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FLOAT_EQ(out().voices()[0].elapsed, 0.5f);
    audio.setOutput(nullptr);  // an output set meanwhile starts paused
    EXPECT_TRUE(out().paused());
    s.play();
    step(2);
    EXPECT_FLOAT_EQ(out().voices()[0].elapsed, 0.0f);
    w.applicationPaused(false);
    EXPECT_FALSE(out().paused());
    step(11);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, ReplacedOutputTakesTheSourcesOver) {
    AudioSource& s = source(audio.clip("music"), true);
    s.play();
    auto fresh = std::make_unique<NullAudioOutput>();
    NullAudioOutput& next = *fresh;
    audio.setOutput(std::move(fresh));
    EXPECT_EQ(audio.nullOutput(), &next);
    EXPECT_FALSE(s.isPlaying());
    s.play();
    EXPECT_TRUE(next.playingClip("music"));
}

// ---- the sound folder --------------------------------------------------------------------------

void writeWav(const std::filesystem::path& p, uint32_t sampleRate, uint16_t channels, uint32_t frames) {
    auto u32 = [](std::ofstream& f, uint32_t v) {
        f.put(char(v)).put(char(v >> 8)).put(char(v >> 16)).put(char(v >> 24));
    };
    auto u16 = [](std::ofstream& f, uint16_t v) { f.put(char(v)).put(char(v >> 8)); };
    const uint32_t bytes = frames * channels * 2;
    std::ofstream f(p, std::ios::binary);
    f.write("RIFF", 4);
    u32(f, 4 + 8 + 16 + 8 + 4 + 8 + bytes);
    f.write("WAVE", 4);
    f.write("fmt ", 4);
    u32(f, 16);
    u16(f, 1);
    u16(f, channels);
    u32(f, sampleRate);
    u32(f, sampleRate * channels * 2);
    u16(f, uint16_t(channels * 2));
    u16(f, 16);
    f.write("LIST", 4);  // a chunk before the samples, as many tools write
    u32(f, 3);
    f.write("abc\0", 4);  // odd length plus its pad byte
    f.write("data", 4);
    u32(f, bytes);
    f.write(std::string(bytes, '\0').data(), bytes);
}

TEST(AudioLibrary, SoundFolderGivesClipsByNameWithWavLengths) {
    const test_support::TempFolder folder("vr-audio");
    const std::filesystem::path& dir = folder.path();
    writeWav(dir / "click.wav", 48000, 2, 12000);  // 0.25 s
    std::ofstream(dir / "broken.wav") << "not a wave file";
    std::ofstream(dir / "music_loop.ogg") << "OggS";
    std::ofstream(dir / "readme.txt") << "text";

    LogCapture cap;
    AudioLibrary lib;
    EXPECT_EQ(lib.addFolder(dir), 3u);
    EXPECT_EQ(lib.names(), (std::vector<std::string>{"broken", "click", "music_loop"}));
    ASSERT_TRUE(lib.find("click"));
    EXPECT_FLOAT_EQ(lib.find("click")->duration, 0.25f);
    EXPECT_EQ(lib.find("click")->path, (dir / "click.wav").string());
    EXPECT_FALSE(lib.find("music_loop")->durationKnown());
    EXPECT_FALSE(lib.find("broken")->durationKnown());
    EXPECT_TRUE(
        cap.hasError("Could not read the WAV header of " + (dir / "broken.wav").string() + "; its length is unknown"));

    EXPECT_EQ(lib.addFolder(dir / "missing"), 0u);
    EXPECT_TRUE(cap.hasError("Sound folder not found: " + (dir / "missing").string()));
    EXPECT_EQ(lib.size(), 3u);
    std::filesystem::remove_all(dir);
}

}  // namespace
