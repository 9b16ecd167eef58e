#pragma once
// The identifiers the game-services console issued for the game, in the console's order. Each is
// 18 letters, digits or underscores; all seven share their first 16 characters. Only the
// leaderboard is used. The values come from the services settings file (section [play_games]),
// one set per build; an identifier missing there stays empty and the service refuses it.
#include <string>

struct Google_Play_Service {
    std::string achievement_achievement_1_unlocked;
    std::string event_vantor_run;
    std::string leaderboard_vantor_run;
    std::string achievement_achievement_4_unlocked;
    std::string achievement_achievement_3_unlocked;
    std::string achievement_login;
    std::string achievement_achievement_2_unlocked;
};
