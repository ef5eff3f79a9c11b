// Re-emission: stored entities written back through the attribute and entity
// commands, one at a time with attribute overrides, or the whole store in file
// order with a stop on Escape.
//
// Override roles: a layer group or layer outside 0..15 keeps the stored value;
// for colour, line type, width, text colour and "cc" only -1 keeps it, and
// every other value goes to the command, which applies its own limits.
#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "exchange/Inside.h"
#include "exchange/Rules.h"
#include "tsurane/common/MyFunc.h"
#include "tsurane/exchange/JwwGaibu.h"

namespace {

inline int32_t LayerOr(int32_t over, int32_t stored) { return over >= 0 && over <= 15 ? over : stored; }
inline int32_t ValueOr(int32_t over, int32_t stored) { return over != -1 ? over : stored; }

// A polyline member of the second pass of S_EntAllp.
struct TPolyMember {
  int32_t crvNo;  // its curve number (> 0)
  int32_t pos;    // its position in the order list
};

void SortPolyMembers(std::vector<TPolyMember>& members, int32_t highest) {
  // Members arrive in file order. A counting sort keeps that order within each
  // curve number in linear time; its table is indexed by curve number, so it
  // is used only while that table is no larger than the list (curve numbers
  // from the reader count "pl" records and stay small). Otherwise a stable
  // sort does the same without a table.
  if (static_cast<size_t>(highest) <= members.size() + 1024) {
    std::vector<uint32_t> start(static_cast<size_t>(highest) + 2, 0u);
    for (const TPolyMember& m : members) ++start[static_cast<size_t>(m.crvNo) + 1];
    for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    std::vector<TPolyMember> sorted(members.size());
    for (const TPolyMember& m : members) sorted[start[static_cast<size_t>(m.crvNo)]++] = m;
    members.swap(sorted);
  } else {
    std::stable_sort(members.begin(), members.end(),
                     [](const TPolyMember& a, const TPolyMember& b) { return a.crvNo < b.crvNo; });
  }
}

}  // namespace

