#include "game/services/ServiceClients.h"

#include "engine/core/log.h"
#include "game/services/DesktopAdClient.h"
#include "game/services/DesktopGamesClient.h"
#include "game/services/courier.h"

namespace services {

ServiceClients::ServiceClients(ServiceSettings settings, std::unique_ptr<AdClient> ads,
                               std::unique_ptr<GamesClient> games) {
    set(std::move(settings), std::move(ads), std::move(games));
}

void ServiceClients::set(ServiceSettings settings, std::unique_ptr<AdClient> ads, std::unique_ptr<GamesClient> games) {
    // Clients replaced here may still have answers on their way to the frame thread that point
    // back at them: they are kept until the world goes.
    if (ads_) retired_.push_back(std::move(ads_));
    if (games_) retiredGames_.push_back(std::move(games_));
    settings_ = std::move(settings);
    ads_ = std::move(ads);
    games_ = std::move(games);
    adsHook_ = dynamic_cast<FrameHook*>(ads_.get());
    gamesHook_ = dynamic_cast<FrameHook*>(games_.get());
}

ServiceClients& ServiceClients::install(engine::World& world, ServiceSettings settings, std::unique_ptr<AdClient> ads,
                                        std::unique_ptr<GamesClient> games) {
    if (auto* s = world.system<ServiceClients>()) {
        s->set(std::move(settings), std::move(ads), std::move(games));
        return *s;
    }
    return world.addSystem<ServiceClients>(std::move(settings), std::move(ads), std::move(games));
}

ServiceClients& ServiceClients::of(engine::World& world) {
    if (auto* s = world.system<ServiceClients>()) return *s;
    engine::Log::error(
        "No advertising or game-services clients were installed; the headless stand-ins without identifiers are "
        "used.");
    return installDesktopClients(world, {}, "", true);
}

void ServiceClients::preUpdate(engine::World& world) {
    // Ad cards lie above the game services' screens and take the keys first.
    bool keysFree = true;
    if (adsHook_ && adsHook_->frame(world, keysFree)) keysFree = false;
    if (gamesHook_ && gamesHook_->frame(world, keysFree)) keysFree = false;
    // A screen of the services is the top-most one: the game's popups and scene see none of its keys.
    if (!keysFree) world.input().takeKeys();
}

ServiceClients& installDesktopClients(engine::World& world, ServiceSettings settings, const std::string& persistentDir,
                                      bool headless) {
    auto courier = [headless]() -> std::unique_ptr<Courier> {
#ifdef __EMSCRIPTEN__
        (void)headless;  // a browser has no threads
        return std::make_unique<ImmediateCourier>();
#endif
        if (headless) return std::make_unique<ImmediateCourier>();
        return std::make_unique<ThreadCourier>();
    };
    std::string db =
        persistentDir.empty() ? std::string() : persistentDir + "/" + settings.desktopGames.leaderboardFile;
    auto ads = std::make_unique<DesktopAdClient>(world.dispatch(), settings.desktopAds, courier());
    auto games =
        std::make_unique<DesktopGamesClient>(world.dispatch(), settings.desktopGames, std::move(db), courier());
    return ServiceClients::install(world, std::move(settings), std::move(ads), std::move(games));
}

}  // namespace services
