#pragma once
// Opens the home screen's popups over a shared overlay. It sits on an object with a UI canvas; the
// popup copies become children of that object. The first manager lives across scene loads and
// points its canvas at each new scene's main camera; a copy that a reloaded scene brings destroys
// itself. Popups close themselves: they hide img_Overlay and destroy their own object.
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "game/frontend/PopupType.h"

class ApplicationPopupManager : public engine::Behaviour {
public:
    static engine::Ref<ApplicationPopupManager> instance;

    // Scene setting: shown behind an open popup.
    engine::Ref<engine::Object> img_Overlay;
    // The popup copy made last (empty after NONE, or when the template was missing).
    engine::Ref<engine::Object> currentPopupPrefab;

    // Shows the overlay and opens a copy of the popup's template. Nothing checks for an open popup:
    // a second call puts a second copy on top. A missing template is logged and the overlay hidden.
    void ShowPopup(PopupType currentPopup);
    // At creation: becomes instance and survives scene loads, or destroys itself when one exists.
    void MakeSingleton();

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    void OnSceneLoaded(const engine::Scene& scene, engine::LoadSceneMode mode);
    // Draws the canvas on this object through the current scene's main camera.
    void SetCanvasCamera();

    engine::Event<const engine::Scene&, engine::LoadSceneMode>::Id sceneLoadedHandler_ = 0;
};
