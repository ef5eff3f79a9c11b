// The store's inside: the working state's owner TJGdata::TInside, through
// which the reader, the writer, the re-emitter and the builders (each defined
// in its own source file) and the library's tests reach what the installed
// header keeps private. Nothing here is installed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Fields.h"
#include "tsurane/exchange/Containers.h"
#include "tsurane/exchange/JwwGaibu.h"

struct TJGdata::TInside {
  using TWork = TJGdata::TWork;

  // The working state (the reader's attributes, the writer's cache, the
  // builders' attributes).
  static TWork& Work(TJGdata& g) noexcept { return g.work; }
  static const TWork& Work(const TJGdata& g) noexcept { return g.work; }

  // ---- store (store.cpp) ----
  // Appends (kind, index) to the order list.
  static void AddEntNo(TJGdata& g, int32_t kind, int32_t index);
  // The attribute block of the next entity from the working attributes.
  static void SetWorkAttr(const TJGdata& g, TJwwEntAttr& a) noexcept;
  // The append step of the reader and the builders (below).
  template <bool kFresh, class T>
  static T& AppendRecord(TJGdata& g, int32_t kind, std::vector<T>& arr, int32_t& n);

  // ---- codes (codes.cpp) ----
  static int32_t ConvCol(const TJGdata& g, int32_t c) noexcept;
  static int32_t ConvLtp(const TJGdata& g, int32_t t) noexcept;
  static int32_t ColToRGB(int32_t c) noexcept;

  // ---- path forms (path_forms.cpp) ----
  // The results of a read and of a save that could not begin because memory
  // ran out while making the file's name; they become LastRead and LastSave.
  static const TJwwReadResult& ReadOutOfMemory(TJGdata& g) noexcept;
  static bool SaveOutOfMemory(TJGdata& g) noexcept;

  // ---- reader (reader.cpp) ----
  // Splits one line into the field table and dispatches it on field 0.
  static void ParseLine(TJGdata& g, TJwwFields& f, std::u16string_view line);
  // ParseLine with a field table of its own, for one line on its own.
  static void ParseLine(TJGdata& g, std::u16string_view line) {
    TJwwFields f;
    ParseLine(g, f, line);
  }
  struct TRecords;  // one function per record kind

  // ---- writer (writer.cpp) ----
  // S_Font; a re-emitted text hands its shared name over, so the next text
  // in the same font is recognised without comparing the names.
  static void SendFont(TJGdata& g, const std::u16string& fnt, const TJwwFontName* shared);
  struct TWriter;  // the record steps of the commands

  // ---- re-emission (reemit.cpp) ----
  // One stored entity through the commands, with the overrides of S_EntAll.
  static void PutLine(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp, int32_t wid);
  static bool PutLineP(TJGdata& g, int32_t i, int32_t p, int32_t& crvNo, int32_t lgrp, int32_t lay, int32_t col,
                       int32_t ltp, int32_t wid);
  static void PutCircle(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp, int32_t wid);
  static void PutArc(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp, int32_t wid);
  static void PutText(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t mcol, int32_t mbs);
  static void PutTen(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t wid);
  static void PutMark(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t wid);
  static void PutDim(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp, int32_t wid,
                     int32_t mcol, int32_t mbs);
  static void PutSolid2(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t scol, int32_t wid);
  static void PutSolid3(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t scol);
  static void PutSolid4(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t scol);
  static void PutSolidC(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t scol);
  static void PutSolidD(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t scol, int32_t wid);
  static void PutSolidO(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t scol);
  static void PutSolidG(TJGdata& g, int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t scol);
  struct TReemitter;  // the re-emitters' shared steps and the order-list walk

  // ---- builders (builder.cpp) ----
  struct TBuilder;  // the append steps of the appenders
};

// The append step of the reader and the builders. One new record of kind `kind`: its order entry, its slot by the
// growth rule (emptied first when kFresh: the builders set only some fields, the reader sets every field itself), then
// the working attributes.
template <bool kFresh, class T>
T& TJGdata::TInside::AppendRecord(TJGdata& g, int32_t kind, std::vector<T>& arr, int32_t& n) {
  AddEntNo(g, kind, n);
  T& rec = GrowByBlock(arr, n);
  if constexpr (kFresh) rec = T{};
  SetWorkAttr(g, rec.att);
  return rec;
}
