// One text's move as the alignment decides it: what a dry run lists and a
// preview draws. The text itself moves whole, by the anchor's displacement.
#pragma once

#include <cstddef>

struct TTextMove {
  size_t text = 0;              // index into TJGdata::Texts()
  double fromX = 0, fromY = 0;  // the text's anchor before the move
  double toX = 0, toY = 0;      // and after it
};
