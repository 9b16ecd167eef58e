#pragma once
// One prize sector of the reel: its coins, whether it is a big win, the text on it that shows the
// coins, and what happens when it wins (copies of its hit templates at the reel, its hit event;
// the wheel plays its hit sound). Copies still showing when the sector goes are destroyed with it.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "engine/render/renderers.h"
#include "engine/ui/ui_event.h"

namespace ZemkoFW {

class Sector : public engine::Behaviour {
public:
    // Template settings.
    bool autoText = true;                      // keep the text showing the coins
    bool bigWin = false;                       // a big prize
    std::vector<engine::Template> hitPrefabs;  // copies made when the sector wins
    float destroyTime = 3.0f;                  // seconds each copy lives
    engine::UIEvent<> hitEvent;                // raised when the sector wins
    engine::AudioClip hitSound;                // played by the wheel when the sector wins

    int Coins() const { return coins; }
    // Negative values store 0; the text follows.
    void Coins(int value);
    bool BigWin() const { return bigWin; }
    // The world text on the sector's own object (found at the latest before the first frame).
    engine::WorldText* Text() const { return text_.get(); }

    // Copies of the hit templates at a world position, each destroyed destroyTime seconds later;
    // then the hit event.
    void PlayHit(glm::vec3 position);

    // 1234567 -> "1,234,567".
    static std::string Grouped(int value);

protected:
    void start() override;
    // Copies still showing go with the sector (the popup closed before their time was up).
    void onDestroy() override;

private:
    void Refresh();

    int coins = 0;
    engine::Ref<engine::WorldText> text_;
    std::vector<engine::Ref<engine::Object>> copies_;
};

}  // namespace ZemkoFW
