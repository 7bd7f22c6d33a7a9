/*
 * Clips children to a stencil by turning the stencil's subtree into world rectangles and drawing
 * the children once through each. visit() computes the rectangles afresh on each draw, so a moving
 * stencil needs no extra bookkeeping. A stencil without a parent is entered and exited along with
 * this node, while one in the tree is left to its parent.
 */
#include "engine/render/ClippingNode.h"

#include "engine/render/LayerColor.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Sprite.h"

namespace engine {

namespace {

// Beyond this many rectangles the children would be drawn too often; the
// shape's bounding rectangle stands in for it.
constexpr std::size_t kMaxRects = 64;

// Walks the subtree depth first, carrying the accumulated transform. A node that is neither sprite
// nor colour layer adds no rectangle itself, but its children still count; an invisible node hides
// its whole subtree.
void collect(const Node* node, const AffineTransform& parentWorld, float threshold, std::vector<Rect>& out) {
    if (!node->isVisible()) return;
    const AffineTransform world = node->getNodeToParentTransform().concat(parentWorld);
    const Size& size = node->getContentSize();
    if (const auto* sprite = dynamic_cast<const Sprite*>(node)) {
        const TexturePtr& texture = sprite->getTexture();
        if (texture && size.width > 0 && size.height > 0) {
            const Rect& shown = sprite->getTextureRect();
            if (threshold >= 1.f) {
                out.push_back(world.apply(Rect(0, 0, size.width, size.height)));
            } else {
                // Texels (y down) to node points (y up), within the part of the texture shown.
                const float kx = size.width / shown.size.width, ky = size.height / shown.size.height;
                for (const SDL_Rect& r : texture->alphaMask(threshold)) {
                    // Cuts the mask rectangle to the shown part, then shifts and scales it. With
                    // shown at (10, 20) sized 20x10 and a 40x20 node, both scales are 2; a mask of
                    // x 5..15, y 22..26 becomes x 0..10, y 8..16.
                    const float x0 = std::max<float>(r.x, shown.getMinX()), x1 = std::min<float>(r.x + r.w, shown.getMaxX());
                    const float y0 = std::max<float>(r.y, shown.getMinY()), y1 = std::min<float>(r.y + r.h, shown.getMaxY());
                    if (x0 >= x1 || y0 >= y1) continue;
                    float nx0 = (x0 - shown.getMinX()) * kx, nx1 = (x1 - shown.getMinX()) * kx;
                    float ny0 = size.height - (y1 - shown.getMinY()) * ky, ny1 = size.height - (y0 - shown.getMinY()) * ky;
                    if (sprite->isFlippedX()) {
                        // Mirroring reverses the edges, so they are swapped first to keep the
                        // width positive: 0..10 in a width of 40 becomes 30..40.
                        std::swap(nx0, nx1);
                        nx0 = size.width - nx0;
                        nx1 = size.width - nx1;
                    }
                    if (sprite->isFlippedY()) {
                        std::swap(ny0, ny1);
                        ny0 = size.height - ny0;
                        ny1 = size.height - ny1;
                    }
                    out.push_back(world.apply(Rect(nx0, ny0, nx1 - nx0, ny1 - ny0)));
                }
            }
        }
    } else if (dynamic_cast<const LayerColor*>(node)) {
        out.push_back(world.apply(Rect(0, 0, size.width, size.height)));
    }
    for (const Node* child : node->getChildren()) collect(child, world, threshold, out);
}

}  // namespace

ClippingNode* ClippingNode::create(Node* stencil) { return createAutoreleased<ClippingNode>(stencil); }

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) return false;
    stencil_ = stencil;
    return true;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_.get()) return;
    // A stencil that is not in the tree runs with the clipping node, so its actions advance.
    if (stencil_ && isRunning() && !stencil_->getParent()) stencil_->onExit();
    stencil_ = stencil;
    // The isRunning() test keeps a stencil that already runs from being entered twice.
    if (stencil_ && isRunning() && !stencil_->getParent() && !stencil_->isRunning()) stencil_->onEnter();
    markDirty();
}

void ClippingNode::setAlphaThreshold(float threshold) {
    alphaThreshold_ = threshold;
    markDirty();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_ && !stencil_->getParent() && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onExit() {
    // The stencil leaves first, in the reverse of the order in onEnter().
    if (stencil_ && !stencil_->getParent() && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

std::vector<Rect> ClippingNode::stencilRects(const AffineTransform& world) const {
    std::vector<Rect> rects;
    if (stencil_) collect(stencil_.get(), world, alphaThreshold_, rects);
    if (rects.size() > kMaxRects) {
        // Grows from the first rectangle to enclose them all. 64 rectangles are still kept as they
        // are; 65 collapse into one, which also shows children in the gaps between them.
        Rect all = rects.front();
        for (const Rect& r : rects) {
            const float x0 = std::min(all.getMinX(), r.getMinX()), y0 = std::min(all.getMinY(), r.getMinY());
            const float x1 = std::max(all.getMaxX(), r.getMaxX()), y1 = std::max(all.getMaxY(), r.getMaxY());
            all = Rect(x0, y0, x1 - x0, y1 - y0);
        }
        rects.assign(1, all);
    }
    return rects;
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!isVisible()) return;
    SdlRenderer* sdl = SdlRenderer::from(renderer);
    // Without a stencil, or with another kind of renderer, the children are drawn unclipped. A
    // stencil that yields no rectangles is different: the loop below then draws nothing.
    if (!stencil_ || !sdl) {
        Node::visit(renderer, parentTransform);
        return;
    }
    // Places the stencil only; Node::visit() is still given the parent's transform.
    const AffineTransform world = getNodeToParentTransform().concat(parentTransform);
    for (const Rect& r : stencilRects(world)) {
        sdl->pushClip(r.origin.x, r.origin.y, r.size.width, r.size.height);
        if (!sdl->clippedOut()) Node::visit(renderer, parentTransform);
        // Must match each push, even when nothing was drawn.
        sdl->popClip();
    }
}

}  // namespace engine
