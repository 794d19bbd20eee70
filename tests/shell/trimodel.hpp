// Small hand-filled shell models for the tests of the shell loops and the three-node shell: the
// tables as the model set-up leaves them (internal node numbers, property and material indices),
// the equations numbered by src/setup, the corner normals and thicknesses as the analysis sets
// them, and zero layer state.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "common/control.hpp"
#include "common/layout.hpp"
#include "common/units.hpp"
#include "element/beammodel.hpp"
#include "element/element.hpp"
#include "element/vecaxes.hpp"
#include "setup/eqnum.hpp"
#include "shell/shell.hpp"

namespace tamos::test {

class ShellModel {
public:
  using Ints = std::vector<std::int32_t>;
  using Reals = std::vector<double>;

  std::int32_t neqns = 0;
  std::int64_t nwktl = 0;
  std::int32_t maxPoints = 2; // the largest thickness-point count: the state rows hold 24 each

  std::int32_t node(double x, double y, double z) {
    coord.insert(coord.end(), {x, y, z});
    idnp.push_back(100 + numnp() + 1);
    msnd.push_back(0);
    return numnp();
  }
  // A material of the given type with E and Poisson's ratio; von Mises (type 11) data through
  // row() afterwards.
  std::int32_t material(double e, double nu, std::int32_t type = -1) {
    Reals r(23, 0.0);
    r[0] = e;
    r[1] = e / (2.0 * (1.0 + nu));
    rmtab.insert(rmtab.end(), r.begin(), r.end());
    mtype.push_back(type);
    return static_cast<std::int32_t>(mtype.size());
  }
  double &row(std::int32_t mat, int field) { return rmtab[23 * (mat - 1) + field - 1]; }
  // A shell section: type 21 (triangle) or 20, material, shear factor, word 2 (the triangle's
  // rule row) and the corner thicknesses.
  std::int32_t section(std::int32_t mat, double t, std::int32_t rule = 2, std::int32_t type = 21,
                       double kappa = 5.0 / 6.0) {
    Ints ip(8, 0);
    ip[0] = mat;
    ip[1] = rule;
    ip[4] = type;
    iptab.insert(iptab.end(), ip.begin(), ip.end());
    Reals rp(24, 0.0);
    rp[0] = kappa;
    for (int k = 8; k < 12; ++k) rp[k] = t;
    rptab.insert(rptab.end(), rp.begin(), rp.end());
    maxPoints = std::max(maxPoints, rule);
    return static_cast<std::int32_t>(iptab.size() / 8);
  }
  std::int32_t tri(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t prop) {
    return shell(a, b, c, c, prop);
  }
  std::int32_t shell(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                     std::int32_t prop) {
    lnods4.insert(lnods4.end(), {a, b, c, d});
    lpros4.insert(lpros4.end(), {prop, 0});
    idsh.push_back(7000 + numels() + 1);
    return numels();
  }
  void support(std::int32_t n, std::int32_t code) { ispc.insert(ispc.end(), {n, code}); }
  // Node `slave` tied by MPC record `rec` (36 values, column by column) to `master` on the dofs
  // of `digits` (e.g. 3 for dof 3 alone).
  void mpc(std::int32_t master, std::int32_t slave, std::int32_t digits,
           const std::array<double, 36> &rec) {
    mpcnd.insert(mpcnd.end(), {master, slave, digits});
    mpctb.insert(mpctb.end(), rec.begin(), rec.end());
    msnd[slave - 1] = -static_cast<std::int32_t>(mpcnd.size() / 3);
  }

  std::int32_t numnp() const { return static_cast<std::int32_t>(idnp.size()); }
  std::int32_t numels() const { return static_cast<std::int32_t>(idsh.size()); }

