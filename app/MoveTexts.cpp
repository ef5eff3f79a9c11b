/*
 * Each text's start is turned by -Jikukaku about the origin, given one coordinate of point 1
 * turned the same way, and turned back; without a second IPoints entry that coordinate is 0.
 */
#include "app/MoveTexts.h"

#include <cmath>

#include "tsurane/common/MyFunc.h"

int32_t MoveTexts(TJGdata& g, int32_t choice) {
  int32_t left = 0;
  double bx = 0.0, by = 0.0;
  if (g.IPoints.size() > 1) RotPoint(g.IPoints[1].x, g.IPoints[1].y, 0.0, 0.0, -g.Jikukaku, bx, by);
  for (TJwwEntText& t : g.Texts()) {
    double tx = 0.0, ty = 0.0;
    RotPoint(t.x1, t.y1, 0.0, 0.0, -g.Jikukaku, tx, ty);
    if (choice == 0) {
      tx = bx;
    } else {
      ty = by;
    }
    double nx = 0.0, ny = 0.0;
    RotPoint(tx, ty, 0.0, 0.0, g.Jikukaku, nx, ny);
    if (!std::isfinite(nx) || !std::isfinite(ny)) {
      ++left;
      continue;
    }
    t.x1 = nx;
    t.y1 = ny;
  }
  return left;
}
