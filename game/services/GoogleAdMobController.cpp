/*
 * Loads, shows and releases banner, interstitial and rewarded advertisements for one controller,
 * and turns the service's events into log lines. start() initializes the service and then loads a
 * banner; the other two kinds are requested by callers. Their answers pass through loadAnswer,
 * which sorts out errors and controllers that have gone, then through interstitialLoaded or
 * rewardedLoaded, where adopt stores the advertisement and attaches its log handlers before it is
 * shown. A kind has one slot, and its handle gets destroy() before the slot is emptied or
 * refilled.
 */
#include "game/services/GoogleAdMobController.h"

#include <charconv>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/services/ServiceClients.h"

using engine::Log;
using services::AdError;
using services::AdValue;
using services::FullScreenEvents;
using services::Reward;

engine::Ref<GoogleAdMobController> GoogleAdMobController::instance;

namespace {

std::string text(const services::ResponseInfo& info) { return info.value_or(""); }

// The shortest text that reads back as the same double: 10 -> "10", 2.5 -> "2.5".
std::string number(double v) {
    // The shortest form of a double needs at most 24 characters, so 32 is enough. to_chars writes
    // no terminator, hence the string is built up to the end pointer.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string paid(const char* who, const AdValue& v) {
    return std::string(who) + " paid " + GoogleAdMobController::PaidAmount(v.value) + " " + v.currencyCode + ".";
}

}  // namespace

