#pragma once
// The world's advertising and game-services clients and the settings they and the controllers
// read. The program installs one holder before the first scene is built (the desktop stand-ins),
// a test installs its own (scripted clients); the controllers take their client from here.
//
//   auto& ads = services::ServiceClients::install(world, settings,
//       std::make_unique<services::ScriptedAdClient>(world.dispatch()),
//       std::make_unique<services::ScriptedGamesClient>(world.dispatch()));
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/services/GamesClient.h"
#include "game/services/ad_client.h"
#include "game/services/settings.h"

namespace services {

// A client with a frame-thread part of its own (the stand-ins' screens and their timing). Called
// every frame before the game's behaviours; keysFree is false when a screen above it took this
// frame's keys. Returns true when it shows something that takes them.
class FrameHook {
public:
    virtual ~FrameHook() = default;
    virtual bool frame(engine::World& world, bool keysFree) = 0;
};

class ServiceClients : public engine::System {
public:
    ServiceClients(ServiceSettings settings, std::unique_ptr<AdClient> ads, std::unique_ptr<GamesClient> games);

    // Installs a holder (replacing the clients of one installed before) and returns it.
    static ServiceClients& install(engine::World& world, ServiceSettings settings, std::unique_ptr<AdClient> ads,
                                   std::unique_ptr<GamesClient> games);
    // The world's holder. When none was installed it logs an error once and installs the headless
    // stand-ins with built-in settings (no identifiers: every load and post is refused).
    static ServiceClients& of(engine::World& world);

    const ServiceSettings& settings() const { return settings_; }
    AdClient& ads() { return *ads_; }
    GamesClient& games() { return *games_; }

    void preUpdate(engine::World& world) override;

private:
    void set(ServiceSettings settings, std::unique_ptr<AdClient> ads, std::unique_ptr<GamesClient> games);

    ServiceSettings settings_;
    std::unique_ptr<AdClient> ads_;
    std::unique_ptr<GamesClient> games_;
    std::vector<std::unique_ptr<AdClient>> retired_;
    std::vector<std::unique_ptr<GamesClient>> retiredGames_;
    FrameHook* adsHook_ = nullptr;
    FrameHook* gamesHook_ = nullptr;
};

// The desktop stand-ins. In a window they answer from worker threads after the latencies of the
// settings; headless (headless = true) they answer at the next frame, the same in every run. The
// local leaderboard is kept in persistentDir (in memory when persistentDir is empty).
ServiceClients& installDesktopClients(engine::World& world, ServiceSettings settings, const std::string& persistentDir,
                                      bool headless);

}  // namespace services
