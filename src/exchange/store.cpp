// The drawing store: creation, reset, release and the order list.
#include "tsurane/common/MyFunc.h"
#include "tsurane/exchange/JwwGaibu.h"

namespace {

// Gives the storage back; clear() and "= {}" would keep the capacity.
template <class V>
void Release(V& v) {
  V().swap(v);
}

}  // namespace

TJGdata::TJGdata() : StopEmission(EscPressed) { DataInit(); }

TJGdata::~TJGdata() { DataFree(); }

void TJGdata::DataInit() {
  // The attribute state and its force flags start as the writer's reset
  // leaves them; the entity-building fields start empty.
  S_Init();
  w_IPNo = 0;
  w_Attr = 0;
  w_CrvNo = 0;
  w_CrvFl = false;
  w_DimFl = false;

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
  IPoints.assign(100, TJwwIndPoint{});
  IPointN = 0;
  WidF = false;
  LGrpStat.assign(16, 0);
  LGrpName.assign(16, std::u16string());
  LayStat.assign(256, 0);
  LayName.assign(256, std::u16string());

  EntN = 0;
  Release(EntNo);
  TJwwEntityKinds::ForEach(*this, [](auto, auto& arr, int32_t& n) {
    n = 0;
    Release(arr);
  });
  EntSunLine = kResetValues.EntSunLine;

  t_MemN = 0;
  Release(t_Mem);
  r_LinesRead = r_BytesRead = 0;
  t_PLineN = 0;
  Release(t_PLine);
  aCol = 0;
  aSCol = 0;
}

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

void TJGdata::StopJwwGaibu() {
  t_MemN = 0;
  Release(t_Mem);
}

void TJGdata::CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2) { a1 = a2; }

void TJGdata::AddEntNo(int32_t kind, int32_t index) { GrowByBlock(EntNo, EntN) = TJwwEntNo{kind, index}; }

void TJGdata::SetWorkAttr(TJwwEntAttr& a) {
  a.IPNo = w_IPNo;
  a.LGrp = w_LGrp;
  a.Lay = w_Lay;
  a.Col = w_Col;
  a.Ltp = w_Ltp;
  a.Wid = w_Wid;
  a.Attr = w_Attr;
}
