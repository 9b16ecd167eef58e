/*
 * Stands in for the ad and game services with answers queued by the test. Requests and answers
 * wait in separate queues and are paired in order, and results are posted to the frame dispatch,
 * so a caller never gets its reply inside its own call. A full-screen ad is a handle owned by the
 * caller plus a placement record shared with posted callbacks, which can thus tell that the ad was
 * released meanwhile. Handles also share the ledger and the live list, so they can outlive the
 * client.
 */
#include "tests/support/scripted_clients.h"

#include <algorithm>
#include <utility>

namespace services {

namespace {
using Ledger = ScriptedAdClient::Ledger;
}

// Which handles are alive; shared with them so that a handle dropped after the client is gone
// still has somewhere to sign off.
struct ScriptedAdClient::Shared {
    BannerView* lastBanner = nullptr;
    // Not owned. A placement enters when its handle is made, not when the load is requested, and
    // leaves when the handle is destroyed.
    std::vector<struct ScriptedPlacement*> placements;
};

// The state behind one full-screen ad. It is held by shared pointer, so a posted reward can still
// read it after the handle has gone.
struct ScriptedPlacement {
    FullScreenAd* view = nullptr;  // null once released
    bool canShow = true;
    bool shown = false;
    bool earnsReward = true;
    ResponseInfo response;
};

namespace {

class ScriptedBanner : public BannerView {
public:
    ScriptedBanner(std::shared_ptr<Ledger> ledger, std::shared_ptr<ScriptedAdClient::Shared> shared)
        : ledger_(std::move(ledger)), shared_(std::move(shared)) {
        ++ledger_->bannersCreated;
        shared_->lastBanner = this;
    }
    ~ScriptedBanner() override { destroy(); }
    void loadAd(const AdRequest&) override {
        if (!destroyed_) ++ledger_->bannerLoads;
    }
    void show() override {}
    void hide() override {}
    void destroy() override {
        // An explicit destroy() followed by the destructor counts as one destroyed banner.
        if (std::exchange(destroyed_, true)) return;
        ++ledger_->bannersDestroyed;
        // Only the newest banner clears the pointer. With A made before B, destroying A leaves B
        // as last; destroying B leaves null, even if A is still alive.
        if (shared_->lastBanner == this) shared_->lastBanner = nullptr;
    }
    ResponseInfo responseInfo() const override { return "ResponseId: scripted banner"; }

private:
    std::shared_ptr<Ledger> ledger_;
    std::shared_ptr<ScriptedAdClient::Shared> shared_;
    bool destroyed_ = false;
};

template <class Base>
class ScriptedFullScreen : public Base {
public:
    ScriptedFullScreen(std::shared_ptr<ScriptedPlacement> state, std::shared_ptr<Ledger> ledger,
                       std::shared_ptr<ScriptedAdClient::Shared> shared, engine::FrameDispatch& dispatch)
        : state_(std::move(state)), ledger_(std::move(ledger)), shared_(std::move(shared)), dispatch_(dispatch) {
        // Registers the handle as live; destroy() undoes both steps.
        state_->view = this;
        shared_->placements.push_back(state_.get());
    }
    ~ScriptedFullScreen() override { destroy(); }
    // An ad can be shown once: after show() this stays false until setCanShow(true) clears the
    // shown mark.
    bool canShowAd() const override { return state_->view && state_->canShow && !state_->shown; }
    void destroy() override {
        // A null view means already released, so a second call, or the destructor after destroy(),
        // does nothing.
        if (!state_->view) return;
        state_->view = nullptr;
        std::erase(shared_->placements, state_.get());
    }
    ResponseInfo responseInfo() const override { return state_->response; }

protected:
    std::shared_ptr<ScriptedPlacement> state_;
    std::shared_ptr<Ledger> ledger_;
    std::shared_ptr<ScriptedAdClient::Shared> shared_;
    engine::FrameDispatch& dispatch_;
};

class ScriptedInterstitial : public ScriptedFullScreen<InterstitialAd> {
public:
    using ScriptedFullScreen::ScriptedFullScreen;
    // Counts the show and marks the ad used, but posts no closed event, unlike the rewarded ad. It
    // does not consult canShowAd(), so a show the game should have held back still appears in the
    // ledger.
    void show() override {
        if (!state_->view) return;
        ++ledger_->interstitialShows;
        state_->shown = true;
    }
};

class ScriptedRewarded : public ScriptedFullScreen<RewardedAd> {
public:
    using ScriptedFullScreen::ScriptedFullScreen;
    void show(std::function<void(const Reward&)> onReward) override {
        if (!state_->view) return;
        ++ledger_->rewardedShows;
        state_->shown = true;
        // Holds the state rather than this, because the ad may be destroyed before the dispatch
        // runs. In that case neither the reward nor the closed event is delivered.
        dispatch_.post([st = state_, onReward = std::move(onReward)] {
            if (!st->view) return;
            if (st->earnsReward && onReward) onReward(Reward{10.0, "coins"});
            // Checked again because the reward handler may itself have destroyed the ad.
            if (st->view) st->view->events.fullScreenClosed.invoke();
        });
    }
};

}  // namespace

ScriptedAdClient::ScriptedAdClient(engine::FrameDispatch& dispatch)
    : dispatch_(dispatch), shared_(std::make_shared<Shared>()) {}

ScriptedAdClient::~ScriptedAdClient() = default;

void ScriptedAdClient::initialize(std::function<void()> onComplete) {
    ++ledger_->initializeCalls;
    if (autoInitialize)
        dispatch_.post(std::move(onComplete));
    else
        heldInitialize_.push_back(std::move(onComplete));
}

void ScriptedAdClient::completeInitialize() {
    // Posted rather than called, so a held completion arrives the same way as an automatic one.
    for (auto& fn : heldInitialize_) dispatch_.post(std::move(fn));
    heldInitialize_.clear();
}

std::unique_ptr<BannerView> ScriptedAdClient::createBanner(const std::string&, AdSize, AdPosition) {
    return std::make_unique<ScriptedBanner>(ledger_, shared_);
}

BannerView* ScriptedAdClient::lastBanner() const { return shared_->lastBanner; }

int ScriptedAdClient::livePlacements() const { return static_cast<int>(shared_->placements.size()); }

void ScriptedAdClient::setCanShow(bool canShow) {
    for (ScriptedPlacement* p : shared_->placements) {
        p->canShow = canShow;
        // Makes ads already shown showable again. Just the live placements change; ads loaded
        // later take canShow from their own answer.
        if (canShow) p->shown = false;
    }
}

void ScriptedAdClient::loadInterstitial(const std::string&, const AdRequest&, LoadHandler<InterstitialAd> done) {
    ++ledger_->interstitialLoads;
    pendingInterstitial_.push_back(std::move(done));
    // Answers at once if one is already queued; otherwise the request waits for an answer to be
    // added.
    answer();
}

void ScriptedAdClient::loadRewarded(const std::string&, const AdRequest&, LoadHandler<RewardedAd> done) {
    ++ledger_->rewardedLoads;
    pendingRewarded_.push_back(std::move(done));
    answer();
}

void ScriptedAdClient::answerPending() { answer(); }

namespace {
// Turns one scripted answer into one posted reply. A failed load gives a null handle with an
// error, an empty one a null handle without an error, and a successful one a new handle.
template <class Handle, class Ad>
void answerOne(ScriptedAdClient::LoadAnswer a, LoadHandler<Ad> done, std::shared_ptr<Ledger> ledger,
               std::shared_ptr<ScriptedAdClient::Shared> shared, engine::FrameDispatch& dispatch) {
    using Kind = ScriptedAdClient::LoadAnswer::Kind;
    if (a.kind == Kind::Failed) {
        dispatch.post([done = std::move(done), e = a.error] { done(nullptr, e); });
        return;
    }
    if (a.kind == Kind::Empty) {
        dispatch.post([done = std::move(done)] { done(nullptr, std::nullopt); });
        return;
    }
    // Filled in now, from the answer, while the handle that uses it is made later;
    // livePlacements() therefore does not count this ad until the dispatch has run.
    auto state = std::make_shared<ScriptedPlacement>();
    state->canShow = a.canShow;
    state->earnsReward = a.earnsReward;
    state->response = a.response;
    // The handle is made on the frame thread when the answer arrives.
    dispatch.post([done = std::move(done), state, ledger, shared, &dispatch] {
        done(std::make_unique<Handle>(state, ledger, shared, dispatch), std::nullopt);
    });
}
}  // namespace

void ScriptedAdClient::answer() {
    // First request gets first answer. With two loads waiting and one answer, the first load is
    // answered and the second stays queued. Interstitial and rewarded queues are independent, so a
    // missing answer in one does not hold up the other.
    while (!pendingInterstitial_.empty() && !interstitialAnswers_.empty()) {
        answerOne<ScriptedInterstitial>(std::move(interstitialAnswers_.front()),
                                        std::move(pendingInterstitial_.front()), ledger_, shared_, dispatch_);
        interstitialAnswers_.pop_front();
        pendingInterstitial_.pop_front();
    }
    while (!pendingRewarded_.empty() && !rewardedAnswers_.empty()) {
        answerOne<ScriptedRewarded>(std::move(rewardedAnswers_.front()), std::move(pendingRewarded_.front()), ledger_,
                                    shared_, dispatch_);
        rewardedAnswers_.pop_front();
        pendingRewarded_.pop_front();
    }
}

// ---- game services ---------------------------------------------------------------------------

void ScriptedGamesClient::signIn(std::function<void(SignInStatus)> done) {
    ++signInRequests;
    pendingSignIns_.push_back(std::move(done));
    answerPending();
}

void ScriptedGamesClient::answerPending() {
    // A sign-in without a scripted answer stays pending, which lets a test hold the game in the
    // signing-in state.
    while (!pendingSignIns_.empty() && !signInAnswers.empty()) {
        const SignInStatus status = signInAnswers.front();
        signInAnswers.pop_front();
        // The reply sets signedIn on this client, so the client must still exist when the dispatch
        // runs it. The flag is set before the callback, which can already rely on it.
        dispatch_.post([this, status, done = std::move(pendingSignIns_.front())] {
            if (status == SignInStatus::Success) signedIn = true;
            if (done) done(status);
        });
        pendingSignIns_.pop_front();
    }
}

void ScriptedGamesClient::reportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) {
    // Recorded whether or not the report is then accepted.
    reported.emplace_back(score, leaderboardId);
    // Unlike a sign-in, a report without a scripted answer does not wait: it succeeds.
    bool accepted = true;
    if (!reportAnswers.empty()) {
        accepted = reportAnswers.front();
        reportAnswers.pop_front();
    }
    dispatch_.post([accepted, done = std::move(done)] {
        if (done) done(accepted);
    });
}

}  // namespace services