// The shared steps of the re-emitters: the attribute bits with their take-
// back, the two layer records, the colour, line type and width of lines,
// circles and arcs, the solid colour rule, the text kind, "cc" and font of
// texts and dimension texts; and the walk over the order list.
struct TJGdata::TInside::TReemitter {
  // Attribute bits belong to the one entity they precede. When the entity
  // command drops a degenerate entity, its bits are taken back: left in the
  // buffer, the host would give them to the next entity.
  template <class F>
  static void PutBitsAnd(TJGdata& g, int32_t attr, F&& entity) {
    const int32_t before = g.t_MemN;
    g.S_Attr(attr);
    const int32_t withBits = g.t_MemN;
    entity();
    if (g.t_MemN == withBits) g.t_MemN = before;
  }
  static void PutLayers(TJGdata& g, const TJwwEntAttr& a, int32_t lgrp, int32_t lay) {
    g.S_LGrp(LayerOr(lgrp, a.LGrp));
    g.S_Lay(LayerOr(lay, a.Lay));
  }
  static void PutLineAttrs(TJGdata& g, const TJwwEntAttr& a, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp,
                           int32_t wid) {
    PutLayers(g, a, lgrp, lay);
    g.S_Col(ValueOr(col, a.Col), 0);
    g.S_Ltp(ValueOr(ltp, a.Ltp), 0);
    g.S_Wid(ValueOr(wid, a.Wid));
  }
  static void PutSolidColour(TJGdata& g, const TJwwEntAttr& a, int32_t storedRgb, int32_t col, int32_t scol) {
    if (col == -1) {
      if (a.Col == kColourRgb) {
        g.S_SCol(storedRgb);
      } else {
        g.S_Col(a.Col, 0);
      }
    } else if (col == kColourRgb) {
      g.S_SCol(scol);
    } else {
      g.S_Col(col, 0);
    }
  }
  static void PutTextAttrs(TJGdata& g, const TJwwEntText& t, int32_t mcol, int32_t mbs) {
    // A recoloured text has no text kind of that colour: it goes out as a free
    // size with its own width, height and spacing.
    // A kind outside 0..10 was read with the free size, so it goes out as one:
    // the writer would otherwise put the drawing's current kind in its place
    // and the text would change size and colour.
    if (mcol == -1) {
      g.S_Mjs(EmittedTextKind(t.cn), t.mw, t.mh, t.md, t.att.Col, 0);
    } else {
      g.S_Mjs(0, t.mw, t.mh, t.md, mcol, 0);
    }
    g.S_Mbs(ValueOr(mbs, t.cc));
    SendFont(g, t.fo, &t.fo);
  }
  static int32_t EntriesHeld(const TJGdata& g) noexcept {
    return static_cast<int32_t>(HeldCount(g.EntN, g.EntNo.size()));
  }
  // The entry names a held line.
  static bool IsHeldLine(const TJGdata& g, const TJwwEntNo& en) noexcept {
    return en.yn == kKindLine && NamesHeld(en.no, g.EntLineN, g.EntLine.size());
  }
  // One dispatch on the kind: the entity's own re-emitter, with the overrides
  // that apply to its kind. Entries that name no held element, block
  // insertions (kind 8, counted as left out) and unknown kinds are not written.
  static void PutEntry(TJGdata& g, const TJwwEntNo& en, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                       int32_t a6, int32_t a7, int32_t a8) {
    TJwwEntityKinds::ForCode(g, en.yn, [&](auto kind, const auto& arr, int32_t n) {
      if (!NamesHeld(en.no, n, arr.size())) return;
      constexpr int32_t k = decltype(kind)::kCode;
      const int32_t i = en.no;
      if constexpr (k == kKindLine) {
        PutLine(g, i, a1, a2, a3, a4, a5);
      } else if constexpr (k == kKindCircle) {
        PutCircle(g, i, a1, a2, a3, a4, a5);
      } else if constexpr (k == kKindArc) {
        PutArc(g, i, a1, a2, a3, a4, a5);
      } else if constexpr (k == kKindText) {
        PutText(g, i, a1, a2, a6, a7);
      } else if constexpr (k == kKindPoint) {
        PutTen(g, i, a1, a2, a3, a5);
      } else if constexpr (k == kKindMark) {
        PutMark(g, i, a1, a2, a3, a5);
      } else if constexpr (k == kKindDim) {
        PutDim(g, i, a1, a2, a3, a4, a5, a6, a7);
      } else if constexpr (k == kKindSolid2) {
        PutSolid2(g, i, a1, a2, a3, a8, a5);
      } else if constexpr (k == kKindSolid3) {
        PutSolid3(g, i, a1, a2, a3, a8);
      } else if constexpr (k == kKindSolid4) {
        PutSolid4(g, i, a1, a2, a3, a8);
      } else if constexpr (k == kKindSolidC) {
        PutSolidC(g, i, a1, a2, a3, a8);
      } else if constexpr (k == kKindSolidE) {
        PutSolidD(g, i, a1, a2, a3, a8, a5);
      } else if constexpr (k == kKindSolidO) {
        PutSolidO(g, i, a1, a2, a3, a8);
      } else if constexpr (k == kKindSolidG) {
        PutSolidG(g, i, a1, a2, a3, a8);
      } else if constexpr (k == kKindBlock) {
        ++g.work.s_Omitted.blockInsertions;  // never written: the host removes it with the selection
      }
    });
  }
  static bool StopRequested(const TJGdata& g) { return g.StopEmission && g.StopEmission(); }
  // Room in the output buffer for as much output as the last read's file:
  // written back, a drawing makes about as many lines and bytes as it was
  // read from, and grown line by line the buffer's pools would take most of
  // the minor faults of a large drawing (bench/README.md). Only for a file of
  // kReserveFromBytes or more whose size fits the address space twice over,
  // and once: a second emission finds the room made.
  static void ReserveOutput(TJGdata& g) noexcept {
    const size_t lines = g.work.r_LinesRead + g.work.r_LinesRead / 8;
    if (g.work.r_BytesRead < kReserveFromBytes || g.work.r_BytesRead > SIZE_MAX / 2 || g.t_Mem.capacity() >= lines)
      return;
    try {
      g.t_Mem.ReserveFor(lines, g.work.r_BytesRead);
    } catch (const std::bad_alloc&) {
      // an estimate only: the buffer then grows as it would have
    }
  }
};

