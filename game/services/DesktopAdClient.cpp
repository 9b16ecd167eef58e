/*
 * Plays the advertising service inside the game: seeded random draws decide each load, and the
 * answers travel as closures through the courier and then the frame dispatch. The handles given to
 * callers share a small state with those closures; destroying a handle clears the state's view, so
 * a late answer finds nobody to tell. One Core, shared by the client and its handles, holds the
 * settings, the live banners, the parked banner and the single card on screen. Loads fail until
 * initialize() has completed, and frame() must run every frame for the card to progress and a
 * parked banner to expire.
 */
#include "game/services/DesktopAdClient.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/world.h"

namespace services {
namespace {

constexpr const char* kDomain = "com.google.android.gms.ads";

// Shared by the handle, the list of live banners and the closures on their way, so it can outlive
// the handle.
struct BannerState {
    BannerView* view = nullptr;  // null once destroyed
    bool loaded = false;
    bool hidden = false;
    ResponseInfo response;
};

struct PlacementState {
    FullScreenAd* view = nullptr;  // null once destroyed
    DesktopAdClient::Card::Kind kind = DesktopAdClient::Card::Kind::Interstitial;
    bool notReady = false;     // drawn at load: canShowAd() says no
    bool failsToOpen = false;  // drawn at load: showing fails
    bool shown = false;
    ResponseInfo response;
};

}  // namespace

// Kept alive by the client, the handles and pending closures together, so a handle that outlives
// the client still has a Core to work on. The dispatch is only referenced and must outlive them
// all.
struct DesktopAdClient::Core {
    Core(engine::FrameDispatch& d, DesktopAdSettings s) : dispatch(d), settings(std::move(s)), rng(settings.seed) {}

    engine::FrameDispatch& dispatch;
    DesktopAdSettings settings;
    Courier* courier = nullptr;  // cleared when the client goes
    std::mt19937_64 rng;
    bool initialized = false;
    int responses = 0;
    std::vector<std::shared_ptr<BannerState>> banners;  // live ones

    // A banner on screen that was just destroyed, as a scene change does: a banner for the same
    // unit created within the handover time takes its view over, so the strip never blinks off.
    struct Parked {
        std::string unit;
        ResponseInfo response;
        double age = 0.0;
    };
    std::optional<Parked> parked;
    static constexpr double kHandover = 0.25;  // seconds

    struct Showing {
        std::shared_ptr<PlacementState> ad;
        Card card;
        std::function<void(const Reward&)> onReward;
    };
    std::optional<Showing> showing;

    double draw() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); }

    // Delivers fn on the frame thread after `delay` seconds of the courier.
    void later(double delay, std::function<void()> fn) {
        if (!courier) return;
        engine::FrameDispatch* d = &dispatch;
        // The courier's part does nothing but post. fn changes Core and invokes events without a
        // lock, which holds only because it runs on the frame thread.
        courier->send(delay, [d, fn = std::move(fn)]() mutable { d->post(std::move(fn)); });
    }

    // What the service answers a load for this unit: nothing wrong, or the error.
    std::optional<AdError> decide(const std::string& unit) {
        if (!isAdUnitId(unit)) return AdError{1, kDomain, "Invalid ad unit id: \"" + unit + "\"."};
        // Both numbers are drawn before either is tested, so a failure uses up as many draws as a
        // success and changing one rate does not shift the sequence of a seed. With a failure rate
        // of 0.1 and a fill rate of 0.8, draws of 0.3 and 0.85 give "No fill."
        const double failure = draw();
        const double fill = draw();
        if (failure < settings.failureRate) return AdError{2, kDomain, "Network error."};
        if (fill >= settings.fillRate) return AdError{3, kDomain, "No fill."};
        return std::nullopt;
    }
    // One counter serves banners and full-screen ads, and failed loads take a number too.
    std::string nextResponse() {
        return "ResponseId: desktop-" + std::to_string(++responses) + ", Adapter: desktop stand-in";
    }

    // An impression as the service reports it once an advertisement is on screen.
    template <class State>
    void reportImpression(const std::shared_ptr<State>& st) {
        const AdValue value{settings.paidValue, settings.currency};
        dispatch.post([st, value] {
            // The view is tested again before the second event, because a handler of the first may
            // destroy the ad.
            if (st->view) st->view->events.impressionRecorded.invoke();
            if (st->view) st->view->events.paid.invoke(value);
        });
    }

    // Empties the slot before the closed event is posted, so a handler of that event can open the
    // next ad. An unearned reward's callback goes with the card.
    void closeCard() {
        if (!showing) return;
        auto ad = showing->ad;
        showing.reset();
        dispatch.post([ad] {
            if (ad->view) ad->view->events.fullScreenClosed.invoke();
        });
    }
};

