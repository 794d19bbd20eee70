// Helpers of the material-law tests: material rows, a material point with its committed state,
// one stress update through the dispatcher with sentinel-filled outputs, and the tangent.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "material/material.hpp"

namespace tamos::mattest {

// Marker values: a tangent that writes nothing leaves kUnset.
inline constexpr double kUnset = 777.0;
inline constexpr std::int32_t kUnsetCode = 4242;

// A material row of 23 fields, all 0 except those given as (field, value) pairs.
struct Row {
  std::array<double, 23> f{};
  Row(std::initializer_list<std::pair<int, double>> fields) {
    for (const auto &[k, v] : fields) f[static_cast<std::size_t>(k - 1)] = v;
  }
  double &operator()(int k) { return f[static_cast<std::size_t>(k - 1)]; }
  double operator()(int k) const { return f[static_cast<std::size_t>(k - 1)]; }
  Span<const double> span() const { return Span<const double>(f.data(), 23); }
};

// Committed state of one material point and component.
struct Point {
  double sig = 0.0, eps = 0.0;
  std::int32_t stat = 0;
  std::array<double, 4> hist{};
};

// Trial state returned by one stress update.
struct Trial {
  double sig = kUnset;
  std::array<double, 4> hist{kUnset, kUnset, kUnset, kUnset};
  std::int32_t cstat = kUnsetCode;
  std::int32_t ierr = 0;
  double deps = 0.0;
};

// The committed state of point p as the laws take it.
inline MatState state(const Point &p) {
  MatState m;
  m.sig = p.sig;
  m.eps = p.eps;
  m.code = p.stat;
  for (std::size_t k = 0; k < 4; ++k) m.hist[k] = p.hist[k];
  return m;
}

// A trial state as the tangents take it.
inline MatState state(const Trial &t) {
  MatState m;
  m.sig = t.sig;
  m.code = t.cstat;
  for (std::size_t k = 0; k < 4; ++k) m.hist[k] = t.hist[k];
  return m;
}

// The trial state m a law returned for the increment deps.
inline Trial trialOf(const MatState &m, double deps) {
  Trial t;
  t.deps = deps;
  t.sig = m.sig;
  t.cstat = m.code;
  for (std::size_t k = 0; k < 4; ++k) t.hist[k] = m.hist[k];
  return t;
}

inline Trial update(std::int32_t mtype, const Row &row, const Point &p, double deps,
                    std::int32_t ierr = 0) {
  Trial t = trialOf(matstr(row.span(), mtype, state(p), deps, ierr), deps);
  t.ierr = ierr;
  return t;
}

// Tangent of a trial state of point p.
inline double tangent(std::int32_t mtype, const Row &row, const Point &p, const Trial &t) {
  double et = kUnset;
  mattan(et, row.span(), mtype, state(t), state(p));
  return et;
}

// Commits a trial state (the words a law does not write came back as committed).
inline void commit(Point &p, const Trial &t) {
  p.sig = t.sig;
  p.eps += t.deps;
  p.stat = t.cstat;
  p.hist = t.hist;
}

inline Point at(double sig, std::initializer_list<double> hist = {}, std::int32_t stat = 0,
                double eps = 0.0) {
  Point p;
  p.sig = sig;
  p.eps = eps;
  p.stat = stat;
  std::size_t k = 0;
  for (double h : hist) p.hist[k++] = h;
  return p;
}

// The committed point p with the history words `words` (0-based) set to kUnset: a law that does
// not use them must hand them back as they are.
inline Point unused(Point p, std::initializer_list<std::size_t> words) {
  for (std::size_t k : words) p.hist[k] = kUnset;
  return p;
}

// Central difference of the trial stress with respect to the increment at deps.
inline double slopeOf(std::int32_t mtype, const Row &row, const Point &p, double deps,
                      double step) {
  const Trial a = update(mtype, row, p, deps + step);
  const Trial b = update(mtype, row, p, deps - step);
  return (a.sig - b.sig) / (2.0 * step);
}

} // namespace tamos::mattest
