// General truss: a bar that carries an axial force and two shear forces across its chord, each
// component with a material of its own, and no moments.
//
// Strain increments from the local end increments du and the chord length L, with the relative
// displacements D = du(7) - du(1), Dv = du(8) - du(2), Dw = du(9) - du(3):
//   axial  D/L, plus (Dv^2 + Dw^2)/(2 L^2) under the kinematics flag;
//   shear  Dv/L and Dw/L.
// Forces N = A s, Vy = ky A ty, Vz = kz A tz (A property real 1, ky and kz reals 8 and 9).
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"
#include "material/material.hpp"
#include "material/matkinds.hpp"

namespace tamos {

namespace {

constexpr double kTiny = 1e-8;

// One component: its material (index below 1: none) and its committed state. The laws start
// the trial state from the committed one, so that what a law does not write (a code without a
// law, the history words a law does not use, the stress of a trilinear law that refuses its
// step) stays as committed.
struct Component {
  std::int32_t mat = 0;
  std::int32_t type = 0;
  Span<const double> row;
  MatState old;
};

Component component(const TrussData &d, const TrussState &st, int c) {
  Component q;
  q.mat = d.ip(c);
  const TrussState::Point &p = st.at(c);
  q.old.sig = p.stress;
  q.old.eps = p.strain;
  q.old.code = p.code;
  for (int w = 1; w <= TrussRow::kHistory; ++w) q.old.h(w) = p.history[w - 1];
  if (q.mat >= 1) {
    q.type = d.mtype(q.mat);
    q.row = materialRow(d.rmtab, d.lmreal, q.mat).row();
  }
  return q;
}

// Axial law: the uniaxial library; its error code is not used (the trilinear laws have written
// their message).
MatState axialTrial(const Component &q, double deps) {
  std::int32_t ierr = 0;
  return matstr(q.row, q.type, q.old, deps, ierr);
}

// Shear law of the material kind: the table law, Ramberg-Osgood (gt its tangent), the trilinear
// law with a moving elastic range, or linear with G.
MatState shearTrial(const Component &q, double dg, double &gt) {
  switch (materialKind(q.type).shear) {
  case ShearLaw::table:
    return shrtab(q.row, q.old, dg);
  case ShearLaw::rambergOsgood: {
    double h = 0;
    return ramosg(q.row, q.old, dg, gt, h);
  }
  case ShearLaw::movingRange:
    return trikin(q.row, q.old, dg);
  case ShearLaw::elastic:
    break;
  }
  MatState t = q.old;
  t.sig = q.old.sig + q.row(MatReal::ShearModulus) * dg;
  return t;
}

// The relative end displacements and strain increments of both routines.
struct Strains {
  double dx = 0, dy = 0, dz = 0;
  double de = 0, gy = 0, gz = 0;
  double ln = 0; // current chord length (kinematics flag not 0)
};

Strains strains(Span<const double> du, double len, std::int32_t kin) {
  Strains s;
  s.dx = du[6] - du[0];
  s.dy = du[7] - du[1];
  s.dz = du[8] - du[2];
  s.de = s.dx / len;
  if (kin != 0) {
    s.de += (s.dy * s.dy + s.dz * s.dz) / (2 * len * len);
    s.ln = std::sqrt((len + s.dx) * (len + s.dx) + s.dy * s.dy + s.dz * s.dz);
  }
  s.gy = s.dy / len;
  s.gz = s.dz / len;
  return s;
}

} // namespace

std::int32_t trumat(Mat<12, 12> &k, const TrussData &d, const TrussState &st, Span<const double> du,
                    double len, std::int32_t iter, std::int32_t kin, std::int32_t id,
                    ElementFault &fault, Trace tr) {
  if (tr.at(1)) lput(listing(), "*** into trumat");
  const Strains e = strains(du, len, kin);
  // A chord shortened to nothing has no direction for the large-displacement block.
  if (kin != 0 && e.ln <= kTiny) return degenerateElement(fault, id, 1);

  // Axial modulus and stress.
  double et = 0, s = 0;
  const Component ax = component(d, st, 1);
  if (ax.mat >= 1) {
    if (iter < 2) {
      et = ax.row(MatReal::Modulus);
      s = ax.old.sig;
    } else {
      const MatState t = axialTrial(ax, e.de);
      s = t.sig;
      mattan(et, ax.row, ax.type, t, ax.old);
      if (tr.at(1)) {
        static const Format trace("(a,1p,e12.4,a,i3,a,i3,a)");
        fput(listing(), trace, "yung=", et, " cstat=", t.code, " pstat=", ax.old.code,
             " for gtruss");
        lput(listing(), "current str=", s, " sigi,epsi=", ax.old.sig, ax.old.eps);
      }
    }
  }

  // Shear moduli; the trial stresses of the shear laws serve only their tangents.
  auto shearModulus = [&](int c, double dg) {
    const Component q = component(d, st, c);
    if (q.mat < 1) return 0.0;
    const ShearLaw law = materialKind(q.type).shear;
    if (iter < 2 || law == ShearLaw::elastic) return q.row(MatReal::ShearModulus);
    double g = 0;
    const MatState t = shearTrial(q, dg, g);
    if (law == ShearLaw::table) shrtabt(g, q.row, t);
    if (law == ShearLaw::movingRange) trikint(g, q.row, t);
    return g;
  };
  const double gy = shearModulus(2, e.gy);
  const double gz = shearModulus(3, e.gz);

  const double area = d.rp(PropReal::Area);
  const double ka = et * area / len;
  const double ky = gy * area * d.rp(PropReal::ShearY) / len;
  const double kz = gz * area * d.rp(PropReal::ShearZ) / len;

  if (kin == 0) {
    k(1, 1) = k(7, 7) = ka;
    k(1, 7) = k(7, 1) = -ka;
  } else {
    // Axial stiffness along the current chord e, and under kin 2 the initial-stress terms of
    // N = s A.
    const double v[3] = {len + e.dx, e.dy, e.dz};
    const double ln2 = e.ln * e.ln;
    const double p = et * area / (len * ln2);
    const double q = kin == 2 ? s * area / (ln2 * e.ln) : 0.0;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        const double kt =
            p * v[i - 1] * v[j - 1] + q * ((i == j ? ln2 : 0.0) - v[i - 1] * v[j - 1]);
        k(i, j) = k(6 + i, 6 + j) = kt;
        k(i, 6 + j) = k(6 + i, j) = -kt;
      }
  }
  k(2, 2) += ky;
  k(8, 8) += ky;
  k(2, 8) -= ky;
  k(8, 2) -= ky;
  k(3, 3) += kz;
  k(9, 9) += kz;
  k(3, 9) -= kz;
  k(9, 3) -= kz;
  return 0;
}

