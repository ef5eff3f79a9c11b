/// @file
/// @brief Containers: the growth rule every array of the store follows, the
/// realloc-based array of plain values, and the output buffer's lines.
///
/// Growing throws std::bad_alloc when memory is out; nothing else throws.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// ---- Growth rule ----------------------------------------------------------------

/// @brief The count step of GrowByBlock: a negative count is taken as 0, then one more.
///
/// A count at INT32_MAX has no next element: std::bad_alloc, as for memory.
inline void CountOneMore(int32_t& count) {
  if (count < 0) count = 0;
  if (count == INT32_MAX) throw std::bad_alloc();
  ++count;
}
/// @brief The growth rule of every entity array, the order list and the output buffer.
///
/// Count n becomes n + 1, and at n = 1, 1001, 2001, ... the visible length
/// becomes n + 999. Capacity is reserved geometrically behind it so that a
/// million appends cost linear time. The counts are public fields: a negative
/// count is taken as 0. One body for the entity arrays (std::vector) and the
/// output buffer (TJwwMemLines, whose element is a line reference).
/// @param a the array.
/// @param count its count, raised by one.
/// @return the new element (index count - 1). Throws std::bad_alloc when memory is out.
template <class TArray>
decltype(auto) GrowByBlock(TArray& a, int32_t& count) {
  CountOneMore(count);
  const size_t n = static_cast<size_t>(count);
  if (count % 1000 == 1 || a.size() < n) {
    const size_t want = n + 999;
    // Half again as much: still geometric, and at most a third of the
    // reserve lies idle, where doubling could leave half.
    const size_t grown = a.capacity() + a.capacity() / 2;
    if (a.capacity() < want) a.reserve(want > grown ? want : grown);
    if (a.size() < want) a.resize(want);
  }
  return a[n - 1];
}

// ---- Held elements ----------------------------------------------------------------

/// @brief How many elements of an array of size elements its count names.
///
/// The counts are public fields and may disagree with their arrays: a
/// negative count names none, a count beyond the array names the whole array.
/// Views, the visit, re-emission and the save walk this far and no further.
inline size_t HeldCount(int32_t count, size_t size) noexcept {
  return count <= 0 ? 0 : (static_cast<size_t>(count) < size ? static_cast<size_t>(count) : size);
}
/// @brief Index no names a held element: 0 <= no < HeldCount(count, size).
inline bool NamesHeld(int32_t no, int32_t count, size_t size) noexcept {
  return no >= 0 && static_cast<size_t>(no) < HeldCount(count, size);
}

// ---- Output buffer ------------------------------------------------------------------

/// @brief A growable array of plain values in one malloc block.
///
/// It grows through realloc, which moves a large block by remapping its pages
/// instead of copying them, and touches no memory beyond what is written.
/// Value-initialised elements are zero bytes. Growing throws std::bad_alloc
/// when memory is out.
template <class T>
class TJwwPodArray {
  static_assert(std::is_trivially_copyable_v<T>, "TJwwPodArray moves its elements as bytes (realloc, memcpy)");

 public:
  /// @brief Empty, holding no memory.
  TJwwPodArray() = default;

  /// @name Copy, move, swap
  /// @{

  /// @brief A copy holds exactly the elements' room; a moved-from array is empty.
  TJwwPodArray(const TJwwPodArray& o) {
    reserve(o.n_);
    if (o.n_ != 0) std::memcpy(p_, o.p_, o.n_ * sizeof(T));
    n_ = o.n_;
  }
  TJwwPodArray& operator=(const TJwwPodArray& o) {
    if (this != &o) {
      TJwwPodArray copy(o);
      swap(copy);
    }
    return *this;
  }
  TJwwPodArray(TJwwPodArray&& o) noexcept { swap(o); }
  TJwwPodArray& operator=(TJwwPodArray&& o) noexcept {
    TJwwPodArray moved(static_cast<TJwwPodArray&&>(o));
    swap(moved);
    return *this;
  }
  ~TJwwPodArray() { std::free(p_); }
  void swap(TJwwPodArray& o) noexcept {
    T* p = p_;
    p_ = o.p_, o.p_ = p;
    size_t t = n_;
    n_ = o.n_, o.n_ = t;
    t = cap_;
    cap_ = o.cap_, o.cap_ = t;
  }
  /// @}

