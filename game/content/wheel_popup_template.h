#pragma once
// The spin-wheel popup, "Popups/SpinWheel_Popup": the prize wheel on the left (reel, rim lamps,
// pointer, hub), the free-spin and advert-spin buttons, the countdown and the close button on a
// panel on the right; and the table of its prizes with the check that keeps the table sound.
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace content {

inline constexpr const char* kSpinWheelPopup = "Popups/SpinWheel_Popup";

// One sector of the reel, clockwise from the top.
struct WheelPrize {
    int coins = 0;
    bool bigWin = false;
};
// The wheel's prizes.
const std::vector<WheelPrize>& wheelPrizes();

// Faults of a prize table, one sentence each; empty when it can go on the wheel: 8 to 12 sectors,
// each worth something, one or two big wins worth more than any other sector and not side by
// side, and neighbouring sectors (first and last too) in different colours.
std::vector<std::string> wheelPrizeFaults(const std::vector<WheelPrize>& prizes);

// The colour of sector i: the four wedge pictures in turn.
int wheelSectorColour(int i);

// Registers the popup's template and its win effect, and the wheel sprites' pivots.
void installWheelPopup(engine::World& world);

}  // namespace content
