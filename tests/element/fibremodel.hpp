// Hand-filled models of two-node fibre beams for the element tests: a BeamModel whose fibre-section
// properties carry block records, cells built by the section set-up routines, and the cell-point
// state arrays, one row per cell of every element.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "beammodel.hpp"
#include "element/element.hpp"
#include "setup/sectionkit.hpp"
#include "setup/sections.hpp"

namespace tamos::test {

// A rectangle b (along local y) x h (along local z) centred on the axis: nz cells across z, ny
// along y, of material `mat`.
inline SectionKit rectangle(double b, double h, std::int32_t nz, std::int32_t ny,
                            std::int32_t mat = 1) {
  SectionKit k;
  k.wall(nz, ny, -b / 2, 0, b / 2, 0, h, h, mat);
  return k;
}

class FibreModel {
public:
  BeamModel b;
  std::vector<std::int32_t> isblk, stcel;
  std::vector<double> rsblk, celtb, sgcel, epcel, hicel, eicel, eacel;
  std::int64_t numcel = 0; // cell-point rows of the elements so far

  // A material of type `type` with E, G and further fields (field number, value).
  std::int32_t material(std::int32_t type, double e, double g,
                        std::initializer_list<std::pair<int, double>> fields = {}) {
    const std::int32_t m = b.material(e, g);
    b.mtype[m - 1] = type;
    for (auto [k, v] : fields) b.rmtab[23 * (m - 1) + k - 1] = v;
    return m;
  }

  // A fibre-section property from the block records of `kit` (material indices in their codes),
  // orientation vector v and shear factors ky, kz, kt; the cells and the section properties
  // come from the section set-up routines. The materials must exist already.
  std::int32_t section(const SectionKit &kit, std::array<double, 3> v = {0, 0, 1}, double ky = 1,
                       double kz = 1, double kt = 1, std::int32_t kind = 0) {
    const std::int32_t p = b.property(0, 0, Section{}, v);
    const std::int32_t rec0 = static_cast<std::int32_t>(isblk.size() / 4);
    const std::int32_t cell0 = static_cast<std::int32_t>(celtb.size() / 6);
    std::int32_t *ip = &b.iptab[8 * (p - 1)];
    ip[0] = kit.nb;
    ip[1] = kit.nd;
    ip[3] = rec0;
    ip[5] = kind;
    ip[7] = cell0;
    isblk.insert(isblk.end(), kit.isblk.begin(), kit.isblk.end());
    rsblk.insert(rsblk.end(), kit.rsblk.begin(), kit.rsblk.end());
    celtb.resize(celtb.size() + 6 * static_cast<size_t>(kit.ncell), 0.0);
    ncellOf.resize(static_cast<size_t>(p), 0);
    ncellOf[static_cast<size_t>(p - 1)] = kit.ncell;

    SectionRecords s;
    s.nb = kit.nb;
    s.nd = kit.nd;
    s.kind = kind;
    s.isblk = Span<const std::int32_t>(isblk.data() + 4 * rec0, 4 * (kit.nb + kit.nd));
    s.rsblk = Span<const double>(rsblk.data() + 6 * rec0, 6 * (kit.nb + kit.nd));
    s.cells = Span<double>(celtb.data() + 6 * cell0, 6 * kit.ncell);
    blkcel(s);
    dckcel(s);
    celtor(s);
    double *rp = &b.rptab[24 * (p - 1)];
    for (int k = 0; k < 24; ++k) rp[k] = 0.0;
    rp[7] = ky, rp[8] = kz, rp[9] = kt;
    secprop(Span<double>(rp, 24), s, Span<const double>(b.rmtab), 23);
    return p;
  }

  // A fibre beam on property p: its state word counts the cell rows of the elements before it.
  std::int32_t element(std::int32_t i, std::int32_t j, std::int32_t p) {
    const std::int32_t e = b.element(i, j, p);
    b.lpros[2 * (e - 1) + 1] = static_cast<std::int32_t>(numcel);
    numcel += ncellOf.at(static_cast<size_t>(p - 1));
    return e;
  }

  void finish() {
    b.finish();
    const size_t n = static_cast<size_t>(std::max<std::int64_t>(numcel, 1));
    sgcel.assign(3 * n, 0.0);
    epcel.assign(3 * n, 0.0);
    hicel.assign(4 * n, 0.0);
    eicel.assign(3 * n, 0.0);
    eacel.assign(n, 1.0);
    stcel.assign(n, 0);
    if (celtb.empty()) celtb.assign(6, 0.0);
    if (isblk.empty()) isblk.assign(4, 0);
    b.m.isblk = Span<std::int32_t>(isblk);
    b.m.celtb = Span<double>(celtb);
    b.an.sgcel = Span<double>(sgcel);
    b.an.epcel = Span<double>(epcel);
    b.an.hicel = Span<double>(hicel);
    b.an.eicel = Span<double>(eicel);
    b.an.eacel = Span<double>(eacel);
    b.an.stcel = Span<std::int32_t>(stcel);
  }

  FibreTables tables(std::int32_t p) const { return fibreTables(b.m, p); }
  FibreCells cells() const { return fibreCells(b.an); }

  // The committed state of every cell point, for comparisons.
  struct State {
    std::vector<double> sg, ep, hi;
    std::vector<std::int32_t> st;
    bool operator==(const State &) const = default;
  };
  State state() const { return State{sgcel, epcel, hicel, stcel}; }

private:
  std::vector<std::int32_t> ncellOf;
};

// The frame of a straight element of length len along the local x axis, in the initial
// position: X = (0, 0, 0, len, 0, 0), local y and z axes at both ends, the increments du.
inline BeamFrame straightFrame(double len, std::array<double, 12> du = {}) {
  BeamFrame g;
  for (int k = 0; k < 6; ++k) g.t(k + 1, k + 1) = 1.0;
  g.len = len;
  g.x[3] = len;
  g.a[1] = g.a[4] = 1.0;
  g.b[2] = g.b[5] = 1.0;
  for (int k = 0; k < 12; ++k) g.d[k] = du[static_cast<size_t>(k)];
  return g;
}

} // namespace tamos::test
