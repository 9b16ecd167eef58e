/*
 * Drives buttons and a toggle with simulated pointer input, and calls UI events directly. The
 * button and toggle fixtures build on the shared one-canvas fixture and hook listeners that count
 * clicks or record values. Each test then presses, moves and releases at fixed screen points, one
 * world step per action, and checks those records along with the look of the graphics. The event
 * tests need no world: they add listeners, invoke the event and compare the order of calls.
 */
#include <stdexcept>

#include "engine/core/log.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace engine;
using vrtest::UiFixture;

namespace {
// Two 100 x 60 buttons, centred 200 units left and right of the middle, at screen (440, 360) and
// (840, 360). `nowhere` is (640, 60), which neither covers. The counters run through a whole test,
// so each expectation is a running total.
struct Buttons : UiFixture {
    Button* a = nullptr;
    Button* b = nullptr;
    int clicksA = 0, clicksB = 0;
    const glm::vec2 atA = screen({-200, 0}), atB = screen({200, 0}), nowhere = screen({0, 300});
    Buttons() {
        a = &button("A", {-200, 0});
        b = &button("B", {200, 0});
        a->onClick().addListener([this] { ++clicksA; });
        b->onClick().addListener([this] { ++clicksB; });
    }
};
}  // namespace

TEST_F(Buttons, AClickIsAPressAndAReleaseOnTheSameButton) {
    tap(atA);
    EXPECT_EQ(clicksA, 1);
    // A click needs both halves on one button, so neither of these pairs may raise a counter: A
    // stays at the 1 from the tap above.
    press(atA);
    release(atB);  // press on A, release on B
    press(nowhere);
    release(atA);  // press on nothing, release on A
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 0);
    press(atB);
    move(nowhere);  // off and back on before the release
    move(atB);
    release(atB);
    EXPECT_EQ(clicksB, 1);
    // Nothing clicks while only held.
    press(atA);
    move(atA);
    EXPECT_EQ(clicksA, 1);
    release(atA);
    EXPECT_EQ(clicksA, 2);
}

TEST_F(Buttons, KeyTapsNeverClickWhatThePointerIsOver) {
    // Puts the pointer over A first, so a key press that was treated as a pointer press would
    // click it.
    move(atA);
    w.input().virtualPress();
    w.step(0.02f);
    w.input().virtualRelease();
    w.step(0.02f);
    EXPECT_EQ(clicksA, 0);
    EXPECT_EQ(ui.pressed(), nullptr);
    // A real tap still works, so the key press and release left nothing behind that blocks the
    // pointer.
    tap(atA);
    EXPECT_EQ(clicksA, 1);
}

TEST_F(Buttons, PressShowsOnTheTargetGraphicWhileThePointerIsOver) {
    const Graphic* g = a->targetGraphic();
    ASSERT_NE(g, nullptr);
    press(atA);
    EXPECT_EQ(a->visualState(), Selectable::VisualState::Pressed);
    EXPECT_EQ(g->tint(), a->colors().pressed);
    // The button is still held here, but the pressed look also needs the pointer over it.
    move(nowhere);
    EXPECT_EQ(a->visualState(), Selectable::VisualState::Normal);
    release(nowhere);
    a->setInteractable(false);
    // The tint is read only after a step, which gives the button a frame to show its new state.
    w.step(0.02f);
    EXPECT_EQ(g->tint(), a->colors().disabled);
    // Sprite swap shows the pressed and disabled sprites through the override.
    auto* img = static_cast<Image*>(b->targetGraphic());
    img->setSprite("ui/button_primary");
    b->setTransition(Transition::SpriteSwap);
    b->spriteState() = {"ui/button_primary_pressed", "ui/button_primary_disabled"};
    press(atB);
    EXPECT_EQ(img->activeSprite(), "ui/button_primary_pressed");
    release(atB);
    // The override ends with the press, and the image's own sprite shows again.
    EXPECT_EQ(img->activeSprite(), "ui/button_primary");
    b->setInteractable(false);
    w.step(0.02f);
    EXPECT_EQ(img->activeSprite(), "ui/button_primary_disabled");
}

TEST_F(Buttons, NonInteractableButtonSwallowsThePressAndClicksNothing) {
    // C lies over A (a later sibling); a press on C never reaches A.
    Button& c = button("C", {-200, 0});
    int clicksC = 0;
    c.onClick().addListener([&] { ++clicksC; });
    c.setInteractable(false);
    tap(atA);
    EXPECT_EQ(clicksC, 0);
    EXPECT_EQ(clicksA, 0);
    c.setInteractable(true);
    tap(atA);
    EXPECT_EQ(clicksC, 1);
    EXPECT_EQ(clicksA, 0);
    // A group that is not interactable does the same to everything below it.
    auto& group = c.object().add<CanvasGroup>();
    // The group sits on C's own object. C's own flag is still true, yet isInteractable() turns
    // false, because the group counts as well.
    group.setInteractable(false);
    EXPECT_FALSE(c.isInteractable());
    tap(atA);
    EXPECT_EQ(clicksC, 1);
    group.setEnabled(false);  // a disabled group does nothing
    tap(atA);
    EXPECT_EQ(clicksC, 2);
    // Made non-interactable while held: no click at the release.
    press(atA);
    // Being interactable at the press is not enough; it is asked again at the release, so the
    // count stays at 2.
    c.setInteractable(false);
    release(atA);
    EXPECT_EQ(clicksC, 2);
}

