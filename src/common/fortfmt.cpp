#include "common/fortfmt.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

// Numbers are rendered from the exact decimal conversion of the standard library (to_chars with
// a precision), which rounds the exact binary value half to even like the C library's printf:
// the same digits a Fortran runtime built on printf prints.
// Where gfortran decides something with binary arithmetic (the F or E form of G editing), the
// same arithmetic is done here, in the precision of the item.

namespace tamos {

namespace {

using Node = Format::Node;

constexpr int kMaxDepth = 32;       // nesting of groups
constexpr int kMaxNumber = 1000000; // widths, counts and columns

[[noreturn]] void badFormat(std::string_view text, std::size_t at, const char *what) {
  std::fprintf(stderr, "tamos: bad output format \"%.*s\" at character %zu: %s\n",
               static_cast<int>(text.size()), text.data(), at + 1, what);
  std::abort();
}

bool isData(Node::Kind k) {
  return k == Node::I || k == Node::F || k == Node::E || k == Node::D || k == Node::G ||
         k == Node::A;
}

// ---------------------------------------------------------------------------------------------
// Parsing. Blanks are insignificant outside texts (as in fixed-form Fortran: "2I5 3X" is 2I53X),
// letters may be either case, and commas between items are optional.

class Parser {
public:
  Parser(std::string_view s, std::vector<Node> &nodes) : s_(s), nodes_(nodes) {}

  void parse(int &reversion, bool &reversionHasData) {
    if (take() != '(') fail("a layout starts with '('");
    list(0, &reversion);
    if (take() != ')') fail("missing ')'");
    if (peek() != '\0') fail("text after the closing ')'");
    reversionHasData = false;
    for (std::size_t i = static_cast<std::size_t>(reversion); i < nodes_.size(); ++i)
      if (isData(nodes_[i].kind)) reversionHasData = true;
  }

private:
  [[noreturn]] void fail(const char *what) { badFormat(s_, i_, what); }

  char peek() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
    if (i_ >= s_.size()) return '\0';
    char c = s_[i_];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  char take() {
    char c = peek();
    if (c != '\0') ++i_;
    return c;
  }
  static bool digit(char c) { return c >= '0' && c <= '9'; }
  bool number(int &v) {
    if (!digit(peek())) return false;
    v = 0;
    while (digit(peek())) {
      v = v * 10 + (take() - '0');
      if (v > kMaxNumber) fail("number too large");
    }
    return true;
  }
  int need(const char *what) {
    int v = 0;
    if (!number(v)) fail(what);
    return v;
  }
  void push(Node::Kind kind, int count = 1, int w = 0, int d = 0, int e = 0) {
    Node n{};
    n.kind = kind;
    n.count = count;
    n.w = w;
    n.d = d;
    n.e = e;
    nodes_.push_back(std::move(n));
  }

  // Items up to (not including) the ')' that closes the current level. At the top level the
  // start of the last group is the reversion point.
  void list(int depth, int *reversion) {
    if (peek() == ')') return;
    for (;;) {
      std::size_t before = nodes_.size();
      item(depth);
      if (reversion && nodes_[before].kind == Node::Open) *reversion = static_cast<int>(before);
      char c = peek();
      if (c == ',') {
        take();
        c = peek();
        if (c == ',' || c == ')') fail("missing edit descriptor after ','");
      } else if (c == ')') {
        return;
      } else if (c == '\0') {
        fail("missing ')'");
      }
    }
  }

  void quoted(char q) {
    std::string text;
    for (;;) {
      if (i_ >= s_.size()) fail("unterminated text");
      char c = s_[i_++];
      if (c == q) {
        if (i_ < s_.size() && s_[i_] == q) {
          text.push_back(q);
          ++i_;
          continue;
        }
        break;
      }
      text.push_back(c);
    }
    push(Node::Text);
    nodes_.back().text = std::move(text);
  }