  /// @name As std::vector
  /// @{

  /// @brief As the std::vector members of the same names, but: data() is nullptr
  /// while no memory is held, operator[] is unchecked, clear() keeps the block.
  size_t size() const noexcept { return n_; }
  size_t capacity() const noexcept { return cap_; }
  T* data() noexcept { return p_; }
  const T* data() const noexcept { return p_; }
  T& operator[](size_t i) noexcept { return p_[i]; }
  const T& operator[](size_t i) const noexcept { return p_[i]; }
  void clear() noexcept { n_ = 0; }
  /// @}
  /// @brief Room for exactly n elements (never fewer than held); std::bad_alloc when memory is out.
  void reserve(size_t n) {
    if (n <= cap_) return;
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* q = std::realloc(p_, n * sizeof(T));
    if (q == nullptr) throw std::bad_alloc();
    p_ = static_cast<T*>(q);
    cap_ = n;
  }
  /// @brief extra more elements, not initialised; the room grows by half again when it must.
  /// @return the first new element.
  T* Extend(size_t extra) {
    const size_t need = n_ + extra;
    if (need > cap_) {
      const size_t grown = cap_ + cap_ / 2;
      reserve(need > grown ? need : grown);
    }
    T* first = p_ + n_;
    n_ = need;
    return first;
  }
  /// @brief Shorter: drops the end; longer: zero elements at the end.
  void resize(size_t n) {
    if (n > n_) {
      const size_t old = n_;
      Extend(n - n_);
      std::memset(static_cast<void*>(p_ + old), 0, (n - old) * sizeof(T));
    }
    n_ = n;
  }

 private:
  T* p_ = nullptr;
  size_t n_ = 0;
  size_t cap_ = 0;
};

/// @brief The writer's output lines (TJGdata::t_Mem).
///
/// A drawing of a million entities makes close to two million lines, and a
/// string object per line (with its own heap block) cost more memory than the
/// drawing itself and an allocation per record. So the lines lie one after
/// another in two pools: a line of ASCII as its bytes (most records are
/// keywords and numbers, and ASCII is written unchanged in both encodings of
/// the file), any other line as UTF-16. t_Mem[i] reads as the line's text (a
/// std::u16string) and can be assigned a new text; size() is the visible
/// length of the block rule, lines beyond the count read as empty.
class TJwwMemLines {
 public:
  /// @brief Line i of the buffer: converts to its text, compares with a text,
  /// and takes a new one by assignment.
  class TLine {
   public:
    /// @brief Line i of lines.
    TLine(TJwwMemLines& lines, size_t i) noexcept : lines_(&lines), i_(i) {}
    /// @brief The line's text.
    operator std::u16string() const { return lines_->Text(i_); }
    /// @brief The line's text.
    std::u16string str() const { return lines_->Text(i_); }
    /// @brief Code units of the line.
    size_t size() const noexcept { return lines_->Length(i_); }
    /// @brief The line is empty.
    bool empty() const noexcept { return size() == 0; }
    /// @brief The line becomes s (as TJwwMemLines::Set).
    TLine& operator=(std::u16string_view s) {
      lines_->Set(i_, s);
      return *this;
    }
    /// @brief The line becomes the text of o.
    TLine& operator=(const TLine& o) { return *this = std::u16string_view(o.str()); }
    /// @brief The same line of the same buffer.
    TLine(const TLine&) = default;
    /// @brief The line's text is b.
    friend bool operator==(const TLine& a, std::u16string_view b) noexcept { return a.lines_->Equals(a.i_, b); }
    /// @brief The two lines hold the same text.
    friend bool operator==(const TLine& a, const TLine& b) { return a.lines_->Equals(a.i_, b.str()); }

   private:
    TJwwMemLines* lines_;
    size_t i_;
  };

  /// @name As std::vector of lines
  /// @{