std::string GoogleAdMobController::PaidAmount(int64_t micros) {
    // Whole and fractional parts in integers: exact for every value, no rounding of doubles.
    const bool negative = micros < 0;
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude
    // 9223372036854775808 does not fit the signed type.
    const uint64_t m = negative ? 0 - static_cast<uint64_t>(micros) : static_cast<uint64_t>(micros);
    // The sign is added separately because a whole part of 0 would lose it: -50000 gives "-0.05".
    std::string text = (negative ? "-" : "") + std::to_string(m / 1000000);
    // The fraction is padded to six digits and then loses its trailing zeros: 1500 gives "1500",
    // then "001500", then "0015", so the result is "0.0015". A zero fraction skips this, so
    // 2000000 gives "2" with no point.
    if (uint64_t frac = m % 1000000) {
        std::string digits = std::to_string(frac);
        digits.insert(0, 6 - digits.size(), '0');
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text;
}

namespace {

// Calls the callback at most once, however often the service answers.
void report(GoogleAdMobController::DoneCallback& done, bool result) {
    // done is emptied before the call, so a callback that leads back here finds nothing to call a
    // second time. An empty callback is passed over.
    if (auto fn = std::exchange(done, nullptr)) fn(result);
}

// The reward handler of a shown rewarded advertisement.
std::function<void(const Reward&)> rewardHandler(GoogleAdMobController::DoneCallback done) {
    // The handler owns done, and mutable lets report empty it: a second reward is logged but not
    // reported again. Without a reward, nothing is reported from here.
    return [done = std::move(done)](const Reward& r) mutable {
        Log::info("Rewarded ad granted a reward: " + number(r.amount) + " " + r.type);
        report(done, true);
    };
}

// who is captured by value because the handlers run after this call has returned.
void attach(FullScreenEvents& e, const std::string& who) {
    e.paid.add([who](const AdValue& v) { Log::info(paid(who.c_str(), v)); });
    e.impressionRecorded.add([who] { Log::info(who + " recorded an impression."); });
    e.clicked.add([who] { Log::info(who + " was clicked."); });
    e.fullScreenOpened.add([who] { Log::info(who + " full screen content opened."); });
    e.fullScreenClosed.add([who] { Log::info(who + " full screen content closed."); });
    e.fullScreenFailed.add([who](const AdError& err) {
        Log::error(who + " failed to open full screen content with error : " + err.text());
    });
}

// Takes a loaded advertisement into its slot (the later of two loads in flight replaces the
// earlier one) and logs its events.
template <class Ad>
void adopt(std::unique_ptr<Ad>& slot, std::unique_ptr<Ad> ad, const std::string& who) {
    Log::info(who + " loaded with response : " + text(ad->responseInfo()));
    // Two loads may both start with an empty slot. The second answer then finds the first
    // advertisement here and has to release it before its handle is overwritten.
    if (slot) slot->destroy();
    slot = std::move(ad);
    attach(slot->events, who);
}

// The answer to a load of either kind: a failure is reported and logged, an advertisement that
// arrives after its controller went is released, a loaded one is handed to the controller.
// `kind` names the kind in the log lines ("Interstitial"), `late` the advertisement that came late.
template <class Ad>
using HandOver = void (*)(GoogleAdMobController&, std::unique_ptr<Ad>, GoogleAdMobController::DoneCallback);

// Callers name the type, since it cannot be deduced from a lambda passed as handOver. That lambda
// must capture nothing to convert to a function pointer, so it gets the controller as an argument.
// kind and late are kept as bare pointers until the answer comes, so pass string literals.
template <class Ad>
auto loadAnswer(GoogleAdMobController& controller, GoogleAdMobController::DoneCallback done, const char* kind,
                const char* late, HandOver<Ad> handOver) {
    // The controller is held through a Ref, not a plain pointer, because it can be destroyed while
    // the load is in flight.
    return [self = engine::Ref<GoogleAdMobController>(&controller), done = std::move(done), kind, late, handOver](
               std::unique_ptr<Ad> ad, std::optional<AdError> error) mutable {
        GoogleAdMobController* c = self.get();
        // Emptying done makes the report calls below do nothing, while the errors are still
        // logged.
        if (!c) done = nullptr;  // its scene is gone: nobody to tell
        if (error) {
            report(done, false);
            Log::error(std::string(kind) + " ad failed to load an ad with error : " + error->text());
            return;
        }
        if (!ad) {
            report(done, false);
            Log::error(std::string("Unexpected error: ") + kind + " load event fired with null ad and null error.");
            return;
        }
        if (!c) {
            Log::info(std::string(late) + " arrived after its controller was gone; it is released.");
            ad->destroy();
            return;
        }
        handOver(*c, std::move(ad), std::move(done));
    };
}

}  // namespace

services::AdClient& GoogleAdMobController::client() const { return services::ServiceClients::of(world()).ads(); }

void GoogleAdMobController::awake() {
    // A later controller leaves a live instance in place but still works with its own identifiers
    // and handles. onDestroy need not clear this, because a destroyed controller reads as absent.
    if (!instance) instance = this;
    const auto& ids = services::ServiceClients::of(world()).settings().ads;
    _BanneradUnitId = ids.banner;
    _IntustitialadUnitId = ids.interstitial;
    _RewardedadUnitId = ids.rewarded;
}

void GoogleAdMobController::start() {
    // The banner waits for the service: a controller gone by then creates nothing.
    client().initialize([self = engine::Ref<GoogleAdMobController>(this)] {
        if (GoogleAdMobController* c = self.get()) c->LoadBannerAd();
    });
}

// Loads still in flight are not canceled; their answers find the controller gone and release what
// they bring.
void GoogleAdMobController::onDestroy() {
    DestroyBannerAd();
    // The full-screen handles are released with the controller (without log lines: nobody asked).
    if (_interstitialAd) _interstitialAd->destroy();
    if (_rewardedAd) _rewardedAd->destroy();
    _interstitialAd.reset();
    _rewardedAd.reset();
}

// ---- banner ------------------------------------------------------------------------------------

void GoogleAdMobController::CreateBannerView() {
    Log::info("Creating banner view.");
    // The old banner goes before the new one is requested, so the controller does not hold two at
    // once.
    if (_bannerView) DestroyBannerAd();
    _bannerView = client().createBanner(_BanneradUnitId, services::AdSize::Banner, services::AdPosition::Bottom);
    if (!_bannerView) {
        Log::error("The advertising service gave no banner view.");
        return;
    }
    services::BannerView* b = _bannerView.get();  // the events die with the banner
    auto& e = b->events;
    e.adLoaded.add([b] { Log::info("Banner view loaded an ad with response : " + text(b->responseInfo())); });
    e.adLoadFailed.add(
        [](const AdError& err) { Log::error("Banner view failed to load an ad with error : " + err.text()); });
    e.paid.add([](const AdValue& v) { Log::info(paid("Banner view", v)); });
    e.impressionRecorded.add([] { Log::info("Banner view recorded an impression."); });
    e.clicked.add([] { Log::info("Banner view was clicked."); });
    e.fullScreenOpened.add([] { Log::info("Banner view full screen content opened."); });
    e.fullScreenClosed.add([] { Log::info("Banner view full screen content closed."); });
    Log::info("Banner view created.");
}

void GoogleAdMobController::LoadBannerAd() {
    if (!_bannerView) CreateBannerView();
    const services::AdRequest request;
    Log::info("Loading banner ad.");
    // Checked again because CreateBannerView can come back without a view.
    if (_bannerView) _bannerView->loadAd(request);
}

void GoogleAdMobController::ShowBannerAd() {
    if (!_bannerView) return;
    Log::info("Showing banner view.");
    _bannerView->show();
}

void GoogleAdMobController::HideBannerAd() {
    if (!_bannerView) return;
    Log::info("Hiding banner view.");
    _bannerView->hide();
}

void GoogleAdMobController::DestroyBannerAd() {
    if (!_bannerView) return;
    Log::info("Destroying banner view.");
    _bannerView->destroy();
    _bannerView.reset();
}

void GoogleAdMobController::LogResponseBannerInfo() {
    if (!_bannerView) return;
    if (auto info = _bannerView->responseInfo()) Log::info(*info);
}

// ---- interstitial ------------------------------------------------------------------------------

void GoogleAdMobController::LoadIntustialAd(DoneCallback IsAdShown) {
    // The held advertisement is given up before the new request, so until the answer arrives
    // ShowIntustialAd finds an empty slot and reports false.
    if (_interstitialAd) DestroyIntustialAd();
    Log::info("Loading interstitial ad.");
    client().loadInterstitial(_IntustitialadUnitId, services::AdRequest{},
                              loadAnswer<services::InterstitialAd>(
                                  *this, std::move(IsAdShown), "Interstitial", "An interstitial ad",
                                  [](GoogleAdMobController& c, std::unique_ptr<services::InterstitialAd> ad,
                                     DoneCallback done) { c.interstitialLoaded(std::move(ad), std::move(done)); }));
}

void GoogleAdMobController::interstitialLoaded(std::unique_ptr<services::InterstitialAd> ad, DoneCallback done) {
    adopt(_interstitialAd, std::move(ad), "Interstitial ad");
    // An advertisement that cannot be shown yet stays in its slot, where ShowIntustialAd can try
    // it later.
    if (_interstitialAd->canShowAd()) {
        _interstitialAd->show();
        report(done, true);
    }
}

void GoogleAdMobController::ShowIntustialAd(DoneCallback IsAdShown) {
    // Showing does not empty the slot; canShowAd() decides whether the same advertisement may go
    // up again. true is reported once show() returns, without waiting for the full-screen events.
    if (_interstitialAd && _interstitialAd->canShowAd()) {
        Log::info("Showing interstitial ad.");
        _interstitialAd->show();
        report(IsAdShown, true);
        return;
    }
    Log::error("Interstitial ad is not ready yet.");
    report(IsAdShown, false);
}

void GoogleAdMobController::DestroyIntustialAd() {
    if (!_interstitialAd) return;
    Log::info("Destroying interstitial ad.");
    _interstitialAd->destroy();
    _interstitialAd.reset();
}

void GoogleAdMobController::LogIntustialResponseInfo() {
    if (!_interstitialAd) return;
    if (auto info = _interstitialAd->responseInfo()) Log::info(*info);
}

// ---- rewarded ----------------------------------------------------------------------------------

void GoogleAdMobController::LoadRewardedAd(DoneCallback IsAdsShown) {
    // Empties the slot first, so ShowRewardedAd reports false while the new advertisement loads.
    if (_rewardedAd) DestroyRewardedAd();
    Log::info("Loading rewarded ad.");
    client().loadRewarded(
        _RewardedadUnitId, services::AdRequest{},
        loadAnswer<services::RewardedAd>(*this, std::move(IsAdsShown), "Rewarded", "A rewarded ad",
                                         [](GoogleAdMobController& c, std::unique_ptr<services::RewardedAd> ad,
                                            DoneCallback done) { c.rewardedLoaded(std::move(ad), std::move(done)); }));
}

void GoogleAdMobController::rewardedLoaded(std::unique_ptr<services::RewardedAd> ad, DoneCallback done) {
    adopt(_rewardedAd, std::move(ad), "Rewarded ad");
    // done goes into the reward handler instead of being called here: true means that the reward
    // was earned, not merely that the advertisement went up.
    _rewardedAd->show(rewardHandler(std::move(done)));
}

void GoogleAdMobController::ShowRewardedAd(DoneCallback IsAdsShown) {
    if (_rewardedAd && _rewardedAd->canShowAd()) {
        Log::info("Showing rewarded ad.");
        // A successful show reports nothing by itself, since the answer waits for the reward; the
        // not-ready case below answers false at once.
        _rewardedAd->show(rewardHandler(std::move(IsAdsShown)));
        return;
    }
    Log::error("Rewarded ad is not ready yet.");
    report(IsAdsShown, false);
}

void GoogleAdMobController::DestroyRewardedAd() {
    if (!_rewardedAd) return;
    Log::info("Destroying rewarded ad.");
    _rewardedAd->destroy();
    _rewardedAd.reset();
}

void GoogleAdMobController::LogResponseRewardedInfo() {
    if (!_rewardedAd) return;
    if (auto info = _rewardedAd->responseInfo()) Log::info(*info);
}
