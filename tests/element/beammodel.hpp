// Small hand-filled models of two-node elements for the loop tests: the tables as the model set-up
// leaves them (internal node numbers, property and material indices, state rows, msnd), the
// orientation vectors from setori and the equation numbering of src/setup.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/control.hpp"
#include "common/layout.hpp"
#include "common/units.hpp"
#include "element/element.hpp"
#include "material/material.hpp"
#include "setup/eqnum.hpp"

namespace tamos::test {

// What one loop test runs with: the print level of its passes, the take-law history, the element
// fault its kernels report into and the last fault a stiffness pass returned; captures the
// listing and the screen.
class LoopScope {
public:
  explicit LoopScope(std::int32_t kdebug = 0) : tr{kdebug} {
    listing().capture();
    screen().capture();
  }
  ~LoopScope() {
    listing().close();
    screen().close();
  }
  LoopScope(const LoopScope &) = delete;
  LoopScope &operator=(const LoopScope &) = delete;
  std::string text() const { return listing().captured(); }
  std::string screenText() const { return screen().captured(); }

  Trace tr;
  TakeHistory take;
  ElementFault elFault;   // what the kernels a test calls directly report into
  std::int32_t fault = 0; // what the last stiffness pass returned
};

struct Section {
  double ax = 0, gy = 0, gz = 0, iy = 0, iz = 0, iyz = 0, ajg = 0, aky = 1, akz = 1;
};

class BeamModel {
public:
  using Ints = std::vector<std::int32_t>;
  using Reals = std::vector<double>;

  std::int32_t neqns = 0;
  std::int64_t nwktl = 0;

  std::int32_t node(double x, double y, double z) {
    coord.insert(coord.end(), {x, y, z});
    idnp.push_back(100 + numnp() + 1);
    msnd.push_back(0);
    return numnp();
  }
  std::int32_t material(double e, double g) {
    Reals row(23, 0.0);
    row[0] = e;
    row[1] = g;
    rmtab.insert(rmtab.end(), row.begin(), row.end());
    mtype.push_back(-1);
    return static_cast<std::int32_t>(mtype.size());
  }
  // A property of the given type: word 1 = w1 (material index, master node...), section values in
  // the real words 1 to 9, orientation vector v.
  std::int32_t property(std::int32_t type, std::int32_t w1, const Section &s,
                        std::array<double, 3> v = {0, 0, 1}) {
    Ints ip(8, 0);
    ip[0] = w1;
    ip[4] = type;
    iptab.insert(iptab.end(), ip.begin(), ip.end());
    Reals rp(24, 0.0);
    const double w[9] = {s.ax, s.gy, s.gz, s.iy, s.iz, s.iyz, s.ajg, s.aky, s.akz};
    for (int k = 0; k < 9; ++k) rp[k] = w[k];
    rptab.insert(rptab.end(), rp.begin(), rp.end());
    vvec.insert(vvec.end(), v.begin(), v.end());
    return static_cast<std::int32_t>(iptab.size() / 8);
  }
  // A two-node element; elastic beams get the next rod row as their state row.
  std::int32_t element(std::int32_t i, std::int32_t j, std::int32_t p) {
    lnods.insert(lnods.end(), {i, j});
    std::int32_t row = 0;
    if (iptab[8 * (p - 1) + 4] == 10) row = ++numrod;
    lpros.insert(lpros.end(), {p, row});
    idel.push_back(1000 + numel() + 1);
    return numel();
  }
  void support(std::int32_t n, std::int32_t code) { ispc.insert(ispc.end(), {n, code}); }
  void rigidSlave(std::int32_t slave, std::int32_t master) { msnd[slave - 1] = master; }

  std::int32_t numnp() const { return static_cast<std::int32_t>(idnp.size()); }
  std::int32_t numel() const { return static_cast<std::int32_t>(idel.size()); }

