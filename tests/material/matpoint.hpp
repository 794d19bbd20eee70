// Small fixtures for the uniaxial law tests: a material row addressed by field number and the
// state of one material point, committed step by step as the element routines do.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "common/span.hpp"
#include "material/material.hpp"

namespace tamos::matpoint {

constexpr std::int32_t kRowLen = 23;
// Written into trial outputs before a call, to see which ones the law leaves alone.
constexpr double kUnset = -7.0e77;
constexpr std::int32_t kUnsetState = -999;

struct Row {
  std::array<double, kRowLen> f{};
  Row() = default;
  // Fields given as (field number, value) pairs.
  Row(std::initializer_list<std::pair<int, double>> fields) {
    for (const auto &[k, v] : fields) f[static_cast<size_t>(k - 1)] = v;
  }
  double &operator()(int k) { return f[static_cast<size_t>(k - 1)]; }
  double operator()(int k) const { return f[static_cast<size_t>(k - 1)]; }
  Span<const double> span() const { return Span<const double>(f.data(), kRowLen); }
};

using Hist = std::array<double, 4>;

inline Hist unsetHist() {
  return {kUnset, kUnset, kUnset, kUnset};
}

// Committed state of one material point and component.
struct Point {
  double sig = 0.0, eps = 0.0;
  std::int32_t state = 0;
  Hist h{0.0, 0.0, 0.0, 0.0};
};

// The outputs of one stress update, initialised to the markers.
struct Trial {
  double sig = kUnset;
  std::int32_t state = kUnsetState;
  Hist h = unsetHist();
};

// The committed point p with the history words `words` (0-based) set to kUnset: a law that does
// not use them must hand them back as they are.
inline Point unused(Point p, std::initializer_list<size_t> words) {
  for (size_t k : words) p.h[k] = kUnset;
  return p;
}

// The committed state as the laws take it.
inline MatState state(const Point &p) {
  MatState m;
  m.sig = p.sig;
  m.eps = p.eps;
  m.code = p.state;
  for (int k = 1; k <= 4; ++k) m.h(k) = p.h[static_cast<size_t>(k - 1)];
  return m;
}

// The trial state a law returned.
inline Trial trialOf(const MatState &m) {
  Trial t;
  t.sig = m.sig;
  t.state = m.code;
  for (int k = 1; k <= 4; ++k) t.h[static_cast<size_t>(k - 1)] = m.h(k);
  return t;
}

// A trial state as the tangents take it.
inline MatState state(const Trial &t) {
  MatState m;
  m.sig = t.sig;
  m.code = t.state;
  for (int k = 1; k <= 4; ++k) m.h(k) = t.h[static_cast<size_t>(k - 1)];
  return m;
}

// A trial state of code `code` and history h, for the tangents.
inline MatState trialState(std::int32_t code, const Hist &h = {}) {
  MatState m;
  m.code = code;
  for (int k = 1; k <= 4; ++k) m.h(k) = h[static_cast<size_t>(k - 1)];
  return m;
}

inline Span<const double> in(const Hist &h) {
  return Span<const double>(h.data(), 4);
}
inline Span<double> out(Hist &h) {
  return Span<double>(h.data(), 4);
}

// Relative closeness for values of any size (absolute below 1).
inline bool near(double a, double b, double rel) {
  return std::abs(a - b) <= rel * std::max(1.0, std::abs(b));
}

} // namespace tamos::matpoint
