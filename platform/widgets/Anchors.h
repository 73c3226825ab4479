#pragma once
// Anchors: which edges of its parent a control keeps its distance to when the
// parent is resized. A control anchored on neither side of an axis keeps its
// centre at the same proportion of the parent (a button that stays centred).

#include "platform/widgets/Control.h"

enum TAnchorKind : unsigned { akLeft = 1u << 0, akTop = 1u << 1, akRight = 1u << 2, akBottom = 1u << 3 };
using TAnchors = unsigned;

inline constexpr TAnchors akLeftTop = akLeft | akTop;
inline constexpr TAnchors akAll = akLeft | akTop | akRight | akBottom;

// Records Control's current bounds and its parent's current size as the design
// to keep, and lays Control out from it whenever the parent changes size.
// Call after the control has its parent, its bounds and the parent its size.
// Anchors of akLeftTop (the default of every control) need no call.
void SetAnchors(TControl* Control, TAnchors Anchors);
TAnchors Anchors(const TControl* Control);
// Moves the kept design of an anchored control down by Dy and makes it Dh taller (a
// strip above it came or went), and lays it out again. The design changes, not the
// bounds shown: a control squeezed to nothing at a small size gets its whole room
// back when the parent grows. A control not anchored yet is anchored as it is first.
void ShiftAnchored(TControl* Control, int Dy, int Dh);
