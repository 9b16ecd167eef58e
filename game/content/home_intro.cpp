/*
 * Builds the how-to-play screens out of the helpers in look.h and wires their parts to the
 * components that run them. For the intro, the kPages table drives one loop: each row becomes a
 * card in a shared strip, and its rectangle is handed to the pager. FirstStartIntro then receives
 * the root, pager, finish button and hint, and both closing buttons call back into it. The tips go
 * another way: their texts are stored as entries in an XMLManager, while the rows are built with
 * empty labels and listed in a DisplayIteminSliderUI.
 */
#include "game/content/home_intro.h"

#include <array>
#include <functional>
#include <string>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "game/content/look.h"
#include "game/frontend/FirstStartIntro.h"
#include "game/progress/CreateProfile.h"
#include "game/progress/DisplayIteminSliderUI.h"
#include "game/progress/SliderItem.h"
#include "game/progress/XMLManager.h"
#include "game/stage/PageFade.h"

namespace content {
namespace {

using engine::Color;
using engine::Image;
using engine::Object;
using engine::TextAnchor;
using engine::World;

// Shared by the pages, the strip and the pager, so a new size must still clear the button below.
constexpr glm::vec2 kPage{500, 400};
constexpr float kStripY = 20.0f;   // above the middle, leaving room below for the finish button
// The strip's lower edge is at 20 - 200 = -180. The finish button, at scale 0.65, reaches about 30
// above this line, to -234, which leaves a gap of 54.
constexpr float kBelow = -264.0f;  // the finish button and the swipe hint, under the strip on every screen

// One row of kPages. The function pointer draws that page's picture into the page object it is
// given.
struct Page {
    const char* title;
    const char* text;
    void (*picture)(World&, Object&);
};

// Places a picture by its offset from the page's centre, y up, and keeps it from taking the
// pointer.
Image& picture(World& w, const std::string& name, Object& page, const std::string& sprite, glm::vec2 at,
               glm::vec2 size) {
    Image& i = look::image(w, name, page, sprite, {0.5f, 0.5f}, at, size);
    i.setRaycastTarget(false);
    return i;
}

// The runner on the track, its mirrored self on the underside, a spike ahead.
void flipPicture(World& w, Object& page) {
    // The track's upper edge is at 14 + 36 = 50, where the spike's foot (70 - 20.5) stands. The
    // runners sit at 78 and -50, each 64 from the track's middle, so moving the track means moving
    // all three.
    picture(w, "Track", page, "run/track_segment", {0, 14}, {220, 72});
    picture(w, "Spike", page, "run/spike", {62, 70}, {38, 41});
    picture(w, "Runner", page, "run/runner_0_idle_0", {-50, 78}, {56, 64});
    Image& below = picture(w, "Flipped", page, "run/runner_0_idle_0", {-50, -50}, {56, 64});
    // The negative y scale turns the same sprite upside down, so no second picture is needed.
    below.object().transform().setLocalScale({1.0f, -1.0f, 1.0f});
    below.setColor(Color::white().withAlpha(0.5f));
}

// Coins turn into runners.
void coinsPicture(World& w, Object& page) {
    picture(w, "CoinA", page, "ui/coin", {-140, 46}, {48, 48});
    picture(w, "CoinB", page, "ui/coin", {-104, 6}, {48, 48});
    picture(w, "CoinC", page, "ui/coin", {-156, -30}, {48, 48});
    picture(w, "Arrow", page, "ui/icon_next", {-40, 8}, {40, 40}).setColor(look::kGrape);
    picture(w, "RunnerA", page, "run/runner_3_idle_0", {40, 10}, {72, 82});
    picture(w, "RunnerB", page, "run/runner_6_idle_0", {130, 10}, {72, 82});
}

// The prize wheel and what it pays.
void wheelPicture(World& w, Object& page) {
    look::disc(w, "Disc", page, look::kGrape, {0.5f, 0.5f}, {0, 14}, 150).setRaycastTarget(false);
    picture(w, "Wheel", page, "ui/icon_wheel", {0, 14}, {100, 100});
    picture(w, "CoinA", page, "ui/coin", {-118, 50}, {44, 44});
    picture(w, "CoinB", page, "ui/coin", {120, -14}, {44, 44});
    picture(w, "Sparkle", page, "ui/sparkle", {104, 70}, {30, 30});
}

// Row order is page order. The build loop follows the array's size, so a further page needs only a
// row here and a larger count in the type.
const std::array<Page, 3> kPages{{
    {"TAP TO FLIP", "Tap anywhere to flip between the top and the underside of the track.", flipPicture},
    {"COINS BUY RUNNERS", "Coins you pick up stay in your purse. Spend them on new runners.", coinsPicture},
    {"SPIN THE WHEEL", "One free spin a day wins coins, and an ad earns up to two more.", wheelPicture},
}};

// Every page starts at the strip's centre, on top of the others. The returned rectangle is what
// the pager holds for it.
engine::UIRect& introPage(World& w, Object& strip, int index, const Page& p) {
    Object& page = look::node(w, "IntroPage" + std::to_string(index), strip, {0.5f, 0.5f}, {0, 0}, kPage);
    // The page's own picture only carries the pager's opacity to the whole card.
    page.add<Image>().setEnabled(false);
    page.add<PageFade>();
    Image& card = look::image(w, "Card", page, "ui/panel", {0.5f, 0.5f}, {0, 0}, kPage);
    card.setRaycastTarget(false);
    look::label(w, "Title", page, p.title, look::kBold, 38, look::kInk, {0.5f, 1.0f}, {0, -54}, {460, 52});
    p.picture(w, page);
    // Labels come with wrapping off; this text is longer than its 430 units and needs it on.
    look::label(w, "Text", page, p.text, look::kRegular, 26, look::kInk, {0.5f, 0.0f}, {0, 72}, {430, 80})
        .setWrap(true);
    return *page.get<engine::UIRect>();
}

// What the instruction panel shows: set here, kept in the slider data file.
ItemEntry tip(const char* name, const char* text, int number) {
    ItemEntry e;
    e.itemName = name;
    e.iteDiscription = text;
    e.itemNumber = number;
    return e;
}

}  // namespace

// Order 50 lies between the home canvas (0) and the popup canvas (100).
void buildFirstStartIntro(World& w, engine::Camera& camera) {
    Object& canvasObject = w.createObject("IntroCanvas");
    look::screenCanvas(w, canvasObject, 50, &camera);
    // Sits on the canvas object and not on "Intro", so switching the intro off does not switch off
    // the component's own object.
    FirstStartIntro& once = canvasObject.add<FirstStartIntro>();

    Object& root = look::stretched(w, "Intro", canvasObject);
    root.add<engine::Overlay>().setColor(look::kInk.withAlpha(0.75f));
    // The pager comes first, so the pages fade after it has set their opacity in a frame. Its own
    // rectangle is the page's size.
    Object& pagerObject = look::node(w, "IntroPager", root, {0.5f, 0.5f}, {0, kStripY}, kPage);
    CreateProfile& pager = pagerObject.add<CreateProfile>();
    pager.cartoonWindow = &pagerObject;
    pager.spaceBetweenProfileImages = 40;
    Object& strip = look::node(w, "IntroPages", root, {0.5f, 0.5f}, {0, kStripY}, kPage);
    for (int k = 0; k < int(kPages.size()); ++k) pager.introImages.push_back(&introPage(w, strip, k, kPages[k]));

    // At scale 0.55 the button is 165 wide, so its right edge stays about 37 from the screen's
    // edge.
    engine::Button& skip =
        look::primaryButton(w, "IntroSkip", root, look::kGrapeButton, "", "SKIP", {1.0f, 1.0f}, {-120, -64}, 0.55f);
    engine::Button& done = look::primaryButton(w, "IntroDone", root, look::kMint, "ui/icon_play", "GOT IT",
                                               {0.5f, 0.5f}, {0, kBelow}, 0.65f);
    engine::Text& hint = look::label(w, "IntroHint", root, "Swipe for more", look::kBold, 30, Color::white(),
                                     {0.5f, 0.5f}, {0, kBelow}, {420, 44});
    // The button and the hint share one spot, so only one of them may be active at a time; the
    // hint comes first.
    done.object().setActive(false);
    // The listeners hold a Ref and look it up at each press, so a press after the component is
    // gone does nothing.
    const engine::Ref<FirstStartIntro> ref(&once);
    const auto close = [ref] {
        if (FirstStartIntro* i = ref.get()) i->Close();
    };
    look::bind(skip, close);
    look::bind(done, close);

    root.setActive(false);
    once.intro = &root;
    once.pager = &pager;
    once.doneButton = &done.object();
    once.swipeHint = &hint.object();
}

// With top = 100 the row centres lie 148, 244 and 340 below the panel's upper edge, and the last
// row ends at 385. The home panel's buttons are centred at 448.
void buildTips(World& w, Object& panel, float top) {
    // A root object of its own, so hiding the panel leaves the data active.
    XMLManager& data = w.createObject("SliderData").add<XMLManager>();
    data.itemDB.items = std::vector<ItemEntry>{
        tip("Tap to flip", "Tap anywhere to jump between the top and the underside of the track.", 1),
        tip("Coins buy runners", "Coins you pick up stay in your purse: spend them in the character shop.", 2),
        tip("Spin the daily wheel", "One free spin a day wins coins; an ad earns up to two more spins.", 3),
    };

    DisplayIteminSliderUI& display = panel.add<DisplayIteminSliderUI>();
    // Dropping whatever the list held makes row i element i, in step with the three entries above.
    display.sliderElement.clear();
    constexpr float kRow = 96.0f;
    for (int i = 0; i < 3; ++i) {
        Object& row = look::node(w, "Tip" + std::to_string(i), panel, {0.5f, 1.0f},
                                 {0, -(top + kRow / 2 + kRow * float(i))}, {640, kRow - 6});
        SliderItem& item = row.add<SliderItem>();
        look::disc(w, "Badge", row, look::kGrape, {0.0f, 0.5f}, {28, 0}, 56).setRaycastTarget(false);
        item.itemValue =
            &look::label(w, "Number", row, "", look::kBold, 30, Color::white(), {0.0f, 0.5f}, {28, 2}, {56, 56});
        // Heading and text are 560 wide around x 360, so they run from 80, clear of the 56-wide
        // badge, to the row's right edge at 640.
        item.headingTxt = &look::label(w, "Heading", row, "", look::kBold, 28, look::kInk, {0.0f, 1.0f}, {360, -14},
                                       {560, 30}, TextAnchor::MiddleLeft);
        engine::Text& text = look::label(w, "Text", row, "", look::kRegular, 22, look::kInk, {0.0f, 1.0f}, {360, -58},
                                         {560, 52}, TextAnchor::UpperLeft);
        text.setWrap(true);
        item.discriptionTxt = &text;
        display.sliderElement.push_back(&item);
    }
}

}  // namespace content
