/*
 * Stands in for the game service on one machine: calls on the frame thread change Core at once,
 * while database work goes to the courier's thread and any answer comes back through the frame
 * dispatch. A queued job carries copies of the settings it needs and a shared reference to the
 * store, so it reads nothing of Core from the other thread. Answers share ownership of Core and
 * can still run after the client is destroyed. activate() has to come first, because isSignedIn()
 * is false until then and the leaderboard and score calls depend on it.
 */
#include "game/services/DesktopGamesClient.h"

#include <random>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace services {

struct DesktopGamesClient::Core {
    // Members are initialized in the order of their declarations, and both rng and store read
    // settings, so settings has to stay declared before them.
    Core(engine::FrameDispatch& d, DesktopGamesSettings s, std::string path)
        : dispatch(d),
          settings(std::move(s)),
          rng(settings.seed),
          store(std::make_shared<LeaderboardStore>(std::move(path), settings.rivals)) {}

    // Held by reference and used from the courier's thread as well, so the dispatch has to outlive
    // the client.
    engine::FrameDispatch& dispatch;
    DesktopGamesSettings settings;
    Courier* courier = nullptr;  // cleared when the client goes
    std::mt19937_64 rng;
    std::shared_ptr<LeaderboardStore> store;  // touched on the courier's thread only

    bool activated = false;
    bool signedIn = false;
    bool prompt = false;
    std::vector<std::function<void(SignInStatus)>> waiting;  // sign-ins the prompt will answer
    std::optional<LeaderboardScreen> board;
    uint64_t boardRequest = 0;

    // Runs work on the courier's thread after the latency; it posts its own answer.
    void work(std::function<void()> fn) {
        // Without a courier the job is dropped, and a callback inside it is not called.
        if (courier) courier->send(settings.latency, std::move(fn));
    }
    void later(std::function<void()> fn) {
        engine::FrameDispatch* d = &dispatch;
        work([d, fn = std::move(fn)]() mutable { d->post(std::move(fn)); });
    }

    // Keeps the sign-in for the next launch, as the platform's service does.
    void remember(const std::shared_ptr<Core>& self, bool on) {
        self->work([store = self->store, player = self->settings.playerName, on] { store->setSignedIn(player, on); });
    }

    // A success is also written to the store. signedIn is set before the callbacks run, so a
    // callback that opens the leaderboard finds the player signed in.
    void answerSignIn(const std::shared_ptr<Core>& self, SignInStatus status,
                      std::vector<std::function<void(SignInStatus)>> callbacks) {
        if (status == SignInStatus::Success) remember(self, true);
        later([self, status, callbacks = std::move(callbacks)] {
            if (status == SignInStatus::Success) self->signedIn = true;
            for (const auto& cb : callbacks)
                if (cb) cb(status);
        });
    }
};

// The database is not opened here: the store keeps the path until the first job on the courier's
// thread needs it.
DesktopGamesClient::DesktopGamesClient(engine::FrameDispatch& dispatch, DesktopGamesSettings settings,
                                       std::string databasePath, std::unique_ptr<Courier> courier)
    : core_(std::make_shared<Core>(dispatch, std::move(settings), std::move(databasePath))),
      courier_(std::move(courier)) {
    core_->courier = courier_.get();
}

DesktopGamesClient::~DesktopGamesClient() {
    courier_.reset();  // joins its thread: the store is no longer in use there
    // Core may live on inside posted answers, so it must not keep the address of the destroyed
    // courier.
    core_->courier = nullptr;
}

bool DesktopGamesClient::activated() const { return core_->activated; }
bool DesktopGamesClient::signInPromptShown() const { return core_->prompt; }
std::optional<DesktopGamesClient::LeaderboardScreen> DesktopGamesClient::leaderboardScreen() const {
    return core_->board;
}

bool DesktopGamesClient::pressSignIn() {
    if (!core_->prompt) return false;
    core_->prompt = false;
    // One press answers every signIn() that queued while the prompt was up: two calls give two
    // callbacks with the same status. The exchange leaves the list empty for the next prompt.
    core_->answerSignIn(core_, SignInStatus::Success, std::exchange(core_->waiting, {}));
    return true;
}

bool DesktopGamesClient::pressCancel() {
    if (!core_->prompt) return false;
    core_->prompt = false;
    core_->answerSignIn(core_, SignInStatus::Canceled, std::exchange(core_->waiting, {}));
    return true;
}

bool DesktopGamesClient::pressCloseLeaderboard() {
    if (!core_->board) return false;
    core_->board.reset();
    return true;
}

bool DesktopGamesClient::pressSignOut() {
    if (!core_->board) return false;
    core_->board.reset();
    core_->signedIn = false;
    core_->remember(core_, false);
    engine::Log::info("Signed out of Play Games on this machine.");
    return true;
}

