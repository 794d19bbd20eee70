// Front door of the uniaxial material library: the stress update and the tangent of one
// material point, dispatched by material type.
#include "material/material.hpp"

namespace tamos {

void matstr(double &sigNew, Span<double> histNew, std::int32_t &cstat, std::int32_t pstat,
            Span<const double> histOld, double sigOld, double epsOld, double deps,
            Span<const double> row, std::int32_t rowlen, std::int32_t mtype, std::int32_t &ierr) {
  if (mtype < 0) {
    sigNew = row(1) * deps + sigOld;
    for (int k = 1; k <= 4; ++k) histNew(k) = 0.0;
    cstat = 0;
    return;
  }
  switch (mtype) {
  case 0:
  case 2:
    trilin(sigNew, histNew, cstat, histOld, deps, rowlen, sigOld, row, ierr);
    break;
  case 9:
    trilinr(sigNew, histNew, cstat, histOld, deps, rowlen, sigOld, row, ierr);
    break;
  case 1:
  case 7:
    concr1(sigNew, histNew, cstat, histOld, sigOld, deps, rowlen, row);
    break;
  case 3:
    concr3(sigNew, histNew, cstat, histOld, deps, rowlen, sigOld, row);
    break;
  case 31:
    concr31(sigNew, histNew, cstat, histOld, pstat, sigOld, deps, rowlen, row);
    break;
  case 4:
    mpstl(sigNew, histNew, cstat, pstat, histOld, sigOld, epsOld, deps, rowlen, row);
    break;
  case 5:
    mlstl(sigNew, histNew, cstat, pstat, histOld, sigOld, deps, rowlen, row);
    break;
  case 6:
    tabstl(sigNew, histNew, cstat, pstat, histOld, sigOld, deps, rowlen, row);
    break;
  case 8:
    law8(sigNew, histNew, cstat, pstat, histOld, sigOld, deps, rowlen, row);
    break;
  case 19:
    trikin(sigNew, histNew, cstat, pstat, histOld, sigOld, deps, rowlen, row);
    break;
  case 20:
    nlel20(sigNew, deps, cstat, pstat, rowlen, sigOld, epsOld, row);
    break;
  case 21:
    nlel21(sigNew, deps, cstat, pstat, rowlen, sigOld, epsOld, row);
    break;
  case 30:
    bilin30(sigNew, histNew, cstat, pstat, histOld, sigOld, deps, rowlen, row);
    break;
  default:
    // No law for this code (the shear-only laws 10 and 15, the shell layer types 11-14 and
    // the codes no card defines): the caller's values stay.
    break;
  }
}

void mattan(double &et, std::int32_t mtype, Span<const double> row, std::int32_t cstat,
            Span<const double> histNew, Span<const double> histOld, std::int32_t rowlen) {
  switch (mtype) {
  case 0:
  case 2:
  case 9:
    trilint(et, row, histNew, cstat, rowlen);
    break;
  case 1:
  case 7:
    concr1t(et, row, histNew, cstat, rowlen);
    break;
  case 3:
    concr3t(et, row, histNew, cstat, histOld, rowlen);
    break;
  case 31:
    concr31t(et, row, cstat, histNew, rowlen);
    break;
  case 4:
    mpstlt(et, row, histNew, cstat, rowlen);
    break;
  case 5:
    mlstlt(et, row, histNew, cstat, rowlen);
    break;
  case 6:
    tabstlt(et, row, cstat, rowlen);
    break;
  case 8:
    tan8(et, row, histNew, cstat, rowlen);
    break;
  case 19:
    trikint(et, row, cstat, rowlen);
    break;
  case 20:
    et = cstat == 0 ? row(1) : (row(13) - row(11)) / (row(12) - row(10));
    break;
  case 21:
  case 30:
    et = cstat == -1 ? row(14) : cstat == 1 ? row(15) : row(1);
    break;
  case 51:
  case 52:
    break; // codes the deck checks refuse: the caller's value stays
  default:
    et = row(1);
    break;
  }
}

} // namespace tamos
