// The popup manager: opening popups over the overlay, a missing template, the one manager across
// scene loads and its canvas following each scene's main camera.
#include "tests/support/frontend_world.h"

using test_support::FrontendWorld;

namespace {

class PopupManagerTest : public FrontendWorld {
protected:
    size_t popupsUnder(const ApplicationPopupManager& m) const {
        size_t n = 0;
        // The overlay is a child of the manager too and is left out by its name, so a popup
        // template must not be called "Overlay".
        for (engine::Transform* c : m.transform().children())
            n += c->object().alive() && c->object().name() != "Overlay";
        return n;
    }
    bool overlayShown(const ApplicationPopupManager& m) const { return m.img_Overlay->activeSelf(); }
};

TEST_F(PopupManagerTest, NoneShowsTheOverlayClearsTheCurrentPopupAndMakesNothing) {
    addCamera("Main Camera");
    ApplicationPopupManager& m = addPopupManager();
    registerPlainTemplate("Popups/SpinWheel_Popup", "SpinWheel_Popup");
    // Opens a real popup first, so that NONE has a current popup to clear.
    m.ShowPopup(PopupType::SPIN_WHEEL);
    ASSERT_TRUE(m.currentPopupPrefab);
    EXPECT_EQ(m.currentPopupPrefab->parent(), &m.object());

    m.ShowPopup(PopupType::NONE);
    EXPECT_TRUE(overlayShown(m));
    EXPECT_FALSE(m.currentPopupPrefab);
    // The spin wheel is still there: NONE empties the manager's reference but does not destroy the
    // popup.
    EXPECT_EQ(popupsUnder(m), 1u);
    // A number cast to the type is handled the same way: nothing is made and the current popup
    // stays empty.
    m.ShowPopup(static_cast<PopupType>(7));
    EXPECT_FALSE(m.currentPopupPrefab);
    EXPECT_EQ(popupsUnder(m), 1u);
}

TEST_F(PopupManagerTest, TwoCallsMakeTwoCopiesAndClosingEitherHidesTheOverlay) {
    addCamera("Main Camera");
    addSoundManager();
    ApplicationPopupManager& m = addPopupManager();
    registerSettingsTemplate();
    m.ShowPopup(PopupType::SETTING);
    engine::Ref<engine::Object> first = m.currentPopupPrefab;
    // The second call neither reuses nor removes the first copy, so two settings popups stand side
    // by side.
    m.ShowPopup(PopupType::SETTING);
    engine::Ref<engine::Object> second = m.currentPopupPrefab;
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(popupsUnder(m), 2u);
    EXPECT_TRUE(second->activeSelf());

    first->get<SettingPopup>()->OnClickClose();
    // The overlay is not counted per popup: closing the first hides it although the second is
    // still open.
    EXPECT_FALSE(overlayShown(m));
    frames(4);  // the popup shrinks away, then goes
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(m.currentPopupPrefab.get(), second.get());  // the manager never clears it on close
}

TEST_F(PopupManagerTest, AMissingTemplateIsLoggedByPathAndTheOverlayGoesAgain) {
    addCamera("Main Camera");
    ApplicationPopupManager& m = addPopupManager();
    m.ShowPopup(PopupType::SPIN_WHEEL);
    // The path in the message follows from the popup type, so it shows which template has to be
    // registered.
    EXPECT_TRUE(log.hasError("The popup template \"Popups/SpinWheel_Popup\" is missing; the overlay is hidden again."));
    EXPECT_FALSE(overlayShown(m));
    EXPECT_FALSE(m.currentPopupPrefab);
    EXPECT_EQ(popupsUnder(m), 0u);
}

TEST_F(PopupManagerTest, TheFirstManagerStaysAndItsCanvasFollowsEachScenesMainCamera) {
    // Each scene's builder stores its new camera here, so the pointer stands for the camera of the
    // scene loaded last.
    engine::Camera* camera = nullptr;
    w.addScene(1, "Home", [&](engine::World&) {
        camera = &addCamera("Home Camera");
        addPopupManager();
    });
    w.addScene(2, "Game", [&](engine::World&) { camera = &addCamera("Game Camera"); });
    w.loadScene(1);
    frames();
    ApplicationPopupManager* first = ApplicationPopupManager::instance.get();
    ASSERT_NE(first, nullptr);
    engine::Canvas& canvas = *first->object().get<engine::Canvas>();
    EXPECT_TRUE(first->object().keepAlive());
    EXPECT_EQ(canvas.renderMode(), engine::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(canvas.worldCamera(), camera);

    // Scene 1 builds another manager every time, which must give way to the first. Scene 2 builds
    // none, so there the first has to survive the load by itself.
    for (int scene : {1, 2, 1}) {
        SCOPED_TRACE(scene);
        w.loadScene(scene);
        frames();
        EXPECT_EQ(ApplicationPopupManager::instance.get(), first);
        EXPECT_EQ(w.findAll<ApplicationPopupManager>(true).size(), 1u);
        // The earlier scene's camera does not stay attached: the canvas has to be given the new
        // one after each load.
        EXPECT_EQ(canvas.worldCamera(), camera);
    }
    EXPECT_EQ(errors(), 0u);
}

TEST_F(PopupManagerTest, ASceneWithoutAMainCameraLogsOncePerLoadAndLeavesTheCanvasAsItWas) {
    // Compared as a whole line by count(), so any change to the manager's wording must be made
    // here too.
    const std::string cameraError =
        "ApplicationPopupManager: the main camera was not found; mark a camera in the scene as the main camera.";
    w.addScene(1, "Home", [&](engine::World&) {
        addCamera("Home Camera");
        addPopupManager();
    });
    w.addScene(3, "Bare", [](engine::World&) {});
    // Starting with a proper scene puts the canvas into camera mode, the state that the bare scene
    // must leave alone.
    w.loadScene(1);
    frames();
    engine::Canvas& canvas = *ApplicationPopupManager::instance->object().get<engine::Canvas>();
    for (int load = 1; load <= 2; ++load) {
        w.loadScene(3);
        frames();
        // The count grows by one per load, 1 and then 2, so the error is neither repeated each
        // frame nor held back after the first time.
        EXPECT_EQ(count(cameraError), static_cast<size_t>(load));
        EXPECT_EQ(canvas.renderMode(), engine::RenderMode::ScreenSpaceCamera);
    }
    // Coming back to a scene with a camera adds no error and gives the canvas a camera again.
    w.loadScene(1);
    frames();
    EXPECT_EQ(count(cameraError), 2u);
    EXPECT_NE(canvas.worldCamera(), nullptr);
}

TEST_F(PopupManagerTest, AManagerWithoutACanvasSaysSo) {
    addCamera("Main Camera");
    addPopupManager(false);
    // No frame is stepped here: the error is logged while the manager is being set up, and it
    // names the object that lacks the canvas.
    EXPECT_TRUE(log.hasError("ApplicationPopupManager: no canvas was found on the object PopupCanvas."));
}

}  // namespace
