/*
 * Drives the kit's visual helpers in small worlds and reads back the colours, positions, angles,
 * sorting values and events they leave. The flasher and the coin burst run on time, so their tests
 * step quarter seconds, which add up without rounding, and allow frames of that length. The
 * flasher's cycle runs as a tween in a list shared by all, so its tests also look there for
 * entries still in use. The ring arrangement, the sorting setters and the button act within the
 * call and need no frames.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/render/renderers.h"
#include "engine/ui/graphic.h"
#include "game/kit/ArrangeChilds.h"
#include "game/kit/CoinProcAnim.h"
#include "game/kit/ColorFlasher.h"
#include "game/kit/Inspector_Button.h"
#include "game/kit/SimpleTween.h"
#include "game/kit/SpriteText.h"

namespace {

using engine::Color;
using Zemko::ColorFlasher;

// One renderer of each kind the flasher knows, each with its own colour.
struct FlasherTest : ::testing::Test {
    // Comes first because the members below are created in it, and members are initialised in the
    // order they are declared.
    engine::World w;
    engine::Object& owner = w.createObject("Sector");
    engine::WorldText& worldText = w.createObject("Prize").add<engine::WorldText>();
    engine::Text& label = w.createObject("Label").add<engine::Text>();
    engine::SpriteRenderer& sprite = w.createObject("Glow").add<engine::SpriteRenderer>();
    engine::Image& image = w.createObject("Frame").add<engine::Image>();
    // The four opacities differ, so a renderer restored with another one's colour would be
    // noticed.
    const Color cTM{1.0f, 0.5f, 0.25f, 0.8f}, cT{0.1f, 0.2f, 0.3f, 1.0f}, cS{0.9f, 0.9f, 0.0f, 0.6f},
        cI{0.0f, 1.0f, 1.0f, 0.4f};

    FlasherTest() {
        w.time().maxDeltaTime = 0.25f;  // quarter-second frames
        worldText.setColor(cTM);
        label.setColor(cT);
        sprite.setColor(cS);
        image.setColor(cI);
    }
    // The lists hold a null label and the same sprite twice on purpose: the null has to be passed
    // over, and the sprite must still show its recorded opacity times the factor, not times its
    // square.
    std::unique_ptr<ColorFlasher> make(float period) {
        return std::make_unique<ColorFlasher>(
            &owner, std::vector<engine::WorldText*>{&worldText}, std::vector<engine::Text*>{&label, nullptr},
            std::vector<engine::SpriteRenderer*>{&sprite, &sprite}, std::vector<engine::Image*>{&image}, period);
    }
    std::vector<float> alphas() const {
        return {worldText.color().a, label.color().a, sprite.color().a, image.color().a};
    }
    // Exact comparison, without a tolerance: a restored colour must be the recorded one and not
    // the product of a last tween step.
    void expectRecorded() const {
        EXPECT_EQ(worldText.color(), cTM);
        EXPECT_EQ(label.color(), cT);
        EXPECT_EQ(sprite.color(), cS);
        EXPECT_EQ(image.color(), cI);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w.step(0.25f);
    }
};

TEST_F(FlasherTest, AlphaFadesOutAtHalfPeriodAndBackAtThePeriod) {
    auto f = make(1.0f);
    f->FlashingAlpha();
    // Over a period of 1 s the factor falls from 1 to 0 in the first half and rises again in the
    // second.
    frames(2);  // 0.5 s
    for (float a : alphas()) EXPECT_NEAR(a, 0.0f, 1e-6f);
    EXPECT_EQ(label.color().r, cT.r);  // only the opacity moves
    frames(2);                         // 1 s: the lap ends on the recorded values
    const std::vector<float> recorded{cTM.a, cT.a, cS.a, cI.a};
    const std::vector<float> now = alphas();
    for (size_t i = 0; i < now.size(); ++i) EXPECT_NEAR(now[i], recorded[i], 1e-6f);
    frames(1);  // and laps on
    // At 1.25 s the second lap is where the first was at 0.25 s: factor 0.5, so 0.6 becomes 0.3.
    EXPECT_NEAR(sprite.color().a, cS.a * 0.5f, 1e-6f);
}

TEST_F(FlasherTest, CancelRestoresTheRecordedColoursExactly) {
    auto f = make(1.0f);
    f->FlashingAlpha();
    frames(1);
    EXPECT_NEAR(image.color().a, cI.a * 0.5f, 1e-6f);
    int other = 0;  // every value tween of the owner stops, without completion callbacks
    // This tween has nothing to do with the flasher but shares its owner, so Cancel takes it
    // along; its callback must stay silent although it was stopped before its 10 s.
    Zemko::SimpleTween::Value(&owner, 0.0f, 1.0f, 10.0f).AddCompleteCallBack([&] { ++other; });
    f->Cancel();
    expectRecorded();
    // Frames after the cancel would reveal a tween step still writing colours.
    frames(3);
    expectRecorded();
    EXPECT_EQ(other, 0);
    // The list is shared by all tweens, so this holds only if both the flasher's cycle and the
    // other tween were given back.
    for (const auto& t : Zemko::SimpleTween::tweenObjects) EXPECT_TRUE(t->IsFree());

    // With its owner gone an owner cancel finds nothing; the flasher still stops its own cycle.
    f->FlashingAlpha();
    frames(1);
    owner.destroy();
    f->Cancel();
    expectRecorded();
    frames(2);
    expectRecorded();
    for (const auto& t : Zemko::SimpleTween::tweenObjects) EXPECT_TRUE(t->IsFree());
}

TEST_F(FlasherTest, CallersColourFunctionAndRenderersThatGoAway) {
    auto f = make(1.0f);
    // The function gets the recorded colour and the factor: k = 1 gives the recorded colour back
    // and k = 0 pure red.
    f->Flashing([](const Color& c, float k) { return lerp(Color(1.0f, 0.0f, 0.0f, 1.0f), c, k); });
    frames(2);  // k = 0: all red
    EXPECT_NEAR(label.color().r, 1.0f, 1e-6f);
    EXPECT_NEAR(label.color().b, 0.0f, 1e-6f);
    // The sprite stands twice in the flasher's list; later steps have to pass over both entries.
    sprite.object().destroy();
    frames(1);
    // At 0.75 s the factor is back at 0.5, halfway between red's blue of 0 and the recorded 0.3,
    // so 0.15. The label goes on flashing although the sprite is gone.
    EXPECT_NEAR(label.color().b, cT.b * 0.5f, 1e-6f);
    // A flasher that goes away stops its own cycle and leaves the colours as recorded.
    f.reset();
    EXPECT_EQ(label.color(), cT);
    for (const auto& t : Zemko::SimpleTween::tweenObjects) EXPECT_TRUE(t->IsFree());
    // A cycle that outlived its flasher would write here and change the label.
    frames(1);
    EXPECT_EQ(label.color(), cT);
}

TEST(CoinProcAnim, JumpedCopiesFlyTheirArcAndAreDestroyedAtTheEndOfTheirLifetime) {
    engine::World w;
    w.time().maxDeltaTime = 0.25f;
    int built = 0;
    // Counts its calls to show how often this template was used, and its scale of 2 lets the test
    // see coinScale multiply instead of replace.
    w.registerTemplate("Coin", [&](engine::World& world) -> engine::Object& {
        ++built;
        engine::Object& o = world.createObject("Coin");
        o.transform().setLocalScale({2.0f, 2.0f, 2.0f});
        return o;
    });
    w.registerTemplate("BigCoin",
                       [](engine::World& world) -> engine::Object& { return world.createObject("BigCoin"); });
    engine::Object& burst = w.createObject("Burst");
    auto& anim = burst.add<Zemko::CoinProcAnim>();
    // The copies take the templates in turn: 0 the first, 1 the second, 2 the first again.
    anim.coinPrefab = {w.findTemplate("Coin"), w.findTemplate("BigCoin")};
    anim.coinsCount = 3;
    // Without a random wait all copies start their flight in the same frame, so the times below
    // hold for each.
    anim.maxDelay = 0.0f;
    anim.lifeTime = 1.0f;
    anim.coinScale = 0.5f;
    anim.radius = 1.5f;
    anim.Jump();

    auto& kids = burst.transform().children();
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(built, 2);  // copies 0 and 2 from the first template
    EXPECT_EQ(kids[1]->object().name(), "BigCoin");
    // The template's 2 times coinScale 0.5.
    EXPECT_EQ(kids[0]->localScale(), glm::vec3(1.0f));
    // The copies are destroyed later and leave the child list, so Refs are kept to ask about them
    // afterwards.
    std::vector<engine::Ref<engine::Object>> copies;
    std::vector<glm::vec3> starts;
    for (engine::Transform* t : kids) {
        copies.emplace_back(&t->object());
        starts.push_back(t->localPosition());
        // The start is random within the radius on each axis apart, a square and not a circle, so
        // x and y are checked one by one.
        EXPECT_LE(std::abs(starts.back().x), 1.5f);
        EXPECT_LE(std::abs(starts.back().y), 1.5f);
        EXPECT_EQ(starts.back().z, 0.0f);
        const float turn = t->localEulerAngles().z;
        EXPECT_TRUE(turn >= -30.0f && turn <= 30.0f) << turn;
    }

    w.step(0.25f);  // the zero delay ends in the routine step, the first flight step at the frame's end
    w.step(0.25f);  // 0.5 s of flight: p + u t - g t^2 / 2 with u = (1, 2, 0)
    const glm::vec3 at = copies[0]->transform().localPosition();
    EXPECT_NEAR(at.x, starts[0].x + 0.5f, 1e-5f);
    // With t = 0.5 the rise is 2 * 0.5 = 1 and the fall 9.8 * 0.25 / 2 = 1.225, so the coin is
    // 0.225 below its start.
    EXPECT_NEAR(at.y, starts[0].y + 1.0f - 9.8f * 0.125f, 1e-5f);
    w.step(0.25f);
    // At 0.75 s, short of the lifetime of 1 s, every copy must still be there.
    for (const auto& c : copies) EXPECT_TRUE(c);
    w.step(0.25f);  // 1 s
    for (const auto& c : copies) EXPECT_FALSE(c);
    // Neither the delays nor the flights leave a routine running.
    EXPECT_EQ(w.routineCount(), 0u);
}

TEST(CoinProcAnim, AutoJumpAfterItsDelayAndNothingWithoutTemplates) {
    engine::World w;
    w.time().maxDeltaTime = 0.25f;
    w.registerTemplate("Coin", [](engine::World& world) -> engine::Object& { return world.createObject("Coin"); });
    engine::Object& empty = w.createObject("Empty");
    // With no templates there is nothing to pick from, so Jump must end before choosing one.
    empty.add<Zemko::CoinProcAnim>().Jump();
    EXPECT_EQ(empty.transform().childCount(), 0u);

    engine::Object& burst = w.createObject("Burst");
    {
        // autoJump and its delay are set while the scope is open, so they are in place when the
        // component starts.
        engine::BuildScope scope(w);
        auto& anim = burst.add<Zemko::CoinProcAnim>();
        anim.coinPrefab = {w.findTemplate("Coin")};
        anim.autoJump = true;
        anim.autoJumpdelay = 0.5f;
    }
    w.step(0.25f);  // started at 0.25 s
    w.step(0.25f);
    // 0.5 s have passed in the world but just 0.25 s since the start, so the delay of 0.5 s still
    // runs.
    EXPECT_EQ(burst.transform().childCount(), 0u);
    w.step(0.25f);
    // The delay ends with the third step, at 0.75 s. The count was left alone, so five is its
    // default.
    EXPECT_EQ(burst.transform().childCount(), 5u);
}

TEST(ArrangeChilds, PolarArrayPutsFourChildrenTopRightBottomLeft) {
    engine::World w;
    engine::Object& ring = w.createObject("Ring");
    auto& arrange = ring.add<Zemko::ArrangeChilds>();
    arrange.PolarArray();  // nothing below: nothing happens
    // The children are placed in the order of their creation, which the names follow.
    const char* names[] = {"Top", "Right", "Bottom", "Left"};
    for (const char* n : names) w.createObject(n, &ring);
    w.find("Bottom")->setActive(false);  // hidden ones are arranged too

    engine::LogCapture cap;
    arrange.PolarArray();
    // Four children stand 360 / 4 = 90 degrees apart, going clockwise from the top at the default
    // distance of 3.8.
    const glm::vec3 want[] = {{0.0f, 3.8f, 0.0f}, {3.8f, 0.0f, 0.0f}, {0.0f, -3.8f, 0.0f}, {-3.8f, 0.0f, 0.0f}};
    const float angles[] = {90.0f, 0.0f, -90.0f, -180.0f};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        const engine::Transform& t = *ring.transform().child(static_cast<size_t>(i));
        EXPECT_NEAR(t.localPosition().x, want[i].x, 1e-5f);
        EXPECT_NEAR(t.localPosition().y, want[i].y, 1e-5f);
        // The angle is read back as it was set, down to -180, and not wrapped into another range.
        EXPECT_EQ(t.localEulerAngles().z, angles[i]);
        // Each child's name is logged once placed, so the i-th message belongs to the i-th child.
        // The capture opens after the empty call above.
        EXPECT_EQ(cap.indexOf(names[i]), i);
    }
}

TEST(ArrangeChilds, GrandchildrenCountAndStartAngleTurnsTheRing) {
    engine::World w;
    engine::Object& ring = w.createObject("Ring");
    auto& arrange = ring.add<Zemko::ArrangeChilds>();
    arrange.dist = 2.0f;
    // Turns the ring a quarter clockwise, so the first child sits at 0 degrees, to the right,
    // instead of at the top.
    arrange.startAngle = -90.0f;
    engine::Object& a = w.createObject("A", &ring);
    // A1 hangs below A and still takes a place of its own, which makes three places of 120
    // degrees.
    w.createObject("A1", &a);
    w.createObject("B", &ring);
    arrange.PolarArray();
    // Order A, A1, B at 120 degree steps from 0.
    EXPECT_NEAR(a.transform().localPosition().x, 2.0f, 1e-5f);
    EXPECT_EQ(w.find("A1")->transform().localEulerAngles().z, -120.0f);
    EXPECT_EQ(w.find("B")->transform().localEulerAngles().z, -240.0f);
    // The factor turns degrees into radians; the sine of -240 degrees is about 0.866, so B sits
    // about 1.732 up.
    EXPECT_NEAR(w.find("B")->transform().localPosition().y, 2.0f * std::sin(-240.0f * 0.017453292f), 1e-5f);
    EXPECT_EQ(ring.transform().localPosition(), glm::vec3(0.0f));  // never itself
}

TEST(SpriteText, SortsItsRendererIntoAValidLayerAndANonNegativeOrder) {
    engine::World w;
    // Keeps the id that the new layer was given, as a valid one to set later.
    const int ui = engine::RenderSystem::of(w).sortingLayers().add("UI");
    engine::Object& o = w.createObject("Caption");
    o.add<engine::WorldText>();
    auto& rend = o.add<engine::MeshRenderer>();
    Zemko::SpriteText* st = nullptr;
    {
        // Both fields are set before the scope closes, the way a scene fills them, so the first
        // frame has to correct the unknown layer by itself.
        engine::BuildScope scope(w);
        st = &o.add<Zemko::SpriteText>();
        st->sortingLayerID = 42;  // no such layer
        st->sortingOrder = 7;
    }
    w.step(0.02f);
    // The unknown layer 42 falls back to the first one, while the valid order 7 passes through to
    // the renderer.
    EXPECT_EQ(st->SortingLayerID(), engine::RenderSystem::of(w).sortingLayers().firstId());
    EXPECT_EQ(rend.sortingOrder(), 7);

    st->SortingLayerID(ui);
    EXPECT_EQ(rend.sortingLayerID(), ui);
    st->SortingOrder(-3);
    // A negative order is raised to 0 in the component as well as in the renderer.
    EXPECT_EQ(st->SortingOrder(), 0);
    EXPECT_EQ(rend.sortingOrder(), 0);
    // The setter falls back to the first layer as the first frame does, here from the valid layer
    // set just before.
    st->SortingLayerID(-5);
    EXPECT_EQ(rend.sortingLayerID(), engine::RenderSystem::of(w).sortingLayers().firstId());

    // Without a renderer nothing breaks.
    auto& bare = w.createObject("Bare").add<Zemko::SpriteText>();
    // The value is kept by the component itself, so it can be read back although there is no
    // renderer to receive it.
    bare.SortingOrder(4);
    EXPECT_EQ(bare.SortingOrder(), 4);
}

TEST(Inspector_Button, FirstButtonClickRaisesTheEvent) {
    engine::World w;
    auto& b = w.createObject("Tools").add<Zemko::Inspector_Button>();
    b.FirstButton_Click();  // no listeners: nothing
    int heard = 0;
    b.clickFirstEvent.addPersistentListener([&] { ++heard; });
    b.FirstButton_Click();
    // Just the second click is heard: the one made before the listener was added is not delivered
    // later.
    EXPECT_EQ(heard, 1);
}

}  // namespace
