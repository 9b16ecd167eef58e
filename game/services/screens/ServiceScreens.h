#pragma once
// The desktop stand-ins on screen: the banner strip at the bottom, the full-screen ad cards with
// their close button and progress bar, the sign-in prompt and the leaderboard screen, drawn over
// the game on one overlay canvas that lives across scene loads.
//
// The stand-ins hold the state (what is shown, what can be pressed, the timing); this behaviour
// shows it every frame and its buttons press theirs. Every overlay catches the touches so nothing
// of the game behind it reacts. The objects a player (or a headless script's "tap NAME") presses:
// "AdBanner", "AdCardPanel", "AdClose", "SignInButton", "SignInCancel", "LeaderboardClose", "SignOut".
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

namespace engine {
class World;
class Object;
class Image;
class Text;
}  // namespace engine

namespace services {

class DesktopAdClient;
class DesktopGamesClient;

class ServiceScreens : public engine::Behaviour {
public:
    // Builds the canvas for the world's desktop stand-ins (those of ServiceClients::of(world));
    // does nothing and returns null when neither client is a stand-in. Call once, at start.
    static ServiceScreens* install(engine::World& world);

    // The sorting order of the canvas: above every canvas of the game.
    static constexpr int kSortingOrder = 30000;

protected:
    void update() override;

private:
    void build();
    void showAds();
    void showGames();

    DesktopAdClient* ads_ = nullptr;  // owned by the world's ServiceClients
    DesktopGamesClient* games_ = nullptr;

    engine::Ref<engine::Object> banner_, card_, close_, progress_, rewardText_;
    engine::Ref<engine::Object> prompt_, board_;
    engine::Ref<engine::Text> cardTitle_, boardRows_, boardNames_, boardScores_, boardOwn_;
    engine::Ref<engine::Image> progressFill_;
    std::string shownRows_;
};

}  // namespace services
