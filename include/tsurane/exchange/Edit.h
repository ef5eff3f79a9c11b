/// @file
/// @brief Edit: erasing entities from a TJGdata and moving them in the file order.
///
/// Every operation here keeps the store as the reader and the appenders
/// leave it: each kind's array holds its records in file order from index 0
/// up to its count, the order list EntNo holds one entry per entity with the
/// indices ascending within each kind, EntN is the sum of the counts, and
/// the views (Texts() ...) and S_EntAll show exactly the entities that
/// remain, in their file order.
///
/// The arrays keep their length: they grow in blocks of 1000 and are never
/// shortened but by DataInit, so an erase lowers the counts and leaves the
/// slots it empties as fresh ones (every number 0, every text empty), as
/// the slots beyond the count of a new array are. The next append fills
/// them.
///
/// Cost: each call is linear in the store's size (the order list and the
/// arrays of the kinds it touches), however many entities it erases; erase
/// many at once with EraseEntitiesIf rather than one at a time.
///
/// Exceptions: an erase either happens whole or not at all. When the
/// predicate throws, or memory runs out for the erase's own tables (a few
/// bytes per entity), the store is exactly as it was and the exception
/// passes on; the compaction itself never throws. The moves never throw.
///
/// Polylines and dimensions: an erase works on entities. A line erased from
/// a polyline leaves the other members with their curve number (CrvNo), so
/// S_EntAllp still writes them as one group; a dimension is one entity, its
/// line and its text go together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tsurane/exchange/JwwGaibu.h"

/// @brief Erases the entity at position pos of the file order (EntNo[pos]).
/// @param jg the store.
/// @param pos 0-based position in the order list; outside 0..EntN-1 nothing happens.
/// @return the number of records erased: 1, or 0 when pos names no stored entity (an entry that
///   names no record is still taken out of the order list).
int32_t EraseEntityAt(TJGdata& jg, int32_t pos);

/// @brief Erases every stored entity of one kind: its count becomes 0 and its entries leave the order list.
/// @param jg the store.
/// @param kind a kind code (kKindLine ... kKindSolidG); any other value erases nothing.
/// @return the number of records erased.
int32_t EraseKind(TJGdata& jg, int32_t kind);

/// @brief Erases the entities at the positions of the file order that drop marks (drop[i] != 0 erases EntNo[i]).
///
/// The step EraseEntitiesIf ends with, for a tool that has picked the
/// positions itself. Positions beyond drop are kept.
/// @param jg the store.
/// @param drop one mark per position of the order list.
/// @return the number of records erased.
int32_t EraseMarked(TJGdata& jg, std::span<const unsigned char> drop);

/// @brief Erases every entity for which pick(entry, record) is true, in one pass.
///
/// pick is called as VisitEntities calls its function, once per entity in
/// file order, with the order entry (const TJwwEntNo&) and the record
/// (const TJwwEntLine&, const TJwwEntText&, ...): a generic lambda, an
/// object overloaded on the record types, or a TJwwFilter (Select.h). It
/// must not change the store. When pick throws, nothing is erased.
/// @param jg the store.
/// @param pick the predicate.
/// @return the number of records erased.
template <class Pick>
int32_t EraseEntitiesIf(TJGdata& jg, Pick&& pick) {
  const std::span<const TJwwEntNo> order = jg.Order();
  std::vector<unsigned char> drop(order.size(), 0);
  const TJGdata& view = jg;
  // The visit hands out the entries of the order list itself, so an entry's
  // address gives its position.
  view.VisitEntities([&](const TJwwEntNo& entry, const auto& record) {
    if (pick(entry, record)) drop[static_cast<size_t>(&entry - order.data())] = 1;
  });
  return EraseMarked(jg, drop);
}

/// @brief Moves the entity at position from of the file order to position to, the others closing up.
///
/// Afterwards EntNo[to] names the moved entity. Within its kind the record
/// moves too (the records of that kind between the two places shift by
/// one), so the indices stay ascending and Texts() and the other views keep
/// the file order; their references to records of that kind change. To
/// insert a new entity at a place, append it (A_Text ...) and move it from
/// position EntN - 1. Never throws.
/// @param jg the store.
/// @param from the entity's position, 0..EntN-1.
/// @param to its new position, 0..EntN-1.
/// @return false (and nothing changes) when either position lies outside the order list.
bool MoveEntity(TJGdata& jg, int32_t from, int32_t to) noexcept;

/// @brief Moves the entity at position pos to the end of the file order (MoveEntity to EntN - 1).
/// @return false (and nothing changes) when pos lies outside the order list. Never throws.
bool MoveEntityToEnd(TJGdata& jg, int32_t pos) noexcept;
