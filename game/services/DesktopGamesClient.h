#pragma once
// The desktop stand-in for the game-services client, one a player can use:
//   - signIn() puts a prompt over the game (sign in / cancel), answered "Success" or "Canceled";
//     the settings can answer without asking instead;
//   - showLeaderboard() puts a leaderboard screen over the game with the top scores and the
//     player's own rank, read from a local leaderboard kept in SQLite;
//   - reportScore() keeps the player's best score there and answers true;
//   - a sign-in is remembered there: the next launch starts signed in (found at activate(), one
//     answer later), until the player signs out on the leaderboard screen.
// Answers come from the courier's thread (where the SQLite work is done) through the frame
// dispatch; the screens are frame-thread state.
//
// Keys: Enter signs in on the prompt; Escape cancels the prompt or closes the leaderboard.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/dispatch.h"
#include "game/services/GamesClient.h"
#include "game/services/LeaderboardStore.h"
#include "game/services/ServiceClients.h"
#include "game/services/courier.h"
#include "game/services/settings.h"

namespace services {

class DesktopGamesClient : public GamesClient, public FrameHook {
public:
    struct LeaderboardScreen {
        std::string leaderboardId;
        bool loading = true;                       // the rows are on their way
        std::vector<LeaderboardStore::Row> top;    // best first
        std::optional<LeaderboardStore::Row> own;  // the player's entry and rank, once posted
    };

    // databasePath: the local leaderboard file; empty keeps it in memory.
    DesktopGamesClient(engine::FrameDispatch& dispatch, DesktopGamesSettings settings, std::string databasePath,
                       std::unique_ptr<Courier> courier);
    ~DesktopGamesClient() override;

    // The screens.
    bool activated() const;
    bool signInPromptShown() const;
    std::optional<LeaderboardScreen> leaderboardScreen() const;
    // The prompt's buttons and the leaderboard's close button; false when not on screen.
    bool pressSignIn();
    bool pressCancel();
    bool pressCloseLeaderboard();
    // The leaderboard's sign-out button: closes it and forgets the sign-in on this machine.
    bool pressSignOut();

    bool frame(engine::World& world, bool keysFree) override;

    // GamesClient
    void activate() override;
    bool isSignedIn() const override;
    void signIn(std::function<void(SignInStatus)> done) override;
    void showLeaderboard(const std::string& leaderboardId) override;
    void reportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) override;

    struct Core;

private:
    std::shared_ptr<Core> core_;
    std::unique_ptr<Courier> courier_;  // after core_: stopped first
};

}  // namespace services
