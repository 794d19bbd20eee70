// Slice views into the work areas and small dense matrices.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <type_traits>

namespace tamos {

[[noreturn]] void sliceOutOfBounds(std::int64_t index, std::int64_t size);

// A view of `size` consecutive words that knows its length. Element access checks the bound in
// debug and sanitizer builds (TAMOS_CHECKED) and costs nothing in release.
// s[i] is 0-based; s(k) is 1-based, for code that follows 1-based record and table numbering.
template <class T> class Span {
public:
  using element_type = T;
  using value_type = std::remove_cv_t<T>;

  constexpr Span() = default;
  constexpr Span(T *data, std::int64_t size) : data_(data), size_(size) {}
  template <std::size_t N> constexpr Span(T (&arr)[N]) : data_(arr), size_(N) {}
  template <class U, std::size_t E>
  requires std::is_convertible_v<U (*)[], T (*)[]>
  constexpr Span(std::span<U, E> s) : data_(s.data()), size_(static_cast<std::int64_t>(s.size())) {}
  template <class U>
  requires(std::is_convertible_v<U (*)[], T (*)[]> &&
           !std::is_same_v<U, T>) constexpr Span(Span<U> s)
      : data_(s.data()), size_(s.size()) {}
  template <class C>
  requires requires(C &c) {
    { c.data() } -> std::convertible_to<T *>;
    c.size();
  } &&(!std::is_same_v<std::remove_cvref_t<C>, Span>)constexpr Span(C &c)
      : data_(c.data()), size_(static_cast<std::int64_t>(c.size())) {
  }

  constexpr T *data() const { return data_; }
  constexpr std::int64_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr T *begin() const { return data_; }
  constexpr T *end() const { return data_ + size_; }

  constexpr T &operator[](std::int64_t i) const {
#ifdef TAMOS_CHECKED
    if (i < 0 || i >= size_) sliceOutOfBounds(i, size_);
#endif
    return data_[i];
  }
  constexpr T &operator()(std::int64_t k) const {
    return (*this)[k - 1];
  }

  // The `count` words from offset `offset` (0-based).
  constexpr Span sub(std::int64_t offset, std::int64_t count) const {
#ifdef TAMOS_CHECKED
    if (offset < 0 || count < 0 || offset + count > size_) sliceOutOfBounds(offset + count, size_);
#endif
    return Span(data_ + offset, count);
  }
  // The words from offset `offset` to the end.
  constexpr Span from(std::int64_t offset) const {
    return sub(offset, size_ - offset);
  }

  operator std::span<T>() const {
    return std::span<T>(data_, static_cast<std::size_t>(size_));
  }

private:
  T *data_ = nullptr;
  std::int64_t size_ = 0;
};

template <class T> Span(T *, std::int64_t) -> Span<T>;

// Fixed-size dense matrix, column by column, 1-based: m(i, j) with i and j from 1.
template <int R, int C = R> struct Mat {
  double v[R * C] = {};
  static constexpr int rows = R;
  static constexpr int cols = C;
  constexpr double &operator()(int i, int j) {
#ifdef TAMOS_CHECKED
    if (i < 1 || i > R || j < 1 || j > C) sliceOutOfBounds(i * 1000 + j, R * 1000 + C);
#endif
    return v[(i - 1) + R * (j - 1)];
  }
  constexpr double operator()(int i, int j) const {
#ifdef TAMOS_CHECKED
    if (i < 1 || i > R || j < 1 || j > C) sliceOutOfBounds(i * 1000 + j, R * 1000 + C);
#endif
    return v[(i - 1) + R * (j - 1)];
  }
  double *data() {
    return v;
  }
  const double *data() const {
    return v;
  }
  static constexpr std::int64_t size() {
    return R * C;
  }
};

// Column-major 1-based view of a matrix held in a slice (rows x cols).
template <class T> class MatView {
public:
  MatView(Span<T> s, int rows, int cols) : s_(s), rows_(rows), cols_(cols) {
#ifdef TAMOS_CHECKED
    if (static_cast<std::int64_t>(rows) * cols > s.size()) sliceOutOfBounds(rows * cols, s.size());
#endif
  }
  T &operator()(int i, int j) const {
#ifdef TAMOS_CHECKED
    if (i < 1 || i > rows_ || j < 1 || j > cols_) sliceOutOfBounds(i, rows_);
#endif
    return s_.data()[(i - 1) + static_cast<std::int64_t>(rows_) * (j - 1)];
  }
  int rows() const {
    return rows_;
  }
  int cols() const {
    return cols_;
  }
  Span<T> span() const {
    return s_;
  }

private:
  Span<T> s_;
  int rows_, cols_;
};

} // namespace tamos