namespace {

using Core = DesktopAdClient::Core;

class DesktopBanner : public BannerView {
public:
    DesktopBanner(std::shared_ptr<Core> core, std::string unit)
        : unit_(std::move(unit)), core_(std::move(core)), state_(std::make_shared<BannerState>()) {
        state_->view = this;
        // Only a banner for the same unit takes the strip over. It starts as loaded, so
        // bannerShown() stays true when the parked entry is cleared.
        if (core_->parked && core_->parked->unit == unit_) {
            state_->loaded = true;  // on screen from the start; its own load answers as usual
            state_->response = core_->parked->response;
            core_->parked.reset();
        }
        core_->banners.push_back(state_);
    }
    ~DesktopBanner() override { destroy(); }

    void loadAd(const AdRequest&) override {
        if (!state_->view) return;
        std::optional<AdError> error;
        if (!core_->initialized)
            error = AdError{0, kDomain, "Mobile ads are not initialised yet."};
        else
            error = core_->decide(unit_);
        std::string response = core_->nextResponse();
        // The closure holds the state, not this, since the handle may be destroyed before the
        // answer arrives.
        core_->later(core_->settings.loadLatency, [core = core_, st = state_, error, response] {
            if (!st->view) return;
            if (error) {
                // A failed load also takes down the strip that was showing, even one taken over
                // from a parked banner.
                st->loaded = false;
                st->view->events.adLoadFailed.invoke(*error);
                return;
            }
            st->loaded = true;
            st->response = response;
            st->view->events.adLoaded.invoke();
            if (!st->hidden) core->reportImpression(st);
        });
    }
    void show() override {
        if (state_->view) state_->hidden = false;
    }
    void hide() override {
        if (state_->view) state_->hidden = true;
    }
    // The destructor calls this too; the cleared view makes a second call do nothing. Only a
    // banner that is loaded and not hidden is parked, replacing one parked earlier.
    void destroy() override {
        if (!state_->view) return;
        state_->view = nullptr;
        std::erase(core_->banners, state_);
        if (state_->loaded && !state_->hidden) core_->parked = Core::Parked{unit_, state_->response, 0.0};
    }
    ResponseInfo responseInfo() const override { return state_->response; }