// ---- one entity ------------------------------------------------------------------

void TJGdata::TInside::PutLine(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp,
                               int32_t wid) {
  const TJwwEntLine& e = g.EntLine[static_cast<size_t>(i)];
  TReemitter::PutLineAttrs(g, e.att, lgrp, lay, col, ltp, wid);
  TReemitter::PutBitsAnd(g, e.att.Attr, [&] { g.S_Line(e.x1, e.y1, e.x2, e.y2); });
}

bool TJGdata::TInside::PutLineP(TJGdata& g, int32_t i, int32_t p, int32_t& crvNo, int32_t lgrp, int32_t lay,
                                int32_t col, int32_t ltp, int32_t wid) {
  const TJwwEntLine& e = g.EntLine[static_cast<size_t>(i)];
  TReemitter::PutLineAttrs(g, e.att, lgrp, lay, col, ltp, wid);
  if (e.CrvNo > 0 && e.CrvNo != crvNo) {
    g.S_PLineStart();
    crvNo = e.CrvNo;
  }
  TReemitter::PutBitsAnd(g, e.att.Attr, [&] { g.S_Line(e.x1, e.y1, e.x2, e.y2); });

  // The polyline goes on when the order-list entry behind p is the next line
  // of the same polyline.
  const int64_t next = static_cast<int64_t>(p) + 1;
  if (crvNo > 0 && next >= 0 && next < static_cast<int64_t>(TReemitter::EntriesHeld(g))) {
    const TJwwEntNo& en = g.EntNo[static_cast<size_t>(next)];
    if (TReemitter::IsHeldLine(g, en) && g.EntLine[static_cast<size_t>(en.no)].CrvNo == crvNo) return true;
  }
  if (crvNo > 0) g.S_PLineEnd();
  crvNo = 0;
  return false;
}

void TJGdata::TInside::PutCircle(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp,
                                 int32_t wid) {
  const TJwwEntCircle& e = g.EntCirc[static_cast<size_t>(i)];
  TReemitter::PutLineAttrs(g, e.att, lgrp, lay, col, ltp, wid);
  TReemitter::PutBitsAnd(g, e.att.Attr, [&] { g.S_Circle(e.cx, e.cy, e.cr); });
}

void TJGdata::TInside::PutArc(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp, int32_t wid) {
  const TJwwEntArc& e = g.EntArc[static_cast<size_t>(i)];
  TReemitter::PutLineAttrs(g, e.att, lgrp, lay, col, ltp, wid);
  TReemitter::PutBitsAnd(g, e.att.Attr, [&] { g.S_Arc(e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka); });
}

void TJGdata::TInside::PutText(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t mcol, int32_t mbs) {
  const TJwwEntText& e = g.EntText[static_cast<size_t>(i)];
  TReemitter::PutLayers(g, e.att, lgrp, lay);
  TReemitter::PutTextAttrs(g, e, mcol, mbs);
  TReemitter::PutBitsAnd(g, e.att.Attr, [&] { g.S_Text(e.no, e.x1, e.y1, e.x2, e.y2, e.st); });
}

void TJGdata::TInside::PutTen(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t wid) {
  const TJwwEntPnt& e = g.EntPnt[static_cast<size_t>(i)];
  TReemitter::PutLayers(g, e.att, lgrp, lay);
  g.S_PCol(ValueOr(col, e.att.Col), 0);
  g.S_Wid(ValueOr(wid, e.att.Wid));
  TReemitter::PutBitsAnd(g, e.att.Attr, [&] { g.S_Ten(e.px, e.py); });
}

