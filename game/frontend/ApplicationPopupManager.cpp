/*
 * Keeps one popup manager alive, ties its canvas to the main camera and makes popup copies as
 * children of its own object. awake settles which instance stays before onEnable subscribes to
 * scene loads, and while it is enabled each load runs SetCanvasCamera again. ShowPopup raises the
 * overlay first and lowers it again when no copy can be made, because normally the popup itself
 * hides it.
 */
#include "game/frontend/ApplicationPopupManager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"

engine::Ref<ApplicationPopupManager> ApplicationPopupManager::instance;

namespace {
void showOverlay(const engine::Ref<engine::Object>& overlay, bool shown) {
    if (engine::Object* o = overlay.get()) o->setActive(shown);
}
}  // namespace

void ApplicationPopupManager::awake() { MakeSingleton(); }

void ApplicationPopupManager::MakeSingleton() { engine::keepSingleInstance(instance, *this); }

void ApplicationPopupManager::onEnable() {
    if (!alive()) return;  // a duplicate on its way out
    // Id 0 stands for not subscribed, so a repeated enable adds no second handler. The lambda
    // holds this, which is why onDisable has to remove it.
    if (sceneLoadedHandler_ == 0)
        sceneLoadedHandler_ = world().sceneLoaded().add(
            [this](const engine::Scene& scene, engine::LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
    // The handler only hears later loads; this call serves the scene that is already there.
    SetCanvasCamera();
}

void ApplicationPopupManager::onDisable() {
    if (sceneLoadedHandler_ != 0) world().sceneLoaded().remove(sceneLoadedHandler_);
    sceneLoadedHandler_ = 0;
}

void ApplicationPopupManager::OnSceneLoaded(const engine::Scene&, engine::LoadSceneMode) { SetCanvasCamera(); }

void ApplicationPopupManager::SetCanvasCamera() {
    engine::Canvas* canvas = object().get<engine::Canvas>();
    if (!canvas) {
        engine::Log::error("ApplicationPopupManager: no canvas was found on the object " + object().name() + ".");
        return;
    }
    engine::Camera* camera = engine::Camera::main(world());
    if (!camera) {
        engine::Log::error(
            "ApplicationPopupManager: the main camera was not found; mark a camera in the scene as the main camera.");
        return;
    }
    canvas->setRenderMode(engine::RenderMode::ScreenSpaceCamera);
    canvas->setWorldCamera(camera);
}

void ApplicationPopupManager::ShowPopup(PopupType currentPopup) {
    showOverlay(img_Overlay, true);
    // Cleared before the early returns, so a failed opening does not leave the previous popup
    // named here. The previous copy itself is not destroyed.
    currentPopupPrefab.reset();
    const char* path = popupTemplatePath(currentPopup);
    if (!path) return;
    engine::World& w = world();
    if (!w.hasTemplate(path)) {
        // Nothing would close the overlay: take it away again.
        engine::Log::error(std::string("The popup template \"") + path + "\" is missing; the overlay is hidden again.");
        showOverlay(img_Overlay, false);
        return;
    }
    engine::Object* copy = w.instantiate(w.findTemplate(path), &object());
    if (!copy) {
        engine::Log::error(std::string("The popup \"") + path + "\" could not be made; the overlay is hidden again.");
        showOverlay(img_Overlay, false);
        return;
    }
    // Set before the copy is activated, so code that runs on activation already finds the popup
    // through the manager.
    currentPopupPrefab = copy;
    copy->setActive(true);
}
