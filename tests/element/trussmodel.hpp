// Hand-filled models of general trusses and axial members for the element tests: the beam
// model fixture with truss rows and spring rows as the model set-up gives them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "beammodel.hpp"

namespace tamos::test {

class TrussModel {
public:
  BeamModel b;

  // A material of the given type with E and G; further fields through field().
  std::int32_t material(double e, double g, std::int32_t type = -1) {
    const std::int32_t m = b.material(e, g);
    b.mtype[m - 1] = type;
    return m;
  }
  double &field(std::int32_t mat, int k) { return b.rmtab[23 * (mat - 1) + k - 1]; }

  // A /gtru property: materials of the axial, y-shear and z-shear components, area, shear
  // factors; type 111 for the variant.
  std::int32_t gtru(std::int32_t m1, std::int32_t m2, std::int32_t m3, double area, double ky = 1,
                    double kz = 1, std::int32_t type = 11, std::array<double, 3> v = {0, 0, 1}) {
    const std::int32_t p = b.property(type, m1, Section{.ax = area, .aky = ky, .akz = kz}, v);
    b.iptab[8 * (p - 1) + 1] = m2;
    b.iptab[8 * (p - 1) + 2] = m3;
    return p;
  }
  // An /extr property: dof, E, E2, area, sy (real words 1, 2, 4, 5).
  std::int32_t extr(std::int32_t dof, double e, double e2, double area, double sy,
                    std::array<double, 3> v = {0, 0, 1}) {
    const std::int32_t p = b.property(50, dof, Section{}, v);
    double *r = &b.rptab[24 * (p - 1)];
    for (int k = 0; k < 9; ++k) r[k] = 0.0;
    r[0] = e;
    r[1] = e2;
    r[3] = area;
    r[4] = sy;
    return p;
  }

  // A two-node element; trusses get the next truss row, axial members the next spring row.
  std::int32_t element(std::int32_t i, std::int32_t j, std::int32_t p) {
    const std::int32_t e = b.element(i, j, p);
    const std::int32_t type = b.iptab[8 * (p - 1) + 4];
    std::int32_t row = 0;
    if (type == 11 || type == 111) row = ++numtru;
    if (type == 50) row = ++numns;
    if (row > 0) b.lpros[2 * (e - 1) + 1] = row;
    return e;
  }

  // Finishes the beam model and attaches the truss and spring rows.
  void finish() {
    b.finish();
    const std::size_t nt = std::max(numtru, 1), ns = std::max(numns, 1);
    itsta.assign(3 * nt, 0);
    hitru.assign(12 * nt, 0.0);
    eptru.assign(3 * nt, 0.0);
    sgtru.assign(3 * nt, 0.0);
    nshis.assign(5 * ns, 0.0);
    insta.assign(3 * ns, 0);
    for (std::vector<double> *v : {&nsst1, &nsst2, &nsst3}) v->assign(ns, 0.0);
    b.an.itsta = Span<std::int32_t>(itsta);
    b.an.hitru = Span<double>(hitru);
    b.an.eptru = Span<double>(eptru);
    b.an.sgtru = Span<double>(sgtru);
    b.an.nshis = Span<double>(nshis);
    b.an.insta = Span<std::int32_t>(insta);
    // The member reads no nsst word, but a spring row has all of them.
    b.an.nsst1 = Span<double>(nsst1);
    b.an.nsst2 = Span<double>(nsst2);
    b.an.nsst3 = Span<double>(nsst3);
  }

  // Node n's increment of dof d (1..6).
  double &ddisp(std::int32_t n, int d) { return b.ddisp[6 * (n - 1) + d - 1]; }
  // fint at node n, dof d (0 when the dof has no equation).
  double fint(std::int32_t n, int d) const {
    const std::int32_t q = std::abs(b.eq(n, d));
    return q >= 1 ? b.fint[q - 1] : 0.0;
  }
  // Global stiffness between dof (n1, d1) and (n2, d2); 0 when either has no free equation.
  double k(std::int32_t n1, int d1, std::int32_t n2, int d2) const {
    const std::int32_t a = std::abs(b.eq(n1, d1)), c = std::abs(b.eq(n2, d2));
    if (a < 1 || c < 1 || a > b.neqns || c > b.neqns) return 0.0;
    return b.k(a, c);
  }
  void clearStiffness() { std::fill(b.stiff.begin(), b.stiff.end(), 0.0); }
  void clearForces() { std::fill(b.fint.begin(), b.fint.end(), 0.0); }

  std::int32_t numtru = 0, numns = 0;
  std::vector<std::int32_t> itsta, insta;
  std::vector<double> hitru, eptru, sgtru, nshis, nsst1, nsst2, nsst3;
};

} // namespace tamos::test