bool DesktopGamesClient::frame(engine::World& world, bool keysFree) {
    // Taken before the keys are read, so the frame whose key press closes a screen still returns
    // true.
    const bool onScreen = core_->prompt || core_->board;
    if (!onScreen || !keysFree) return onScreen;
    const engine::Input& in = world.input();
    // If both screens are up, Escape cancels the prompt and leaves the leaderboard open.
    if (core_->prompt) {
        if (in.keyDown(engine::Key::Enter))
            pressSignIn();
        else if (in.keyDown(engine::Key::Escape))
            pressCancel();
    } else if (in.keyDown(engine::Key::Escape)) {
        pressCloseLeaderboard();
    }
    return true;
}

void DesktopGamesClient::activate() {
    if (core_->activated) return;
    core_->activated = true;
    if (core_->settings.signedInAtStart) {
        core_->signedIn = true;
        return;
    }
    // A player who signed in at an earlier launch is signed in again without a prompt.
    engine::FrameDispatch* d = &core_->dispatch;
    // Until the posted answer runs, isSignedIn() still says false.
    core_->work([d, self = core_, store = core_->store, player = core_->settings.playerName] {
        if (!store->signedIn(player)) return;
        d->post([self] { self->signedIn = true; });
    });
}

bool DesktopGamesClient::isSignedIn() const { return core_->activated && core_->signedIn; }

void DesktopGamesClient::signIn(std::function<void(SignInStatus)> done) {
    if (!core_->activated) {
        engine::Log::error("The game-services client was asked to sign in before it was activated.");
        core_->answerSignIn(core_, SignInStatus::InternalError, {std::move(done)});
        return;
    }
    if (core_->signedIn) {
        core_->answerSignIn(core_, SignInStatus::Success, {std::move(done)});
        return;
    }
    switch (core_->settings.signIn) {
        case SignInAnswer::Prompt:
            // done waits until a button is pressed; a further signIn() meanwhile joins the list
            // under the same prompt.
            core_->prompt = true;
            core_->waiting.push_back(std::move(done));
            return;
        case SignInAnswer::Success:
            core_->answerSignIn(core_, SignInStatus::Success, {std::move(done)});
            return;
        case SignInAnswer::Canceled:
            core_->answerSignIn(core_, SignInStatus::Canceled, {std::move(done)});
            return;
        case SignInAnswer::InternalError:
            core_->answerSignIn(core_, SignInStatus::InternalError, {std::move(done)});
            return;
    }
}

void DesktopGamesClient::showLeaderboard(const std::string& leaderboardId) {
    if (!isSignedIn()) {
        engine::Log::error("The leaderboard screen needs a signed-in player.");
        return;
    }
    if (leaderboardId.empty()) {
        engine::Log::error("The leaderboard screen was asked for without a leaderboard identifier.");
        return;
    }
    LeaderboardScreen screen;
    screen.leaderboardId = leaderboardId;
    core_->board = screen;
    // Tells openings apart: if board A is opened as request 1, closed, and board B opened as
    // request 2, the rows of request 1 find a board on screen but the wrong number and are
    // dropped.
    const uint64_t request = ++core_->boardRequest;
    engine::FrameDispatch* d = &core_->dispatch;
    core_->work([d, self = core_, store = core_->store, id = leaderboardId, player = core_->settings.playerName,
                 rows = core_->settings.rows, request] {
        LeaderboardStore::Page page = store->page(id, player, rows);
        d->post([self, request, page = std::move(page)] {
            if (!self->board || self->boardRequest != request) return;  // closed or asked again since
            self->board->loading = false;
            self->board->top = page.top;
            self->board->own = page.player;
        });
    });
}

void DesktopGamesClient::reportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) {
    // A random number is drawn just for a signed-in player with a board identifier. Draws start at
    // 0, so a rate of 0 refuses nothing here, and 0.25 refuses about one report in four; the same
    // seed repeats the same draws.
    const bool refused =
        !isSignedIn() || leaderboardId.empty() ||
        std::uniform_real_distribution<double>(0.0, 1.0)(core_->rng) < core_->settings.reportFailureRate;
    if (refused) {
        core_->later([done = std::move(done)] {
            if (done) done(false);
        });
        return;
    }
    engine::FrameDispatch* d = &core_->dispatch;
    core_->work([d, store = core_->store, id = leaderboardId, player = core_->settings.playerName, score,
                 done = std::move(done)]() mutable {
        // A score below the player's best also gives true, though the stored best stays.
        const bool ok = store->submit(id, player, score);
        d->post([ok, done = std::move(done)] {
            if (done) done(ok);
        });
    });
}

}  // namespace services
