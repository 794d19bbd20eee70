// The fibre-cell integrator: the one loop over the cell points of a fibre beam that every fibre
// kernel runs, station by station (one station at mid-length for the two-node beam, two Gauss
// stations for the three-node beam), section record by record, cell by cell. At each point it
// - asks the beam's strain operator for the point's Jacobian, strain operator and weight (a
//   point the operator leaves out is skipped; a Jacobian that fails is left out of a stiffness
//   pass and sets -5 in a force pass, which ends the element when the laws act);
// - forms the strain increment of the element's motion, takes off the imposed cell strain and
//   applies the cell factor (not in the older forms);
// - calls the law: in a stiffness pass the moduli and trial stress of the trial state (celtan),
//   in a force pass the trial state (celtri), and ends the element after a failed law;
// - hands the point to what the kernel gave it to do there (add the point's stiffness, its end
//   forces, both, or initial-stress terms), and in a force pass commits the trial state when
//   asked and tests the ultimate strains.
//
// The state row of cell ic of a record is row0 + kStations (c0 + ic - 1) + ip.
//
// A beam kind supplies its strain operator, a class with
//   static constexpr int kStations;
//   std::int32_t station(int ip);          0, or the status of a degenerate station frame
//   CellAt point(CellPoint &p, std::int32_t &ierr);
//                                          the point's operator and weight (p.w), listed at
//                                          the print level of the pass
//   void strain(double (&eb)[3]) const;    the strain increment of the motion at the point
//   void listModuli(const CellPoint &) const;   after the law of a stiffness pass
//   void listState(const CellPoint &, const FibreCells &) const;
//                                          after the law of a force pass that runs the laws
//   void leave(const CellPoint &) const;   the message of an element that ends
//   std::string_view label() const;        how the ultimate-strain message names the element
// and the accumulations that the kernels' work calls at a point (addTangent, addForces, ...).
//
// The work is called as work(op, point) at every point the law took; when it has a member
// endStation(op, ip), that is called after the last cell of each station.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "common/termcodes.hpp"
#include "element/element.hpp"

