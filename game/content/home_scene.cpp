#include "game/content/home_scene.h"

#include <array>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "engine/ui/selectable.h"
#include "game/content/content.h"
#include "game/content/home_intro.h"
#include "game/content/look.h"
#include "game/content/popup_templates.h"
#include "game/frontend/ApplicationPopupManager.h"
#include "game/frontend/BackKey.h"
#include "game/frontend/ChosenRunnerShowcase.h"
#include "game/frontend/FooterHandler.h"
#include "game/frontend/HomeCounters.h"
#include "game/frontend/HomeUIAnimations.h"
#include "game/frontend/ManuContoller.h"
#include "game/kit/TouchPadS.h"
#include "game/progress/ChcekObjectLockOrUnlock.h"
#include "game/services/GoogleAdMobController.h"
#include "game/stage/AspectPoses.h"
#include "game/stage/CanvasDrift.h"
#include "game/stage/FadeIn.h"
#include "game/stage/KeyButton.h"
#include "game/wheel/FreeSpinBadge.h"

namespace content {
namespace {

using engine::Button;
using engine::Color;
using engine::Image;
using engine::Object;
using engine::Text;
using engine::TextAnchor;
using engine::UIRect;
using engine::World;

constexpr int kHomeEntry = 2;

// (x, y) of the 1280 x 720 layout, y down from the top, as an offset from an anchor.
glm::vec2 fromTop(float x, float y) { return {x - 640.0f, -y}; }
glm::vec2 fromBottom(float x, float y) { return {x - 640.0f, 720.0f - y}; }
glm::vec2 fromCentre(float x, float y) { return {x - 640.0f, 360.0f - y}; }

// A counter on a heads-up pill: icon at (34, 30), the number from x 66.
Text& counterPill(World& w, const std::string& name, Object& parent, glm::vec2 anchor, glm::vec2 pivot,
                  glm::vec2 offset, float width, const std::string& icon, Color iconColor, float textSize) {
    Object& pill = look::node(w, name, parent, anchor, offset, {width, 64}, pivot);
    Image& back = pill.add<Image>();
    back.setSprite("ui/hud_pill");
    back.setType(engine::ImageType::Sliced);
    back.setRaycastTarget(false);
    Image& i = look::image(w, "Icon", pill, icon, {0.0f, 0.5f}, {34, 2}, {40, 40});
    i.setColor(iconColor);
    i.setRaycastTarget(false);
    const float box = width - 66 - 14;
    return look::label(w, "Count", pill, "0", look::kBold, textSize, Color::white(), {0.0f, 0.5f}, {66 + box / 2, 2},
                       {box, 50}, TextAnchor::MiddleLeft);
}

std::vector<std::string> showcasePaths() {
    std::vector<std::string> paths;
    for (int i = 0; i < kRunnerCount; ++i) paths.push_back(showcaseTemplatePath(i));
    return paths;
}

struct MenuEntry {
    const char* name;
    const char* icon;
};

void build(World& w) {
    engine::Camera& camera = look::mainCamera(w, look::kSkyTop);

    Object& canvasObject = w.createObject("HomeCanvas");
    look::screenCanvas(w, canvasObject, 0, &camera);
    // Held upright the canvas is 720 wide: what would stick out or crowd gets an upright pose.
    auto& poses = canvasObject.add<AspectPoses>();
    auto pose = [&poses](Object& o, glm::vec2 landscape, glm::vec2 portrait, float portraitScale = 1.0f) {
        poses.add(o, {landscape, 1.0f}, {portrait, portraitScale});
    };
    look::cover(w, "Background", canvasObject, "run/background_3", {1280, 720});
    {
        Image& a =
            look::image(w, "CloudA", canvasObject, "run/cloud_0", {0.5f, 0.5f}, fromCentre(170, 250), {220, 110});
        a.setRaycastTarget(false);
        a.object().add<CanvasDrift>(9.0f);
        pose(a.object(), fromCentre(170, 250), {-220, 330});
        Image& b =
            look::image(w, "CloudB", canvasObject, "run/cloud_1", {0.5f, 0.5f}, fromCentre(1090, 290), {160, 84});
        b.setRaycastTarget(false);
        b.object().add<CanvasDrift>(14.0f);
        pose(b.object(), fromCentre(1090, 290), {230, 150});
    }
    Image& logo = look::image(w, "Logo", canvasObject, "ui/logo", {0.5f, 1.0f}, fromTop(640, 170), {640, 280});
    logo.setRaycastTarget(false);
    pose(logo.object(), fromTop(640, 170), {0, -250}, 0.95f);

    // The purse (top left) and the best score (under the play button).
    auto& counters = canvasObject.add<HomeCounters>();
    counters.coins = &counterPill(w, "Coins", canvasObject, {0.0f, 1.0f}, {0.0f, 1.0f}, {24, -24}, 220, "ui/coin",
                                  Color::white(), 34);
    counters.best = &counterPill(w, "BestScore", canvasObject, {0.5f, 0.5f}, {0.5f, 0.5f}, fromCentre(640, 476), 250,
                                 "ui/icon_star", look::kSunny, 30);

    Button& settings = look::roundButton(w, "Settings", canvasObject, look::kGrapeButton, "ui/icon_settings",
                                         {1.0f, 1.0f}, {-76, -76});
    Button& play = look::primaryButton(w, "Play", canvasObject, look::kMint, "ui/icon_play", "PLAY", {0.5f, 0.5f},
                                       fromCentre(640, 380));
    play.object().add<KeyButton>().keys = {engine::Key::Enter, engine::Key::Space};

    // The chosen runner, standing beside the play button.
    Object& showcase = look::node(w, "Showcase", canvasObject, {0.5f, 0.5f}, fromCentre(1010, 512), {0, 0});
    showcase.add<ChosenRunnerShowcase>().showcases = showcasePaths();
    pose(showcase, fromCentre(1010, 512), {250, -152});

    // The footer strip, the bottom menu on it, the publisher badge and the instructions button.
    {
        Object& bar = w.createObject("FooterBar", &canvasObject);
        auto& r = bar.add<UIRect>();
        r.setAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
        r.setPivot({0.5f, 0.0f});
        r.setSizeDelta({0, 140});
        r.setAnchoredPosition({0, kBannerStrip});
        Image& img = bar.add<Image>();
        img.setSprite("ui/footer_bar");
        img.setRaycastTarget(false);
    }
    Image& menuBar =
        look::image(w, "MenuBar", canvasObject, "ui/menu_bar", {0.5f, 0.0f}, fromBottom(640, 582), {760, 124});
    menuBar.setRaycastTarget(false);
    pose(menuBar.object(), fromBottom(640, 582), fromBottom(640, 582), 0.9f);
    const std::array<MenuEntry, 5> entries{{{"SpinWheel", "ui/icon_wheel"},
                                            {"Characters", "ui/icon_character"},
                                            {"Home", "ui/icon_home"},
                                            {"Help", "ui/icon_help"},
                                            {"Leaderboard", "ui/icon_leaderboard"}}};
    Object& menuObject = w.createObject("Menu");
    ManuContoller& menu = menuObject.add<ManuContoller>();
    HomeUIAnimations& highlights = menuObject.add<HomeUIAnimations>();
    menu.btnSetting = &settings;
    for (size_t i = 0; i < entries.size(); ++i) {
        // The entry's centre is (62, 62) of its highlight picture (124 x 132).
        Object& entry = look::node(w, entries[i].name, menuBar.object(), {0.5f, 0.5f}, {-304.0f + 152.0f * float(i), 0},
                                   {124, 132}, {0.5f, 70.0f / 132.0f});
        Image& highlight = entry.add<Image>();
        highlight.setSprite("ui/menu_highlight");
        highlight.setEnabled(int(i) == kHomeEntry);
        Button& b = entry.add<Button>();
        b.setTransition(engine::Transition::None);
        look::clickSound(b);
        Image& hit = look::image(w, "Hit", entry, "", {0.5f, 70.0f / 132.0f}, {0, 0}, {140, 120});
        hit.setColor(Color::clear());
        look::image(w, "Icon", entry, entries[i].icon, {0.5f, 70.0f / 132.0f}, {0, 0}, {64, 64})
            .setRaycastTarget(false);
        menu.MenuOptions[i] = &b;
        highlights.bottomMenu.push_back(&entry);
    }
    {
        // A free spin waits: a badge on the wheel's entry.
        Object& wheelEntry = *menu.MenuOptions[0]->object().findChild("Icon");
        Image& badge = look::image(w, "FreeSpinBadge", wheelEntry, "ui/badge", {0.5f, 0.5f}, {28, 26}, {40, 44});
        badge.setRaycastTarget(false);
        wheelEntry.add<ZemkoFW::FreeSpinBadge>().badge = &badge.object();
    }
    look::bind(play, [m = engine::Ref<ManuContoller>(&menu)] {
        if (ManuContoller* c = m.get()) c->Playbuttonfunc();
    });

    Object& footerObject = w.createObject("Footer");
    FooterHandler& footer = footerObject.add<FooterHandler>();
    engine::Ref<FooterHandler> footerRef(&footer);
    auto footerAction = [footerRef](void (FooterHandler::*op)()) {
        return [footerRef, op] {
            if (FooterHandler* f = footerRef.get()) (f->*op)();
        };
    };
    // Beside the bottom menu on a wide screen, above its ends on an upright one.
    Button& publisher =
        look::pictureButton(w, "Publisher", canvasObject, "ui/publisher_logo", {0.0f, 0.0f}, {84, 138}, {88, 88});
    look::bind(publisher, footerAction(&FooterHandler::OnClickBrellixLogoBtn));
    pose(publisher.object(), {84, 138}, {72, 290});
    Button& instructions = look::roundButton(w, "Instructions", canvasObject, look::kYellow, "ui/icon_info",
                                             {1.0f, 0.0f}, {-72, 138}, 0.85f);
    look::bind(instructions, footerAction(&FooterHandler::OnClickHelpBtn));
    pose(instructions.object(), {-72, 138}, {-72, 290});

    // The instructions panel over a backdrop that keeps the screen behind from reacting.
    Object& panelRoot = look::stretched(w, "InstructionPanel", canvasObject);
    panelRoot.add<engine::Overlay>().setColor(look::kInk.withAlpha(0.6f));
    {
        Object& panel = look::node(w, "Panel", panelRoot, {0.5f, 0.5f}, {0, 10}, {760, 540});
        pose(panel, {0, 10}, {0, 10}, 0.92f);
        Image& img = panel.add<Image>();
        img.setSprite("ui/panel");
        img.setType(engine::ImageType::Sliced);
        look::label(w, "Title", panel, "HOW TO PLAY", look::kBold, 44, look::kInk, {0.5f, 1.0f}, {0, -62}, {600, 60});
        buildTips(w, panel, 100);
        look::bind(look::roundButton(w, "Back", panel, look::kPink, "ui/icon_back", {0.5f, 0.0f}, {-250, 92}, 0.8f),
                   footerAction(&FooterHandler::OnClickBackButton));
        look::bind(
            look::primaryButton(w, "Intro", panel, look::kGrapeButton, "", "INTRO", {0.5f, 0.0f}, {10, 92}, 0.6f),
            footerAction(&FooterHandler::OnClickToSwithch));
        look::bind(look::primaryButton(w, "Restart", panel, look::kMint, "ui/icon_home", "HOME", {0.5f, 0.0f},
                                       {210, 92}, 0.6f),
                   footerAction(&FooterHandler::OnClickStreeingBtn));
    }
    panelRoot.setActive(false);
    footer.gameInstructionPanel = &panelRoot;

    // Scene buttons (the wheel's) hear the pointer through the kit's touch pad.
    w.createObject("TouchPad").add<Zemko::TouchPadS>();

    // Loads the save (or makes it) before the first run can start.
    w.createObject("AvatarUnlock").add<ChcekObjectLockOrUnlock>();
    // The banner goes into the bottom strip, which the layout leaves free.
    w.createObject("AdMobController").add<GoogleAdMobController>();

    buildFirstStartIntro(w, camera);

    // The popups open on their own canvas, above the home screen, over a shared overlay.
    Object& popupObject = w.createObject("PopupCanvas");
    // The popups (820 wide, their close buttons beyond) need a wider canvas held upright.
    look::screenCanvas(w, popupObject, 100, nullptr, 900.0f);
    ApplicationPopupManager& popups = popupObject.add<ApplicationPopupManager>();
    popupObject.add<BackKey>();
    Object& overlay = look::stretched(w, "Overlay", popupObject);
    overlay.add<engine::Overlay>().setColor(look::kInk.withAlpha(0.6f));
    overlay.setActive(false);
    popups.img_Overlay = &overlay;

    // The screen comes in from the preloader's ink (and from a run) with a short fade.
    Object& fadeObject = w.createObject("FadeInCanvas");
    look::screenCanvas(w, fadeObject, 200, nullptr);
    Object& fade = look::stretched(w, "FadeIn", fadeObject);
    engine::Image& fadeCover = fade.add<engine::Image>();
    fadeCover.setColor(look::kInk);
    fadeCover.setRaycastTarget(false);  // a picture only: the screen beneath takes taps at once
    fade.add<FadeIn>();
}

}  // namespace

void installHome(World& world) { world.addScene(kHomeScene, "Home", build); }

}  // namespace content