  // Numbers the equations, lays out the skyline, sets the orientation vectors and sizes the state
  // arrays; then fills the control parameters and the views.
  void finish(std::int32_t numqb = 0, std::int32_t numels = 0) {
    const std::int32_t np = numnp(), ne = numel();
    coord0 = coord;
    idof.assign(6 * np, 0);
    const std::array<std::int32_t, 6> isets{};
    const Ints none;
    setdof(idof, np, static_cast<std::int32_t>(ispc.size() / 2), 0, 0, isets, ispc, none, none,
           msnd);
    ifpre(neqns, idof, np, idnp, Trace{});
    leqns.assign(12 * ne, 0);
    mht.assign(6 * np, 0);
    Ints ids = idel;
    for (std::int32_t q = 0; q < numqb; ++q) ids.push_back(5000 + q + 1);
    for (std::int32_t s = 0; s < numels; ++s) ids.push_back(7000 + s + 1);
    Ints noQb;
    leqnset(mht, leqns, noQb, neqns, ne, 0, 0, idof, lnods, none, none, ids, Trace{});
    maxa.assign(6 * np + 1, 0);
    diagadr(maxa, mht, neqns, nwktl);
    stiff.assign(nwktl + 1, 0.0);
    dvec1.assign(6 * ne, 0.0);
    dvec2.assign(6 * ne, 0.0);
    setori(dvec1, dvec2, coord, vvec, lpros, lnods, ne);
    elfor.assign(12 * ne, 0.0);
    rodst.assign(6 * std::max(numrod, 1), 0.0);
    ddisp.assign(6 * np, 0.0);
    fint.assign(6 * np, 0.0);
    jsinf.assign(ne + numqb + numels, 0);
    // Further families only for the dispatch: one property of type 0 (three-node beams) or 20
    // (shells) appended, with their reference pairs and ids after the two-node ones.
    lproAll = lpros;
    for (std::int32_t q = 0; q < numqb + numels; ++q) {
      const std::int32_t p = property(q < numqb ? 0 : 20, 0, Section{});
      lproAll.insert(lproAll.end(), {p, 0});
    }
    idAll = ids;

    cp = ControlParameters{};
    cp.numnp = np;
    cp.numel = ne;
    cp.numqb = numqb;
    cp.numels = numels;
    cp.nummpc = 0;
    cp.nptab = static_cast<std::int32_t>(iptab.size() / 8);
    cp.nmtab = static_cast<std::int32_t>(mtype.size());
    cp.lpint = 8;
    cp.lpreal = 24;
    cp.lmreal = 23;

    m = Model{};
    m.cp = &cp;
    m.msnd = Span<std::int32_t>(msnd);
    m.lnods = Span<std::int32_t>(lnods);
    m.lpros = Span<std::int32_t>(lproAll.data(), 2 * ne);
    m.lproqb = Span<std::int32_t>(lproAll.data() + 2 * ne, 2 * numqb);
    m.lpros4 = Span<std::int32_t>(lproAll.data() + 2 * (ne + numqb), 2 * numels);
    m.lproAll = Span<std::int32_t>(lproAll);
    m.jsinf = Span<std::int32_t>(jsinf);
    m.iptab = Span<std::int32_t>(iptab);
    m.mtype = Span<std::int32_t>(mtype);
    m.idel = Span<std::int32_t>(idAll.data(), ne);
    m.idqb = Span<std::int32_t>(idAll.data() + ne, numqb);
    m.idsh = Span<std::int32_t>(idAll.data() + ne + numqb, numels);
    m.idAll = Span<std::int32_t>(idAll);
    m.idnp = Span<std::int32_t>(idnp);
    m.coord = Span<double>(coord);
    m.coord0 = Span<double>(coord0);
    m.vvec = Span<double>(vvec);
    m.rptab = Span<double>(rptab);
    m.rmtab = Span<double>(rmtab);
    m.mpctb = Span<double>(mpctb);

    an = Analysis{};
    an.idof = Span<std::int32_t>(idof);
    an.mht = Span<std::int32_t>(mht);
    an.maxa = Span<std::int32_t>(maxa);
    an.leqns = Span<std::int32_t>(leqns);
    an.dvec1 = Span<double>(dvec1);
    an.dvec2 = Span<double>(dvec2);
    an.elfor = Span<double>(elfor);
    an.rodst = Span<double>(rodst);
    an.ddisp = Span<double>(ddisp);
    an.fint = Span<double>(fint);
    an.stiff = Span<double>(stiff);
    listing().clearCaptured(); // the numbering's own lines
  }

  // Equation number of dof d (1..6) of node n (0 for none; negative for a tie).
  std::int32_t eq(std::int32_t n, std::int32_t d) const { return idof[6 * (n - 1) + d - 1]; }

  // stiff(row b, column a), b <= a; 0 outside the skyline.
  double k(std::int32_t b, std::int32_t a) const {
    if (b > a) std::swap(a, b);
    const std::int32_t height = maxa[a] - maxa[a - 1] - 1;
    if (a - b > height) return 0.0;
    return stiff[maxa[a - 1] + a - b - 1];
  }

  ControlParameters cp;
  Model m;
  Analysis an;

  Ints msnd, lnods, lpros, lproAll, jsinf, iptab, mtype, idel, idAll, idnp, ispc;
  Reals coord, coord0, vvec, rptab, rmtab, mpctb;
  Ints idof, mht, maxa, leqns;
  Reals dvec1, dvec2, elfor, rodst, ddisp, fint, stiff;
  std::int32_t numrod = 0;
};

} // namespace tamos::test
