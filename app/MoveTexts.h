// The moving step of the tool's job: every text of the store lined up with
// indicated point 1.
#pragma once

#include <cstdint>

#include "tsurane/exchange/JwwGaibu.h"

// Moves the start point of every text of g (Texts()) onto the line through
// indicated point 1 that runs along the drawing's axis system (choice 0: same
// x in that system; any other choice: same y). A text keeps its direction,
// size and string. A text whose moved start point would not be finite (an
// overflow in the turns) stays where it was, so the file never gets a
// coordinate the host cannot read; the result is the number of such texts.
// Nothing is written to the output buffer.
int32_t MoveTexts(TJGdata& g, int32_t choice);
