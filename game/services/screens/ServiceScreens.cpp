#include "game/services/screens/ServiceScreens.h"

#include <string>

#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "engine/ui/selectable.h"
#include "game/services/DesktopAdClient.h"
#include "game/services/DesktopGamesClient.h"
#include "game/services/ServiceClients.h"

namespace services {
namespace {

using engine::Color;
using engine::Object;
using glm::vec2;

constexpr Color kPanel{0.96f, 0.96f, 0.98f, 1.0f};
constexpr Color kInk{0.12f, 0.13f, 0.16f, 1.0f};
constexpr Color kAccent{0.13f, 0.40f, 0.86f, 1.0f};  // the own rank on the panel at 4.8:1
constexpr Color kBanner{0.20f, 0.22f, 0.28f, 1.0f};
constexpr Color kMuted{0.38f, 0.40f, 0.45f, 1.0f};  // secondary buttons: white captions at 6.9:1

// A UI object under parent: anchors, pivot, position and size in canvas units.
Object& node(engine::World& w, const char* name, Object& parent, vec2 anchorMin, vec2 anchorMax, vec2 pivot,
             vec2 position, vec2 sizeDelta) {
    Object& o = w.createObject(name, &parent);
    auto& r = o.add<engine::UIRect>();
    r.setAnchors(anchorMin, anchorMax);
    r.setPivot(pivot);
    r.setAnchoredPosition(position);
    r.setSizeDelta(sizeDelta);
    return o;
}

// Anchors on the parent's opposite corners with a zero size delta make the object cover its parent
// and follow its size.
Object& stretched(engine::World& w, const char* name, Object& parent) {
    return node(w, name, parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

engine::Text& label(engine::World& w, const char* name, Object& parent, const std::string& text, float size,
                    Color color = kInk) {
    auto& t = stretched(w, name, parent).add<engine::Text>();
    t.setText(text);
    t.setFontSize(size);
    t.setColor(color);
    return t;
}

// The one anchor point is used for both corners, so size is the button's full size, and position
// is its centre measured from that point.
engine::Button& button(engine::World& w, const char* name, Object& parent, vec2 anchor, vec2 position, vec2 size,
                       const std::string& caption, Color color) {
    Object& o = node(w, name, parent, anchor, anchor, {0.5f, 0.5f}, position, size);
    o.add<engine::Image>().setColor(color);
    auto& b = o.add<engine::Button>();
    label(w, "Caption", o, caption, 26.0f, Color::white());
    return b;
}

// A half-transparent backdrop that swallows touches, with a panel in the middle.
Object& modal(engine::World& w, const char* name, Object& parent, const char* panelName, vec2 panelSize) {
    Object& root = stretched(w, name, parent);
    root.add<engine::Overlay>().setColor({0.0f, 0.0f, 0.0f, 0.7f});
    Object& panel = node(w, panelName, root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, panelSize);
    panel.add<engine::Image>().setColor(kPanel);
    // The panel is returned, so callers can fill it; they reach the backdrop, which has to be
    // switched to hide the whole screen, through parent().
    return panel;
}

// Called for each part on every update, so the active state is only set when it differs. An empty
// handle is ignored.
void show(const engine::Ref<Object>& o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}

}  // namespace

ServiceScreens* ServiceScreens::install(engine::World& world) {
    ServiceClients& clients = ServiceClients::of(world);
    auto* ads = dynamic_cast<DesktopAdClient*>(&clients.ads());
    auto* games = dynamic_cast<DesktopGamesClient*>(&clients.games());
    // Either client alone is enough, so everything below must cope with the other being null. With
    // neither, no object is created and the caller gets null.
    if (!ads && !games) return nullptr;
    engine::BuildScope scope(world);
    Object& root = world.createObject("ServiceScreens");
    root.setKeepAlive();
    auto& canvas = root.add<engine::Canvas>();
    canvas.setRenderMode(engine::RenderMode::ScreenSpaceOverlay);
    canvas.setSortingOrder(kSortingOrder);
    auto& screens = root.add<ServiceScreens>();
    screens.ads_ = ads;
    screens.games_ = games;
    // The clients must be set before this call, because build() ends with an update() that reads
    // them.
    screens.build();
    return &screens;
}

void ServiceScreens::build() {
    engine::World& w = world();
    Object& root = object();

    // Later siblings draw on top: banner, leaderboard, sign-in prompt, then the ad cards.
    Object& banner = node(w, "AdBanner", root, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 0}, {320, 50});
    banner.add<engine::Image>().setColor(kBanner);
    auto& bannerButton = banner.add<engine::Button>();
    label(w, "Caption", banner, "Test ad: desktop banner", 18.0f, Color::white());
    // The client is looked up at the time of the press, and the press is dropped when there is no
    // desktop ad client.
    bannerButton.onClick().addPersistentListener([this] {
        if (ads_) ads_->pressBanner();
    });
    banner_ = &banner;

    Object& board = modal(w, "LeaderboardScreen", root, "LeaderboardPanel", {560, 600});
    label(w, "Title", node(w, "TitleRow", board, {0, 1}, {1, 1}, {0.5f, 1}, {0, -16}, {0, 56}), "Leaderboard", 36.0f);
    // Rank, player and score in three columns, one line per row, so the rows line up whatever
    // the widths of the digits and names.
    Object& rows = node(w, "Rows", board, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 10}, {-48, -220});
    // The rows area is 560 - 48 = 512 units wide. Ranks take 0 to 64 and scores 392 to 512. Names
    // are 512 - 204 = 308 wide around 256 - 18 = 238, so they run from 84 to 392. A change to one
    // column's width needs the names' offset and size adjusted too.
    auto column = [&](const char* name, vec2 anchorMin, vec2 anchorMax, vec2 pivot, vec2 position, vec2 size,
                      engine::TextAnchor align) {
        auto& t = node(w, name, rows, anchorMin, anchorMax, pivot, position, size).add<engine::Text>();
        t.setFontSize(26.0f);
        t.setColor(kInk);
        t.setAlignment(align);
        return &t;
    };
    boardRows_ = column("LeaderboardRows", {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {64, 0}, engine::TextAnchor::UpperRight);
    boardNames_ =
        column("LeaderboardNames", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-18, 0}, {-204, 0}, engine::TextAnchor::UpperLeft);
    boardScores_ =
        column("LeaderboardScores", {1, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {120, 0}, engine::TextAnchor::UpperRight);
    // The player's own line sits outside the rows, so it shows even when the player is not among
    // the top entries.
    boardOwn_ = &label(w, "LeaderboardOwn", node(w, "OwnRow", board, {0, 0}, {1, 0}, {0.5f, 0}, {0, 92}, {-48, 44}), "",
                       26.0f, kAccent);
    button(w, "LeaderboardClose", board, {0.5f, 0.0f}, {-120, 44}, {200, 60}, "Close", kAccent)
        .onClick()
        .addPersistentListener([this] {
            if (games_) games_->pressCloseLeaderboard();
        });
    button(w, "SignOut", board, {0.5f, 0.0f}, {120, 44}, {200, 60}, "Sign out", kMuted)
        .onClick()
        .addPersistentListener([this] {
            if (games_) games_->pressSignOut();
        });
    // board is the panel; its parent is the backdrop. Switching the backdrop hides both and stops
    // it from swallowing touches.
    board_ = board.parent();

    Object& prompt = modal(w, "SignInPrompt", root, "SignInPanel", {520, 280});
    label(w, "Question", node(w, "QuestionRow", prompt, {0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {-40, 120}),
          "Sign in to Play Games\nto keep your best score on the leaderboard?", 26.0f);
    button(w, "SignInButton", prompt, {0.5f, 0.0f}, {-120, 60}, {200, 64}, "Sign in", kAccent)
        .onClick()
        .addPersistentListener([this] {
            if (games_) games_->pressSignIn();
        });
    button(w, "SignInCancel", prompt, {0.5f, 0.0f}, {120, 60}, {200, 64}, "Cancel", kMuted)
        .onClick()
        .addPersistentListener([this] {
            if (games_) games_->pressCancel();
        });
    prompt_ = prompt.parent();

    Object& cardRoot = stretched(w, "AdCard", root);
    cardRoot.add<engine::Overlay>().setColor({0.0f, 0.0f, 0.0f, 0.85f});
    Object& panel = node(w, "AdCardPanel", cardRoot, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-80, -80});
    panel.add<engine::Image>().setColor(kPanel);
    // The whole panel is one button for pressCard(). The close button is created later as its
    // child, so it lies on top and has its own handler.
    panel.add<engine::Button>().onClick().addPersistentListener([this] {
        if (ads_) ads_->pressCard();
    });
    cardTitle_ = &label(w, "AdCardTitle",
                        node(w, "TitleRow", panel, {0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-120, 0}), "", 40.0f);
    Object& bar = node(w, "AdProgress", panel, {0.5f, 0.3f}, {0.5f, 0.3f}, {0.5f, 0.5f}, {0, 0}, {600, 24});
    bar.add<engine::Image>().setColor({0.82f, 0.84f, 0.88f, 1.0f});
    auto& fill = stretched(w, "AdProgressFill", bar).add<engine::Image>();
    fill.setColor(kAccent);
    fill.setType(engine::ImageType::Filled);
    fill.setFillMethod(engine::FillMethod::Horizontal);
    // The bar starts empty; showAds() then sets the filled share from the card's progress.
    fill.setFillAmount(0.0f);
    progressFill_ = &fill;
    progress_ = &bar;
    rewardText_ =
        &label(w, "AdRewardText", node(w, "RewardRow", panel, {0, 0.15f}, {1, 0.15f}, {0.5f, 0.5f}, {0, 0}, {0, 50}),
               "Reward earned", 30.0f, kAccent)
             .object();
    // The handle is to the button's object, since that is what show() switches; the listener is
    // then added through its Button component.
    close_ = &button(w, "AdClose", panel, {1.0f, 1.0f}, {-50, -50}, {72, 72}, "X", kInk).object();
    close_->get<engine::Button>()->onClick().addPersistentListener([this] {
        if (ads_) ads_->pressClose();
    });
    card_ = &cardRoot;

    // Text built by showGames() has two tabs in it, so it can never equal this mark. The first
    // board shown therefore writes its columns, whatever they hold.
    shownRows_ = "?";
    // Run once here so that parts with nothing to show are switched off straight away, without
    // waiting for the next update.
    update();
}

void ServiceScreens::update() {
    // Scaled as the game's screens are, by the shorter side of 1280 x 720 (720 x 1280 held
    // upright): the banner then fits the strip that the home screen keeps free for it on every
    // shape of screen.
    if (auto* canvas = object().get<engine::Canvas>()) {
        const engine::Screen& s = engine::RenderSystem::of(world()).screen();
        const glm::vec2 ref = s.height > s.width ? glm::vec2(720.0f, 1280.0f) : glm::vec2(1280.0f, 720.0f);
        // Compares the aspect ratios by cross-multiplying, which needs no division. At 2400 x
        // 1080, 2400 * 720 = 1728000 exceeds 1080 * 1280 = 1382400, so the height is matched and
        // the scale is 1080 / 720 = 1.5. At 1024 x 768 the width is matched, at 0.8. Either way
        // the smaller scale is taken and the whole reference area fits.
        const bool wide = float(s.width) * ref.y > float(s.height) * ref.x;
        canvas->setReferenceResolution(ref);
        canvas->setMatchWidthOrHeight(wide ? 1.0f : 0.0f);
    }
    showAds();
    showGames();
}

void ServiceScreens::showAds() {
    show(banner_, ads_ && ads_->bannerShown());
    const auto card = ads_ ? ads_->card() : std::nullopt;
    show(card_, card.has_value());
    // With no card the contents keep their last values, which are hidden along with the card and
    // set again before the next one is seen.
    if (!card) return;
    const bool rewarded = card->kind == DesktopAdClient::Card::Kind::Rewarded;
    if (cardTitle_)
        cardTitle_->setText(rewarded ? "Rewarded ad (desktop stand-in)\nWatch to the end for the reward"
                                     : "Interstitial ad (desktop stand-in)");
    show(close_, card->closeShown);
    // Only a rewarded ad has a progress bar; its reward line also waits until the reward is
    // earned.
    show(progress_, rewarded);
    show(rewardText_, rewarded && card->rewardEarned);
    if (progressFill_) progressFill_->setFillAmount(card->progress);
}

void ServiceScreens::showGames() {
    show(prompt_, games_ && games_->signInPromptShown());
    const auto board = games_ ? games_->leaderboardScreen() : std::nullopt;
    show(board_, board.has_value());
    // shownRows_ is left alone while the board is closed, since the text objects still hold those
    // rows when it opens again.
    if (!board || !boardRows_ || !boardOwn_) return;
    std::string ranks, names, scores;
    if (board->loading) {
        // Messages go in the names column, the widest, and leave ranks and scores empty, which
        // also clears the rows of an earlier board.
        names = "Loading...";
    } else if (board->top.empty()) {
        names = "No scores yet.";
    } else {
        for (const auto& r : board->top) {
            // Each entry adds exactly one line to all three strings, which keeps the columns
            // level. Ranks come from the entry and not from a counter, so players with equal
            // scores can show the same number.
            ranks += std::to_string(r.rank) + ".\n";
            names += r.player + "\n";
            scores += std::to_string(r.score) + "\n";
        }
    }
    // The three columns are joined into one key, and the texts are only set when it changes, not
    // on every update. The tabs keep the columns apart within the key.
    if (std::string shown = ranks + '\t' + names + '\t' + scores; shown != shownRows_) {
        shownRows_ = std::move(shown);
        boardRows_->setText(ranks);
        if (boardNames_) boardNames_->setText(names);
        if (boardScores_) boardScores_->setText(scores);
    }
    // Blank while loading, so that "No scores of yours" is not claimed before the answer is in. An
    // own entry with rank 3 and score 1200 reads "Your rank: 3   best 1200".
    boardOwn_->setText(board->loading ? std::string()
                       : board->own   ? "Your rank: " + std::to_string(board->own->rank) + "   best " +
                                          std::to_string(board->own->score)
                                    : std::string("No score of yours yet."));
}

}  // namespace services
