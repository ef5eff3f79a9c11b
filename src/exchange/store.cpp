// The drawing store: creation, reset, release and the order list.
#include "exchange/Inside.h"
#include "tsurane/common/MyFunc.h"
#include "tsurane/exchange/JwwGaibu.h"

namespace {

// Gives the storage back; clear() and "= {}" would keep the capacity.
template <class V>
void Release(V& v) {
  // The empty temporary takes over the old storage and frees it at the end of the statement.
  V().swap(v);
}

}  // namespace

// The stop check is set here and not assigned in the body of DataInit.
TJGdata::TJGdata() : StopEmission(EscPressed) { DataInit(); }

TJGdata::~TJGdata() { DataFree(); }

void TJGdata::DataInit() {
  // The attribute state and its force flags start as the writer's reset
  // leaves them; the entity-building fields start empty.
  S_Init();
  work.w_IPNo = 0;
  work.w_Attr = 0;
  work.w_CrvNo = 0;
  work.w_CrvFl = false;
  work.w_DimFl = false;

  MojiCode = false;
  Jikukaku = 0.0;
  ZumenFile.clear();
  LGrpScale = kResetValues.LGrpScale;
  ZumenXsize = kResetValues.ZumenXsize;
  ZumenYsize = kResetValues.ZumenYsize;
  Mojisyu = kResetValues.Mojisyu;
  // RGB keeps its values across DataInit.
  Zusun = false;
  AreaX1 = AreaY1 = AreaX2 = AreaY2 = 0.0;
  CurLGrp = kResetValues.LGrp;
  CurLay = kResetValues.Lay;
  CurCol = kResetValues.Col;
  CurLtp = kResetValues.Ltp;
  CurWid = kResetValues.Wid;
  CurMjs = kResetValues.Mjs;
  CurMjsW = kResetValues.MjsW;
  CurMjsH = kResetValues.MjsH;
  CurMjsD = kResetValues.MjsD;
  CurMjsC = kResetValues.MjsC;
  CurFont.clear();
  // assign also overwrites points left from before; the 100 slots are blank and IPointN, not the
  // vector's size, says how many are in use.
  IPoints.assign(100, TJwwIndPoint{});
  IPointN = 0;
  WidF = false;
  LGrpStat.assign(16, 0);
  LGrpName.assign(16, std::u16string());
  LayStat.assign(256, 0);
  // 256 layer entries are 16 groups of 16 layers.
  LayName.assign(256, std::u16string());

  EntN = 0;
  Release(EntNo);
  // The count is taken by reference so that it drops to zero together with its array.
  TJwwEntityKinds::ForEach(*this, [](auto, auto& arr, int32_t& n) {
    n = 0;
    Release(arr);
  });
  EntSunLine = kResetValues.EntSunLine;

  t_MemN = 0;
  Release(t_Mem);
  // With both sizes at zero, ReserveOutput makes no room on the strength of a drawing read before
  // the reset.
  work.r_LinesRead = work.r_BytesRead = 0;
  t_PLineN = 0;
  Release(t_PLine);
  aCol = 0;
  aSCol = 0;
}

// Only storage is released; the counts keep their values, so DataInit has to run before the store
// is filled again.
void TJGdata::DataFree() {
  Release(LGrpStat);
  Release(LGrpName);
  Release(LayStat);
  Release(LayName);
  Release(IPoints);
  Release(EntNo);
  TJwwEntityKinds::ForEach(*this, [](auto, auto& arr, int32_t) { Release(arr); });
  Release(t_Mem);
  Release(t_PLine);
}

// Discards the output gathered so far, not the stored entities. S_EntAll and S_EntAllp still send
// the current layer group and layer afterwards.
void TJGdata::StopJwwGaibu() {
  t_MemN = 0;
  Release(t_Mem);
}

void TJGdata::CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2) { a1 = a2; }

// The order of these calls is the order in which S_EntAll writes; index is the place in the array
// of that kind.
void TJGdata::TInside::AddEntNo(TJGdata& g, int32_t kind, int32_t index) {
  GrowByBlock(g.EntNo, g.EntN) = TJwwEntNo{kind, index};
}

// Copied by value: later changes to the working attributes do not reach entities already stamped.
void TJGdata::TInside::SetWorkAttr(const TJGdata& g, TJwwEntAttr& a) noexcept {
  a.IPNo = g.work.w_IPNo;
  a.LGrp = g.work.w_LGrp;
  a.Lay = g.work.w_Lay;
  a.Col = g.work.w_Col;
  a.Ltp = g.work.w_Ltp;
  a.Wid = g.work.w_Wid;
  a.Attr = g.work.w_Attr;
}
