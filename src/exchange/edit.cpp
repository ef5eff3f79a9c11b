// Erasing entities and moving them in the file order. Each operation first
// builds what it needs (the tables that may allocate) and only then changes
// the store, with steps that cannot throw, so a failure leaves the store as
// it was.
#include "tsurane/exchange/Edit.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

namespace {

// The plan's tables, by kind code; codes the kind table does not hold have
// empty ones.
constexpr int32_t kKinds = 16;

// Per kind: the new index of every record, or kErased.
constexpr int32_t kErased = -1;
struct TPlan {
  std::array<std::vector<int32_t>, kKinds> newIndex;
  std::array<bool, kKinds> touched{};  // some record of the kind is erased
  int32_t erased = 0;
};

// The record an entry names, as an index into its kind's table, or -1.
int64_t NamedIndex(const TPlan& plan, const TJwwEntNo& e) noexcept {
  if (e.yn < 0 || e.yn >= kKinds || e.no < 0) return -1;
  const std::vector<int32_t>& t = plan.newIndex[static_cast<size_t>(e.yn)];
  return static_cast<size_t>(e.no) < t.size() ? e.no : -1;
}

// Builds the plan: which records go, where the others come to lie. Allocates;
// changes nothing.
TPlan MakePlan(TJGdata& jg, std::span<const unsigned char> drop, int32_t wholeKind) {
  TPlan plan;
  TJwwEntityKinds::ForEach(jg, [&](auto kind, auto& a, int32_t count) {
    constexpr int32_t code = decltype(kind)::kCode;
    static_assert(code >= 0 && code < kKinds, "the plan's tables hold every kind code");
    plan.newIndex[static_cast<size_t>(code)].assign(HeldCount(count, a.size()), code == wholeKind ? kErased : 0);
  });
  const std::span<const TJwwEntNo> order = jg.Order();
  const size_t marked = std::min(order.size(), drop.size());
  for (size_t i = 0; i < marked; ++i) {
    if (drop[i] == 0) continue;
    const int64_t r = NamedIndex(plan, order[i]);
    if (r >= 0) plan.newIndex[static_cast<size_t>(order[i].yn)][static_cast<size_t>(r)] = kErased;
  }
  for (size_t kind = 0; kind < plan.newIndex.size(); ++kind) {
    int32_t next = 0;
    for (int32_t& n : plan.newIndex[kind]) {
      if (n == kErased) {
        plan.touched[kind] = true;
        ++plan.erased;
      } else {
        n = next++;
      }
    }
  }
  return plan;
}

// Compacts one kind's array by its plan: kept records move down in order,
// the slots left behind become fresh ones.
template <class T>
void Compact(std::vector<T>& a, int32_t& count, const std::vector<int32_t>& newIndex) noexcept {
  static_assert(std::is_nothrow_move_assignable_v<T> && std::is_nothrow_default_constructible_v<T>,
                "the compaction must not throw");
  size_t kept = 0;
  for (size_t i = 0; i < newIndex.size(); ++i) {
    if (newIndex[i] == kErased) continue;
    if (kept != i) a[kept] = std::move(a[i]);
    ++kept;
  }
  for (size_t i = kept; i < newIndex.size(); ++i) a[i] = T{};
  count = static_cast<int32_t>(kept);
}

// Carries the plan out. Never throws: every step moves or assigns plain values.
void Apply(TJGdata& jg, std::span<const unsigned char> drop, const TPlan& plan) noexcept {
  TJwwEntityKinds::ForEach(jg, [&](auto kind, auto& a, int32_t& count) {
    constexpr size_t code = static_cast<size_t>(decltype(kind)::kCode);
    if (plan.touched[code]) Compact(a, count, plan.newIndex[code]);
  });
  const size_t live = jg.Order().size();
  size_t kept = 0;
  for (size_t i = 0; i < live; ++i) {
    TJwwEntNo e = jg.EntNo[i];
    const int64_t r = NamedIndex(plan, e);
    const bool dropped = r >= 0 ? plan.newIndex[static_cast<size_t>(e.yn)][static_cast<size_t>(r)] == kErased
                                : i < drop.size() && drop[i] != 0;
    if (dropped) continue;
    if (r >= 0) e.no = plan.newIndex[static_cast<size_t>(e.yn)][static_cast<size_t>(r)];
    jg.EntNo[kept++] = e;
  }
  if (kept == live) return;
  std::fill(jg.EntNo.begin() + static_cast<std::ptrdiff_t>(kept), jg.EntNo.begin() + static_cast<std::ptrdiff_t>(live),
            TJwwEntNo{});
  jg.EntN = static_cast<int32_t>(kept);
}

int32_t Erase(TJGdata& jg, std::span<const unsigned char> drop, int32_t wholeKind) {
  const TPlan plan = MakePlan(jg, drop, wholeKind);
  Apply(jg, drop, plan);
  return plan.erased;
}

}  // namespace

