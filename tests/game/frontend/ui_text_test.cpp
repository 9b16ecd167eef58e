/*
 * Checks which captions the control selection screen writes into its labels, when it does so and
 * which handler becomes the shared instance. One table pairs each label member with its expected
 * text and serves both to build a screen and to check it. addScreen creates the handler and its
 * labels, a frame or a direct Init fills them, and the tests read the texts back through the same
 * member pointers. Three behaviours without content are checked at compile time.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "game/frontend/DealyRewardPopup.h"
#include "game/frontend/GiftsPopup.h"
#include "game/frontend/NewBehaviourScript.h"
#include "game/frontend/UITextHandler.h"

namespace {

using Label = engine::Ref<engine::Text> UITextHandler::*;

// Every label of the screen, in the order of the captions expected after Init.
const std::vector<std::pair<Label, std::string>> kCaptions = {
    {&UITextHandler::headerTitle, "SELECT YOUR CONTROLE"},
    {&UITextHandler::steeringTxt, "STEERING"},
    {&UITextHandler::touchControlesTxt, "TOUCH CONTROLES"},
    {&UITextHandler::tiltTxt, "TILT"},
    {&UITextHandler::manualDriveTxt, "MANUAL DRIVE"},
    {&UITextHandler::flipControlesTxt, "FLIP CONTROLES"},
    {&UITextHandler::steeringSelectedBtnTxt, "SELECTED"},
    {&UITextHandler::touchControlesSelectedBtnTxt, "SELECTED"},
    {&UITextHandler::tiltSelectedBtnTxt, "SELECTED"},
    {&UITextHandler::manualDriveSelectedBtnTxt, "OFF"},
    {&UITextHandler::musicTxt, "MUSIC"},
    {&UITextHandler::sfxTxt, "SFX"},
    {&UITextHandler::steeringSensitivityTxt, "Sensitivity 5"},  // the scene's own text stays
};

class UITextTest : public ::testing::Test {
protected:
    // A screen whose labels all say "scene" (the sensitivity label its own text), minus `leaveOut`.
    UITextHandler& addScreen(Label leaveOut = nullptr) {
        // The scope closes on return, after the last label is assigned, so the handler's first
        // frame finds its labels in place.
        engine::BuildScope scope(w);
        engine::Object& o = w.createObject("ControlSelection");
        UITextHandler& h = o.add<UITextHandler>();
        for (const auto& [label, caption] : kCaptions) {
            // The skipped member stays an empty Ref. The default null pointer matches no row, so
            // then nothing is left out.
            if (label == leaveOut) continue;
            engine::Text& t = w.createObject("Label", &o).add<engine::Text>();
            // No caption equals "scene", so a label that was not written stands out; the
            // sensitivity label starts with its expected text and shows any overwriting.
            t.setText(label == &UITextHandler::steeringSensitivityTxt ? caption : "scene");
            h.*label = &t;
        }
        return h;
    }

    engine::World w;
};

TEST_F(UITextTest, TheFirstFrameWritesEveryCaptionButTheSensitivity) {
    UITextHandler& h = addScreen();
    w.step(0.02f);
    for (const auto& [label, caption] : kCaptions) EXPECT_EQ((h.*label)->text(), caption);
}

TEST_F(UITextTest, AMissingLabelIsSkipped) {
    UITextHandler& h = addScreen(&UITextHandler::touchControlesTxt);
    // Called directly, with no frame before it, so Init alone must cope with the empty Ref.
    h.Init();
    for (const auto& [label, caption] : kCaptions)
        if (label != &UITextHandler::touchControlesTxt) {
            EXPECT_EQ((h.*label)->text(), caption);
        }
}

TEST_F(UITextTest, TheLastHandlerCreatedIsTheInstanceAndEachFillsItsOwnLabels) {
    UITextHandler& first = addScreen();
    w.step(0.02f);
    // A marker: if the second handler's first frame wrote into the first screen, or the first
    // filled its labels again, it would be lost.
    first.headerTitle->setText("changed");
    UITextHandler& second = addScreen();
    // The instance has already moved before the new handler's first frame.
    EXPECT_EQ(UITextHandler::instance.get(), &second);
    w.step(0.02f);
    EXPECT_EQ(first.headerTitle->text(), "changed");
    EXPECT_EQ(second.headerTitle->text(), "SELECT YOUR CONTROLE");
}

// The empty behaviours only need to be behaviours a scene can carry.
static_assert(std::is_base_of_v<engine::Behaviour, DealyRewardPopup> &&
              std::is_base_of_v<engine::Behaviour, GiftsPopup> &&
              std::is_base_of_v<engine::Behaviour, NewBehaviourScript>);

}  // namespace