  // w.d of F, E, D and G.
  void real(Node::Kind kind, int count) {
    int w = need("missing field width");
    if (w == 0 && kind != Node::F) fail("zero width");
    if (take() != '.') fail("missing '.d'");
    int d = need("missing digits after '.'");
    int e = 0;
    if (kind != Node::D && kind != Node::F && peek() == 'E') {
      take();
      e = need("missing exponent digits");
      if (e == 0) fail("zero exponent digits");
    }
    push(kind, count, w, d, e);
  }

  void item(int depth) {
    char c = peek();
    if (c == '\'' || c == '"') {
      take();
      quoted(c);
      return;
    }
    if (c == ':') {
      take();
      push(Node::Colon);
      return;
    }
    bool sign = false, negative = false;
    if (c == '+' || c == '-') {
      take();
      sign = true;
      negative = c == '-';
    }
    int n = 0;
    bool counted = number(n);
    if (sign && !counted) fail("sign without a number");
    c = peek();
    if (c == 'P') {
      take();
      if (!counted) fail("P needs a scale factor");
      push(Node::Scale, 1, negative ? -n : n);
      return;
    }
    if (sign) fail("a sign only goes before P");
    if (counted && n == 0) fail("zero repeat count");
    int count = counted ? n : 1;
    switch (c) {
    case '(': {
      take();
      if (depth + 1 >= kMaxDepth) fail("groups nested too deep");
      int open = static_cast<int>(nodes_.size());
      push(Node::Open, count);
      list(depth + 1, nullptr);
      if (take() != ')') fail("missing ')'");
      push(Node::Close);
      int close = static_cast<int>(nodes_.size()) - 1;
      nodes_[open].link = close;
      nodes_[close].link = open;
      return;
    }
    case '/':
      take();
      push(Node::Slash, count);
      return;
    case 'X':
      take();
      push(Node::X, 1, count);
      return;
    case 'H': {
      if (!counted) fail("H needs a character count");
      take();
      if (i_ + static_cast<std::size_t>(n) > s_.size()) fail("H text runs past the end");
      push(Node::Text);
      nodes_.back().text.assign(s_.substr(i_, static_cast<std::size_t>(n)));
      i_ += static_cast<std::size_t>(n);
      return;
    }
    case '\'':
    case '"':
      fail("repeat count before a text");
    case 'T': {
      if (counted) fail("repeat count before T");
      take();
      Node::Kind kind = Node::T;
      if (peek() == 'L') {
        take();
        kind = Node::TL;
      } else if (peek() == 'R') {
        take();
        kind = Node::TR;
      }
      int v = need("T needs a column count");
      if (kind == Node::T && v < 1) fail("T column below 1");
      push(kind, 1, v);
      return;
    }
    case 'I': {
      take();
      int w = need("missing field width");
      int m = 1;
      if (peek() == '.') {
        take();
        m = need("missing minimum digits");
        if (w > 0 && m > w) fail("minimum digits exceed the width");
      }
      push(Node::I, count, w, m);
      return;
    }
    case 'F':
    case 'E':
    case 'D':
    case 'G':
      take();
      real(c == 'F' ? Node::F : c == 'E' ? Node::E : c == 'D' ? Node::D : Node::G, count);
      return;
    case 'A': {
      take();
      int w = 0;
      if (number(w) && w == 0) fail("zero width");
      push(Node::A, count, w);
      return;
    }
    default:
      fail(c == '\0' ? "unexpected end" : "unknown edit descriptor");
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
  std::vector<Node> &nodes_;
};

// ---------------------------------------------------------------------------------------------
// The record being built. Positions beyond its end that nothing was written to (X, T at the end
// of a record) produce no characters; writing there fills the gap with blanks.

class Record {
public:
  explicit Record(std::string &line) : line_(line) {}

  // Room for n characters at the current position; the position moves past them.
  char *take(std::size_t n) {
    if (line_.size() < pos_) line_.append(pos_ - line_.size(), ' ');
    if (line_.size() < pos_ + n) line_.resize(pos_ + n, ' ');
    char *p = line_.data() + pos_;
    pos_ += n;
    return p;
  }
  void put(std::string_view s) {
    char *p = take(s.size());
    if (!s.empty()) std::memcpy(p, s.data(), s.size());
  }
  void stars(int w) {
    std::memset(take(static_cast<std::size_t>(w)), '*', static_cast<std::size_t>(w));
  }
  // `text` right-justified in w columns (text.size() <= w).
  void right(std::string_view text, int w) {
    char *p = take(static_cast<std::size_t>(w));
    std::size_t lead = static_cast<std::size_t>(w) - text.size();
    std::memset(p, ' ', lead);
    if (!text.empty()) std::memcpy(p + lead, text.data(), text.size());
  }

  std::size_t pos() const { return pos_; }
  void moveTo(std::size_t p) { pos_ = p; }
  void end(LineSink &out) {
    out.putLine(line_);
    line_.clear();
    pos_ = 0;
  }

private:
  std::string &line_;
  std::size_t pos_ = 0;
};

// The exact decimal rendering of a value with a given number of digits after the point, in
// fixed ("ddd.ddd") or exponent form ("d.ddde+xx"), as printf's %.*f and %.*e give it: the exact
// binary value rounded half to even. Into a buffer on the stack, or on the heap for a rendering
// too long for it.
class Printed {
public:
  Printed() = default;
  Printed(const Printed &) = delete;
  Printed &operator=(const Printed &) = delete;

  void fixed(double x, int digits) { print(x, std::chars_format::fixed, digits); }
  void exponent(double x, int digits) { print(x, std::chars_format::scientific, digits); }
  char *data() { return p_; }
  int size() const { return n_; }

private:
  // The rendering ends with a NUL, which the exponent's reader relies on.
  void print(double x, std::chars_format f, int digits) {
    p_ = small_;
    std::to_chars_result r = std::to_chars(small_, small_ + sizeof small_ - 1, x, f, digits);
    if (r.ec == std::errc::value_too_large) {
      big_.resize(sizeof small_);
      do {
        big_.resize(2 * big_.size());
        r = std::to_chars(big_.data(), big_.data() + big_.size() - 1, x, f, digits);
      } while (r.ec == std::errc::value_too_large);
      p_ = big_.data();
    }
    *r.ptr = '\0';
    n_ = static_cast<int>(r.ptr - p_);
  }

  char small_[400];
  std::string big_;
  char *p_ = small_;
  int n_ = 0;
};

// A number field in pieces: [-][0][zeros]head[.][zeros]frac exponent. The optional zero is the
// one before the point of a value below one; it is dropped when the field is too narrow.
struct Parts {
  bool negative = false;
  bool optionalZero = false;
  int headZeros = 0;
  std::string_view head;
  int fracZeros = 0;
  std::string_view frac;
  char expo[16] = {};
  int expoLen = 0;

  int length(bool zero) const {
    return (negative ? 1 : 0) + (zero ? 1 : 0) + headZeros + static_cast<int>(head.size()) + 1 +
           fracZeros + static_cast<int>(frac.size()) + expoLen;
  }
  void write(char *p, bool zero) const {
    if (negative) *p++ = '-';
    if (zero) *p++ = '0';
    p = std::fill_n(p, headZeros, '0');
    p = std::copy(head.begin(), head.end(), p);
    *p++ = '.';
    p = std::fill_n(p, fracZeros, '0');
    p = std::copy(frac.begin(), frac.end(), p);
    std::copy(expo, expo + expoLen, p);
  }
  bool fits(int w) const { return w == 0 || length(false) <= w; }
  // Right-justified in w columns, asterisks when it does not fit; w == 0: as narrow as possible.
  void put(Record &rec, int w) const {
    int bare = length(false);
    if (w == 0) {
      write(rec.take(static_cast<std::size_t>(bare)), false);
      return;
    }
    if (bare > w) {
      rec.stars(w);
      return;
    }
    bool zero = optionalZero && bare < w;
    int len = bare + (zero ? 1 : 0);
    char *p = rec.take(static_cast<std::size_t>(w));
    std::memset(p, ' ', static_cast<std::size_t>(w - len));
    write(p + (w - len), zero);
  }
};

// Infinity and NaN as gfortran writes them in a w column real field.
void putNonFinite(Record &rec, double x, int w) {
  std::string_view s;
  if (std::isnan(x))
    s = "NaN";
  else if (std::signbit(x))
    s = w >= 9 ? "-Infinity" : "-Inf";
  else
    s = w >= 8 ? "Infinity" : "Inf";
  if (w == 0)
    rec.put(s);
  else if (static_cast<int>(s.size()) > w)
    rec.stars(w);
  else
    rec.right(s, w);
}

// Digits of |x| * 10^p rounded to an integer, half to even on the exact binary value, without
// leading zeros (empty for zero). The digits live in `pr`.
std::string_view scaledDigits(Printed &pr, double ax, int p) {
  int n = 0;
  char *s = nullptr;
  if (p >= 0) {
    // "iii.fff" (or "iii" when p == 0) with the point dropped.
    pr.fixed(ax, p);
    s = pr.data();
    n = pr.size();
    if (char *dot = static_cast<char *>(std::memchr(s, '.', static_cast<std::size_t>(n)))) {
      std::memmove(dot, dot + 1, static_cast<std::size_t>(s + n - dot - 1));
      --n;
    }
  } else {
    // Rounding to tens, hundreds, ...: the exact integer part, rounded by hand; the fraction
    // only tells a value above a half from an exact half.
    double ip = std::floor(ax);
    pr.fixed(ip, 0);
    s = pr.data();
    int len = pr.size();
    int keep = len + p; // digits kept
    if (keep < 0) {
      n = 0;
    } else {
      bool restZero = ax == ip;
      for (int i = keep + 1; i < len; ++i)
        if (s[i] != '0') restZero = false;
      char first = s[keep];
      bool up = first > '5' || (first == '5' && !restZero) ||
                (first == '5' && keep > 0 && (s[keep - 1] - '0') % 2 == 1);
      n = keep;
      if (up) {
        int i = n - 1;
        while (i >= 0 && s[i] == '9') s[i--] = '0';
        if (i >= 0) {
          ++s[i];
        } else {
          std::memmove(s + 1, s, static_cast<std::size_t>(n));
          s[0] = '1';
          ++n;
        }
      }
    }
  }
  int lead = 0;
  while (lead < n && s[lead] == '0') ++lead;
  return std::string_view(s + lead, static_cast<std::size_t>(n - lead));
}

// The pieces of Fw.d with scale factor k: the value times 10^k with d digits after the point.
Parts fixedParts(Printed &pr, double x, int d, int k) {
  std::string_view digits = scaledDigits(pr, std::fabs(x), d + k);
  Parts parts;
  parts.negative = std::signbit(x);
  std::size_t dd = static_cast<std::size_t>(d);
  if (digits.size() > dd) {
    parts.head = digits.substr(0, digits.size() - dd);
    parts.frac = digits.substr(digits.size() - dd);
  } else {
    parts.fracZeros = d - static_cast<int>(digits.size());
    parts.frac = digits;
    // No digit before the point: the zero is optional, except when there are no digits after
    // it either ("0.", never ".").
    if (d == 0)
      parts.head = "0";
    else
      parts.optionalZero = true;
  }
  return parts;
}

// Fw.d with scale factor k: the value times 10^k with d digits after the point.
void putFixed(Record &rec, double x, int w, int d, int k) {
  if (!std::isfinite(x)) {
    putNonFinite(rec, x, w);
    return;
  }
  Printed pr;
  fixedParts(pr, x, d, k).put(rec, w);
}

// Ew.dEe / Dw.dEe with scale factor k (-d < k < d + 2).
void putExp(Record &rec, double x, int w, int d, int e, int k, char letter) {
  if (!std::isfinite(x)) {
    putNonFinite(rec, x, w);
    return;
  }
  if (k <= -d || k >= d + 2) {
    assert(!"scale factor out of range for E or D editing");
    rec.stars(w);
    return;
  }
  int sig = k <= 0 ? d + k : d + 1; // significant digits
  double ax = std::fabs(x);
  Parts parts;
  parts.negative = std::signbit(x);
  int exp10 = 0;
  Printed pr;
  if (ax == 0) {
    if (k <= 0) {
      parts.optionalZero = true;
      parts.fracZeros = d;
    } else {
      parts.headZeros = k;
      parts.fracZeros = d - k + 1;
    }
  } else {
    // "d.ddde+xx": the digits without the point, then the exponent.
    pr.exponent(ax, sig - 1);
    char *s = pr.data();
    char *ep = static_cast<char *>(std::memchr(s, 'e', static_cast<std::size_t>(pr.size())));
    exp10 = std::atoi(ep + 1) + 1 - k;
    if (sig > 1) std::memmove(s + 1, s + 2, static_cast<std::size_t>(sig - 1));
    std::string_view digits(s, static_cast<std::size_t>(sig));
    if (k <= 0) {
      parts.optionalZero = true;
      parts.fracZeros = -k;
      parts.frac = digits;
    } else {
      parts.head = digits.substr(0, static_cast<std::size_t>(k));
      parts.frac = digits.substr(static_cast<std::size_t>(k));
    }
  }
  int ae = exp10 < 0 ? -exp10 : exp10;
  int ndig = e;
  bool withLetter = true;
  if (e == 0) {
    ndig = ae <= 99 ? 2 : 3;
    withLetter = ae <= 99;
  }
  int limit = 1;
  for (int i = 0; i < ndig && limit <= ae; ++i) limit *= 10;
  if (ndig > 12 || ae >= limit) { // exponent does not fit its digits
    rec.stars(w);
    return;
  }
  char *p = parts.expo;
  if (withLetter) *p++ = letter;
  *p++ = exp10 < 0 ? '-' : '+';
  for (int i = ndig - 1; i >= 0; --i, ae /= 10) p[i] = static_cast<char>('0' + ae % 10);
  parts.expoLen = static_cast<int>(p - parts.expo) + ndig;
  parts.put(rec, w);
}

// Digits after the point of the F form of Gw.d for magnitude m, or -1 for the E form. The value
// goes to the F form when 0.1 <= m < 10^d once rounded to d significant digits; the bounds are
// worked out in the item's precision, as gfortran does.
template <class T> int gDecimals(T m, int d) {
  if (m == 0) return d - 1;
  if (d == 0) return -1;
  T expd = 1;
  for (int i = 0; i < d; ++i) expd *= 10;
  T rsc = T(1) - T(0.5) / expd;
  volatile T low = static_cast<T>(0.1 * static_cast<double>(rsc));
  if (m < low || T(0.5) >= expd - m) return -1;
  T pow10 = 1;
  for (int j = 1; j <= d; ++j, pow10 *= 10) {
    volatile T bound = pow10 * rsc;
    if (m < bound) return d + 1 - j;
  }
  return 0;
}

void putGeneral(Record &rec, double x, bool single, int w, int d, int e, int k) {
  if (!std::isfinite(x)) {
    putNonFinite(rec, x, w);
    return;
  }
  double ax = std::fabs(x);
  int dec = single ? gDecimals<float>(static_cast<float>(ax), d) : gDecimals<double>(ax, d);
  if (dec < 0) {
    putExp(rec, x, w, d, e, k, 'E');
    return;
  }
  // F form in w - n columns followed by n blanks; the scale factor does not apply. When the F
  // form does not fit, the whole field is asterisks.
  int n = std::min(e > 0 ? e + 2 : 4, w - 1);
  Printed pr;
  Parts parts = fixedParts(pr, x, dec, 0);
  if (!parts.fits(w - n)) {
    rec.stars(w);
    return;
  }
  parts.put(rec, w - n);
  std::memset(rec.take(static_cast<std::size_t>(n)), ' ', static_cast<std::size_t>(n));
}

// Iw.m; I0 is as narrow as the number, and so is one that Iw cannot hold when `widen`.
void putInt(Record &rec, std::int64_t v, int w, int m, bool widen) {
  char buf[24];
  std::uint64_t mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  int n = 0;
  char *end = buf + sizeof buf;
  if (!(mag == 0 && m == 0)) {
    do {
      *--end = static_cast<char>('0' + mag % 10);
      mag /= 10;
      ++n;
    } while (mag != 0);
  }
  int zeros = std::max(0, m - n);
  int len = (v < 0 ? 1 : 0) + zeros + n;
  if (w == 0 || (widen && len > w)) w = len;
  if (len > w) {
    rec.stars(w);
    return;
  }
  char *p = rec.take(static_cast<std::size_t>(w));
  p = std::fill_n(p, w - len, ' ');
  if (v < 0) *p++ = '-';
  p = std::fill_n(p, zeros, '0');
  std::memcpy(p, end, static_cast<std::size_t>(n));
}

// Aw: a shorter text is right-justified, a longer one keeps its leftmost w characters.
void putText(Record &rec, std::string_view s, int w) {
  if (w == 0)
    rec.put(s);
  else if (static_cast<int>(s.size()) >= w)
    rec.put(s.substr(0, static_cast<std::size_t>(w)));
  else
    rec.right(s, w);
}

// ---------------------------------------------------------------------------------------------
// Output items, taken in order across the runs.

struct Item {
  enum Kind : std::uint8_t { Int, Real, Text };
  Kind kind = Int;
  bool single = false; // a real that is a float
  std::int64_t i = 0;
  double x = 0;
  std::string_view s;
};

class Items {
public:
  explicit Items(std::span<const FmtArg> args) : args_(args) { skipEmpty(); }
  bool more() const { return run_ < args_.size(); }
  Item next() {
    const FmtArg &a = args_[run_];
    Item it;
    switch (a.kind) {
    case FmtArg::Int32:
      it.i = a.ptr ? static_cast<const std::int32_t *>(a.ptr)[idx_] : a.ival;
      break;
    case FmtArg::Int64:
      it.i = a.ptr ? static_cast<const std::int64_t *>(a.ptr)[idx_] : a.ival;
      break;
    case FmtArg::Float:
      it.kind = Item::Real;
      it.single = true;
      it.x = a.ptr ? static_cast<double>(static_cast<const float *>(a.ptr)[idx_]) : a.dval;
      break;
    case FmtArg::Double:
      it.kind = Item::Real;
      it.x = a.ptr ? static_cast<const double *>(a.ptr)[idx_] : a.dval;
      break;
    case FmtArg::Text:
      it.kind = Item::Text;
      if (a.len > 0)
        it.s = std::string_view(static_cast<const char *>(a.ptr), static_cast<std::size_t>(a.len));
      break;
    }
    ++idx_;
    skipEmpty();
    return it;
  }

private:
  void skipEmpty() {
    while (run_ < args_.size() &&
           idx_ >= (args_[run_].kind == FmtArg::Text ? 1 : args_[run_].count)) {
      ++run_;
      idx_ = 0;
    }
  }
  std::span<const FmtArg> args_;
  std::size_t run_ = 0;
  std::int64_t idx_ = 0;
};

// One item under one data edit descriptor. A number under the wrong kind of descriptor is a
// programming error; a release build still writes something visible.
void edit(Record &rec, const Node &n, const Item &it, int scale, IntOverflow ints) {
  switch (n.kind) {
  case Node::I:
    assert(it.kind == Item::Int && "I editing needs an integer item");
    if (it.kind == Item::Int)
      putInt(rec, it.i, n.w, n.d, ints == IntOverflow::widen);
    else
      rec.stars(n.w);
    return;
  case Node::A:
    assert(it.kind == Item::Text && "A editing needs a text item");
    if (it.kind == Item::Text)
      putText(rec, it.s, n.w);
    else
      rec.stars(n.w);
    return;
  default:
    break;
  }
  assert(it.kind == Item::Real && "F, E, D and G editing need a real item");
  if (it.kind == Item::Text) {
    rec.stars(n.w);
    return;
  }
  double x = it.kind == Item::Int ? static_cast<double>(it.i) : it.x;
  switch (n.kind) {
  case Node::F:
    putFixed(rec, x, n.w, n.d, scale);
    break;
  case Node::E:
    putExp(rec, x, n.w, n.d, n.e, scale, 'E');
    break;
  case Node::D:
    putExp(rec, x, n.w, n.d, n.e, scale, 'D');
    break;
  default:
    putGeneral(rec, x, it.single, n.w, n.d, n.e, scale);
    break;
  }
}

// A field of w columns that the edit left as asterisks.
bool starred(const std::string &line, std::size_t at, int w) {
  if (w <= 0 || line.size() < at + static_cast<std::size_t>(w)) return false;
  for (std::size_t k = at; k < at + static_cast<std::size_t>(w); ++k)
    if (line[k] != '*') return false;
  return true;
}

// One item under one data edit descriptor of a layout that fits its numbers: where the edit
// leaves asterisks, a real is written again in exponent form in the same columns and an integer
// in full (see Overflow).
void editFitting(Record &rec, const std::string &line, const Node &n, const Item &it, int scale) {
  const std::size_t at = rec.pos();
  edit(rec, n, it, scale, IntOverflow::widen); // an integer wider than the field runs on past it
  if (n.kind == Node::A || n.kind == Node::I || it.kind == Item::Text || !starred(line, at, n.w))
    return;
  rec.moveTo(at);
  const double x = it.kind == Item::Int ? static_cast<double>(it.i) : it.x;
  if (!std::isfinite(x) || n.w < 7) {
    rec.moveTo(at + static_cast<std::size_t>(n.w));
    return;
  }
  // d.dddE+ee with a blank before it: as many digits as the field holds beside its sign.
  putExp(rec, x, n.w, std::max(0, n.w - 7 - (std::signbit(x) ? 1 : 0)), 0, 1, 'E');
}

void run(LineSink &out, const Format &fmt, std::span<const FmtArg> args) {
  const std::vector<Node> &nodes = fmt.nodes();
  Items items(args);
  std::string line;
  Record rec(line);
  int scale = 0; // kP stays in force for the rest of the statement, reversion included
  struct Frame {
    std::size_t open;
    int left;
  } stack[kMaxDepth];
  int depth = 0;
  std::size_t pc = 0;
  for (;;) {
    if (pc == nodes.size()) {
      if (!items.more()) break;
      if (!fmt.reversionHasData()) {
        assert(!"items left over but no data edit descriptor to take them");
        break;
      }
      rec.end(out);
      pc = static_cast<std::size_t>(fmt.reversionStart());
      depth = 0;
      continue;
    }
    const Node &n = nodes[pc];
    switch (n.kind) {
    case Node::Open:
      stack[depth++] = {pc, n.count};
      break;
    case Node::Close:
      if (--stack[depth - 1].left > 0) {
        pc = stack[depth - 1].open;
      } else {
        --depth;
      }
      break;
    case Node::Slash:
      for (int r = 0; r < n.count; ++r) rec.end(out);
      break;
    case Node::Colon:
      if (!items.more()) goto done;
      break;
    case Node::Text:
      rec.put(n.text);
      break;
    case Node::X:
    case Node::TR:
      rec.moveTo(rec.pos() + static_cast<std::size_t>(n.w));
      break;
    case Node::TL:
      rec.moveTo(rec.pos() - std::min(rec.pos(), static_cast<std::size_t>(n.w)));
      break;
    case Node::T:
      rec.moveTo(static_cast<std::size_t>(n.w - 1));
      break;
    case Node::Scale:
      scale = n.w;
      break;
    default: // data edit descriptors
      for (int r = 0; r < n.count; ++r) {
        if (!items.more()) goto done;
        if (fmt.overflow() == Overflow::fit)
          editFitting(rec, line, n, items.next(), scale);
        else
          edit(rec, n, items.next(), scale, fmt.intOverflow());
      }
      break;
    }
    ++pc;
  }
done:
  rec.end(out);
}

// Layouts given as text are parsed once per thread and kept.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

std::shared_ptr<const Format> cachedFormat(std::string_view text) {
  thread_local std::unordered_map<std::string, std::shared_ptr<const Format>, TextHash,
                                  std::equal_to<>>
      cache;
  auto it = cache.find(text);
  if (it != cache.end()) return it->second;
  if (cache.size() >= 4096) cache.clear(); // layouts built at run time: keep the table bounded
  auto fmt = std::make_shared<const Format>(text);
  cache.emplace(std::string(text), fmt);
  return fmt;
}

} // namespace

Format::Format(std::string_view text, IntOverflow ints) : ints_(ints) {
  Parser(text, nodes_).parse(reversion_, reversionHasData_);
}

Format::Format(std::string_view text, Overflow overflow)
    : ints_(overflow == Overflow::fit ? IntOverflow::widen : IntOverflow::stars),
      overflow_(overflow) {
  Parser(text, nodes_).parse(reversion_, reversionHasData_);
}

void fwriteArgs(LineSink &out, const Format &fmt, std::span<const FmtArg> args) {
  run(out, fmt, args);
}

void fwriteArgs(LineSink &out, std::string_view fmt, std::span<const FmtArg> args) {
  std::shared_ptr<const Format> f = cachedFormat(fmt);
  run(out, *f, args);
}

// List-directed output follows gfortran: every item is preceded by a blank except a text that
// directly follows a text; integers take 11 columns (more when needed; gfortran gives 8-byte
// integers 20, but here every integer is written like a default one); a double is written as
// G25.17E3 with 1P in its E form (17 significant digits), a float as G16.9E2 likewise; Infinity
// and NaN right-justified in those widths; texts as they stand. The record is never split.
void listArgs(LineSink &out, std::span<const FmtArg> args) {
  std::string line;
  Record rec(line);
  Items items(args);
  bool afterText = false;
  while (items.more()) {
    Item it = items.next();
    if (it.kind == Item::Text) {
      if (!afterText) rec.put(" ");
      rec.put(it.s);
      afterText = true;
      continue;
    }
    afterText = false;
    rec.put(" ");
    if (it.kind == Item::Int) {
      int len = it.i < 0 ? 2 : 1;
      for (std::int64_t v = it.i / 10; v != 0; v /= 10) ++len;
      putInt(rec, it.i, std::max(11, len), 1, false);
      continue;
    }
    const int w = it.single ? 16 : 25, d = it.single ? 9 : 17, e = it.single ? 2 : 3;
    if (!std::isfinite(it.x)) {
      putNonFinite(rec, it.x, w);
      continue;
    }
    double ax = std::fabs(it.x);
    int dec = it.single ? gDecimals<float>(static_cast<float>(ax), d) : gDecimals<double>(ax, d);
    if (dec < 0) {
      putExp(rec, it.x, w, d - 1, e, 1, 'E');
    } else {
      putFixed(rec, it.x, w - e - 2, dec, 0);
      std::memset(rec.take(static_cast<std::size_t>(e + 2)), ' ', static_cast<std::size_t>(e + 2));
    }
  }
  rec.end(out);
}

} // namespace tamos
