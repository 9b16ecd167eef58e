/*
 * Plays scripted touches against a touch pad and checks which targets hear which messages, and in
 * what order. Handlers on each target add their notes to one pending line, which a test closes
 * into an entry when it wants to compare. The scene's press, move and release helpers take world
 * points and step the world themselves, while positions given to the input directly are screen
 * points and need a frame run afterwards. Other tests read the pad's event arguments, its single
 * shared instance, and how UI elements or an inactive pad hold messages back.
 */
#include "game/kit/TouchPadS.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "engine/ui/ui_system.h"
#include "tests/game/kit/touch_scene.h"

namespace {

using Zemko::TouchPadEventArgs;
using Zemko::TouchPadMessageTarget;
using Zemko::TouchPadS;

// A touch scene whose targets write "<object>:<message>" lines; each frame's lines are joined into
// one entry of `frames`.
struct Recorded : vrtest::TouchScene {
    // An entry ends where the test calls endFrame, not at each world step, so a tap followed by
    // one endFrame puts press and release into the same entry.
    std::vector<std::string> frames;
    std::string current;

    // The handlers capture `this`, so the Recorded object must stay in place for as long as its
    // targets can be called.
    TouchPadMessageTarget& target(const std::string& name, glm::vec3 at) {
        engine::Object& o = box(name, at);
        auto& t = o.add<TouchPadMessageTarget>();
        // Builds one handler per message. The name is copied into it, and the separating space is
        // added only when the line already holds a note.
        const auto note = [this, name](const char* message) {
            return [this, name, message](TouchPadEventArgs&) {
                current += (current.empty() ? "" : " ") + name + ":" + message;
            };
        };
        t.PointerDownEvent.add(note("PointerDown"));
        t.DragBeginEvent.add(note("DragBegin"));
        t.DragEnterEvent.add(note("DragEnter"));
        t.DragExitEvent.add(note("DragExit"));
        t.DragDropEvent.add(note("DragDrop"));
        t.PointerUpEvent.add(note("PointerUp"));
        t.DragEvent.add(note("Drag"));
        return t;
    }
    // Taking the line also empties it, so a frame in which nobody was called is stored as an empty
    // string instead of being skipped.
    void endFrame() { frames.push_back(std::exchange(current, "")); }
};

// What the player does, one frame each (Destroy takes no frame of its own).
struct Act {
    enum Kind { Press, Hold, Move, Release, TouchBegin, TouchStay, TouchMove, TouchEnd, Destroy } kind;
    char where = ' ';  // 'A', 'B' or '-' (nothing there)
};

// `frames` holds one entry for each act except Destroy: the last row of the table has four acts
// and three entries.
struct Sequence {
    const char* name;
    std::vector<Act> acts;
    std::vector<std::string> frames;
};

// World point for a letter. Acts without a place carry a blank, which also lands on the empty
// spot, but Hold and TouchStay never use it.
glm::vec2 spot(char where) {
    switch (where) {
        case 'A':
            return {-2.0f, 0.0f};
        case 'B':
            return {2.0f, 0.0f};
        default:
            return {0.0f, 3.0f};
    }
}

TEST(TouchPad, EventSequences) {
    using K = Act::Kind;
    // At a release the first PointerUp goes to the target the pad was on until then, the second
    // PointerUp and the DragDrop to the target under the release point. Going straight from A to B
    // therefore gives one PointerUp each, while moving onto B first gives B both. A held press
    // drags in every frame, whereas a resting touch stays silent until it moves. The frame that
    // changes targets sends exit and enter but no Drag.
    const std::vector<Sequence> table = {
        {"held still three frames",
         {{K::Press, 'A'}, {K::Hold}, {K::Hold}, {K::Hold}, {K::Release, 'A'}, {K::Hold}},
         {"A:PointerDown", "A:DragBegin A:Drag", "A:Drag", "A:Drag", "A:PointerUp A:PointerUp A:DragDrop", ""}},
        {"moved from A onto B",
         {{K::Press, 'A'}, {K::Move, 'B'}, {K::Move, 'B'}, {K::Release, 'B'}},
         {"A:PointerDown", "A:DragBegin A:DragExit B:DragEnter", "B:Drag", "B:PointerUp B:PointerUp B:DragDrop"}},
        {"dragged off A, released on nothing",
         {{K::Press, 'A'}, {K::Move, '-'}, {K::Release, '-'}},
         {"A:PointerDown", "A:DragBegin A:DragExit", ""}},
        {"released over B without a moving frame",
         {{K::Press, 'A'}, {K::Release, 'B'}},
         {"A:PointerDown", "A:PointerUp B:PointerUp B:DragDrop"}},
        {"a touch resting, then moving onto B",
         {{K::TouchBegin, 'A'}, {K::TouchStay}, {K::TouchMove, 'B'}, {K::TouchEnd, 'B'}},
         {"A:PointerDown", "", "A:DragBegin A:DragExit B:DragEnter", "B:PointerUp B:PointerUp B:DragDrop"}},
        {"A destroyed while pressed",
         {{K::Press, 'A'}, {K::Destroy, 'A'}, {K::Move, 'B'}, {K::Release, 'B'}},
         {"A:PointerDown", "B:DragEnter", "B:PointerUp B:PointerUp B:DragDrop"}},
    };
    for (const Sequence& seq : table) {
        SCOPED_TRACE(seq.name);
        // A new scene for every row keeps a touch or a destroyed target from leaking into the next
        // one.
        Recorded s;
        s.target("A", {-2.0f, 0.0f, 0.0f});
        s.target("B", {2.0f, 0.0f, 0.0f});
        engine::Input& in = s.w.input();
        for (const Act& a : seq.acts) {
            const glm::vec2 p = vrtest::TouchScene::screenOf(spot(a.where));
            switch (a.kind) {
                case K::Press:
                    s.press(spot(a.where));
                    break;
                case K::Hold:
                    s.frame();
                    break;
                case K::Move:
                    s.moveTo(spot(a.where));
                    break;
                case K::Release:
                    s.release(spot(a.where));
                    break;
                case K::TouchBegin:
                    // The touch acts share finger id 3, so the input can match the move and the
                    // end to this beginning.
                    in.touchBegin(3, p);
                    s.frame();
                    break;
                case K::TouchStay:
                    s.frame();
                    break;
                case K::TouchMove:
                    in.touchMove(3, p);
                    s.frame();
                    break;
                case K::TouchEnd:
                    in.touchEnd(3, p);
                    s.frame();
                    break;
                case K::Destroy:
                    s.w.find(std::string(1, a.where))->destroy();
                    // Skips endFrame, so whatever the destruction causes is noted in the entry of
                    // the next act.
                    continue;
            }
            s.endFrame();
        }
        EXPECT_EQ(s.frames, seq.frames);
        // Each row ends its touch, even when the pressed target was destroyed on the way.
        EXPECT_FALSE(s.pad->IsTouched());
    }
}

TEST(TouchPad, EventArgsFollowTheTouch) {
    Recorded s;
    TouchPadMessageTarget& a = s.target("A", {-2.0f, 0.0f, 0.0f});
    s.target("B", {2.0f, 0.0f, 0.0f});
    engine::Object& icon = s.w.createObject("Icon");
    a.dataIcon = &icon;
    std::map<std::string, int> screen;
    s.pad->ScreenPointerDownEvent.add([&](TouchPadEventArgs&) { ++screen["down"]; });
    s.pad->ScreenDragEvent.add([&](TouchPadEventArgs&) { ++screen["drag"]; });
    s.pad->ScreenPointerUpEvent.add([&](TouchPadEventArgs&) { ++screen["up"]; });

    s.press({-2.0f, 0.0f});
    // A reference to the pad's own arguments, so the checks below see each later frame without
    // fetching them again.
    const TouchPadEventArgs& e = s.pad->tpea();
    EXPECT_TRUE(s.pad->IsTouched());
    EXPECT_EQ(s.pad->PointerID(), 10);
    EXPECT_EQ(e.firstSelected.get(), &a);
    EXPECT_EQ(e.GetIconDrag(), &icon);

    s.moveTo({2.0f, 0.5f});  // 288 px right, 36 px up
    // The move from (-2, 0) to (2, 0.5) covers 4 by 0.5 units. At 72 px per unit that is 288 and
    // 36 px, with upward movement counted as negative.
    EXPECT_EQ(e.DragDirection(), glm::vec2(288.0f, -36.0f));
    EXPECT_EQ(s.pad->ScreenDragDirection(), glm::vec2(0.0f));  // the old position follows
    // The axis with the larger movement wins: 288 px across against 36 px up.
    EXPECT_EQ(e.PriorAxe(), glm::vec2(1.0f, 0.0f));
    EXPECT_EQ(e.LastDragDirection(), glm::vec2(288.0f, -36.0f));
    EXPECT_NEAR(e.WorldPos().x, 2.0f, 1e-4f);
    EXPECT_NEAR(e.WorldPos().y, 0.5f, 1e-4f);
    EXPECT_NEAR(s.pad->GetWorldTouchPos().x, 2.0f, 1e-4f);
    ASSERT_EQ(e.hits.size(), 1u);
    EXPECT_EQ(e.hits[0]->object().name(), "B");
    EXPECT_EQ(e.firstSelected.get(), &a);  // stays with the press

    s.moveTo({2.0f, 2.5f});
    // This move is 2 units straight up, a drag of -144 px, yet the axis comes out as positive 1:
    // it names the direction's axis, not its sign.
    EXPECT_EQ(e.PriorAxe(), glm::vec2(0.0f, 1.0f));
    s.release({2.0f, 2.5f});
    EXPECT_EQ(e.DragDirection(), glm::vec2(0.0f));               // the release did not move
    EXPECT_EQ(e.LastDragDirection(), glm::vec2(0.0f, -144.0f));  // kept from the last move
    EXPECT_EQ(s.pad->PointerID(), 10);                           // until the next idle frame
    s.frame();
    EXPECT_EQ(s.pad->PointerID(), -1);
    // The screen events fire once per step of the touch: one press, two moves, one release.
    EXPECT_EQ(screen, (std::map<std::string, int>{{"down", 1}, {"drag", 2}, {"up", 1}}));

    // A press on nothing selects nothing.
    s.press({0.0f, 3.0f});
    EXPECT_FALSE(s.pad->tpea().firstSelected);
    EXPECT_EQ(s.pad->tpea().GetIconDrag(), nullptr);
}

TEST(TouchPad, OnlyTopColliderKeepsTheFrontMostOne) {
    Recorded s;
    s.target("Back", {0.0f, 0.0f, 0.0f});
    s.target("Front", {0.0f, 0.0f, -1.0f});  // nearer the camera
    s.tap({0.0f, 0.0f});
    s.endFrame();
    EXPECT_EQ(s.frames.back(), "Front:PointerDown Front:PointerUp Front:PointerUp Front:DragDrop");

    // With the filter off both boxes hear the press, the nearer one first.
    s.pad->onlyTopCollider = false;
    s.press({0.0f, 0.0f});
    s.endFrame();
    EXPECT_EQ(s.frames.back(), "Front:PointerDown Back:PointerDown");
}

// A UI image over the screen centre, on a canvas `planeDistance` in front of the camera, or on an
// overlay canvas.
void uiOver(vrtest::TouchScene& s, bool overlay, float planeDistance = 5.0f) {
    engine::Object& c = s.w.createObject("Canvas");
    auto& canvas = c.add<engine::Canvas>();
    c.add<engine::UIRect>();
    // An overlay canvas skips these settings and keeps the mode it was created with.
    if (!overlay) {
        canvas.setRenderMode(engine::RenderMode::ScreenSpaceCamera);
        canvas.setWorldCamera(s.cam);
        canvas.setPlaneDistance(planeDistance);
    }
    engine::Object& img = s.w.createObject("Panel", &c);
    img.add<engine::UIRect>().setSizeDelta({200.0f, 200.0f});
    img.add<engine::Image>();
}

TEST(TouchPad, UiElementInFrontBlocksTheTopCollider) {
    struct Case {
        const char* name;
        bool overlay;
        // A smaller z is nearer the camera. At 0 the box is 10 units away, behind the canvas at 5;
        // at -7 it is 3 units away, in front of it.
        float colliderZ;
        bool onlyTop;
        bool heard;
    };
    // Camera at z -10, camera canvas at z -5.
    const Case table[] = {
        {"collider behind the canvas", false, 0.0f, true, false},
        {"collider in front of the canvas", false, -7.0f, true, true},
        {"every collider wanted: no filter", false, 0.0f, false, true},
        {"overlay canvas covers the whole world", true, -7.0f, true, false},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        Recorded s;
        uiOver(s, c.overlay);
        s.target("Box", {0.0f, 0.0f, c.colliderZ});
        s.pad->onlyTopCollider = c.onlyTop;
        s.press({0.0f, 0.0f});
        s.endFrame();
        EXPECT_EQ(s.frames.back(), c.heard ? "Box:PointerDown" : "");
        // Away from the UI element the box is reached again.
        s.release({0.0f, 0.0f});
        // Four units are 288 px from the centre, well past the panel, which reaches 100 px to each
        // side.
        s.w.find("Box")->transform().setPosition({4.0f, 0.0f, c.colliderZ});
        // Closes the release into its own entry, so the last check sees the new press alone.
        s.endFrame();
        s.press({4.0f, 0.0f});
        s.endFrame();
        EXPECT_EQ(s.frames.back(), "Box:PointerDown");
    }
}

TEST(TouchPad, TouchRecordFormFindsNoHitsUnderAnyUiElement) {
    Recorded s;
    uiOver(s, false, 50.0f);  // the canvas lies far behind the box
    s.target("Box", {0.0f, 0.0f, 0.0f});
    const glm::vec2 centre = vrtest::TouchScene::screenOf({0.0f, 0.0f});
    TouchPadEventArgs e;
    e.SetTouch(s.w, centre, glm::vec2(0.0f), engine::TouchPhase::Began, true);
    // Here depth decides: the box is 10 units from the camera and the canvas 50, so the hit stays.
    ASSERT_EQ(e.hits.size(), 1u);  // the dispatcher's form: the box is in front of the UI

    engine::Touch t{3, centre, {5.0f, 0.0f}, engine::TouchPhase::Moved};
    e.SetTouch(s.w, t, true);
    // Same point and same depths, but this form drops the hits under any UI element. The drag
    // direction and axis are still taken from the touch.
    EXPECT_TRUE(e.hits.empty());
    EXPECT_EQ(e.DragDirection(), glm::vec2(5.0f, 0.0f));
    EXPECT_EQ(e.PriorAxe(), glm::vec2(1.0f, 0.0f));

    // Box and touch move together out from under the panel, which brings the hit back.
    s.w.find("Box")->transform().setPosition({4.0f, 0.0f, 0.0f});
    t.position = vrtest::TouchScene::screenOf({4.0f, 0.0f});
    e.SetTouch(s.w, t, true);
    ASSERT_EQ(e.hits.size(), 1u);
    EXPECT_EQ(e.hits[0]->object().name(), "Box");
}

TEST(TouchPad, SecondPadDestroysItselfAndTheNextTakesOver) {
    Recorded s;
    s.target("A", {0.0f, 0.0f, 0.0f});
    engine::Object& second = s.w.createObject("TouchPad2");
    second.add<TouchPadS>();
    // The extra pad gives up its whole object as soon as it is added, before any frame runs, so a
    // pad needs an object of its own.
    EXPECT_FALSE(second.alive());
    EXPECT_EQ(TouchPadS::Instance.get(), s.pad);
    s.tap({0.0f, 0.0f});
    s.endFrame();
    EXPECT_EQ(s.frames.back(), "A:PointerDown A:PointerUp A:PointerUp A:DragDrop");  // one pad spoke

    // After this the instance is empty, which lets a third pad claim it. `s.pad` is not read
    // again.
    s.pad->object().destroy();
    s.frame();
    EXPECT_FALSE(TouchPadS::Instance);
    TouchPadS& third = s.w.createObject("TouchPad3").add<TouchPadS>();
    EXPECT_EQ(TouchPadS::Instance.get(), &third);
    EXPECT_TRUE(third.object().alive());
}

TEST(TouchPad, InactivePadIgnoresPressesButEndsThem) {
    Recorded s;
    s.target("A", {0.0f, 0.0f, 0.0f});
    s.pad->SetTouchActivity(false);
    s.press({0.0f, 0.0f});
    // The inactive pad still tracks that it is touched; it only keeps the messages back.
    EXPECT_TRUE(s.pad->IsTouched());
    s.moveTo({0.0f, 0.2f});
    s.release({0.0f, 0.0f});
    EXPECT_FALSE(s.pad->IsTouched());
    s.endFrame();
    EXPECT_EQ(s.frames.back(), "");

    // Turned off while A is held: the release is not dispatched, the next idle frame lets go of A.
    s.pad->SetTouchActivity(true);
    s.press({0.0f, 0.0f});
    s.endFrame();
    s.pad->SetTouchActivity(false);
    s.release({0.0f, 0.0f});
    s.endFrame();
    s.frame();
    s.endFrame();
    s.frame();
    s.endFrame();
    // The first entry belongs to the inactive press above. Then come the press on A, the silent
    // release, the late PointerUp from the idle frame, and a last frame showing that it is sent
    // only once.
    EXPECT_EQ(s.frames, (std::vector<std::string>{"", "A:PointerDown", "", "A:PointerUp", ""}));
}

TEST(TouchPad, KeyTapPressesNothing) {
    Recorded s;
    s.target("A", {0.0f, 0.0f, 0.0f});
    // The pointer rests on A, so the silence below comes from the kind of press and not from a
    // miss.
    s.w.input().pointerMove(vrtest::TouchScene::screenOf({0.0f, 0.0f}));
    s.w.input().virtualPress();
    s.frame();
    s.w.input().virtualRelease();
    s.frame();
    s.endFrame();
    EXPECT_EQ(s.frames.back(), "");
    EXPECT_FALSE(s.pad->IsTouched());
}

TEST(TouchPad, OnlyActiveEnabledTargetsOfTheColliderObjectHear) {
    Recorded s;
    TouchPadMessageTarget& a = s.target("A", {0.0f, 0.0f, 0.0f});
    int second = 0, child = 0;
    engine::Object& o = a.object();
    // A second target on the same object, counted by itself because it writes no notes.
    o.add<TouchPadMessageTarget>().PointerDownEvent.add([&](TouchPadEventArgs&) { ++second; });
    // A target on a child object (without a collider of its own) is not searched.
    s.w.createObject("Child", &o).add<TouchPadMessageTarget>().PointerDownEvent.add([&](TouchPadEventArgs&) {
        ++child;
    });
    s.tap({0.0f, 0.0f});
    // Disabling one target silences only that component: its neighbour on the same object hears
    // both taps, hence the count of 2.
    a.setEnabled(false);
    s.tap({0.0f, 0.0f});
    s.endFrame();
    EXPECT_EQ(s.frames.back(), "A:PointerDown A:PointerUp A:PointerUp A:DragDrop");  // first tap only
    EXPECT_EQ(second, 2);
    EXPECT_EQ(child, 0);
}

}  // namespace