  // Numbers the equations, lays out the skyline, sets the corner normals and thicknesses, sizes
  // the state arrays and fills the control parameters and the views.
  void finish() {
    const std::int32_t np = numnp(), ns = numels();
    coord0 = coord;
    idof.assign(6 * np, 0);
    const std::array<std::int32_t, 6> isets{};
    const Ints none;
    const auto nummpc = static_cast<std::int32_t>(mpcnd.size() / 3);
    setdof(idof, np, static_cast<std::int32_t>(ispc.size() / 2), nummpc, 0, isets, ispc, mpcnd,
           none, msnd);
    ifpre(neqns, idof, np, idnp, Trace{});
    mht.assign(6 * np, 0);
    Ints noLeqns;
    leqnset(mht, noLeqns, noLeqns, neqns, 0, 0, ns, idof, none, none, lnods4, idsh, Trace{});
    maxa.assign(6 * np + 1, 0);
    diagadr(maxa, mht, neqns, nwktl);
    stiff.assign(nwktl + 1, 0.0);
    lshsta = 24 * maxPoints;
    sgsh.assign(static_cast<size_t>(lshsta) * ns, 0.0);
    hssh = essh = sgsh;
    shdrl.assign(4 * static_cast<size_t>(ns), 0.0);
    shax.assign(12 * ns, 0.0);
    shthk.assign(4 * ns, 0.0);
    disp.assign(6 * np, 0.0);
    ddisp.assign(6 * np, 0.0);
    fint.assign(6 * np, 0.0);
    jsinf.assign(ns, 0);

    cp = ControlParameters{};
    cp.numnp = np;
    cp.numel = 0;
    cp.numqb = 0;
    cp.numels = ns;
    cp.nummpc = nummpc;
    cp.nptab = static_cast<std::int32_t>(iptab.size() / 8);
    cp.nmtab = static_cast<std::int32_t>(mtype.size());
    cp.lpint = 8;
    cp.lpreal = 24;
    cp.lmreal = 23;
    cp.lshsta = lshsta;
    views();
    std::int32_t flag = 0;
    shaxes(m.coord0, m.rptab, m.lpros4, m.lnods4, m.shax, m.shthk, ns, 24, flag);
    if (nummpc > 0) {
      // The records' columns that lead to their masters' numbers raise the skyline (the views
      // must stand for that).
      mpcHeights(an.mht, m, Span<const std::int32_t>(), Span<const std::int32_t>(), an.idof, neqns);
      diagadr(maxa, mht, neqns, nwktl);
      stiff.assign(nwktl + 1, 0.0);
      views();
    }
    jsinfset(m.jsinf, m, Span<const std::int32_t>(), Span<const std::int32_t>(), an.idof, Trace{});
    listing().clearCaptured(); // the numbering's own lines
  }

  // Re-points the views at the vectors (after a copy of the model).
  void views() {
    m = Model{};
    m.cp = &cp;
    m.msnd = Span<std::int32_t>(msnd);
    m.lnods4 = Span<std::int32_t>(lnods4);
    m.lpros4 = Span<std::int32_t>(lpros4);
    m.lproAll = Span<std::int32_t>(lpros4);
    m.jsinf = Span<std::int32_t>(jsinf);
    m.iptab = Span<std::int32_t>(iptab);
    m.mtype = Span<std::int32_t>(mtype);
    m.idsh = Span<std::int32_t>(idsh);
    m.idAll = Span<std::int32_t>(idsh);
    m.idnp = Span<std::int32_t>(idnp);
    m.mpcnd = Span<std::int32_t>(mpcnd);
    m.coord = Span<double>(coord);
    m.coord0 = Span<double>(coord0);
    m.rptab = Span<double>(rptab);
    m.rmtab = Span<double>(rmtab);
    m.mpctb = Span<double>(mpctb);
    m.shax = Span<double>(shax);
    m.shthk = Span<double>(shthk);
    an = Analysis{};
    an.idof = Span<std::int32_t>(idof);
    an.mht = Span<std::int32_t>(mht);
    an.maxa = Span<std::int32_t>(maxa);
    an.sgsh = Span<double>(sgsh);
    an.hssh = Span<double>(hssh);
    an.essh = Span<double>(essh);
    an.shdrl = Span<double>(shdrl);
    an.disp = Span<double>(disp);
    an.ddisp = Span<double>(ddisp);
    an.fint = Span<double>(fint);
    an.stiff = Span<double>(stiff);
  }

