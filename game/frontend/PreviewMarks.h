#pragma once
// Marks the preview of the pager's current page: the dot of that preview on, every other off.
// Dot i belongs to page i + 1.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pager.h"

class PreviewMarks : public engine::Behaviour {
public:
    engine::Ref<engine::Pager> pager;
    std::vector<engine::Ref<engine::Image>> dots;

protected:
    void update() override;
};
