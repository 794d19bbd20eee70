// Fortran-style formatted output for listing lines and text files.
//
// A layout is written as a Fortran format: "(1x,a,i5,2(f10.3,1x),/,' total=',1p,e12.4)".
// Edit descriptors: Iw, Iw.m, Fw.d, Ew.d, Ew.dEe, Dw.d, Gw.d, Aw, A, nX, Tn, TLn, TRn, '/',
// ':', quoted texts ('...' or "..."), the scale factor kP, and repeat groups n(...).
// Numbers render exactly as a Fortran compiler prints them (asterisks on overflow included),
// unless the layout is built to fit (Overflow::fit, below).
// When the items outrun the layout, the layout starts again on a new line from its last
// top-level group (Fortran format reversion).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/span.hpp"
#include "common/units.hpp"

namespace tamos {

// One run of output items: a scalar or a contiguous array of them. A scalar number is held by
// value (ptr == nullptr); a float keeps its kind so that it prints as a single precision item.
struct FmtArg {
  enum Kind : std::uint8_t { Int32, Int64, Float, Double, Text };
  Kind kind;
  const void *ptr;
  std::int64_t count; // number of items (texts: 1)
  std::int64_t len;   // text length
  std::int64_t ival;  // scalar integer held by value
  double dval;        // scalar real held by value
};

inline FmtArg fmtArg(std::int32_t v) {
  return {FmtArg::Int64, nullptr, 1, 0, v, 0};
}
inline FmtArg fmtArg(std::int64_t v) {
  return {FmtArg::Int64, nullptr, 1, 0, v, 0};
}
inline FmtArg fmtArg(long long v) {
  return {FmtArg::Int64, nullptr, 1, 0, static_cast<std::int64_t>(v), 0};
}
inline FmtArg fmtArg(double v) {
  return {FmtArg::Double, nullptr, 1, 0, 0, v};
}
inline FmtArg fmtArg(float v) {
  return {FmtArg::Float, nullptr, 1, 0, 0, static_cast<double>(v)};
}
inline FmtArg fmtArg(std::string_view s) {
  return {FmtArg::Text, s.data(), 1, static_cast<std::int64_t>(s.size()), 0, 0};
}
inline FmtArg fmtArg(const char *s) {
  return fmtArg(std::string_view(s));
}
inline FmtArg fmtArg(const std::string &s) {
  return fmtArg(std::string_view(s));
}
template <class T> FmtArg fmtArg(Span<T> s) {
  using V = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<V, std::int32_t>)
    return {FmtArg::Int32, s.data(), s.size(), 0, 0, 0};
  else if constexpr (std::is_same_v<V, std::int64_t>)
    return {FmtArg::Int64, s.data(), s.size(), 0, 0, 0};
  else if constexpr (std::is_same_v<V, float>)
    return {FmtArg::Float, s.data(), s.size(), 0, 0, 0};
  else {
    static_assert(std::is_same_v<V, double>, "unsupported array item type");
    return {FmtArg::Double, s.data(), s.size(), 0, 0, 0};
  }
}
template <class T, std::size_t E> FmtArg fmtArg(std::span<T, E> s) {
  return fmtArg(Span<T>(s.data(), static_cast<std::int64_t>(s.size())));
}

// What an integer that its Iw field cannot hold is written as: asterisks, as a Fortran compiler
// writes them, or the number in full, as wide as it needs (the line grows by what it takes beyond
// w). A message or a progress line whose counts may outgrow their fields (an increment of a case of
// a million, a storage need beyond ten digits) widens: a count in stars says nothing.
enum class IntOverflow { stars, widen };

// What a number wider than its field becomes. stars: asterisks, as Fortran writes them. fit (the
// result tables, which never hide a value): a finite real in the exponent form of 1P,Ew.d with a
// blank before it and as many digits as the field's columns hold beside its sign (" -1.2346E+08"
// and " 2.50000E+09" in 12 columns; in 7 columns "-1.E+05", without the blank; asterisks below
// 7), an integer in full, as IntOverflow::widen writes it.
enum class Overflow : std::uint8_t { stars, fit };