void TJGdata::TInside::PutMark(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t wid) {
  const TJwwEntMark& e = g.EntMark[static_cast<size_t>(i)];
  TReemitter::PutLayers(g, e.att, lgrp, lay);
  g.S_PCol(ValueOr(col, e.att.Col), 0);
  g.S_Wid(ValueOr(wid, e.att.Wid));
  TReemitter::PutBitsAnd(g, e.att.Attr, [&] { g.S_Mark(e.px, e.py, e.bai, e.ang, e.cod); });
}

void TJGdata::TInside::PutDim(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp, int32_t wid,
                              int32_t mcol, int32_t mbs) {
  const TJwwEntDim& e = g.EntDim[static_cast<size_t>(i)];
  TReemitter::PutLayers(g, e.att, lgrp, lay);
  g.S_Col(ValueOr(col, e.lin.att.Col), 0);
  g.S_Ltp(ValueOr(ltp, e.lin.att.Ltp), 0);
  g.S_Wid(ValueOr(wid, e.lin.att.Wid));
  TReemitter::PutTextAttrs(g, e.txt, mcol, mbs);
  TReemitter::PutBitsAnd(g, e.att.Attr, [&] {
    g.S_Dim(e.lin.x1, e.lin.y1, e.lin.x2, e.lin.y2, e.txt.x1, e.txt.y1, e.txt.x2, e.txt.y2, e.txt.st);
  });
}

void TJGdata::TInside::PutSolid2(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t scol,
                                 int32_t wid) {
  const TJwwEntSld2& e = g.EntSld2[static_cast<size_t>(i)];
  TReemitter::PutLayers(g, e.att, lgrp, lay);
  TReemitter::PutSolidColour(g, e.att, e.Color, col, scol);
  g.S_Wid(ValueOr(wid, e.att.Wid));
  TReemitter::PutBitsAnd(g, e.att.Attr, [&] { g.S_Solid2(e.x1, e.y1, e.x2, e.y2); });
}

void TJGdata::TInside::PutSolid3(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t scol) {
  const TJwwEntSld3& e = g.EntSld3[static_cast<size_t>(i)];
  TReemitter::PutLayers(g, e.att, lgrp, lay);
  TReemitter::PutSolidColour(g, e.att, e.Color, col, scol);
  TReemitter::PutBitsAnd(g, e.att.Attr, [&] { g.S_Solid3(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3); });
}

void TJGdata::TInside::PutSolid4(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t scol) {
  const TJwwEntSld4& e = g.EntSld4[static_cast<size_t>(i)];
  TReemitter::PutLayers(g, e.att, lgrp, lay);
  TReemitter::PutSolidColour(g, e.att, e.Color, col, scol);
  TReemitter::PutBitsAnd(g, e.att.Attr, [&] { g.S_Solid4(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4); });
}

void TJGdata::TInside::PutSolidC(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t scol) {
  const TJwwEntSldC& e = g.EntSldC[static_cast<size_t>(i)];
  TReemitter::PutLayers(g, e.att, lgrp, lay);
  TReemitter::PutSolidColour(g, e.att, e.Color, col, scol);
  TReemitter::PutBitsAnd(g, e.att.Attr, [&] { g.S_SolidC(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.fl); });
}

void TJGdata::TInside::PutSolidD(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t scol,
                                 int32_t wid) {
  const TJwwEntSldC& e = g.EntSldE[static_cast<size_t>(i)];
  TReemitter::PutLayers(g, e.att, lgrp, lay);
  TReemitter::PutSolidColour(g, e.att, e.Color, col, scol);
  g.S_Wid(ValueOr(wid, e.att.Wid));
  TReemitter::PutBitsAnd(g, e.att.Attr, [&] { g.S_SolidD(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.fl); });
}

