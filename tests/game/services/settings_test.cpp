/*
 * Feeds settings text and files to the service settings reader and compares both the resulting
 * values and the logged errors with what is expected. Well-formed input must log no error, while a
 * faulty one must log a single exact line. The log capture is created before the reading starts,
 * since errorCount looks only at captured lines. The form of an ad-unit identifier is also tested
 * by itself at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "game/services/ad_client.h"
#include "game/services/settings.h"

using services::parseServiceSettings;
using services::ServiceSettings;

namespace {

// Each comparison adds 0 or 1. Lines at other levels are ignored, so a count of zero does not mean
// that the log is empty.
size_t errorCount(const engine::LogCapture& log) {
    size_t n = 0;
    for (const auto& l : log.lines()) n += l.level == engine::LogLevel::Error;
    return n;
}

TEST(ServiceSettings, TheShippedFileIsCleanAndComplete) {
    engine::LogCapture log;
    // This reads the real file in the source tree, so an edit of services.ini can make this test
    // fail without any change in the code.
    const ServiceSettings s =
        services::loadServiceSettings(std::string(VR_SOURCE_DIR) + "/assets/settings/services.ini");
    EXPECT_EQ(errorCount(log), 0u);
    for (const std::string* id : {&s.ads.banner, &s.ads.interstitial, &s.ads.rewarded})
        EXPECT_TRUE(services::isAdUnitId(*id)) << *id;
    const auto& p = s.playService;
    for (const std::string* id : {&p.achievement_achievement_1_unlocked, &p.event_vantor_run, &p.leaderboard_vantor_run,
                                  &p.achievement_achievement_4_unlocked, &p.achievement_achievement_3_unlocked,
                                  &p.achievement_login, &p.achievement_achievement_2_unlocked}) {
        EXPECT_TRUE(services::isPlayServiceId(*id)) << *id;
        // Identifiers from one console entry share their first 16 characters, so each is compared
        // with the leaderboard's. The parser reports a mismatch of this kind itself, as the
        // PlayIdsFromTwoConsoles case shows.
        EXPECT_EQ(id->substr(0, 16), p.leaderboard_vantor_run.substr(0, 16));
    }
    // The count is tied to the shipped file: adding or removing a rival there means changing this
    // number as well.
    EXPECT_EQ(s.desktopGames.rivals.size(), 6u);
    EXPECT_EQ(s.desktopGames.signIn, services::SignInAnswer::Prompt);
}

TEST(ServiceSettings, ReadsEveryKindOfValue) {
    engine::LogCapture log;
    // The text mixes forms the parser must accept: a byte order mark, both line endings, both
    // comment signs, and spaces around keys and values or none. The # directly after \xBF also
    // ends that hex escape, which would take in a following hex digit.
    const ServiceSettings s = parseServiceSettings(
        "\xEF\xBB\xBF# comment\r\n"
        "; another\n"
        "[desktop_ads]\n"
        "  fill_rate = 0.25  \n"
        "interstitial_close_delay=1.5\n"
        "reward_type = gems\n"
        "seed = 99\n"
        "[desktop_games]\n"
        "signed_in_at_start = yes\n"
        "sign_in = canceled\n"
        "rivals = Ada:10, Bo Lee : 7\n",
        "test.ini");
    EXPECT_EQ(errorCount(log), 0u);
    EXPECT_DOUBLE_EQ(s.desktopAds.fillRate, 0.25);
    EXPECT_DOUBLE_EQ(s.desktopAds.closeDelay, 1.5);
    EXPECT_EQ(s.desktopAds.rewardType, "gems");
    EXPECT_EQ(s.desktopAds.seed, 99u);
    EXPECT_TRUE(s.desktopGames.signedInAtStart);
    EXPECT_EQ(s.desktopGames.signIn, services::SignInAnswer::Canceled);
    using R = std::vector<std::pair<std::string, int64_t>>;
    // The spaces around "Bo Lee" and its number are trimmed, while the one inside the name stays.
    // The outer parentheses keep the macro from splitting its arguments at the commas within the
    // braces.
    EXPECT_EQ(s.desktopGames.rivals, (R{{"Ada", 10}, {"Bo Lee", 7}}));
}

// One faulty input with the line it must log. The text is parsed under the name x.ini, so every
// expected error starts with that name.
struct BadCase {
    const char* name;
    const char* text;
    const char* error;  // the whole error line
};
// GoogleTest finds this through the argument's namespace and prints the case name in place of the
// raw bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadSettings : public ::testing::TestWithParam<BadCase> {};

// Each fault gets one line naming the file and line, and the built-in value stays.
TEST_P(BadSettings, AreReportedAndKeepTheBuiltInValue) {
    engine::LogCapture log;
    const ServiceSettings s = parseServiceSettings(GetParam().text, "x.ini");
    EXPECT_TRUE(log.hasError(GetParam().error)) << (log.lines().empty() ? "" : log.lines()[0].text);
    // A fault must not set off further errors. In BrokenSection, for instance, the fill_rate line
    // under the broken header is skipped silently and adds no unknown-setting line.
    EXPECT_EQ(errorCount(log), 1u);
    // A default-constructed object supplies the built-in values, so they need not be repeated
    // here. In SetTwice the later value, 1, is used, so the fill rate comparison holds there only
    // while the built-in rate is 1.
    const ServiceSettings d;
    EXPECT_EQ(s.ads.banner, d.ads.banner);
    EXPECT_DOUBLE_EQ(s.desktopAds.fillRate, d.desktopAds.fillRate);
    EXPECT_EQ(s.desktopGames.leaderboardFile, d.desktopGames.leaderboardFile);
    EXPECT_EQ(s.desktopGames.rivals, d.desktopGames.rivals);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadSettings,
    ::testing::Values(
        BadCase{"ShortAdUnit", "[ads]\nbanner_unit_id = ca-app-pub-123/456",
                "x.ini:2: ads.banner_unit_id must be an ad-unit identifier: \"ca-app-pub-\", 16 digits, \"/\", 10 "
                "digits; the built-in value is kept."},
        BadCase{"RateAboveOne", "[desktop_ads]\nfill_rate = 1.5",
                "x.ini:2: desktop_ads.fill_rate must be a share from 0 to 1; the built-in value is kept."},
        BadCase{"TrailingJunk", "\n[desktop_ads]\nfill_rate = 0.5x",
                "x.ini:3: desktop_ads.fill_rate must be a share from 0 to 1; the built-in value is kept."},
        BadCase{"NotANumber", "[desktop_ads]\nfill_rate = nan",
                "x.ini:2: desktop_ads.fill_rate must be a share from 0 to 1; the built-in value is kept."},
        BadCase{"FileOutsideTheFolder", "[desktop_games]\nleaderboard_file = ../scores.db",
                "x.ini:2: desktop_games.leaderboard_file must be a file name without folders; the built-in value is "
                "kept."},
        BadCase{"BadRivals", "[desktop_games]\nrivals = Ada:10, Bo",
                "x.ini:2: desktop_games.rivals must be a list of Name:score separated by commas; the built-in value is "
                "kept."},
        BadCase{"UnknownKey", "[nope]\nfill_rate = 1", "x.ini:2: unknown setting nope.fill_rate; it is skipped."},
        BadCase{"NoEquals", "[ads]\nbanner_unit_id", "x.ini:2: a setting line must read key = value; it is skipped."},
        BadCase{"BrokenSection", "[desktop_ads\nfill_rate = 0.1",
                "x.ini:1: a section line must read [name]; the lines up to the next section are skipped."},
        BadCase{"SetTwice", "[desktop_ads]\nfill_rate = 0.5\nfill_rate = 1",
                "x.ini:3: desktop_ads.fill_rate is set twice; the later value is used."},
        BadCase{"PlayIdsFromTwoConsoles",
                "[play_games]\nleaderboard_vantor_run = AAAAAAAAAAAAAAAAAw\nevent_vantor_run = BBBBBBBBBBBBBBBBAg",
                "x.ini: the [play_games] identifiers do not share their first 16 characters; check that they all come "
                "from the game's console entry."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServiceSettings, AMissingFileGivesTheBuiltInValues) {
    engine::LogCapture log;
    const ServiceSettings s = services::loadServiceSettings("/nonexistent/services.ini");
    EXPECT_TRUE(
        log.hasError("Cannot read the services settings /nonexistent/services.ini; the built-in settings are used."));
    // Without a file these identifiers are empty, not sample values.
    EXPECT_TRUE(s.ads.interstitial.empty());
    EXPECT_TRUE(s.playService.leaderboard_vantor_run.empty());
}

TEST(AdUnitId, HasTheServiceForm) {
    EXPECT_TRUE(services::isAdUnitId("ca-app-pub-3940256099942544/6300978111"));
    // Apart from the empty string, each differs from the good identifier in one respect: 15
    // digits, 9 digits, a tilde for the slash, a letter among the digits, a wrong first letter, 11
    // digits.
    for (const char* bad : {"", "ca-app-pub-394025609994254/6300978111", "ca-app-pub-3940256099942544/630097811",
                            "ca-app-pub-3940256099942544~6300978111", "ca-app-pub-39402560999425a4/6300978111",
                            "xa-app-pub-3940256099942544/6300978111", "ca-app-pub-3940256099942544/63009781111"})
        EXPECT_FALSE(services::isAdUnitId(bad)) << bad;
}

}  // namespace