  // Equation number of dof d (1..6) of node n.
  std::int32_t eq(std::int32_t n, std::int32_t d) const { return idof[6 * (n - 1) + d - 1]; }
  // stiff(row b, column a); 0 outside the skyline or for a number that is no free equation.
  double k(std::int32_t b, std::int32_t a) const {
    if (a < 1 || b < 1 || a > neqns || b > neqns) return 0.0;
    if (b > a) std::swap(a, b);
    const std::int32_t height = maxa[a] - maxa[a - 1] - 1;
    if (a - b > height) return 0.0;
    return stiff[maxa[a - 1] + a - b - 1];
  }
  // Stiffness and internal forces of the whole model in the given pass, traced at tr; fault
  // holds the first element fault of the last pass (0 without one).
  void stiffness(std::int32_t iter = 1, std::int32_t kanal = 0, bool predicted = false) {
    std::fill(stiff.begin(), stiff.end(), 0.0);
    ElementFault f;
    stifsh(m, an, shellRules(), neqns,
           Pass{.iteration = iter, .kanal = kanal, .trace = tr, .predicted = predicted}, f);
    fault = f.code();
  }
  void forces(std::int32_t commit = 0, std::int32_t kanal = 0, std::int32_t pass = 1) {
    std::fill(fint.begin(), fint.end(), 0.0);
    ElementFault f;
    iforsh(m, an, shellRules(), neqns,
           Pass{.kanal = kanal,
                .commit = commit > 0,
                .mode = pass != 0 ? MaterialMode::laws : MaterialMode::elastic,
                .trace = tr},
           f);
    fault = f.code();
  }
  // Layer state value of shell s, thickness point k, in-plane point g, component c.
  double &sg(std::vector<double> &v, int s, int k, int g, int c) {
    return v[static_cast<size_t>((s - 1) * lshsta + 24 * (k - 1) + 6 * (g - 1) + c - 1)];
  }

  ControlParameters cp;
  Trace tr;
  std::int32_t fault = 0;
  Model m;
  Analysis an;

  Ints msnd, lnods4, lpros4, jsinf, iptab, mtype, idsh, idnp, ispc, mpcnd;
  Reals coord, coord0, rptab, rmtab, mpctb, shax, shthk;
  Ints idof, mht, maxa;
  Reals sgsh, hssh, essh, shdrl, disp, ddisp, fint, stiff;
  std::int32_t lshsta = 48;
};

// Removes the rotation about each node's normal (or director) n_a from both sides of a dense
// n x n matrix: P K P with P = I - sum e e^T, e the unit rotation about n_a at node a. The element
// has no force in that direction; its matrix carries the fictitious drilling term there.
inline std::vector<double> project(const std::vector<double> &k, int n,
                                   const std::vector<std::array<double, 3>> &normal) {
  std::vector<double> p(static_cast<size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) p[static_cast<size_t>(i + n * i)] = 1.0;
  for (size_t a = 0; a < normal.size(); ++a)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        p[static_cast<size_t>((6 * a + 3 + i) + n * (6 * a + 3 + j))] -=
            normal[a][static_cast<size_t>(i)] * normal[a][static_cast<size_t>(j)];
  auto mul = [n](const std::vector<double> &x, const std::vector<double> &y) {
    std::vector<double> z(static_cast<size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int q = 0; q < n; ++q)
          z[static_cast<size_t>(i + n * j)] +=
              x[static_cast<size_t>(i + n * q)] * y[static_cast<size_t>(q + n * j)];
    return z;
  };
  return mul(p, mul(k, p));
}

// Eigenvalues of a symmetric n x n matrix (column by column), ascending, by cyclic Jacobi.
inline std::vector<double> eigenvalues(std::vector<double> a, int n) {
  auto at = [&](int i, int j) -> double & { return a[static_cast<size_t>(i + n * j)]; };
  for (int sweep = 0; sweep < 60; ++sweep) {
    double off = 0, all = 0;
    for (int p = 0; p < n; ++p)
      for (int q = 0; q < n; ++q) (p == q ? all : off) += at(p, q) * at(p, q);
    if (off <= 1e-32 * all) break;
    for (int p = 0; p < n; ++p)
      for (int q = p + 1; q < n; ++q) {
        if (at(p, q) == 0.0) continue;
        const double th = (at(q, q) - at(p, p)) / (2 * at(p, q));
        const double t = (th >= 0 ? 1.0 : -1.0) / (std::abs(th) + std::sqrt(th * th + 1));
        const double c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (int k = 0; k < n; ++k) {
          const double kp = at(k, p), kq = at(k, q);
          at(k, p) = c * kp - s * kq;
          at(k, q) = s * kp + c * kq;
        }
        for (int k = 0; k < n; ++k) {
          const double pk = at(p, k), qk = at(q, k);
          at(p, k) = c * pk - s * qk;
          at(q, k) = s * pk + c * qk;
        }
      }
  }
  std::vector<double> e(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) e[static_cast<size_t>(i)] = at(i, i);
  std::sort(e.begin(), e.end());
  return e;
}

} // namespace tamos::test
