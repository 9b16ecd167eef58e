#pragma once
// The advertising service as the game uses it: the operations of the mobile-ads client that the ad
// controller calls, and the handles it gives back. The desktop build binds this to a stand-in,
// tests to a scripted client, an Android port to the real service.
//
// Threads: every handler given to a client and every event a handle raises runs on the frame
// thread. A client that learns things on another thread hands them over through the world's
// FrameDispatch, so the game is never called back from elsewhere.
//
// Handles are owned by whoever asked for them. Dropping a handle releases its advertisement (and
// takes it off the screen) when destroy() was not called before; a released handle raises no more
// events and its load handlers are never called.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/event.h"

namespace services {

// A new, empty ad request: the game asks for nothing in particular.
struct AdRequest {};
enum class AdSize { Banner };      // the standard banner, 320 x 50
enum class AdPosition { Bottom };  // anchored at the bottom of the screen

struct AdError {
    int code = 0;
    std::string domain;
    std::string message;
    // "Code: 3, Domain: com.google.android.gms.ads, Message: No fill."
    std::string text() const;
};

// What an impression earned, as the service reports it: micros of the currency.
struct AdValue {
    int64_t value = 0;
    std::string currencyCode;
};

struct Reward {
    double amount = 0.0;
    std::string type;
};

// Text form of an answer's response information; empty when the service gave none.
using ResponseInfo = std::optional<std::string>;

struct BannerEvents {
    engine::Event<> adLoaded;
    engine::Event<const AdError&> adLoadFailed;
    engine::Event<const AdValue&> paid;
    engine::Event<> impressionRecorded;
    engine::Event<> clicked;
    engine::Event<> fullScreenOpened;
    engine::Event<> fullScreenClosed;
};

struct FullScreenEvents {
    engine::Event<const AdValue&> paid;
    engine::Event<> impressionRecorded;
    engine::Event<> clicked;
    engine::Event<> fullScreenOpened;
    engine::Event<> fullScreenClosed;
    engine::Event<const AdError&> fullScreenFailed;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    // The banner shows itself when its advertisement arrives (adLoaded), unless hidden.
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;
    virtual ResponseInfo responseInfo() const = 0;

    BannerEvents events;
};

class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual bool canShowAd() const = 0;
    virtual void destroy() = 0;
    virtual ResponseInfo responseInfo() const = 0;

    FullScreenEvents events;
};

class InterstitialAd : public FullScreenAd {
public:
    virtual void show() = 0;  // full screen, over the game
};

class RewardedAd : public FullScreenAd {
public:
    // onReward is called once, when the player has earned the reward; never when the player
    // leaves early.
    virtual void show(std::function<void(const Reward&)> onReward) = 0;
};

// Called once per load: with an advertisement, or with an error (or, from a faulty service, with
// neither).
template <class Ad>
using LoadHandler = std::function<void(std::unique_ptr<Ad> ad, std::optional<AdError> error)>;

class AdClient {
public:
    virtual ~AdClient() = default;
    // onComplete runs once the service is ready (the service's status report is not needed).
    virtual void initialize(std::function<void()> onComplete) = 0;
    virtual std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
    virtual void loadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                  LoadHandler<InterstitialAd> done) = 0;
    virtual void loadRewarded(const std::string& adUnitId, const AdRequest& request, LoadHandler<RewardedAd> done) = 0;
};

// The service's ad-unit form: "ca-app-pub-", 16 digits, "/", 10 digits.
bool isAdUnitId(std::string_view id);

}  // namespace services
