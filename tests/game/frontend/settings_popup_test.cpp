// The settings popup: the switches when it opens and when pressed, the version line, its links,
// its handlers across enabling, the opening animation and closing.
#include "tests/support/frontend_world.h"

using test_support::FrontendWorld;

namespace {

// Holds one live sound manager and one popup manager over the prefs, device and audio output that
// the tests read back. A test writes the stored switches, opens the popup, presses something, and
// compares what was stored, played, vibrated and drawn.
class SettingsPopupTest : public FrontendWorld {
protected:
    SettingsPopupTest() {
        addCamera("Main Camera");
        sound = &addSoundManager();
        manager = &addPopupManager();
        registerSettingsTemplate();
        frames();  // the sound manager starts: first-start defaults, music on
    }
    // Opens through the popup manager as the game does and then picks the component off the popup
    // that the manager holds as current. The reference is good until that popup is closed and
    // removed, so each opening needs its own.
    SettingPopup& open() {
        manager->ShowPopup(PopupType::SETTING);
        popup = manager->currentPopupPrefab->get<SettingPopup>();
        return *popup;
    }
    // Writes the prefs directly, past the sound manager, so neither music nor feedback changes
    // until a popup opens or a switch is pressed. The parameter sound hides the fixture's member
    // of that name here.
    void store(int music, int sound, int vibration) {
        prefs.setInt("IsMusicOn", music);
        prefs.setInt("IsSoundOn", sound);
        prefs.setInt("IsVibrationOn", vibration);
    }
    static std::string sprite(const engine::Ref<engine::Toggle>& t) {
        // The cast is unchecked: the toggle's target graphic has to be an Image.
        return static_cast<engine::Image*>(t->targetGraphic())->sprite();
    }
    // Reads the audio system's null output, which counts starts by clip name; it has to be the
    // output in use, as the pointer is not tested.
    engine::NullAudioOutput& out() { return *engine::AudioSystem::of(w).nullOutput(); }
    uint64_t clicks() { return out().startCount("click"); }
    // Presses a toggle the way the player does (the toggle flips and reports its change).
    static void press(const engine::Ref<engine::Toggle>& t) { t->pointerClick(); }

    SoundManager* sound = nullptr;
    ApplicationPopupManager* manager = nullptr;
    SettingPopup* popup = nullptr;
};

TEST_F(SettingsPopupTest, OpeningShowsTheStoredSwitchesWithoutAnyFeedback) {
    ASSERT_TRUE(sound->audioSource->isPlaying());
    EXPECT_EQ(out().startCount("music"), 1u);
    SettingPopup& p = open();
    frames(2);
    EXPECT_EQ(sprite(p.musicToggle), "music_on");
    EXPECT_EQ(sprite(p.soundToggle), "sound_on");
    EXPECT_EQ(sprite(p.vibrationToggle), "vibration_on");
    EXPECT_EQ(device.vibrations, 0);
    EXPECT_EQ(clicks(), 0u);
    EXPECT_EQ(out().startCount("music"), 1u);  // not restarted

    // A stored 2 (or anything but 1) shows off; opening with music off stops the music.
    p.OnClickClose();
    // Three values other than 1 are stored: 0, 2 and -1 must all show as off.
    store(0, 2, -1);
    SettingPopup& again = open();
    EXPECT_EQ(sprite(again.musicToggle), "music_off");
    EXPECT_EQ(sprite(again.soundToggle), "sound_off");
    EXPECT_EQ(sprite(again.vibrationToggle), "vibration_off");
    EXPECT_FALSE(sound->audioSource->isPlaying());
    EXPECT_EQ(device.vibrations, 0);
    EXPECT_EQ(prefs.getInt("IsSoundOn"), 2);  // opening writes nothing
}

// Each row stores three switches, opens a fresh popup and presses one switch. The click depends on
// the sound switch as it stands after the press: turning sound on clicks, turning it off does not.
// A vibration comes just from turning vibration on, whatever the sound switch says. In the last
// row a stored 2 counts as off, so the press stores 1, clicks once and vibrates once.
TEST_F(SettingsPopupTest, PressingASwitchFlipsItAndGivesTheFeedbackOfItsRow) {
    // The values index both keys and toggles below, so the three must keep the same order.
    enum Which { Music, Sound, Vibration };
    struct Case {
        const char* name;
        Which which;
        int music, sound, vibration;  // stored before the press
        int stored;                   // the pressed switch's value after
        uint64_t clicks;
        int vibrations;
        const char* spriteAfter;
    };
    const Case cases[] = {
        {"music off, sound on", Music, 1, 1, 1, 0, 1, 0, "music_off"},
        {"music on, sound off", Music, 0, 0, 1, 1, 0, 0, "music_on"},
        {"sound on", Sound, 1, 0, 1, 1, 1, 0, "sound_on"},
        {"sound off", Sound, 1, 1, 1, 0, 0, 0, "sound_off"},
        {"sound from a stored 2", Sound, 1, 2, 1, 1, 1, 0, "sound_on"},
        {"vibration on, sound on", Vibration, 1, 1, 0, 1, 1, 1, "vibration_on"},
        {"vibration off, sound on", Vibration, 1, 1, 1, 0, 1, 0, "vibration_off"},
        {"vibration on, sound off", Vibration, 1, 0, 0, 1, 0, 1, "vibration_on"},
        {"vibration from a stored 2", Vibration, 1, 1, 2, 1, 1, 1, "vibration_on"},
    };
    const char* keys[] = {"IsMusicOn", "IsSoundOn", "IsVibrationOn"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.music, c.sound, c.vibration);
        SettingPopup& p = open();
        // The counts run on through all rows, so each row is judged by the difference across its
        // press. Taking them after open() leaves out anything the opening itself might cause.
        const uint64_t clicksBefore = clicks();
        const int vibrationsBefore = device.vibrations;
        const engine::Ref<engine::Toggle>* toggles[] = {&p.musicToggle, &p.soundToggle, &p.vibrationToggle};
        press(*toggles[c.which]);
        EXPECT_EQ(prefs.getInt(keys[c.which]), c.stored);
        EXPECT_EQ(clicks() - clicksBefore, c.clicks);
        EXPECT_EQ(device.vibrations - vibrationsBefore, c.vibrations);
        EXPECT_EQ(sprite(*toggles[c.which]), c.spriteAfter);
        if (c.which == Music) {
            EXPECT_EQ(sound->audioSource->isPlaying(), c.stored == 1);
        }
        p.OnClickClose();
        // Gives the closing time to run before the next row opens a popup.
        frames();
    }
}

