#include "engine/render/DrawList.h"

namespace engine {

namespace {

bool sameColor(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Where `wanted` comes in list[from, from + kLookAhead), or list.size().
std::size_t findAhead(const DrawList& list, std::size_t from, const DrawCommand& wanted) {
    const std::size_t end = std::min(list.size(), from + kLookAhead);
    for (std::size_t k = from; k < end; ++k)
        if (list[k] == wanted) return k;
    return list.size();
}

}  // namespace

bool DrawCommand::operator==(const DrawCommand& o) const {
    if (kind != o.kind || texture != o.texture || clipped != o.clipped || !sameColor(color, o.color)) return false;
    if (clipped && !SDL_RectEquals(&clip, &o.clip)) return false;
    for (int i = 0; i < 4; ++i)
        if (!(corners[i] == o.corners[i])) return false;
    return texels.x == o.texels.x && texels.y == o.texels.y && texels.w == o.texels.w && texels.h == o.texels.h;
}

void addChanges(const DrawList& before, const DrawList& after, DamageRegion& damage) {
    std::size_t i = 0, j = 0;
    auto gone = [&](std::size_t to) {
        for (; i < to; ++i) damage.add(before[i].area);
    };
    auto added = [&](std::size_t to) {
        for (; j < to; ++j) damage.add(after[j].area);
    };
    while (i < before.size() && j < after.size()) {
        if (before[i] == after[j]) {
            ++i;
            ++j;
            continue;
        }
        // The nearer of the two resumptions: commands gone before after[j]
        // comes again, or commands new before before[i] comes again.
        const std::size_t k = findAhead(before, i + 1, after[j]);
        const std::size_t l = findAhead(after, j + 1, before[i]);
        if (k < before.size() && (l == after.size() || k - i <= l - j)) {
            gone(k);
        } else if (l < after.size()) {
            added(l);
        } else {
            // Changed in place: both are drawn again.
            gone(i + 1);
            added(j + 1);
        }
    }
    gone(before.size());
    added(after.size());
}

}  // namespace engine