  /// @brief As the std::vector members of the same names, the lines being the
  /// elements: operator[] gives line i to read or assign (its text in the
  /// const form), size() is the visible length, resize() gives new lines
  /// empty and keeps the pools when shorter.
  TLine operator[](size_t i) noexcept { return TLine(*this, i); }
  std::u16string operator[](size_t i) const { return Text(i); }
  size_t size() const noexcept { return spans_.size(); }
  bool empty() const noexcept { return spans_.size() == 0; }
  size_t capacity() const noexcept { return spans_.capacity(); }
  void resize(size_t n) { spans_.resize(n); }
  void reserve(size_t n) { spans_.reserve(n); }
  /// @}
  /// @brief Room for about `lines` more lines holding `units` more code units
  /// of ASCII, made at once, so that the pools need not grow into fresh pages.
  void ReserveFor(size_t lines, size_t units);
  /// @brief No lines; the pools are emptied, their memory kept for reuse.
  void clear() noexcept;
  /// @brief Exchanges the buffers.
  void swap(TJwwMemLines& o) noexcept;

  /// @brief The text of line i (empty beyond the lines).
  std::u16string Text(size_t i) const;
  /// @brief Code units of line i (0 beyond the lines). Never allocates.
  size_t Length(size_t i) const noexcept { return i < spans_.size() ? spans_[i].len : 0; }
  /// @brief Line i holds s. Never allocates.
  bool Equals(size_t i, std::u16string_view s) const noexcept;
  /// @brief Line i := s, without its line breaks and NULs.
  ///
  /// A replaced text stays in its pool unused until the buffer is emptied;
  /// replacing is rare (the writer only appends).
  void Set(size_t i, std::u16string_view s) {
    if (i >= spans_.size()) spans_.resize(i + 1);
    const size_t n = s.size();
    if (n > UINT32_MAX) throw std::bad_alloc();  // no line comes near it
    // Narrowed while copied; a unit beyond ASCII sends the line to the wide
    // pool instead, and the bytes written so far are taken back.
    const size_t base = ascii_.size();
    char* dst = ascii_.Extend(n);
    char16_t any = 0;
    char16_t lowest = 0xFFFF;
    for (size_t k = 0; k < n; ++k) {
      any |= s[k];
      lowest = s[k] < lowest ? s[k] : lowest;
      dst[k] = static_cast<char>(s[k]);
    }
    if (lowest < 0x20 && SetWithoutBreaks(i, s, base)) return;
    TSpan& sp = spans_[i];
    sp.len = static_cast<uint32_t>(n);
    if (any < 0x80) {
      sp.pos = base;
      sp.wide = 0;
      return;
    }
    ascii_.resize(base);
    sp.pos = wide_.size();
    sp.wide = 1;
    if (n == 0) return;
    // s may be a line of this buffer (WideAt): growing the pool can move it,
    // so it is found again by its place in the pool.
    const char16_t* const pool = wide_.data();
    const std::less<const char16_t*> before;
    const bool inPool = pool != nullptr && !before(s.data(), pool) && before(s.data(), pool + wide_.capacity());
    const size_t offset = inPool ? static_cast<size_t>(s.data() - pool) : 0;
    char16_t* const to = wide_.Extend(n);
    std::memmove(to, inPool ? wide_.data() + offset : s.data(), n * sizeof(char16_t));
  }
  /// @brief Line i is held as ASCII bytes (AsciiAt), else as UTF-16 (WideAt).
  bool IsAscii(size_t i) const noexcept { return i >= spans_.size() || !spans_[i].wide; }
  /// @brief The bytes of an ASCII line i; valid until the buffer changes.
  std::string_view AsciiAt(size_t i) const noexcept;
  /// @brief The UTF-16 text of a line i that is not ASCII; valid until the buffer changes.
  std::u16string_view WideAt(size_t i) const noexcept;

 private:
  // A line holds no line break and no NUL: either would end the record in
  // the written file and start records of the text's choosing (the reader
  // drops control characters too). Stores s without them, when it has any.
  bool SetWithoutBreaks(size_t i, std::u16string_view s, size_t base);

  struct TSpan {
    uint64_t pos = 0;   // start in its pool
    uint32_t len = 0;   // code units (= bytes for ASCII)
    uint32_t wide = 0;  // 1: in wide_, 0: in ascii_
  };
  TJwwPodArray<TSpan> spans_;
  TJwwPodArray<char> ascii_;
  TJwwPodArray<char16_t> wide_;
};