namespace tamos {

// A stiffness pass or a force pass.
enum class CellPass : std::int8_t { stiffness, forces };

// Where the integrator stands, and what it has found at the point.
struct CellPoint {
  int ip = 1;                             // the station
  std::int32_t rec = 0, nb = 0, nrec = 0; // the record, the blocks and all records of the section
  std::int64_t ic = 0, r = 0;             // the cell of the record and its state row
  const FibreRecord *fr = nullptr;
  CellView<const double> cell;
  double w = 0;       // the point's weight
  double eb[3] = {};  // strain increment of the element's motion
  double de[3] = {};  // the law's: less the imposed strain, times the cell factor
  double fac = 1;     // the cell factor (1 in the older forms)
  double sig[3] = {}; // trial stress
  double dm[3] = {};  // stiffness pass: the moduli of the trial state
  double hist[4] = {};
  std::int32_t cstat = 0; // force pass: the trial state of the law component
};

// What the operator says of a point: formed; left out; or a Jacobian that failed (left out of a
// stiffness pass; in a force pass -5 in ierr, and with the laws acting the element ends).
enum class CellAt : std::int8_t { formed, skipped, failed };

// How the loop ended: over every point, or with the element ended at a point (a failed law or
// Jacobian), or at a degenerate station frame with its status.
struct CellsDone {
  bool ended = false;
  std::int32_t station = 0;
};

// What the strain operators read of the section: its extents b and h, its shear factors and
// whether it is thin-walled (warping terms).
struct CellSection {
  double bw, bh, ky, kz, kt;
  bool warping;
  explicit CellSection(const FibreTables &t)
      : bw(t.rp(PropReal::Width)), bh(t.rp(PropReal::Height)), ky(t.rp(PropReal::ShearY)),
        kz(t.rp(PropReal::ShearZ)), kt(t.rp(PropReal::ShearT)), warping(t.ip(PropInt::Kind) > 0) {}
};

// The traces of a cell point of the three-node beams (fibqbeam.cpp): at print level 3 its moduli
// after the law of a stiffness pass; at print level 1 the trial state of every 50th cell of the
// first block and of the first deck after the law of a force pass.
void listQbModuli(const CellPoint &p, const CellRun &run);
void listQbState(const CellPoint &p, const FibreCells &c, const CellRun &run);

// The cell states a pass reads: a force pass writes the trial states, a stiffness pass only
// reads them.
template <CellPass P>
using PassCells = std::conditional_t<P == CellPass::forces, FibreCells, FibreCellsIn>;

// The law's strain increment at p: less the imposed strain, times the cell factor (the older
// forms: the increment of the motion, factor 1).
template <class Cells> void lawStrain(CellPoint &p, const CellRun &run, const Cells &c) {
  if (run.older) {
    p.fac = 1.0;
    for (int s = 0; s < 3; ++s) p.de[s] = p.eb[s];
    return;
  }
  p.fac = c.factor(p.r);
  const Span<const double> imposed = c.imposed(p.r);
  for (int s = 0; s < 3; ++s) p.de[s] = (p.eb[s] - imposed[s]) * p.fac;
}

// One cell point p of pass P (p.cell and p.r set): the operator's Jacobian and weight, the
// strain increment, the law, the work, and in a force pass the commit and the ultimate-strain
// test. Returns false when the element ends at the point.
template <CellPass P, class Op, class Work>
bool cellStep(Op &op, const CellRun &run, const PassCells<P> &c, CellPoint &p, std::int32_t &ierr,
              Work &work) {
  constexpr bool forces = P == CellPass::forces;
  const CellAt at = op.point(p, ierr);
  if (at == CellAt::skipped) return true;
  if (at == CellAt::failed) {
    if constexpr (!forces) return true;
    ierr = code(TermCode::cellJacobian);
    if (run.laws == 0) return true;
    op.leave(p);
    return false;
  }
  op.strain(p.eb);
  lawStrain(p, run, c);
  const FibreRecord &fr = *p.fr;
  if constexpr (forces) {
    celtri(p.sig, p.hist, p.cstat, c, p.r, fr.row, fr.type, p.de, run.laws, run.older, ierr);
    if (run.laws != 0) {
      op.listState(p, c);
      // A failed law, or an ultimate strain of an earlier cell, ends the element here.
      if (ierr != 0) {
        op.leave(p);
        return false;
      }
    }
  } else {
    celtan(p.dm, p.sig, c, p.r, fr.row, fr.type, p.de, run.iter, ierr);
    op.listModuli(p);
  }
  work(std::as_const(op), std::as_const(p));
  if constexpr (forces) {
    if (run.commit) celcom(c, p.r, p.sig, p.hist, p.cstat, p.eb);
    ultstr(c.strain(p.r)[0], fr.row, fr.type, op.label(), run.id, ierr);
  }
  return true;
}

// Runs pass P over the cells of one beam with operator op and the state rows from row0.
// ierr: the law's codes, the operator's counts, -5 of a failed Jacobian in a force pass and the
// ultimate strains.
template <CellPass P, class Op, class Work>
CellsDone integrateCells(Op &op, const CellRun &run, const FibreTables &t, const PassCells<P> &c,
                         std::int64_t row0, std::int32_t &ierr, Work &&work) {
  // E = 0 switches a record off (but for the older stiffness forms).
  const bool skipZeroModulus = P == CellPass::forces || !run.older;
  CellPoint p;
  p.nb = t.ip(PropInt::Blocks);
  p.nrec = p.nb + t.ip(PropInt::Decks);
  const std::int64_t cell0 = t.ip(PropInt::FirstCell);
  for (int ip = 1; ip <= Op::kStations; ++ip) {
    if (const std::int32_t status = op.station(ip); status != 0) return {.station = status};
    p.ip = ip;
    for (p.rec = 1; p.rec <= p.nrec; ++p.rec) {
      const FibreRecord fr = fibreRecord(t, p.rec);
      if (skipZeroModulus && !(std::abs(fr.row(MatReal::Modulus)) > 0)) continue;
      p.fr = &fr;
      for (p.ic = 1; p.ic <= fr.ncell; ++p.ic) {
        p.cell = t.cell(cell0 + fr.c0 + p.ic);
        p.r = row0 + Op::kStations * (fr.c0 + p.ic - 1) + ip;
        if (!cellStep<P>(op, run, c, p, ierr, work)) return {.ended = true};
      }
    }
    if constexpr (requires { work.endStation(std::as_const(op), ip); })
      work.endStation(std::as_const(op), ip);
  }
  return {};
}

} // namespace tamos