std::int32_t trufor(Span<double> f, const TrussData &d, const TrussState &st, TrussState &trial,
                    Span<const double> du, double len, std::int32_t large, std::int32_t id,
                    ElementFault &fault) {
  const Strains e = strains(du, len, large);
  // A chord shortened to nothing has no direction for the axial force.
  if (large != 0 && e.ln <= kTiny) return degenerateElement(fault, id, 1);

  MatState t[3];
  const Component ax = component(d, st, 1);
  if (ax.mat >= 1) {
    t[0] = axialTrial(ax, e.de);
  } else {
    t[0] = ax.old;
    t[0].sig = 0;
  }
  for (int c = 2; c <= 3; ++c) {
    const Component q = component(d, st, c);
    double gt = 0;
    if (q.mat >= 1) {
      t[c - 1] = shearTrial(q, c == 2 ? e.gy : e.gz, gt);
    } else {
      t[c - 1] = q.old;
      t[c - 1].sig = 0;
    }
  }

  const double area = d.rp(PropReal::Area);
  const double n = area * t[0].sig;
  const double vy = d.rp(PropReal::ShearY) * area * t[1].sig;
  const double vz = d.rp(PropReal::ShearZ) * area * t[2].sig;

  for (int i = 0; i < 12; ++i) f[i] = 0.0;
  if (large == 0) {
    f[0] = -n;
    f[1] = -vy;
    f[2] = -vz;
  } else {
    f[0] = -n * (len + e.dx) / e.ln;
    f[1] = -vy - n * e.dy / e.ln;
    f[2] = -vz - n * e.dz / e.ln;
  }
  for (int i = 0; i < 3; ++i) f[6 + i] = -f[i];

  const double inc[3] = {e.de, e.gy, e.gz};
  for (int c = 1; c <= 3; ++c) {
    TrussState::Point &p = trial.at(c);
    p.stress = t[c - 1].sig;
    p.strain = st.at(c).strain + inc[c - 1];
    p.code = t[c - 1].code;
    for (int w = 1; w <= TrussRow::kHistory; ++w) p.history[w - 1] = t[c - 1].h(w);
  }
  const double small[12] = {-n, -vy, -vz, 0, 0, 0, n, vy, vz, 0, 0, 0};
  for (int i = 0; i < 12; ++i) trial.forces[i] = small[i];
  return 0;
}

} // namespace tamos
