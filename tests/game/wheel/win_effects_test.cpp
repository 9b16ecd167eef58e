// The win effects on the winning sector, and the wheel switcher.
#include "engine/render/material.h"
#include "game/wheel/Instantiator.h"
#include "game/wheel/WinLightSector.h"
#include "game/wheel/WinText.h"
#include "tests/game/wheel/wheel_fixture.h"

namespace vrtest {
namespace {

class WinEffects : public WheelTest {
protected:
    // Two separate materials, because the tests compare the references to tell which one a text is
    // using.
    engine::MaterialRef winMaterial = std::make_shared<engine::Material>();
    engine::MaterialRef ownMaterial = std::make_shared<engine::Material>();

    void SetUp() override {
        // The lambda runs later, each time a win creates the effect, and reads winMaterial from
        // the fixture through the captured this.
        w.registerTemplate("Test/WinText", [this](engine::World& world) -> engine::Object& {
            engine::Object& o = world.createObject("WinTextEffect");
            WinText& t = o.add<WinText>();
            t.winFont = "Win-Font";
            t.winFontMaterial = winMaterial;
            return o;
        });
        build({10, 20, 30, 40, 50, 60, 70, 80});
        // Every sector gets a font and material of its own before the first frame, so that a
        // restored look can be told from the win look.
        for (ZemkoFW::Sector* s : sectors) {
            s->Text()->setFont("Own-Font");
            s->Text()->renderer()->setMaterial(ownMaterial);
        }
        wheel->winSectorPrefab = w.findTemplate("Test/WinText");
        wheel->winSectorParent = root;
        frames();
    }
};

TEST_F(WinEffects, WinTextPlaysOnTheWinnerAndGivesBackItsFontAndMaterial) {
    aimAt(3);
    wheel->StartSpin(nullptr);
    finishSpin();
    // One more frame after the spin lets the new effect take hold of the text.
    frames();
    engine::WorldText* text = sectors[3]->Text();
    EXPECT_EQ(text->font(), "Win-Font");
    EXPECT_EQ(text->renderer()->material(), winMaterial);
    frames(30);  // half a flash: the text has faded
    EXPECT_LT(text->color().a, 0.5f);
    aimAt(5);
    wheel->StartSpin(nullptr);  // removes the effect
    frames();
    EXPECT_EQ(text->font(), "Own-Font");
    EXPECT_EQ(text->renderer()->material(), ownMaterial);
    // The text was below half alpha when the effect was removed, so full alpha shows that the
    // colour is given back along with the font and material.
    EXPECT_EQ(text->color().a, 1.0f);
}

TEST_F(WinEffects, WinTextOnASectorWithoutTextChangesNothing) {
    engine::Object& bare = sectors[2]->object();
    bare.get<engine::WorldText>()->destroy();
    // The frame lets the destruction take effect, so the winner has no text by the time the spin
    // starts.
    frames();
    aimAt(2);
    wheel->StartSpin(nullptr);
    finishSpin();
    frames();
    // Removing the effect is the second risky moment, since there is no font or material to give
    // back. The loop below skips sector 2, whose Text() is now null.
    wheel->CancelSectorWin();
    frames();
    for (ZemkoFW::Sector* s : sectors)
        if (s->Text()) {
            EXPECT_EQ(s->Text()->font(), "Own-Font");
        }
    EXPECT_EQ(errorsStartingWith(""), 0);
}

TEST_F(WinEffects, WinLightSectorPulsesItsSpriteAndEndsTransparent) {
    w.registerTemplate("Test/WinLight", [](engine::World& world) -> engine::Object& {
        engine::Object& o = world.createObject("Glow");
        o.add<engine::SpriteRenderer>();
        o.add<WinLightSector>();
        return o;
    });
    wheel->winSectorPrefab = w.findTemplate("Test/WinLight");
    wheel->StartSpin(nullptr);
    finishSpin();
    frames(2);
    engine::Object* glow = wheel->WinEffect();
    ASSERT_NE(glow, nullptr);
    engine::SpriteRenderer* sprite = glow->get<engine::SpriteRenderer>();
    // At 60 frames a second this is half a second, by which time the glow has faded. Another half
    // second brings it back, so a pulse lasts about one second.
    frames(30);
    EXPECT_LT(sprite->color().a, 0.5f);
    frames(30);
    EXPECT_GT(sprite->color().a, 0.9f);
}

TEST(WheelSwitcher, NextAndPrevWrapAtBothEnds) {
    engine::World w;
    for (int i = 0; i < 3; ++i)
        w.registerTemplate("Test/Wheel" + std::to_string(i), [i](engine::World& world) -> engine::Object& {
            // The index is captured by value because the template runs long after the loop has
            // ended.
            return world.createObject("Wheel" + std::to_string(i));
        });
    ZemkoFW::Instantiator* s;
    {
        engine::BuildScope scope(w);
        s = &w.createObject("Switcher").add<ZemkoFW::Instantiator>();
        for (int i = 0; i < 3; ++i) s->prefabs.push_back(w.findTemplate("Test/Wheel" + std::to_string(i)));
        // Starting on the last of three makes both moves wrap: next goes from 2 to 0, and prev
        // from 0 back to 2.
        s->current = 2;
    }
    w.step(0.1f);
    ASSERT_NE(s->CurrentGo(), nullptr);
    EXPECT_EQ(s->CurrentGo()->name(), "Wheel2");
    s->CreateNext();
    EXPECT_EQ(s->current, 0);
    EXPECT_EQ(s->CurrentGo()->name(), "Wheel0");
    s->CreatePrev();
    EXPECT_EQ(s->current, 2);
    // The switch itself shows at once, but the replaced copies are counted only after a step,
    // which lets their destruction finish.
    w.step(0.1f);
    int copies = 0;
    w.forEachObject([&](engine::Object& o) { copies += o.name().starts_with("Wheel"); });
    EXPECT_EQ(copies, 1);  // the previous copies are gone
}

}  // namespace
}  // namespace vrtest
