#pragma once
// The game-services client (leaderboards) as the game uses it: the five operations the leaderboard
// controller calls. The desktop build binds this to a stand-in, tests to a scripted client, an
// Android port to the real service.
//
// Threads: the callbacks are called later, once each, on the frame thread (a client that answers
// on another thread hands the answer over through the world's FrameDispatch).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace services {

enum class SignInStatus { Success, InternalError, Canceled };

// "Success", "InternalError", "Canceled".
std::string_view statusName(SignInStatus status);

class GamesClient {
public:
    virtual ~GamesClient() = default;
    // Makes the client ready; the game calls it once, before anything else.
    virtual void activate() = 0;
    // Answered at once.
    virtual bool isSignedIn() const = 0;
    virtual void signIn(std::function<void(SignInStatus)> done) = 0;
    // The service's own leaderboard screen for that board, over the game.
    virtual void showLeaderboard(const std::string& leaderboardId) = 0;
    // done(true) when the score was accepted.
    virtual void reportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) = 0;
};

}  // namespace services