TEST_F(SettingsPopupTest, TheVersionLineIsTheLabelAndTheVersionAlone) {
    SettingPopup& p = open();
    frames();
    // The whole text is compared, so anything added after the version would fail.
    EXPECT_EQ(p.buildVersionTxt->text(), "Version : 2.7.1");
}

TEST_F(SettingsPopupTest, TheButtonsOpenTheLinksOfTheSettingsAndTheLeaderboard) {
    SettingPopup& p = open();
    games->signedIn = true;
    p.btnFacebook->click();
    p.btnYoutube->click();
    p.btnRateUs->click();
    p.btnLeaderBoard->click();
    // The links appear in the order of the presses, and the leaderboard button adds none to this
    // list.
    EXPECT_EQ(device.openedUrls, (std::vector<std::string>{"https://facebook.test/maker", "https://youtube.test/@maker",
                                                           "https://store.test/store/apps/details?id=com.maker.game"}));
    EXPECT_EQ(games->leaderboardsShown, std::vector<std::string>{"CgkIaaaaaaaaEAIQAw"});
}

TEST_F(SettingsPopupTest, EnablingAgainNeverDoublesAHandlerNorGivesFeedback) {
    SettingPopup& p = open();
    frames();
    // Handlers are attached across enabling, so repeated off and on turns would pile them up if
    // one were added without the old one going.
    for (int i = 0; i < 3; ++i) {
        p.object().setActive(false);
        p.object().setActive(true);
    }
    for (const auto* t : {&p.musicToggle, &p.soundToggle, &p.vibrationToggle})
        EXPECT_EQ((*t)->onValueChanged().listenerCount(), 1u);
    for (const auto* b : {&p.btnYoutube, &p.btnFacebook, &p.btnLeaderBoard, &p.btnRateUs})
        EXPECT_EQ((*b)->onClick().listenerCount(), 1u);
    EXPECT_EQ(device.vibrations, 0);
    EXPECT_EQ(clicks(), 0u);

    // Vibration is on from the first start. A doubled handler would show here as a second click.
    press(p.vibrationToggle);  // on -> off: no vibration, one click
    EXPECT_EQ(clicks(), 1u);
    EXPECT_EQ(prefs.getInt("IsVibrationOn"), 0);
}

TEST_F(SettingsPopupTest, ItGrowsToFullSizeAndClosingHidesTheOverlayAndRemovesIt) {
    SettingPopup& p = open();
    // A Ref turns false once its object is destroyed, which a plain reference could not tell.
    engine::Ref<engine::Object> popupObject = &p.object();
    // Checked before any frame has run: the growth starts at a fifth of full size.
    EXPECT_FLOAT_EQ(p.transform().localScale().x, 0.2f);
    EXPECT_TRUE(manager->img_Overlay->activeSelf());
    frames(7);  // 0.35 s
    EXPECT_FLOAT_EQ(p.transform().localScale().x, 1.0f);
    p.OnClickClose();
    // The overlay goes at once, while the popup itself stays for its shrinking.
    EXPECT_FALSE(manager->img_Overlay->activeSelf());
    frames(2);
    EXPECT_LT(p.transform().localScale().x, 1.0f) << "it shrinks as it grew";
    // Four frames of 0.05 s, 0.2 s after closing, the object is gone.
    frames(2);
    EXPECT_FALSE(popupObject);
}

TEST_F(SettingsPopupTest, WithoutASoundManagerAPressIsStillStored) {
    // The sound pointer must not be used after this; the rest of the test goes through the popup
    // and the prefs.
    sound->object().destroy();
    frames();
    store(1, 1, 1);
    SettingPopup& p = open();
    press(p.musicToggle);
    // The press turned the stored 1 into 0 with no manager there, so storing does not depend on
    // one.
    EXPECT_EQ(prefs.getInt("IsMusicOn"), 0);
    EXPECT_TRUE(log.hasError("No sound manager is live; the switch is stored but not applied."));
}

}  // namespace
