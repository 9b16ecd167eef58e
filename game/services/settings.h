#pragma once
// Settings of the online services: the ad-unit and game-services identifiers of the build and how
// the desktop stand-ins behave. They are read from one INI-style text file (the game ships
// assets/settings/services.ini):
//
//   # comment            ; comment
//   [section]
//   key = value
//
// Sections and keys are listed in that file. A line that does not parse, an unknown key, a value
// of the wrong form or out of range is written to the error log with its file and line and
// skipped: that setting keeps its built-in value (identifiers: empty, which the services refuse;
// numbers: the stand-ins' defaults below). A missing or unreadable file gives all built-in values.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/services/Google_Play_Service.h"

namespace services {

struct AdUnitIds {
    std::string banner;        // [ads] banner_unit_id
    std::string interstitial;  // [ads] interstitial_unit_id
    std::string rewarded;      // [ads] rewarded_unit_id
};

// How the desktop advertising stand-in behaves. Times in seconds; rates are shares in [0, 1].
struct DesktopAdSettings {
    double initializeLatency = 0.5;    // initialize_latency: until the service reports ready
    double loadLatency = 1.0;          // load_latency: until a load is answered
    double fillRate = 1.0;             // fill_rate: share of loads that bring an advertisement
    double failureRate = 0.0;          // failure_rate: share of loads that fail with a network error
    double notReadyRate = 0.0;         // not_ready_rate: share of full-screen ads that cannot be shown
    double openFailureRate = 0.0;      // open_failure_rate: share of shows that fail to open
    double closeDelay = 2.0;           // interstitial_close_delay: until the close button appears
    double rewardedDuration = 5.0;     // rewarded_duration: progress until the reward is earned
    double rewardAmount = 10.0;        // reward_amount
    std::string rewardType = "coins";  // reward_type
    int64_t paidValue = 1500;          // paid_micros: what each impression reports as paid
    std::string currency = "USD";      // currency
    uint64_t seed = 1;                 // seed: of the fill and failure draws
};

enum class SignInAnswer { Prompt, Success, Canceled, InternalError };

// How the desktop game-services stand-in behaves.
struct DesktopGamesSettings {
    double latency = 0.5;                                 // latency: until each answer arrives
    bool signedInAtStart = false;                         // signed_in_at_start: activate signs in silently
    SignInAnswer signIn = SignInAnswer::Prompt;           // sign_in: prompt | success | canceled | internal_error
    double reportFailureRate = 0.0;                       // report_failure_rate
    std::string leaderboardFile = "leaderboard.sqlite3";  // leaderboard_file: under the persistent data folder
    std::string playerName = "You";                       // player_name
    int rows = 10;                                        // rows: top scores on the leaderboard screen
    std::vector<std::pair<std::string, int64_t>> rivals;  // rivals: Name:score, Name:score ...
    uint64_t seed = 1;                                    // seed: of the failure draws
};

struct ServiceSettings {
    AdUnitIds ads;
    Google_Play_Service playService;
    DesktopAdSettings desktopAds;
    DesktopGamesSettings desktopGames;
};

// source names the text in the error lines (usually its path).
ServiceSettings parseServiceSettings(std::string_view text, std::string_view source);
ServiceSettings loadServiceSettings(const std::string& path);

// 18 letters, digits or underscores.
bool isPlayServiceId(std::string_view id);

}  // namespace services
