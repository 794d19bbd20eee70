// Helpers of the shell layer-law tests: materials, a layer point with identity frames, the laws
// called on it, closed-form elastic constants, and condensation of a layer tangent to zero
// thickness-normal stress.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "common/units.hpp"
#include "shell/material/layerlaw.hpp"

namespace tamos::test {

// Elastic data of the tests: E, nu and what follows from them.
struct Iso {
  double e = 200000.0, nu = 0.3;
  double g() const { return e / (2.0 * (1.0 + nu)); }
  double lam() const { return e * nu / ((1.0 + nu) * (1.0 - 2.0 * nu)); }
  double k() const { return e / (3.0 * (1.0 - 2.0 * nu)); }
  // Strains (exx, eyy, ezz) of a stress state (sxx, syy, szz).
  std::array<double, 3> strain(double sxx, double syy, double szz) const {
    return {(sxx - nu * (syy + szz)) / e, (syy - nu * (sxx + szz)) / e,
            (szz - nu * (sxx + syy)) / e};
  }
};

inline LayerMaterial elasticMat(const Iso &c = {}) {
  LayerMaterial m;
  m(1) = c.e;
  m(2) = c.g();
  return m;
}

// Von Mises layer: yield stress, Et, isotropic share.
inline LayerMaterial vonMisesMat(double sy0, double et, double beta, const Iso &c = {}) {
  LayerMaterial m = elasticMat(c);
  m(5) = beta;
  m(11) = sy0;
  m(12) = et;
  return m;
}

// Linear hardening modulus of a von Mises layer, E Et / (E - Et).
inline double hardening(double et, const Iso &c = {}) {
  return c.e * et / (c.e - et);
}

// Drucker-Prager layer: k, alpha and (type 13) a.
inline LayerMaterial druckerMat(double k, double alpha, double a = 0.0, const Iso &c = {}) {
  LayerMaterial m = elasticMat(c);
  m(11) = k;
  m(12) = alpha;
  m(13) = a;
  return m;
}

// A layer point whose frames and half-step rotations are the identity, everything else zero.
inline std::unique_ptr<LayerPointArrays> newPoint() {
  auto p = std::make_unique<LayerPointArrays>();
  for (int s = 1; s <= kSlots; ++s)
    for (int i = 1; i <= 3; ++i) {
      p->rhalf(i, i, s) = 1.0;
      p->qframe(i, i, s) = 1.0;
    }
  return p;
}

// Sets the in-plane and transverse strain increments of slot s (engineering shears).
inline void setStrain(LayerPointArrays &p, int s, double exx, double eyy, double gxy = 0.0,
                      double gyz = 0.0, double gzx = 0.0) {
  p.depl(1, s) = exx;
  p.depl(2, s) = eyy;
  p.depl(4, s) = gxy;
  p.depl(5, s) = gyz;
  p.depl(6, s) = gzx;
}

inline void setStress(LayerPointArrays &p, int s, std::array<double, 6> v) {
  for (int i = 1; i <= 6; ++i) p.sigl(i, s) = v[static_cast<size_t>(i - 1)];
}

inline void callSelast(LayerPointArrays &p, int lo, int hi, double kappa = 5.0 / 6.0) {
  selast(p.matrow, kappa, lo, hi, p.dmat, p.sgeo, p.sigl, p.depl);
}
inline void callS3(LayerPointArrays &p, int lo, int hi, int iphase = 2, double kappa = 5.0 / 6.0) {
  s3mns(p.matrow, kappa, lo, hi, iphase, p.plfl, p.dlam, p.elsh, p.dela, p.sgeo, p.sigl, p.hisl,
        p.alzz, p.depl, p.rhalf, p.qframe, p.wk9);
}
inline void callS30(LayerPointArrays &p, int lo, int hi, int iphase = 2, double kappa = 5.0 / 6.0) {
  s3mns0(p.matrow, kappa, lo, hi, iphase, p.plfl, p.dlam, p.elsh, p.dela, p.sgeo, p.sigl, p.hisl,
         p.depl, p.rhalf, p.qframe, p.wk9);
}
inline void callD3(LayerPointArrays &p, int lo, int hi, int itflag = 1) {
  d3mns(p.matrow, lo, hi, itflag, p.dmat, p.dela, p.sigl, p.hisl, p.alzz, p.qframe, p.plfl, p.dlam,
        p.elsh, p.wk9);
}
inline void callS12(LayerPointArrays &p, int lo, int hi, double kappa = 5.0 / 6.0) {
  s12mns(p.matrow, kappa, lo, hi, p.plfl, p.dlam, p.dela, p.sgeo, p.sigl, p.hisl(3), p.depl);
}
inline void callS13(LayerPointArrays &p, int lo, int hi, double kappa = 5.0 / 6.0) {
  s13mns(p.matrow, kappa, lo, hi, p.plfl, p.dlam, p.dela, p.sgeo, p.sigl, p.hisl(3), p.depl);
}
inline void callD12(LayerPointArrays &p, int lo, int hi, int itflag = 1) {
  d12mns(p.matrow, lo, hi, itflag, p.dmat, p.dela, p.sigl, p.plfl, p.dlam);
}
inline void callD13(LayerPointArrays &p, int lo, int hi, int itflag = 1) {
  d13mns(p.matrow, lo, hi, itflag, p.dmat, p.dela, p.sigl, p.plfl, p.dlam);
}

// The layer tangent of slot s condensed to zero thickness-normal stress: the 5 x 5 map from
// (exx, eyy, gxy, gyz, gzx) to (sxx, syy, sxy, syz, szx), row-major.
inline std::array<std::array<double, 5>, 5> condensed(const LayerPointArrays &p, int s) {
  const int idx[5] = {1, 2, 4, 5, 6};
  std::array<std::array<double, 5>, 5> r{};
  for (int a = 0; a < 5; ++a)
    for (int b = 0; b < 5; ++b) {
      const int i = idx[a], j = idx[b];
      r[static_cast<size_t>(a)][static_cast<size_t>(b)] =
          p.dmat(i, j, s) - p.dmat(i, 3, s) * p.dmat(3, j, s) / p.dmat(3, 3, s);
    }
  return r;
}

// Rotation by angle t about the unit axis (ux, uy, uz), entry (i, j) at r[i-1][j-1].
inline std::array<std::array<double, 3>, 3> rotation(double t, double ux, double uy, double uz) {
  const double c = std::cos(t), s = std::sin(t), v = 1.0 - c;
  return {{{c + ux * ux * v, ux * uy * v - uz * s, ux * uz * v + uy * s},
           {uy * ux * v + uz * s, c + uy * uy * v, uy * uz * v - ux * s},
           {uz * ux * v - uy * s, uz * uy * v + ux * s, c + uz * uz * v}}};
}

inline void setFrame(Mat3Slots &m, int s, const std::array<std::array<double, 3>, 3> &r) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      m(i, j, s) = r[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)];
}

// Captures the screen and the listing for one test.
struct Units {
  Units() {
    listing().capture();
    screen().capture();
  }
  ~Units() {
    listing().close();
    screen().close();
  }
  std::string lst() const { return listing().captured(); }
  std::string scr() const { return screen().captured(); }
};

} // namespace tamos::test
