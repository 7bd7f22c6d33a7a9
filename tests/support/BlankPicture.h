#pragma once
// A sprite of a transparent picture of a given size, made in memory: for
// tests where only a picture's size matters.

#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace ebrin::testing {

inline engine::Sprite* blankPicture(int width, int height) {
  return engine::Sprite::createWithTexture(engine::Texture::create(engine::makeSurface(width, height)));
}

}  // namespace ebrin::testing
