#pragma once
// The contrast of two colours as the web's accessibility guidelines measure
// it: 1:1 for equal colours up to 21:1 for black on white. Text asks for
// 4.5:1, the parts of a control for 3:1.

#include <algorithm>
#include <cmath>
#include <tuple>

namespace ebrin::testing {

struct Rgb {
  int r, g, b;
  bool operator<(const Rgb& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
};

inline double luminance(const Rgb& c) {
  const auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

inline double contrast(const Rgb& a, const Rgb& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace ebrin::testing