    const std::string unit_;

private:
    std::shared_ptr<Core> core_;
    std::shared_ptr<BannerState> state_;
};

template <class Base>
class DesktopPlacement : public Base {
public:
    DesktopPlacement(std::shared_ptr<Core> core, std::shared_ptr<PlacementState> state)
        : core_(std::move(core)), state_(std::move(state)) {
        state_->view = this;
    }
    ~DesktopPlacement() override { destroy(); }
    bool canShowAd() const override { return state_->view && !state_->notReady && !state_->shown; }
    // Frees the screen for another ad at once. No closed event follows, and a reward not yet
    // earned is dropped with the card.
    void destroy() override {
        if (!state_->view) return;
        state_->view = nullptr;
        // Releasing the advertisement takes its card off the screen.
        if (core_->showing && core_->showing->ad == state_) core_->showing.reset();
    }
    ResponseInfo responseInfo() const override { return state_->response; }

protected:
    // Puts the card up, or reports why it cannot open.
    bool open(std::function<void(const Reward&)> onReward) {
        if (!state_->view) return false;
        std::string why;
        // The order decides which reason is reported: an ad already shown says so even while
        // another card is up.
        if (state_->shown)
            why = "The ad has already been shown.";
        else if (state_->notReady)
            why = "The ad is not ready to be shown.";
        else if (core_->showing)
            why = "Another full-screen ad is showing.";
        else if (state_->failsToOpen)
            why = "The ad failed to open.";
        if (!why.empty()) {
            // An ad drawn to fail counts as used after its first refusal, whatever the reason.
            // Without that draw, an ad refused because another was showing can still be shown
            // later.
            state_->shown = state_->shown || state_->failsToOpen;
            const AdError e{4, kDomain, why};
            core_->dispatch.post([st = state_, e] {
                if (st->view) st->view->events.fullScreenFailed.invoke(e);
            });
            return false;
        }
        state_->shown = true;
        Card card;
        card.kind = state_->kind;
        card.closeShown = card.kind == Card::Kind::Rewarded;
        core_->showing = Core::Showing{state_, card, std::move(onReward)};
        core_->dispatch.post([st = state_] {
            if (st->view) st->view->events.fullScreenOpened.invoke();
        });
        core_->reportImpression(state_);
        return true;
    }

    using Card = DesktopAdClient::Card;
    std::shared_ptr<Core> core_;
    std::shared_ptr<PlacementState> state_;
};

class DesktopInterstitial : public DesktopPlacement<InterstitialAd> {
public:
    using DesktopPlacement::DesktopPlacement;
    void show() override { open(nullptr); }
};

class DesktopRewarded : public DesktopPlacement<RewardedAd> {
public:
    using DesktopPlacement::DesktopPlacement;
    void show(std::function<void(const Reward&)> onReward) override { open(std::move(onReward)); }
};

// Serves both kinds of full-screen ad. The outcome is settled at the request, but the handle is
// made only when a successful answer arrives, so the state has no view until then.
template <class Handle, class Ad>
void load(const std::shared_ptr<Core>& core, const std::string& unit, DesktopAdClient::Card::Kind kind,
          LoadHandler<Ad> done) {
    std::optional<AdError> error =
        core->initialized ? core->decide(unit)
                          : std::optional<AdError>(AdError{0, kDomain, "Mobile ads are not initialised yet."});
    auto state = std::make_shared<PlacementState>();
    state->kind = kind;
    // Drawn even when the load has already failed. After initialisation a valid unit uses four
    // draws in a fixed order: failure, fill, not ready, fails to open. Another order would change
    // what a given seed produces.
    state->notReady = core->draw() < core->settings.notReadyRate;
    state->failsToOpen = core->draw() < core->settings.openFailureRate;
    state->response = core->nextResponse();
    core->later(core->settings.loadLatency, [core, state, error, done = std::move(done)] {
        // Without a handler nobody would own the ad, so none is made.
        if (!done) return;
        if (error)
            done(nullptr, error);
        else
            done(std::make_unique<Handle>(core, state), std::nullopt);
    });
}

}  // namespace

DesktopAdClient::DesktopAdClient(engine::FrameDispatch& dispatch, DesktopAdSettings settings,
                                 std::unique_ptr<Courier> courier)
    : core_(std::make_shared<Core>(dispatch, std::move(settings))), courier_(std::move(courier)) {
    core_->courier = courier_.get();
}

// Handles may outlive the client, so Core's pointer to the courier is cleared as well; a load they
// ask for afterwards is dropped in later() without an answer.
DesktopAdClient::~DesktopAdClient() {
    courier_.reset();  // joins its thread: nothing is on its way any more
    core_->courier = nullptr;
}

bool DesktopAdClient::initialized() const { return core_->initialized; }
int DesktopAdClient::liveBanners() const { return static_cast<int>(core_->banners.size()); }

bool DesktopAdClient::bannerShown() const {
    if (!core_->initialized) return false;
    // A parked banner counts as shown, which bridges the frames between one banner's end and the
    // next one's creation.
    if (core_->parked) return true;
    return std::any_of(core_->banners.begin(), core_->banners.end(),
                       [](const auto& b) { return b->loaded && !b->hidden; });
}

