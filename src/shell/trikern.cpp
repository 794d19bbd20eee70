// The three-node layered shell for one run of slots: kinematics, integration through the
// thickness with the layer laws, commit of the layer state, element matrix or nodal forces.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "shell/drill.hpp"
#include "shell/tri.hpp"

namespace tamos {

namespace {

// Material types with a layer law of the three-node shell.
constexpr std::int32_t kElastic = -1, kVonMises = 11;
// The itflag under which the von Mises tangent forms the elasto-plastic matrix of the trial state.
constexpr int kTrialTangent = 0;

void unsupported(std::int32_t type) {
  static const Format f("(/,/,5x,'Material type',i5,' is not currently implemented',/,5x,"
                        "'  for this shell element formulation',/,/)");
  fput(screen(), f, type);
}

// The share of the transverse shear rigidity of each slot, from its thickness and longest edge.
void shearShares(int lo, int hi, const EdgeSlots &ed, Span<const double> shthk, Slots &shf) {
  for (int s = lo; s <= hi; ++s) {
    double h2 = 0.0;
    for (int e = 0; e < 3; ++e) {
      double l2 = 0.0;
      for (int c = 1; c <= 3; ++c) l2 += ed(3 * e + c, s) * ed(3 * e + c, s);
      h2 = std::max(h2, l2);
    }
    shf(s) = shearShare(rowOf<RowWords::kShellThickness>(shthk, s)(1), std::sqrt(h2));
  }
}

} // namespace

void trikern(const ShellRun &run, const ShellPass &pass, const ShellState &st,
             const IntegrationTables &tabs, const CornerIncrements &dinc,
             const CornerIncrements &ddrl, const CornerSlots &xm, const CornerSlots &xc,
             TriFrame &tcur, ShellBlock &blk) {
  const int lo = run.lo, hi = run.hi;
  if (hi < lo) return;
  LayerMaterial mat;
  const std::int64_t lm = st.lmreal;
  const Span<const double> row = materialRow(st.rmtab, lm, run.mat).row();
  for (std::int64_t k = 1; k <= std::min<std::int64_t>(lm, 24); ++k)
    mat(static_cast<int>(k)) = row(k);
  const std::int32_t type = st.mtype(run.mat);
  const double kappa = run.rprow(1);
  const bool stiffness = pass.iphase < 3;
  const bool commit = pass.commit > 0 && pass.iphase > 2;

  // Frames, strain increments (translations in the mid-increment frame, rotations in the current
  // one) and strain operators (current configuration).
  TriFrame tmid;
  EdgeSlots edmid, edcur;
  TriGeom geo;
  TriStrains eps;
  TriBop b;
  trifrm(tmid, tcur, edmid, edcur, xm, xc, lo, hi);
  const bool moving = !pass.initialGeometry();
  trigeo(tmid, tcur, edmid, geo, dinc, moving, eps, lo, hi);
  tribop(lo, hi, tcur, b, edcur, geo);

  // The drilling term on the current configuration, its modulus from the elastic shear modulus
  // of the material row, whatever the layer law (none for a material without a law here, which
  // adds nothing).
  const Span<const double> shthk =
      st.shthk.from(RowWords::kShellThickness * std::int64_t{run.base});
  DrillOperator gdrl;
  Slots gamma, gadrl;
  for (int s = lo; s <= hi; ++s) {
    const double t = rowOf<RowWords::kShellThickness>(shthk, s)(1);
    gamma(s) = type == kElastic || type == kVonMises
                   ? drillModulus(mat(MatReal::ShearModulus) * t, t, geo.tarea(s))
                   : 0.0;
  }
  tridrl(lo, hi, tcur, geo, gamma, gdrl, gadrl);

  Slots shf;
  shearShares(lo, hi, edcur, shthk, shf);

  // The section integrates with the tabulated rule row of its word 2, whatever its selector.
  const std::int32_t r = run.iprow(2);
  const int npt = r >= 1 && r <= 11 ? tabs.counts[r - 1] : 0;
  assert(24 * npt <= st.lshsta);

  TriResultants res, rescom;
  TriLaminate lam;
  Slots zpt, wpt, thkpt, gslay, plflag, plfrac, elfrac;
  TensorSlots epslay, siglay;
  HistorySlots hislay;
  Mat3Slots cplay;
  Mat<6, 6> dmat;
  TangentSlots dtan6;
  const ShellLayers layers(st, run.base, lo, hi);

  for (int k = 1; k <= npt; ++k) {
    const double zeta = tabs.pos[11 * (r - 1) + k - 1], omega = tabs.wgt[11 * (r - 1) + k - 1];
    trizw(lo, hi, shthk, zeta, omega, geo.tarea, zpt, wpt, thkpt);
    // Each in-plane point takes a third of the area.
    for (int s = lo; s <= hi; ++s) wpt(s) /= 3.0;
    // The layer state of in-plane point g is group g of the four; the fourth group holds the
    // mean of the three.
    for (int g = 1; g <= 3; ++g) {
      trilay(lo, hi, g, eps, shf, epslay, zpt);
      layers.stress(k, g, siglay);
      layers.history(k, g, hislay);
      // The initial-stress matrix takes the stresses at the start of the increment.
      if (stiffness) trires(lo, hi, g, siglay, rescom, zpt, wpt);
      bool supported = true;
      if (type == kElastic) {
        triela(mat, kappa, lo, hi, siglay, epslay, cplay, gslay);
      } else if (type == kVonMises) {
        tripla(mat, kappa, lo, hi, pass.iphase, dmat, siglay, hislay, epslay, plflag, plfrac,
               elfrac);
      } else {
        // Reported once per thickness point.
        if (g == 1) unsupported(type);
        supported = false;
      }
      if (stiffness) {
        // The von Mises tangent of the trial state in every pass (the law's rule of the first
        // pass of an increment): a plastic point's matrix follows its forces, whose derivative
        // the elastic matrix of later passes is not.
        if (type == kVonMises)
          tritan(mat, kappa, lo, hi, kTrialTangent, dmat, dtan6, siglay, hislay, plflag, plfrac,
                 elfrac, cplay, gslay);
        // A point without a law adds nothing to the laminate.
        if (!supported)
          for (int s = lo; s <= hi; ++s) {
            for (int e = 1; e <= 9; ++e) cplay(e, s) = 0.0;
            gslay(s) = 0.0;
          }
        trilam(lo, hi, g, lam, zpt, wpt, cplay, gslay, shf);
      }
      // The layer state of the point: the strain grown by the increment.
      if (commit) layers.commitIncrement(k, g, siglay, hislay, epslay);
      trires(lo, hi, g, siglay, res, zpt, wpt);
    }
    if (commit) layers.commitMean(k);
  }

  if (!stiffness) {
    TriLocalForces f;
    triflc(lo, hi, b, res, geo, f);
    trifgl(lo, hi, tcur, f, blk);
    // Under controls 1 and 2 the drilling strain of each corner is the sum of its increments
    // (its rotation increment about the normal relative to the element's turn), kept from one
    // increment to the next as the layer stresses are (words 1-3 of the shell's drilling
    // strains); on the initial geometry the term takes the total displacement.
    const std::int64_t at = 4 * std::int64_t{run.base};
    SlotGroup<3> drc, drd, drn;
    if (moving) {
      for (int k = 1; k <= 3; ++k)
        for (int s = lo; s <= hi; ++s) {
          drc(k, s) = st.shdrl(at + 4 * (s - 1) + k);
          drd(k, s) = eps.dtzr(k, s);
        }
    } else {
      tridrs(lo, hi, gdrl, ddrl, drd);
    }
    tridrf(lo, hi, gdrl, gadrl, drc, drd, drn, blk);
    // The trial drilling strains of the corners, kept under controls 1 and 2.
    if (moving)
      for (int s = lo; s <= hi; ++s) {
        for (int k = 1; k <= 3; ++k) blk.trial.drill[s - 1][k - 1] = drn(k, s);
        blk.trial.drillWords[s] = 3;
      }
    return;
  }
  TriMatrix kt;
  trik(lo, hi, b, lam, kt);
  // Large displacements: the forces turn with the element and change with its shape.
  if (pass.kanal == 2) trigs(lo, hi, geo, rescom, kt);
  trirot(lo, hi, blk, tcur, kt);
  tridrk(lo, hi, gdrl, gadrl, blk);
}

} // namespace tamos
