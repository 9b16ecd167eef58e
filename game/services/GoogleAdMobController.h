#pragma once
// The game's one door to the advertising service: a banner at the bottom of the screen once the
// service is ready, and load-and-show calls for interstitial and rewarded advertisements that
// report through a done callback (true: shown, or the reward earned).
//
//   if (auto* ads = GoogleAdMobController::instance.get())
//       ads->LoadIntustialAd([](bool shown) { ... });
//
// The client comes from the world's services::ServiceClients. Every answer reaches the controller
// on the frame thread. A controller that goes away takes its banner and its advertisements with it,
// so however many scenes bring a controller, one banner is on screen; answers that arrive after it
// went are released and reported to nobody.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "game/services/ad_client.h"

class GoogleAdMobController : public engine::Behaviour {
public:
    using DoneCallback = std::function<void(bool)>;

    // The first controller created while none is live; a destroyed one reads as absent.
    static engine::Ref<GoogleAdMobController> instance;

    int playIntustitialAds = 0;  // a scene value; nothing reads it

    // A paid value as the service reports it, in millionths of the currency unit, as the amount:
    // 1500 -> "0.0015", 2500000 -> "2.5".
    static std::string PaidAmount(int64_t micros);

    // Ad-unit identifiers, from the services settings when the controller is created.
    std::string _BanneradUnitId;
    std::string _IntustitialadUnitId;
    std::string _RewardedadUnitId;

    void CreateBannerView();
    void LoadBannerAd();
    void ShowBannerAd();
    void HideBannerAd();
    void DestroyBannerAd();
    void LogResponseBannerInfo();

    void LoadIntustialAd(DoneCallback IsAdShown = {});
    void ShowIntustialAd(DoneCallback IsAdShown = {});
    void DestroyIntustialAd();
    void LogIntustialResponseInfo();

    void LoadRewardedAd(DoneCallback IsAdsShown = {});
    void ShowRewardedAd(DoneCallback IsAdsShown = {});
    void DestroyRewardedAd();
    void LogResponseRewardedInfo();

    // The stored handles (null when empty).
    services::BannerView* bannerView() const { return _bannerView.get(); }
    services::InterstitialAd* interstitialAd() const { return _interstitialAd.get(); }
    services::RewardedAd* rewardedAd() const { return _rewardedAd.get(); }

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    services::AdClient& client() const;
    void interstitialLoaded(std::unique_ptr<services::InterstitialAd> ad, DoneCallback done);
    void rewardedLoaded(std::unique_ptr<services::RewardedAd> ad, DoneCallback done);

    std::unique_ptr<services::BannerView> _bannerView;
    std::unique_ptr<services::InterstitialAd> _interstitialAd;
    std::unique_ptr<services::RewardedAd> _rewardedAd;
};
