#pragma once
// Clients for tests: every answer is queued by the test, and arrives through the world's
// FrameDispatch at the next frame, as a real client's would. A call with no answer queued stays
// unanswered (the service never replies) until the test queues one and calls answerPending().
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/dispatch.h"
#include "game/services/GamesClient.h"
#include "game/services/ad_client.h"

namespace services {

class ScriptedAdClient : public AdClient {
public:
    // How the service answers one load of a full-screen advertisement.
    struct LoadAnswer {
        enum class Kind { Loaded, Failed, Empty } kind = Kind::Loaded;
        bool canShow = true;      // Loaded: what canShowAd() says
        bool earnsReward = true;  // Loaded rewarded ad: the player watches to the end, else closes early
        ResponseInfo response = "ResponseId: scripted";
        AdError error{3, "com.google.android.gms.ads", "No fill."};  // Failed
    };
    static LoadAnswer loaded(bool canShow = true) { return {LoadAnswer::Kind::Loaded, canShow}; }
    static LoadAnswer closedEarly() {
        LoadAnswer a;
        a.earnsReward = false;
        return a;
    }
    static LoadAnswer failed(std::string message = "No fill.") {
        LoadAnswer a;
        a.kind = LoadAnswer::Kind::Failed;
        a.error.message = std::move(message);
        return a;
    }
    static LoadAnswer empty() { return {LoadAnswer::Kind::Empty}; }

    // What the handles have been asked, shared with them so it outlives the client.
    struct Ledger {
        int initializeCalls = 0;
        int bannersCreated = 0;
        int bannersDestroyed = 0;  // by destroy() or by dropping the handle
        int bannerLoads = 0;
        int interstitialLoads = 0;
        int rewardedLoads = 0;
        int interstitialShows = 0;
        int rewardedShows = 0;
        int liveBanners() const { return bannersCreated - bannersDestroyed; }
    };

    explicit ScriptedAdClient(engine::FrameDispatch& dispatch);
    ~ScriptedAdClient() override;

    // initialize(): answered at the next frame while autoInitialize is on, else held until
    // completeInitialize().
    bool autoInitialize = true;
    void completeInitialize();

    void queueInterstitial(LoadAnswer a) { interstitialAnswers_.push_back(std::move(a)); }
    void queueRewarded(LoadAnswer a) { rewardedAnswers_.push_back(std::move(a)); }
    // Answers held loads with what has been queued since.
    void answerPending();

    const Ledger& ledger() const { return *ledger_; }
    // The banner created last while it lives, for raising its events by hand; else null.
    BannerView* lastBanner() const;
    int livePlacements() const;  // full-screen handles not yet released
    // What canShowAd() says from now on for every live full-screen handle (true also makes one
    // that was shown showable again).
    void setCanShow(bool canShow);

    // AdClient
    void initialize(std::function<void()> onComplete) override;
    std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
    void loadInterstitial(const std::string& adUnitId, const AdRequest& request,
                          LoadHandler<InterstitialAd> done) override;
    void loadRewarded(const std::string& adUnitId, const AdRequest& request, LoadHandler<RewardedAd> done) override;

    struct Shared;

private:
    void answer();

    engine::FrameDispatch& dispatch_;
    std::shared_ptr<Ledger> ledger_ = std::make_shared<Ledger>();
    std::shared_ptr<Shared> shared_;
    std::vector<std::function<void()>> heldInitialize_;
    std::deque<LoadAnswer> interstitialAnswers_, rewardedAnswers_;
    std::deque<LoadHandler<InterstitialAd>> pendingInterstitial_;
    std::deque<LoadHandler<RewardedAd>> pendingRewarded_;
};

class ScriptedGamesClient : public GamesClient {
public:
    explicit ScriptedGamesClient(engine::FrameDispatch& dispatch) : dispatch_(dispatch) {}

    bool signedIn = false;
    // Sign-in answers in order; a Success also signs the player in.
    std::deque<SignInStatus> signInAnswers;
    // Report answers in order; with none queued a report is accepted.
    std::deque<bool> reportAnswers;

    // What was asked.
    int activations = 0;
    int signInRequests = 0;
    std::vector<std::pair<int64_t, std::string>> reported;  // score, leaderboard
    std::vector<std::string> leaderboardsShown;

    // Answers a sign-in still waiting with what signInAnswers holds now.
    void answerPending();

    // GamesClient
    void activate() override { ++activations; }
    bool isSignedIn() const override { return signedIn; }
    void signIn(std::function<void(SignInStatus)> done) override;
    void showLeaderboard(const std::string& leaderboardId) override { leaderboardsShown.push_back(leaderboardId); }
    void reportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) override;

private:
    engine::FrameDispatch& dispatch_;
    std::deque<std::function<void(SignInStatus)>> pendingSignIns_;
};

}  // namespace services