void TJGdata::TInside::PutSolidO(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t scol) {
  const TJwwEntSldD& e = g.EntSldO[static_cast<size_t>(i)];
  TReemitter::PutLayers(g, e.att, lgrp, lay);
  TReemitter::PutSolidColour(g, e.att, e.Color, col, scol);
  TReemitter::PutBitsAnd(g, e.att.Attr, [&] { g.S_SolidO(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri); });
}

void TJGdata::TInside::PutSolidG(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t scol) {
  const TJwwEntSldD& e = g.EntSldG[static_cast<size_t>(i)];
  TReemitter::PutLayers(g, e.att, lgrp, lay);
  TReemitter::PutSolidColour(g, e.att, e.Color, col, scol);
  TReemitter::PutBitsAnd(g, e.att.Attr, [&] { g.S_SolidG(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri); });
}

// ---- the whole store ----------------------------------------------------------------

void TJGdata::S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8) {
  TInside::TReemitter::ReserveOutput(*this);
  if (Zusun) SendMem(u"bz");
  const int32_t n = TInside::TReemitter::EntriesHeld(*this);
  for (int32_t i = 0; i < n; ++i) {
    if (i % 100 == 0 && TInside::TReemitter::StopRequested(*this)) {
      StopJwwGaibu();
      break;
    }
    TInside::TReemitter::PutEntry(*this, EntNo[static_cast<size_t>(i)], a1, a2, a3, a4, a5, a6, a7, a8);
  }
  S_LGrp(CurLGrp);
  S_Lay(CurLay);
}

void TJGdata::S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                        int32_t a8) {
  TInside::TReemitter::ReserveOutput(*this);
  if (Zusun) SendMem(u"bz");
  bool stopped = false;

  // First pass: everything but the polyline members, which are noted in file
  // order with their curve numbers.
  std::vector<TPolyMember> members;
  int32_t crvNo = 0;
  int32_t highest = 0;
  const int32_t n = TInside::TReemitter::EntriesHeld(*this);
  for (int32_t i = 0; i < n; ++i) {
    if (i % 100 == 0 && TInside::TReemitter::StopRequested(*this)) {
      stopped = true;
      break;
    }
    const TJwwEntNo& en = EntNo[static_cast<size_t>(i)];
    if (TInside::TReemitter::IsHeldLine(*this, en)) {
      const int32_t c = EntLine[static_cast<size_t>(en.no)].CrvNo;
      if (c <= 0) {
        TInside::PutLineP(*this, en.no, i, crvNo, a1, a2, a3, a4, a5);
      } else {
        members.push_back(TPolyMember{c, i});
        highest = std::max(highest, c);
      }
      continue;
    }
    TInside::TReemitter::PutEntry(*this, en, a1, a2, a3, a4, a5, a6, a7, a8);
  }

  // Second pass: polyline by polyline in ascending curve number, members in
  // file order. Sorting by (curve number, position) gives each member's
  // successor directly, so no list is rescanned; the look-ahead handed to
  // PutLineP is the position before that successor, or past the end for the
  // last member, exactly the position a forward scan would find.
  if (!stopped && highest > 0) {
    SortPolyMembers(members, highest);
    // One poll per curve number that a line carries: a loop over every
    // number up to the highest would not end at INT32_MAX.
    for (size_t k = 0; k < members.size();) {
      const int32_t c = members[k].crvNo;
      if (TInside::TReemitter::StopRequested(*this)) {
        stopped = true;
        break;
      }
      crvNo = 0;
      for (; k < members.size() && members[k].crvNo == c; ++k) {
        const bool hasNext = k + 1 < members.size() && members[k + 1].crvNo == c;
        const int32_t p = hasNext ? members[k + 1].pos - 1 : n;
        const int32_t pos = members[k].pos;
        TInside::PutLineP(*this, EntNo[static_cast<size_t>(pos)].no, p, crvNo, a1, a2, a3, a4, a5);
      }
    }
  }

  if (stopped) StopJwwGaibu();
  S_LGrp(CurLGrp);
  S_Lay(CurLay);
}
