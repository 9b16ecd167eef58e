// The character selection popup: the first showcase model, the model replaced on a page preview
// click (after the pager made that page current), the opening animation and closing.
#include <vector>

#include "engine/ui/pager.h"
#include "game/frontend/CharacterSelectionPopup.h"
#include "tests/support/frontend_world.h"

using test_support::FrontendWorld;

namespace {

// The fixture registers three showcase model templates and a popup template wired by hand, then
// leaves opening to each test through open(). Each model template notes the pager's current page
// while it builds its model, so the tests can tell whether the page changed before or after the
// model was made.
class CharacterPopupTest : public FrontendWorld {
protected:
    CharacterPopupTest() {
        addCamera("Main Camera");
        manager = &addPopupManager();
        for (int i = 0; i < 3; ++i)
            w.registerTemplate("Showcase/" + std::to_string(i), [this, i](engine::World& world) -> engine::Object& {
                // Which page the pager shows while the model is made.
                const engine::Object* popup = manager->currentPopupPrefab.get();
                // The popup is looked up again for each model, since it does not exist yet when
                // the templates are registered. Without a popup or pager the note is 0, which
                // cannot be mistaken for a page because pages count from 1.
                const engine::Pager* pager = popup ? popup->getInChildren<engine::Pager>() : nullptr;
                pageWhenMade.push_back(pager ? pager->currentPage() : 0);
                return world.createObject("Model" + std::to_string(i));
            });
        w.registerTemplate("Popups/CharacterSelection_Popup", [this](engine::World& world) -> engine::Object& {
            engine::Object& root = world.createObject("CharacterSelection_Popup");
            root.add<engine::UIRect>();
            // The template is at half size, so a scale of 1 later on can only come from the
            // opening animation.
            root.transform().setLocalScale(glm::vec3(0.5f));
            auto& popup = root.add<CharacterSelectionPopup>();
            engine::Object& close = world.createObject("Close", &root);
            close.add<engine::UIRect>();
            close.add<engine::Image>();
            popup.btnClose = &close.add<engine::Button>();
            engine::Object& holder = world.createObject("Holder", &root);
            // The holder sits away from the origin, so a model placed in world space instead of
            // relative to its holder would fail the local position check.
            holder.transform().setLocalPosition({3.0f, 4.0f, 0.0f});
            popup.characterParent = &holder;
            engine::Object& pagerObject = world.createObject("Pager", &root);
            pagerObject.add<engine::UIRect>().setSize({400.0f, 300.0f});
            pagerObject.add<engine::Image>();
            auto& pager = pagerObject.add<engine::Pager>();
            for (int i = 0; i < 3; ++i) {
                engine::Object& page = world.createObject("Page" + std::to_string(i + 1), &pagerObject);
                auto& r = page.add<engine::UIRect>();
                r.stretch();
                pager.pages.push_back(&r);
                engine::Object& preview = world.createObject("Preview" + std::to_string(i + 1), &root);
                preview.add<engine::UIRect>();
                preview.add<engine::Image>();
                pager.previews.push_back(&preview.add<engine::Button>());
                // Models count from 0 and pages from 1, so page 3 belongs to showcase entry 2,
                // made by the template "Showcase/2".
                popup.showcaseCharacter.push_back(world.findTemplate("Showcase/" + std::to_string(i)));
            }
            popup.pagedRect = &pager;
            return root;
        });
    }
    // ShowPopup has already made the copy when it returns, but its model only appears with the
    // first frame. The reference is good only until the popup is closed and removed.
    CharacterSelectionPopup& open() {
        manager->ShowPopup(PopupType::PLAYER_SELECTION);
        return *manager->currentPopupPrefab->get<CharacterSelectionPopup>();
    }
    // Takes the page number as the pager counts it, from 1, and shifts it to the vector's index:
    // page 3 is previews[2]. Page 0 is not allowed.
    static engine::Button& preview(CharacterSelectionPopup& p, int page) {
        return *p.pagedRect->previews[static_cast<size_t>(page - 1)];
    }
    static size_t modelsUnder(const CharacterSelectionPopup& p) {
        size_t n = 0;
        // A live child adds 1 and a destroyed one adds 0, so a replaced model still in the list is
        // not counted.
        for (engine::Transform* c : p.characterParent->transform().children()) n += c->object().alive();
        return n;
    }