// A parsed layout. Parse once (e.g. as a function-local static) where a line is written often.
// A malformed layout is a programming error: the message goes to stderr and the process aborts.
class Format {
public:
  explicit Format(std::string_view text, IntOverflow ints = IntOverflow::stars);
  // A layout of the result tables (Overflow::fit): its integers widen as well.
  Format(std::string_view text, Overflow overflow);
  Overflow overflow() const { return overflow_; }

  // One edit descriptor, text or group parenthesis of the layout, in the order written.
  struct Node {
    enum Kind : std::uint8_t {
      I,
      F,
      E,
      D,
      G,
      A,
      X,
      T,
      TL,
      TR,
      Slash,
      Colon,
      Text,
      Scale,
      Open,
      Close
    };
    Kind kind;
    int count = 1; // repeat count (data descriptors, '/', groups)
    int w = 0;     // field width (A: 0 = the whole text); X, T, TL, TR: columns; P: the factor
    int d = 0;     // digits after the point; I: minimum digits
    int e = 0;     // exponent digits (0 = as many as needed, letter dropped beyond two)
    int link = 0;  // Open: index of its Close; Close: index of its Open
    std::string text;
  };
  const std::vector<Node> &nodes() const { return nodes_; }
  // Index of the node where the layout starts again when items remain at its end.
  int reversionStart() const { return reversion_; }
  // Whether the part from reversionStart() on has a data edit descriptor.
  bool reversionHasData() const { return reversionHasData_; }
  IntOverflow intOverflow() const { return ints_; }

private:
  std::vector<Node> nodes_;
  IntOverflow ints_ = IntOverflow::stars;
  int reversion_ = 0;
  bool reversionHasData_ = false;
  Overflow overflow_ = Overflow::stars;
};

// Writes the items with the layout; every finished record goes to the sink as one line.
void fwriteArgs(LineSink &out, const Format &fmt, std::span<const FmtArg> args);
void fwriteArgs(LineSink &out, std::string_view fmt, std::span<const FmtArg> args);

template <class... Args> void fput(LineSink &out, const Format &fmt, const Args &...args) {
  const FmtArg list[] = {fmtArg(args)..., FmtArg{}};
  fwriteArgs(out, fmt, std::span<const FmtArg>(list, sizeof...(Args)));
}
template <class... Args> void fput(LineSink &out, std::string_view fmt, const Args &...args) {
  const FmtArg list[] = {fmtArg(args)..., FmtArg{}};
  fwriteArgs(out, fmt, std::span<const FmtArg>(list, sizeof...(Args)));
}

// The lines that fput would write, joined by '\n' (no final line end). For tests and for
// building a piece of a line.
template <class... Args> std::string fstr(std::string_view fmt, const Args &...args);
template <class... Args> std::string fstr(const Format &fmt, const Args &...args);

// List-directed (free-format) output: one record, a leading blank, integers in 12 columns,
// reals in the compiler's default free form, texts as they stand.
void listArgs(LineSink &out, std::span<const FmtArg> args);
template <class... Args> void lput(LineSink &out, const Args &...args) {
  const FmtArg list[] = {fmtArg(args)..., FmtArg{}};
  listArgs(out, std::span<const FmtArg>(list, sizeof...(Args)));
}

// ---- implementation detail of fstr
class StringSink final : public LineSink {
public:
  void putLine(std::string_view line) override {
    if (!first_) s_.push_back('\n');
    first_ = false;
    s_.append(line);
  }
  std::string take() { return std::move(s_); }

private:
  std::string s_;
  bool first_ = true;
};

template <class... Args> std::string fstr(std::string_view fmt, const Args &...args) {
  StringSink sink;
  fput(sink, fmt, args...);
  return sink.take();
}
template <class... Args> std::string fstr(const Format &fmt, const Args &...args) {
  StringSink sink;
  fput(sink, fmt, args...);
  return sink.take();
}

} // namespace tamos
