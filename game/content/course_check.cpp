/*
 * Turns the live course into a flat list of spikes and pickups, then judges that list against the
 * rules for a runner that flips sides. Reading appends each segment's pieces, sorting puts them in
 * order of their left edge, and judging walks that order with early exits. A view filled segment
 * by segment therefore has to be sorted before it is judged.
 */
#include "game/content/course_check.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "game/run/Obstical.h"
#include "game/run/Pipe.h"

namespace content {
namespace {

// Compared with the distance between spike centres, since this rule is about pictures overlapping
// and not about colliders.
constexpr float kSpikePictureWidth = 0.48f;  // run/spike is 48 pixels wide

std::string at(const std::string& name, float x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " at x %.2f", double(x));
    return name + buf;
}

const char* sideName(run::Side s) { return s == run::Side::Top ? "top" : "underside"; }

float centre(float a, float b) { return (a + b) * 0.5f; }

}  // namespace

// Appends without clearing or sorting, so several segments can be gathered into one view. Children
// that are dead or have no collider are skipped.
void readSegment(const engine::Object& segment, CourseView& out, bool includeHidden) {
    // The pieces are the segment's direct children; spikes carry the hazard, coins and pickups
    // their tags.
    for (const engine::Transform* child : segment.transform().children()) {
        const engine::Object& o = child->object();
        if (!o.alive()) continue;
        // Follows the parents too: a spike under a switched-off segment counts as hidden even if
        // its own switch is on.
        const bool shown = o.activeInHierarchy();
        if (!shown && !includeHidden) continue;
        const engine::Collider* c = o.get<engine::Collider>();
        if (!c) continue;
        const engine::Bounds b = c->bounds();
        // The collider's centre decides the side; one lying exactly on the middle counts as the
        // underside.
        const run::Side side = b.center().y > run::kTrackMiddle ? run::Side::Top : run::Side::Bottom;
        if (o.get<Pipe>()) {
            out.spikes.push_back({b.min.x, b.max.x, side, shown, segment.name() + "/" + o.name()});
        } else if (o.compareTag("Coins") || o.compareTag("Mike")) {
            out.pickups.push_back({b.min.x, b.max.x, side, o.compareTag("Coins"), segment.name() + "/" + o.name()});
        }
    }
}

void sortView(CourseView& view) {
    std::sort(view.spikes.begin(), view.spikes.end(),
              [](const CourseSpike& a, const CourseSpike& b) { return a.minX < b.minX; });
    std::sort(view.pickups.begin(), view.pickups.end(),
              [](const CoursePickup& a, const CoursePickup& b) { return a.minX < b.minX; });
}

void readCourse(const Obstical& course, CourseView& out, bool includeHidden) {
    // Cleared first because readSegment only appends; otherwise a second read would list each
    // piece twice.
    out.spikes.clear();
    out.pickups.clear();
    for (const auto& ref : course.spikes)
        if (const engine::Object* segment = ref.get()) readSegment(*segment, out, includeHidden);
    sortView(out);
}

// Judges every spike in the view whatever its shown flag says, so the caller chooses through
// includeHidden whether hidden ones count.
std::vector<std::string> courseFaults(const CourseView& view, const CourseRules& rules) {
    std::vector<std::string> faults;
    const float half = rules.runnerWidth * 0.5f;
    // Distance the track moves during one flip: with the default rules 6.5 * 0.3 = 1.95 units,
    // added to the runner's width below.
    const float flip = rules.topSpeed * rules.flipTime;
    const float need = rules.runnerWidth + flip;
    const auto& spikes = view.spikes;

    for (size_t i = 0; i < spikes.size(); ++i) {
        const CourseSpike& a = spikes[i];
        const float ax = centre(a.minX, a.maxX);
        // With the default rules a spike is refused if any of its span lies between half a runner
        // behind x 0 and 3 units plus half a runner ahead of it.
        if (a.maxX >= rules.runnerStartX - half && a.minX < rules.runnerStartX + half + rules.startRoom)
            faults.push_back(at(a.where, ax) + " is too close to the runner's start.");
        for (size_t j = i + 1; j < spikes.size(); ++j) {
            const CourseSpike& b = spikes[j];
            const float gap = b.minX - a.maxX;
            // Both limits must be passed before stopping: the first serves pairs on opposite
            // sides, the second the picture overlap on one side.
            if (gap >= need && gap >= kSpikePictureWidth) break;  // the list is sorted: the rest are farther
            const float bx = centre(b.minX, b.maxX);
            if (a.side != b.side) {
                char buf[160];
                if (gap < rules.runnerWidth)
                    std::snprintf(buf, sizeof buf, " leave %.2f between them, less than the runner's width %.2f",
                                  double(gap), double(rules.runnerWidth));
                else
                    std::snprintf(buf, sizeof buf, " leave %.2f between them; a flip at %.1f needs %.2f", double(gap),
                                  double(rules.topSpeed), double(need));
                faults.push_back(at(a.where, ax) + " on the " + sideName(a.side) + " and " + at(b.where, bx) +
                                 " on the " + sideName(b.side) + buf + ".");
            } else if (bx - ax < kSpikePictureWidth) {
                faults.push_back(at(a.where, ax) + " and " + at(b.where, bx) + " overlap on the " + sideName(a.side) +
                                 ".");
            }
        }
    }

    const auto& pickups = view.pickups;
    for (size_t i = 0; i < pickups.size(); ++i) {
        const CoursePickup& p = pickups[i];
        const float px = centre(p.minX, p.maxX);
        // Sorted by left edge, so the first pickup starting at or past this one's right edge ends
        // the search; pickups that merely touch do not overlap.
        for (size_t j = i + 1; j < pickups.size() && pickups[j].minX < p.maxX; ++j)
            if (pickups[j].side == p.side)
                faults.push_back(at(p.where, px) + " and " +
                                 at(pickups[j].where, centre(pickups[j].minX, pickups[j].maxX)) + " overlap on the " +
                                 sideName(p.side) + ".");
        for (const CourseSpike& s : spikes) {
            // Later spikes start even farther right, so none of them can reach this pickup's
            // centre.
            if (s.minX - half > px) break;
            if (s.side == p.side && px >= s.minX - half && px <= s.maxX + half)
                faults.push_back(at(p.where, px) + " can only be taken by running into " +
                                 at(s.where, centre(s.minX, s.maxX)) + ".");
        }
    }
    return faults;
}

}  // namespace content