    ApplicationPopupManager* manager = nullptr;
    // One entry for each model made, oldest first, so its size also counts the models.
    std::vector<int> pageWhenMade;
};

TEST_F(CharacterPopupTest, OpeningShowsModelZeroAtItsPlaceAndGrowsWithinAThirdOfASecond) {
    CharacterSelectionPopup& p = open();
    EXPECT_FALSE(p.showcasecharacter);  // none before the first frame
    frames();
    ASSERT_TRUE(p.showcasecharacter);
    EXPECT_EQ(p.showcasecharacter->name(), "Model0");
    EXPECT_EQ(p.showcasecharacter->parent(), p.characterParent.get());
    const glm::vec3 local = p.showcasecharacter->transform().localPosition();
    EXPECT_FLOAT_EQ(local.x, -0.5f);
    EXPECT_FLOAT_EQ(local.y, -33.3f);
    EXPECT_FLOAT_EQ(local.z, 0.0f);
    EXPECT_TRUE(p.showcasecharacter->activeInHierarchy());
    EXPECT_LT(p.transform().localScale().x, 1.0f);
    // These frames come on top of the one above, which was too short for the popup to reach full
    // size.
    frames(6);  // 0.3 s after the start
    EXPECT_FLOAT_EQ(p.transform().localScale().x, 1.0f);
}

TEST_F(CharacterPopupTest, APreviewClickMakesItsPageCurrentThenReplacesTheModel) {
    CharacterSelectionPopup& p = open();
    frames();
    // A Ref reads as empty once its object is destroyed, which is how the test sees that the old
    // model went and was not merely hidden.
    engine::Ref<engine::Object> first = p.showcasecharacter;

    preview(p, 3).click();
    EXPECT_EQ(p.pagedRect->currentPage(), 3);
    ASSERT_TRUE(p.showcasecharacter);
    EXPECT_EQ(p.showcasecharacter->name(), "Model2");
    EXPECT_FALSE(first);
    // Had the model been made before the pager moved, the note would be 1, the page shown at
    // opening.
    EXPECT_EQ(pageWhenMade.back(), 3);

    engine::Ref<engine::Object> second = p.showcasecharacter;
    preview(p, 3).click();  // the same page: a fresh copy of the same model
    EXPECT_FALSE(second);
    EXPECT_EQ(p.showcasecharacter->name(), "Model2");
    frames();
    EXPECT_EQ(modelsUnder(p), 1u);

    preview(p, 1).click();
    EXPECT_EQ(p.showcasecharacter->name(), "Model0");
    // Opening notes 1, the two clicks on the third preview note 3 each, and the last click notes
    // 1: four models in all.
    EXPECT_EQ(pageWhenMade, (std::vector<int>{1, 3, 3, 1}));
}

TEST_F(CharacterPopupTest, ReopeningTheSamePopupNeverDoublesItsHandlers) {
    CharacterSelectionPopup& p = open();
    frames();
    // If enabling added handlers without removing the old ones, three rounds after the opening
    // would leave four listeners instead of one.
    for (int i = 0; i < 3; ++i) {
        p.object().setActive(false);
        p.object().setActive(true);
    }
    EXPECT_EQ(p.btnClose->onClick().listenerCount(), 1u);
    EXPECT_EQ(p.pagedRect->pageClicked().size(), 1u);
    // Counted after the toggling, so that only models made by the click below make a difference.
    const size_t made = pageWhenMade.size();
    preview(p, 2).click();
    EXPECT_EQ(pageWhenMade.size(), made + 1);
}

TEST_F(CharacterPopupTest, CloseHidesTheOverlayAndRemovesThePopupWithItsModel) {
    CharacterSelectionPopup& p = open();
    frames();
    // Refs are taken before closing because both objects are destroyed later in the test, and a
    // plain pointer could not tell.
    engine::Ref<engine::Object> popup = &p.object();
    engine::Ref<engine::Object> model = p.showcasecharacter;
    EXPECT_TRUE(manager->img_Overlay->activeSelf());
    p.btnClose->click();
    // The overlay goes at once with the click, while the popup itself lives on for its closing
    // animation.
    EXPECT_FALSE(manager->img_Overlay->activeSelf());
    EXPECT_TRUE(popup) << "shrinking away";
    EXPECT_LT(popup->transform().localScale().x, 1.0f + 1e-4f);
    frames(4);  // the popup shrinks away, then goes
    EXPECT_FALSE(popup);
    EXPECT_FALSE(model);
    EXPECT_FALSE(manager->currentPopupPrefab);  // a destroyed popup reads as none
}

TEST_F(CharacterPopupTest, APageWithoutAModelShowsNoneAndSaysSo) {
    CharacterSelectionPopup& p = open();
    frames();
    // Only models 0 to 2 exist. The model shown so far is removed as well, so the holder ends up
    // empty rather than keeping the old one.
    p.ShowCaseCharacter(5);
    EXPECT_FALSE(p.showcasecharacter);
    EXPECT_TRUE(log.hasError("The character selection popup has no showcase model 5."));
    frames();
    EXPECT_EQ(modelsUnder(p), 0u);
}

}  // namespace