int32_t EraseMarked(TJGdata& jg, std::span<const unsigned char> drop) { return Erase(jg, drop, 0); }

int32_t EraseEntityAt(TJGdata& jg, int32_t pos) {
  const size_t live = jg.Order().size();
  if (pos < 0 || static_cast<size_t>(pos) >= live) return 0;
  std::vector<unsigned char> drop(static_cast<size_t>(pos) + 1, 0);
  drop[static_cast<size_t>(pos)] = 1;
  return Erase(jg, drop, 0);
}

int32_t EraseKind(TJGdata& jg, int32_t kind) {
  const bool known = TJwwEntityKinds::ForCode(jg, kind, [](auto, auto&, auto&) {});
  return known ? Erase(jg, {}, kind) : 0;
}

bool MoveEntity(TJGdata& jg, int32_t from, int32_t to) noexcept {
  const std::span<TJwwEntNo> order = jg.Order();
  const auto n = static_cast<int64_t>(order.size());
  if (from < 0 || to < 0 || from >= n || to >= n) return false;
  if (from == to) return true;
  const int32_t kind = order[static_cast<size_t>(from)].yn;
  const size_t lo = static_cast<size_t>(std::min(from, to));
  const size_t hi = static_cast<size_t>(std::max(from, to));

  // In a store the reader or the appenders built, the records of the moved
  // entity's kind between the two places lie at consecutive indices; they
  // turn with the entries, so that the indices stay ascending in file order.
  // In a store whose order list was edited by hand only the entry moves.
  // Counted in 64 bits: an edited list may hold indices up to INT32_MAX.
  int64_t first = -1;
  int64_t next = -1;
  for (size_t i = lo; i <= hi; ++i) {
    if (order[i].yn != kind) continue;
    if (first < 0) first = next = order[i].no;
    if (order[i].no != next) {
      next = -1;
      break;
    }
    ++next;
  }
  const int64_t last = next - 1;
  bool turned = false;
  TJwwEntityKinds::ForCode(jg, kind, [&](auto, auto& a, int32_t count) {
    if (next < 0 || first < 0 || static_cast<uint64_t>(last) >= HeldCount(count, a.size())) return;
    // Both within the array's held count (checked above), so they fit its difference type.
    const auto begin = a.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = a.begin() + static_cast<std::ptrdiff_t>(last + 1);
    if (from < to) {
      std::rotate(begin, begin + 1, end);  // the first record of the stretch goes last
    } else {
      std::rotate(begin, end - 1, end);  // the last goes first
    }
    turned = true;
  });

  const auto at = [&](size_t i) { return order.begin() + static_cast<std::ptrdiff_t>(i); };
  if (from < to) {
    std::rotate(at(lo), at(lo + 1), at(hi + 1));
  } else {
    std::rotate(at(lo), at(hi), at(hi + 1));
  }
  if (turned) {
    auto no = static_cast<int32_t>(first);
    for (size_t i = lo; i <= hi; ++i) {
      if (order[i].yn == kind) order[i].no = no++;
    }
  }
  return true;
}

bool MoveEntityToEnd(TJGdata& jg, int32_t pos) noexcept {
  return MoveEntity(jg, pos, static_cast<int32_t>(jg.Order().size()) - 1);
}
