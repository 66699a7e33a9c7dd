#pragma once
// The keys the graph tools and their windows react to, read from Qt's key
// events: the four arrows (the keypad's too) and whether Shift alone is held.

#include "view/GraphTools.h"

#include <Qt>

namespace plova {

inline TToolKey ToolKeyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Left: return TToolKey::Left;
    case Qt::Key_Up: return TToolKey::Up;
    case Qt::Key_Right: return TToolKey::Right;
    case Qt::Key_Down: return TToolKey::Down;
    default: return TToolKey::Other;
  }
}

// Arrow keys carry the keypad flag on some keyboards; it is no modifier here.
inline bool ShiftAlone(Qt::KeyboardModifiers modifiers) {
  return (modifiers & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

} // namespace plova