TEST_F(Buttons, LabelOnAButtonPressesTheButton) {
    Object& label = w.createObject("Label", &a->object());
    label.add<UIRect>().stretch();
    auto& t = label.add<Text>();
    t.setText("Play");
    // Makes the label the front-most hit over A, so the click has to pass from the label up to its
    // parent button.
    t.setRaycastTarget(true);
    EXPECT_EQ(hitNames(atA), (std::vector<std::string>{"Label", "A"}));
    tap(atA);
    EXPECT_EQ(clicksA, 1);
}

TEST_F(Buttons, HiddenOrDisabledWhileHeldGivesNoClick) {
    press(atA);
    // Hiding the button drops the hold for good: showing it again does not resume the press, and a
    // click needs a fresh tap.
    a->object().setActive(false);
    release(atA);
    a->object().setActive(true);
    EXPECT_EQ(clicksA, 0);
    EXPECT_FALSE(a->isHeld());
    tap(atA);
    EXPECT_EQ(clicksA, 1);
    press(atA);
    // The release comes after the button is destroyed and must not reach its listener. `a` may not
    // be used from here on.
    a->object().destroy();
    release(atA);
    EXPECT_EQ(clicksA, 1);
}

TEST(UIEvent, CodeListenersGoAllAtOnceAndSceneListenersStay) {
    UIEvent<> e;
    std::vector<std::string> calls;
    e.addListener([&] { calls.push_back("code 1"); });
    // Added second but called first: persistent listeners run before the ones added by code, which
    // keep their own order.
    e.addPersistentListener([&] { calls.push_back("scene"); });
    const auto id2 = e.addListener([&] { calls.push_back("code 2"); });
    e.invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"scene", "code 1", "code 2"}));
    e.removeListener(id2);
    e.removeListener(id2);     // twice: harmless
    e.removeListener(123456);  // never added: harmless
    calls.clear();
    e.invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"scene", "code 1"}));
    e.removeAllListeners();
    e.removeAllListeners();
    // listenerCount() leaves out persistent listeners, so it is 0 while the scene's one remains.
    EXPECT_EQ(e.listenerCount(), 0u);
    EXPECT_EQ(e.persistentCount(), 1u);
    calls.clear();
    e.invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"scene"}));
    // Enabling and disabling a menu that adds in onEnable and clears in onDisable never doubles.
    for (int i = 0; i < 3; ++i) {
        e.addListener([&] { calls.push_back("menu"); });
        e.removeAllListeners();
    }
    e.addListener([&] { calls.push_back("menu"); });
    calls.clear();
    e.invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"scene", "menu"}));
}

TEST(UIEvent, AFailingListenerIsLoggedAndTheRestRun) {
    LogCapture cap;
    UIEvent<bool> e;
    int seen = 0;
    e.addListener([](bool) { throw std::runtime_error("boom"); });
    // Adds 1 for true and 10 for false, so a total of 1 means one call, with the value that was
    // passed to invoke().
    e.addListener([&](bool v) { seen += v ? 1 : 10; });
    e.invoke(true);
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(cap.hasError("A UI listener failed: boom"));
}

namespace {
// A toggle with a check mark as its graphic. `changes` records each value reported to the
// listener, in order, so it tells a silent change from a reported one.
struct Toggles : UiFixture {
    Toggle* toggle = nullptr;
    Image* check = nullptr;
    std::vector<bool> changes;
    const glm::vec2 at = screen({0, 0});
    Toggles() {
        BuildScope scope(w);
        Object& o = box("Music", nullptr, {0, 0}, {120, 60});
        Object& mark = box("Check", &o, {0, 0}, {40, 40});
        check = mark.get<Image>();
        // The mark covers the middle of the toggle, where the taps land; with this off they hit
        // the toggle's own image.
        check->setRaycastTarget(false);
        toggle = &o.add<Toggle>();
        toggle->setGraphic(check);
        toggle->onValueChanged().addListener([this](bool v) { changes.push_back(v); });
    }
};
}  // namespace

TEST_F(Toggles, ClickFlipsTheValueAndShowsTheCheckMark) {
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(check->canvasAlpha(), 1.0f);
    tap(at);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(check->canvasAlpha(), 0.0f);
    // The list needs a name of its own, since itemOf() returns a pointer into it. The unchecked
    // mark is still in the list, only with alpha 0.
    const DrawList dl = draw();
    const DrawItem* mark = itemOf(dl, "Check");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->color.a, 0.0f);
    tap(at);
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    toggle->setIsOn(true);  // same value: no change event
    // Turns the toggle off and hides the mark but reports nothing. The next setIsOn(true) is
    // therefore a real change and adds the third entry.
    toggle->setIsOnWithoutNotify(false);
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(check->canvasAlpha(), 0.0f);
    toggle->setIsOn(true);
    EXPECT_EQ(changes, (std::vector<bool>{false, true, true}));
    toggle->setInteractable(false);
    tap(at);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(changes.size(), 3u);
}
