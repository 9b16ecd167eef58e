/*
 * Scrolls the camera along a row of segments. Init lays the row out once; each update then looks
 * for the starting touch and, while a run is going, moves the camera and advances the clock that
 * picks its speed. That speed also decides whether a segment moved by ResetPlatformPosAfterDisable
 * gets coins and spikes back.
 */
#include "game/run/Obstical.h"

#include <array>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/run/Collectoranddestroyer.h"
#include "game/run/Obstcialsmove.h"
#include "game/run/RunPause.h"

engine::Ref<Obstical> Obstical::instance;

namespace {
struct SpeedStep {
    float above, below, speed;  // both ends excluded
};
// 50-54 s and from 120 s on are left out: the speed then stays as it was.
constexpr std::array<SpeedStep, 22> kSchedule{{
    {0, 6, 1.0f},    {6, 12, 1.3f},    {12, 16, 1.6f},   {16, 20, 1.9f},   {20, 24, 2.1f}, {24, 28, 2.3f},
    {28, 32, 2.6f},  {32, 36, 2.9f},   {36, 40, 3.1f},   {40, 44, 3.3f},   {44, 50, 3.6f}, {54, 60, 3.9f},
    {60, 64, 4.1f},  {64, 70, 6.5f},   {70, 76, 4.3f},   {76, 82, 4.6f},   {82, 90, 4.9f}, {90, 96, 5.1f},
    {96, 100, 5.3f}, {100, 106, 5.6f}, {106, 112, 5.9f}, {112, 120, 6.1f},
}};
constexpr float kRefillSpeed = 2.0f;  // above it, recycled segments get coins and spikes back
}  // namespace

std::optional<float> Obstical::ScheduledSpeed(float courseTime) {
    for (const SpeedStep& s : kSchedule)
        if (courseTime > s.above && courseTime < s.below) return s.speed;
    return std::nullopt;
}

float Obstical::SegmentWidth(const engine::Object& segment) {
    if (const auto* box = segment.get<engine::BoxCollider>()) return box->bounds().size().x;
    engine::Log::error("Segment " + segment.name() + " has no box collider on its root; its width counts as 0.");
    return 0.0f;
}

void Obstical::awake() {
    if (!instance) instance = this;
}

void Obstical::start() { Init(); }

void Obstical::update() {
    TabToStart();
    // TabToStart can raise tabToStart again on a touch after a death; isGameOver is what then
    // keeps the camera still.
    if (tabToStart && !Collectoranddestroyer::isGameOver) {
        MoveCamera();
        UpdateSpeed();
    }
}

void Obstical::Init() {
    for (const engine::Template& t : spikesPrefabs) {
        engine::Object* copy = t ? world().instantiate(t, &object()) : nullptr;
        if (!copy) {
            engine::Log::error("Obstical: a segment template is missing.");
            continue;
        }
        spikes.emplace_back(copy);
        // Stays at the size of spikes minus 2: -1 after the first segment, which needs no
        // predecessor, and 0 after the second, which reads spikes[0]. A missing template skips
        // this line too, so the two keep in step.
        ++index;
        engine::Transform& tr = copy->transform();
        if (spikes.size() == 1) {
            tr.setLocalPosition({2.0f, 0.0f, 0.0f});
        } else {
            if (engine::Object* previous = spikes[static_cast<size_t>(index)].get())
                spiksOffset += SegmentWidth(*previous);
            tr.setLocalPosition({spiksOffset, tr.localPosition().y, tr.localPosition().z});
        }
    }
}

void Obstical::TabToStart() {
    const bool held = input().pointerHeld();
    if (sceneTime_ < settleTime) {
        sceneTime_ += time().deltaTime;
        staleHold_ = held;
        return;
    }
    // Can only clear the flag, never set it. With a settleTime of 0.5, a finger down at 0.3 s and
    // lifted at 0.8 s starts nothing; the next touch does.
    if (staleHold_) staleHold_ = held;
    if (!held || staleHold_ || RunPause::Holding()) return;
    tabToStart = true;
    TabToStartText(0);
}

void Obstical::TabToStartText(int textIndex) { startRoutine(TabToStartTextApparence(textIndex)); }

engine::Routine Obstical::TabToStartTextApparence(int textIndex) {
    co_await engine::WaitSeconds{0.3f};
    if (engine::Text* text = tabToStartText.get()) text->object().setActive(textIndex != 0);
}

void Obstical::MoveCamera() {
    engine::Camera* cam = mainCamera.get();
    if (!cam) return;
    engine::Transform& tr = cam->transform();
    // The step follows the camera's own x axis: at speed 3.6 and a frame of 0.02 s it is 0.072
    // units.
    tr.setPosition(tr.position() + tr.rotation() * glm::vec3(cameraMoveSpeed * time().deltaTime, 0.0f, 0.0f));
}

void Obstical::UpdateSpeed() {
    timer += time().deltaTime;
    if (const auto speed = ScheduledSpeed(timer)) cameraMoveSpeed = *speed;
}

void Obstical::ResetPlatformPosAfterDisable(engine::Object* segment) {
    if (!segment) return;
    offset = 0.0f;
    for (const auto& ref : spikes) {
        const engine::Object* s = ref.get();
        if (s && s != segment && s->activeInHierarchy()) offset += SegmentWidth(*s);
    }
    engine::Transform& tr = segment->transform();
    const glm::vec3 p = tr.localPosition();
    // The shift is the length of the whole active row. With three segments of width 10 at 10, 20
    // and 30, the first moves by 20 + 10 to 40.
    tr.setLocalPosition({p.x + offset + SegmentWidth(*segment), p.y, p.z});

    if (cameraMoveSpeed <= kRefillSpeed) return;
    const auto* parts = segment->get<Obstcialsmove>();
    if (!parts) return;
    for (const Platform& group : parts->platform)
        for (const auto& ref : group.spike)
            if (engine::Object* spike = ref.get(); spike && !spike->activeSelf()) {
                spike->setActive(true);
                // One spike per group and pass: a group with three hidden spikes needs three
                // passes to fill up, while coins all return at once.
                break;
            }
    for (const auto& ref : parts->coins)
        if (engine::Object* coin = ref.get(); coin && !coin->activeSelf()) coin->setActive(true);
}
