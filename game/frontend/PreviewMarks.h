#pragma once
// Marks the previews of the character selection: the dot of the pager's current page on, every
// other off (dot i belongs to page i + 1); a lock on each runner not owned yet; the chosen runner's
// backing in the selected colour.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pager.h"

class PreviewMarks : public engine::Behaviour {
public:
    engine::Ref<engine::Pager> pager;
    std::vector<engine::Ref<engine::Image>> dots;
    std::vector<engine::Ref<engine::Object>> locks;  // runner i's lock
    std::vector<engine::Ref<engine::Image>> chosen;  // runner i's backing
    engine::Color chosenColor{0.31f, 0.82f, 0.65f, 1.0f};
    engine::Color otherColor{0.95f, 0.89f, 0.80f, 1.0f};

protected:
    void update() override;
};
