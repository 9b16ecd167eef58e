#pragma once
// The desktop stand-in for the advertising service, one a player can use:
//   - initialize() reports ready after its latency; banners load only after that;
//   - a loaded banner is a strip at the bottom of the window; a banner for the same unit created
//     just after the shown one was destroyed (the next scene's) takes the strip over at once;
//   - an interstitial is a card over the whole window whose close button appears after a short
//     moment;
//   - a rewarded ad is a card with a few seconds of progress: the reward is earned when the
//     progress completes, closing it before then earns nothing.
// Fill rate, failures and latencies come from the settings. Answers come from the courier's
// thread through the frame dispatch; the screen part runs on the frame thread (frame()).
//
// Keys while a card is up: Escape presses its close button (when it is there).
#include <memory>
#include <optional>

#include "engine/core/dispatch.h"
#include "game/services/ServiceClients.h"
#include "game/services/ad_client.h"
#include "game/services/courier.h"
#include "game/services/settings.h"

namespace services {

class DesktopAdClient : public AdClient, public FrameHook {
public:
    // What the full-screen card shows.
    struct Card {
        enum class Kind { Interstitial, Rewarded } kind = Kind::Interstitial;
        double shownFor = 0.0;      // seconds on screen
        bool closeShown = false;    // interstitial: after the close delay; rewarded: from the start
        float progress = 0.0f;      // rewarded: share of the watch time done, 0..1
        bool rewardEarned = false;  // rewarded: the progress has completed
    };

    DesktopAdClient(engine::FrameDispatch& dispatch, DesktopAdSettings settings, std::unique_ptr<Courier> courier);
    ~DesktopAdClient() override;

    // The screen.
    bool initialized() const;
    int liveBanners() const;   // banner handles not yet destroyed
    bool bannerShown() const;  // the strip: a banner has its advertisement and is not hidden
    std::optional<Card> card() const;
    // The card's close button; false when there is none to press now.
    bool pressClose();
    // A click on the card or on the banner strip (the service reports it).
    void pressCard();
    void pressBanner();

    bool frame(engine::World& world, bool keysFree) override;

    // AdClient
    void initialize(std::function<void()> onComplete) override;
    std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
    void loadInterstitial(const std::string& adUnitId, const AdRequest& request,
                          LoadHandler<InterstitialAd> done) override;
    void loadRewarded(const std::string& adUnitId, const AdRequest& request, LoadHandler<RewardedAd> done) override;

    struct Core;

private:
    std::shared_ptr<Core> core_;
    std::unique_ptr<Courier> courier_;  // after core_: stopped first
};

}  // namespace services
