// The pager: stepping and sliding, swipes by the pointer, a swipe that starts on a page's button,
// presses it must ignore, and page previews.
#include "engine/ui/pager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "engine/ui/selectable.h"

namespace {

using namespace engine;

// An overlay canvas on the default 1280 x 720 screen (one canvas unit per pixel) with a 400 x 300
// pager in its middle: three pages, a button in the middle of page 1, and three previews below.
class PagerTest : public ::testing::Test {
protected:
    // Six of these frames make 0.3 s, which is how long the tests wait for a slide to finish.
    static constexpr float kDt = 0.05f;

    PagerTest() {
        BuildScope scope(w);
        Object& canvas = w.createObject("Canvas");
        canvas.add<Canvas>();
        Object& viewport = w.createObject("Pager", &canvas);
        viewport.add<UIRect>().setSize({400.0f, 300.0f});
        viewport.add<Image>();
        pager = &viewport.add<Pager>();
        for (int i = 0; i < 3; ++i) {
            Object& page = w.createObject("Page" + std::to_string(i + 1), &viewport);
            UIRect& r = page.add<UIRect>();
            r.stretch();
            page.add<Image>();
            pager->pages.push_back(&r);
            Object& preview = w.createObject("Preview" + std::to_string(i + 1), &canvas);
            // The centres land at screen x 540, 640 and 740, all at y 610, below the pager's lower
            // edge at 510.
            preview.add<UIRect>().setAnchoredPosition({-100.0f + 100.0f * static_cast<float>(i), -250.0f});
            preview.add<Image>();
            pager->previews.push_back(&preview.add<Button>());
        }
        // As a child of page 1 the button slides along with that page. At rest it covers screen x
        // 590..690 and y 335..385, so kOnPage lies on the bare page beside it.
        Object& buy = w.createObject("Buy", &pager->pages[0]->object());
        buy.add<UIRect>().setSize({100.0f, 50.0f});
        buy.add<Image>();
        buyButton = &buy.add<Button>();
        buyButton->onClick().addListener([this] { ++buys; });
        pager->pageChanged().add([this](int page) { changes.push_back(page); });
        // The current page is read inside the listener, so each pair shows whether the pager had
        // already turned when it reported the click.
        pager->pageClicked().add([this](int page) { clicks.push_back({page, pager->currentPage()}); });
        scope.end();
        // The tests read page positions straight after construction, so one frame runs here, once
        // the pages, previews and listeners are in place.
        frames();
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) w.step(kDt);
    }
    // A press at `from`, a move to `to` in the next frame, the release there in the one after.
    void swipe(glm::vec2 from, glm::vec2 to) {
        // Press, move and release each get their own frame, so the pager sees the pointer held at
        // `to` before it sees the release.
        w.input().pointerPress(from);
        frames();
        w.input().pointerMove(to);
        frames();
        w.input().pointerRelease(to);
        frames();
    }
    // `page` counts from 1, as currentPage() does, and must be between 1 and 3.
    float pageX(int page) const { return pager->pages[static_cast<size_t>(page - 1)]->anchoredPosition().x; }

    // Declared before the world, so it is constructed first and destroyed last and covers the
    // world's whole life.
    LogCapture log;
    World w;
    Pager* pager = nullptr;
    Button* buyButton = nullptr;
    int buys = 0;
    std::vector<int> changes;
    std::vector<std::pair<int, int>> clicks;  // clicked page, current page when told
};

// Screen points (pixels from the top-left): the pager spans x 440..840 and y 210..510.
constexpr glm::vec2 kOnPage{520.0f, 260.0f};
constexpr glm::vec2 kOnBuy{640.0f, 360.0f};

TEST_F(PagerTest, StepsAreClampedSlideIntoPlaceAndReportOnlyChanges) {
    EXPECT_EQ(pager->pageCount(), 3);
    EXPECT_EQ(pager->currentPage(), 1);
    EXPECT_FLOAT_EQ(pageX(1), 0.0f);
    EXPECT_FLOAT_EQ(pageX(2), 400.0f);

    // The page number changes at once while the scroll position takes time: after 0.1 s it is
    // still between 0 and 1. It counts from 0, so page 2 rests at 1.0, with page 1 a full width
    // (400) to the left.
    pager->nextPage();
    EXPECT_EQ(pager->currentPage(), 2);
    frames(2);
    EXPECT_GT(pager->scrollPosition(), 0.0f);
    EXPECT_LT(pager->scrollPosition(), 1.0f);
    frames(4);  // 0.3 s > scrollTime
    EXPECT_FLOAT_EQ(pager->scrollPosition(), 1.0f);
    EXPECT_FLOAT_EQ(pageX(1), -400.0f);
    EXPECT_FLOAT_EQ(pageX(2), 0.0f);

    // From page 2, 9 is clamped to 3 and the next step stays there; 0 is clamped to 1, and the
    // last two calls change nothing. Only the two real changes join the earlier 2 in the list.
    pager->goToPage(9);
    pager->nextPage();
    pager->goToPage(0);
    pager->previousPage();
    pager->goToPage(1);
    EXPECT_EQ(pager->currentPage(), 1);
    EXPECT_EQ(changes, (std::vector<int>{2, 3, 1}));
}

