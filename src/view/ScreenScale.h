#pragma once
// The scale of the interface's pictures, which are drawn for a screen 1136
// points wide: the visible width over 1136, so that a picture keeps its share
// of the width on any screen. Main thread (it asks the Director).

namespace ebrin {

float screenScale();

}  // namespace ebrin
