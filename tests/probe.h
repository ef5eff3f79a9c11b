// TStoreProbe: the tests' short names for the store's private side, which
// the library reaches through TJGdata::TInside (src/exchange/Inside.h).
// Nothing here is part of the stable interface.
#pragma once

#include <utility>

#include "src/exchange/Inside.h"
#include "tsurane/exchange/JwwGaibu.h"

// Working-state accessors return references, so tests can both read and set them.
#define JW_PROBE_FIELD(name) \
  static auto& name(TJGdata& g) { return TJGdata::TInside::Work(g).name; }
// Operation forwarders.
#define JW_PROBE_CALL(name)                                  \
  template <class... A>                                      \
  static decltype(auto) name(TJGdata& g, A&&... a) {         \
    return TJGdata::TInside::name(g, std::forward<A>(a)...); \
  }

struct TStoreProbe {
  JW_PROBE_FIELD(w_FlgLGrp)
  JW_PROBE_FIELD(w_FlgLay)
  JW_PROBE_FIELD(w_FlgCol)
  JW_PROBE_FIELD(w_FlgLtp)
  JW_PROBE_FIELD(w_FlgWid)
  JW_PROBE_FIELD(w_FlgMjs)
  JW_PROBE_FIELD(w_FlgMbs)
  JW_PROBE_FIELD(w_FlgFont)
  JW_PROBE_FIELD(w_FlgPCol)
  JW_PROBE_FIELD(w_FlgSCol)
  JW_PROBE_FIELD(w_IPNo)
  JW_PROBE_FIELD(w_LGrp)
  JW_PROBE_FIELD(w_Lay)
  JW_PROBE_FIELD(w_Col)
  JW_PROBE_FIELD(w_Ltp)
  JW_PROBE_FIELD(w_Wid)
  JW_PROBE_FIELD(w_Mjs)
  JW_PROBE_FIELD(w_MjsW)
  JW_PROBE_FIELD(w_MjsH)
  JW_PROBE_FIELD(w_MjsD)
  JW_PROBE_FIELD(w_MjsC)
  JW_PROBE_FIELD(w_Mbs)
  JW_PROBE_FIELD(w_Font)
  JW_PROBE_FIELD(w_Attr)
  JW_PROBE_FIELD(w_CrvNo)
  JW_PROBE_FIELD(w_CrvFl)
  JW_PROBE_FIELD(w_DimFl)
  JW_PROBE_FIELD(w_PtCol)
  JW_PROBE_FIELD(w_SlCol)

  JW_PROBE_CALL(AddEntNo)
  JW_PROBE_CALL(SetWorkAttr)
  JW_PROBE_CALL(ConvCol)
  JW_PROBE_CALL(ConvLtp)
  JW_PROBE_CALL(ParseLine)
  JW_PROBE_CALL(PutLine)
  JW_PROBE_CALL(PutLineP)
  JW_PROBE_CALL(PutCircle)
  JW_PROBE_CALL(PutArc)
  JW_PROBE_CALL(PutText)
  JW_PROBE_CALL(PutTen)
  JW_PROBE_CALL(PutMark)
  JW_PROBE_CALL(PutDim)
  JW_PROBE_CALL(PutSolid2)
  JW_PROBE_CALL(PutSolid3)
  JW_PROBE_CALL(PutSolid4)
  JW_PROBE_CALL(PutSolidC)
  JW_PROBE_CALL(PutSolidD)
  JW_PROBE_CALL(PutSolidO)
  JW_PROBE_CALL(PutSolidG)
  static int32_t ColToRGB(TJGdata&, int32_t c) { return TJGdata::TInside::ColToRGB(c); }
};

#undef JW_PROBE_FIELD
#undef JW_PROBE_CALL
