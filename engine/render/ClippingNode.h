#pragma once
// Shows its children only inside the shape of a stencil node.
//
// The stencil is not drawn. It is placed as if it were a child of the
// clipping node. Its shape is made of the pictures in it (sprites, and the
// sprites inside it such as a menu item's visible picture) and of colour
// layers: with an alpha threshold below 1, only picture pixels whose alpha is
// above the threshold count; at 1 (the default) a picture counts as its whole
// rectangle. Nodes are not rotated in this engine, so the shape is a set of
// screen rectangles, and the children are drawn once through each.

#include "engine/core/Node.h"

#include <vector>

namespace engine {

class ClippingNode : public Node {
public:
    static ClippingNode* create(Node* stencil = nullptr);
    bool init() override { return init(nullptr); }
    bool init(Node* stencil);

    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_.get(); }
    void setAlphaThreshold(float threshold);
    float getAlphaThreshold() const { return alphaThreshold_; }

    // The stencil's shape in world coordinates for a clipping node drawn with `world`.
    std::vector<Rect> stencilRects(const AffineTransform& world) const;

    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    void onEnter() override;
    void onExit() override;
    const char* getKind() const override { return "ClippingNode"; }

private:
    RefPtr<Node> stencil_;
    float alphaThreshold_ = 1.f;
};

}  // namespace engine