TEST_F(PagerTest, ASwipeOfAQuarterTurnsThePageAndAShortOneSlidesBack) {
    struct Case {
        const char* name;
        float dx;  // pixels, left is negative
        int startPage;
        int endPage;
    };
    // A page is 400 pixels wide, so 100 is exactly the quarter that turns it and 20 falls short.
    // The two 150 pixel swipes go far enough but have no page to turn to.
    for (const Case c : {Case{"left a quarter", -100.0f, 1, 2}, Case{"right a quarter", 100.0f, 2, 1},
                         Case{"left a twentieth", -20.0f, 1, 1}, Case{"right from the first", 150.0f, 1, 1},
                         Case{"left from the last", -150.0f, 3, 3}}) {
        SCOPED_TRACE(c.name);
        pager->goToPage(c.startPage);
        // Lets the slide to the start page finish, so the swipe begins with the pages at rest.
        frames(6);
        swipe(kOnPage, kOnPage + glm::vec2(c.dx, 0.0f));
        EXPECT_EQ(pager->currentPage(), c.endPage);
        EXPECT_FALSE(pager->isDragging());
        frames(6);
        EXPECT_FLOAT_EQ(pager->scrollPosition(), static_cast<float>(c.endPage - 1));
    }
}

TEST_F(PagerTest, ThePagesFollowThePointerWhileItIsHeld) {
    w.input().pointerPress(kOnPage);
    frames();
    // 200 of 400 pixels is half a page, hence 0.5; the 40 pixels downwards have no effect. The
    // page number waits for the release.
    w.input().pointerMove(kOnPage + glm::vec2(-200.0f, 40.0f));
    frames();
    EXPECT_TRUE(pager->isDragging());
    EXPECT_FLOAT_EQ(pager->scrollPosition(), 0.5f);
    EXPECT_FLOAT_EQ(pageX(1), -200.0f);
    EXPECT_EQ(pager->currentPage(), 1);
}

TEST_F(PagerTest, ASwipeThatStartsOnAButtonNeverClicksItButATapDoes) {
    // The page follows the pointer, so when it reaches x 540 the button has moved to 490..590 and
    // is still under it. Releasing over the button must therefore not be enough for a click.
    swipe(kOnBuy, kOnBuy + glm::vec2(-100.0f, 0.0f));
    EXPECT_EQ(pager->currentPage(), 2);
    EXPECT_EQ(buys, 0);
    EXPECT_TRUE(buyButton->isInteractable());  // given back at the release

    // The swipe left page 2 showing; the button has to slide back under kOnBuy before it can be
    // tapped.
    pager->goToPage(1);
    frames(6);
    swipe(kOnBuy, kOnBuy + glm::vec2(4.0f, 0.0f));  // a tap with a little wobble
    EXPECT_EQ(buys, 1);
    EXPECT_EQ(pager->currentPage(), 1);
}

TEST_F(PagerTest, PressesOutsideItOrFromKeysOrUnderSomethingInFrontDoNotDrag) {
    // 200 pixels is half a page, so this swipe would turn the page if its start inside the pager
    // did not matter.
    swipe({100.0f, 100.0f}, {-100.0f, 100.0f});
    EXPECT_EQ(pager->currentPage(), 1);

    w.input().pointerMove(kOnPage);
    w.input().virtualPress();
    frames();
    EXPECT_FALSE(pager->isDragging());
    w.input().virtualRelease();
    frames();

    // The parent is the canvas. Created last, the cover is the later sibling and lies in front of
    // the pager, so it takes a press that would otherwise start a long enough swipe.
    Object& cover = w.createObject("Cover", &pager->object().parent()->transform().object());
    cover.add<UIRect>().stretch();
    cover.add<Image>();
    frames();
    swipe(kOnPage, kOnPage + glm::vec2(-150.0f, 0.0f));
    EXPECT_EQ(pager->currentPage(), 1);
}

TEST_F(PagerTest, APreviewClickMakesItsPageCurrentBeforeItIsReported) {
    pager->previews[2]->click();
    EXPECT_EQ(pager->currentPage(), 3);
    // Press and release arrive before the same step, with no frame between them, and must still
    // count as a click.
    w.input().pointerPress({640.0f, 610.0f});  // Preview2, below the pager
    w.input().pointerRelease({640.0f, 610.0f});
    frames(2);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{3, 3}, {2, 2}}));
    EXPECT_EQ(changes, (std::vector<int>{3, 2}));
}

TEST_F(PagerTest, EnablingAgainNeverDoublesAPreviewListener) {
    for (int i = 0; i < 3; ++i) {
        pager->setEnabled(false);
        pager->setEnabled(true);
    }
    // A count of one after three rounds shows that disabling removes the pager's listener and
    // enabling adds it back just once.
    for (const auto& p : pager->previews) EXPECT_EQ(p->onClick().listenerCount(), 1u);
    pager->setEnabled(false);
    pager->previews[1]->click();
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(pager->previews[1]->onClick().listenerCount(), 0u);
}

}  // namespace