std::optional<DesktopAdClient::Card> DesktopAdClient::card() const {
    if (!core_->showing) return std::nullopt;
    return core_->showing->card;
}

bool DesktopAdClient::pressClose() {
    if (!core_->showing || !core_->showing->card.closeShown) return false;
    core_->closeCard();
    return true;
}

// A click is only reported; the card stays up until it is closed or its ad destroyed.
void DesktopAdClient::pressCard() {
    if (!core_->showing) return;
    core_->dispatch.post([ad = core_->showing->ad] {
        if (ad->view) ad->view->events.clicked.invoke();
    });
}

void DesktopAdClient::pressBanner() {
    // The oldest visible banner alone gets the click. A parked strip has no handle left to tell,
    // so clicking it does nothing.
    for (const auto& b : core_->banners)
        if (b->loaded && !b->hidden) {
            core_->dispatch.post([b] {
                if (b->view) b->view->events.clicked.invoke();
            });
            return;
        }
}

bool DesktopAdClient::frame(engine::World& world, bool keysFree) {
    // Runs with or without a card. At 0.1 seconds a frame, a parked banner is dropped in the
    // third, when its age of about 0.3 passes 0.25.
    if (auto& p = core_->parked; p && (p->age += world.time().deltaTime) > Core::kHandover) p.reset();
    auto& showing = core_->showing;
    if (!showing) return false;
    Card& c = showing->card;
    c.shownFor += world.time().deltaTime;
    if (c.kind == Card::Kind::Interstitial) {
        c.closeShown = c.shownFor >= core_->settings.closeDelay;
    } else {
        const double d = core_->settings.rewardedDuration;
        // A duration of zero or less completes in the first frame instead of dividing by it. With
        // 5 seconds, a card shown for 2 stands at 0.4.
        c.progress = d <= 0.0 ? 1.0f : static_cast<float>(std::min(1.0, c.shownFor / d));
        if (c.progress >= 1.0f && !c.rewardEarned) {
            // Set along with the post, so the reward is given once although progress stays at 1.
            // The closure owns the callback from here: closing the card no longer loses the
            // reward, destroying the ad before delivery does.
            c.rewardEarned = true;
            const Reward r{core_->settings.rewardAmount, core_->settings.rewardType};
            core_->dispatch.post([ad = showing->ad, fn = std::move(showing->onReward), r] {
                if (ad->view && fn) fn(r);
            });
        }
    }
    // Comes after the update above, so Escape already works in the frame the button appears.
    // Closing empties the slot that c refers to, so c must not be used past this line; the frame
    // still reports a card.
    if (keysFree && world.input().keyDown(engine::Key::Escape)) pressClose();
    return true;
}

void DesktopAdClient::initialize(std::function<void()> onComplete) {
    // Once the service is up, a later initialisation (the next scene's controller) completes at once.
    const double latency = core_->initialized ? 0.0 : core_->settings.initializeLatency;
    // Even with no latency the completion takes the courier's way. The flag is set on arrival,
    // just before the callback, so the callback can load ads while requests made earlier are
    // refused.
    core_->later(latency, [core = core_, fn = std::move(onComplete)] {
        core->initialized = true;
        if (fn) fn();
    });
}

// The size and position have no effect here.
std::unique_ptr<BannerView> DesktopAdClient::createBanner(const std::string& adUnitId, AdSize, AdPosition) {
    return std::make_unique<DesktopBanner>(core_, adUnitId);
}

void DesktopAdClient::loadInterstitial(const std::string& adUnitId, const AdRequest&,
                                       LoadHandler<InterstitialAd> done) {
    load<DesktopInterstitial>(core_, adUnitId, Card::Kind::Interstitial, std::move(done));
}

void DesktopAdClient::loadRewarded(const std::string& adUnitId, const AdRequest&, LoadHandler<RewardedAd> done) {
    load<DesktopRewarded>(core_, adUnitId, Card::Kind::Rewarded, std::move(done));
}

}  // namespace services
