// The work-area layout: every model and analysis array as a slice of `a` or `ia`, placed by
// running sums of the counts, in a fixed order. All sums are 64-bit.
#pragma once

#include <cstdint>

#include "common/card.hpp"
#include "common/control.hpp"
#include "common/records.hpp"
#include "common/span.hpp"

namespace tamos {

// Counts that size the layout: the `control parameters` words filled by the pre-scan, the
// pre-scan's `mxcels` and, for the second placement, the results of the model set-up.
struct LayoutCounts {
  std::int64_t numnp = 0, numel = 0, numqb = 0, numels = 0, numspc = 0, numsec = 0, nptab = 0,
               nmtab = 0, numndeq = 0, nummpc = 0, nsptab = 0, nlcase = 0, mxild = 0, mxrld = 0,
               mxlset = 0, lpint = 8, lpreal = 24, lmreal = 23, llcase = 31, lshsta = 0, lthtab = 0,
               nthtab = 0, nltype = 10, mxcels = 0;
  // Results of the model set-up (second placement only).
  std::int64_t nwktl = 0, numcel = 0, numns = 0, numgap = 0, numrod = 0, numtru = 0;
};

LayoutCounts countsFrom(const ControlParameters &cp, std::int64_t mxcels);

struct Slice {
  std::int64_t start = 1; // index of the first word, from 1
  std::int64_t size = 0;
  std::int64_t after() const { return start + size; }
};

// Integer slices of the first placement, in order.
enum IaModel {
  iMsnd,
  iLnods,
  iLnodqb,
  iLpros,
  iLproqb,
  iLpros4,
  iJsinf,
  iIspc,
  iIptab,
  iLctab,
  iMtype,
  iNdeqtb,
  iMpcdof,
  iMpcnd,
  iLnods4,
  iLcprt,
  iLcout,
  iIdel,
  iIdqb,
  iIdsh,
  iIdnp,
  iIdmat,
  iIdpro,
  iIsblk,
  iLcset,
  iIldat,
  iLcmeth,
  iNewnum,
  iLtypdir,
  iLsetno,
  iIldpnt,
  iRldpnt,
  iGraph,
  iXnpn,
  iNpn,
  kIaModel
};
// Real slices of the first placement, in order.
enum AModel {
  aMpctb,
  aCoord,
  aCoord0,
  aVvec,
  aPextra,
  aRptab,
  aRmtab,
  aRsblk,
  aNsptb,
  aCeltb,
  aShax,
  aShthk,
  aThtab,
  aRldat,
  kAModel
};
// Integer slices of the second placement (after `rldpnt`), in order.
enum IaAnalysis { iStcel, iIdof, iMht, iMaxa, iLeqns, iLeqqb, iInsta, iIgsta, iItsta, kIaAnalysis };
// Real slices of the second placement (after `rldat`), in order.
enum AAnalysis {
  aSgsh,
  aHssh,
  aEssh,
  aDisp,
  aDvec1,
  aDvec2,
  aDvecq1,
  aDvecq2,
  aElfor,
  aQbfor,
  aSgcel,
  aEpcel,
  aHicel,
  aNsst1,
  aNsst2,
  aNsst3,
  aNshis,
  aGapst,
  aRodst,
  aEptru,
  aSgtru,
  aHitru,
  aRload,
  aDload,
  aIterv,
  aEdvec,
  aSolv,
  aUnbal,
  aDdisp,
  aResid,
  aFint,
  aEicel,
  aEacel,
  aStiff,
  kAAnalysis
};

struct FirstLayout {
  Slice ia[kIaModel];
  Slice a[kAModel];
  std::int64_t nelgr = 0, lnpn = 0;
  std::int64_t reqInt = 0;  // index of the first integer word after slice `npn`
  std::int64_t reqReal = 0; // index of the first real word after slice `rldat`
};

struct SecondLayout {
  Slice ia[kIaAnalysis];
  Slice a[kAAnalysis];
  std::int64_t reqInt = 0;  // index of the first integer word after slice `itsta`
  std::int64_t reqReal = 0; // index of the last real word of `stiff`
};

FirstLayout placeModel(const LayoutCounts &c);
SecondLayout placeAnalysis(const LayoutCounts &c, const FirstLayout &first);

// The model arrays as views into the work areas (valid once the first storage check passed),
// with the control parameters record that sizes them.
struct Model {
  // The run's control parameters: the model counts and record widths every loop reads. Owned by
  // the run context; the deck reader still writes the load-case count and the print words.
  const ControlParameters *cp = nullptr;
  Span<std::int32_t> msnd, lnods, lnodqb, lpros, lproqb, lpros4, jsinf, ispc, iptab, lctab, mtype,
      ndeqtb, mpcdof, mpcnd, lnods4, lcprt, lcout, idel, idqb, idsh, idnp, idmat, idpro, isblk,
      lcset, ildat, lcmeth, newnum, ltypdir, lsetno, ildpnt, rldpnt, graph, xnpn, npn;
  // The element families read as one array from their first slice: reference pairs
  // (lpros, lproqb, lpros4) and user ids (idel, idqb, idsh).
  Span<std::int32_t> lproAll, idAll;
  Span<std::int32_t> iwk; // integer work space after the renumbering lists
  Span<double> mpctb, coord, coord0, vvec, pextra, rptab, rmtab, rsblk, nsptb, celtb, shax, shthk,
      thtab, rldat;
  Span<double> rwk; // real work space after `rldat`
  // The deck lines of the records, for messages (not in the work areas; may be absent).
  CardLines *lines = nullptr;

  // Property record p (from 1).
  PropRecord prop(std::int64_t p) const {
    return PropRecord(iptab, rptab, vvec, cp->lpint, cp->lpreal, p);
  }
};

// The analysis arrays (valid once the second storage check passed).
struct Analysis {
  Span<std::int32_t> stcel, idof, mht, maxa, leqns, leqqb, insta, igsta, itsta;
  Span<double> sgsh, hssh, essh, disp, dvec1, dvec2, dvecq1, dvecq2, elfor, qbfor, sgcel, epcel,
      hicel, nsst1, nsst2, nsst3, nshis, gapst, rodst, eptru, sgtru, hitru, rload, dload, iterv,
      edvec, solv, unbal, ddisp, resid, fint, eicel, eacel, stiff;
  Span<double> rwk;       // real work space after `stiff`
  Span<std::int32_t> iwk; // integer work space after `itsta`
};

Model modelViews(const FirstLayout &l, Span<double> a, Span<std::int32_t> ia,
                 const ControlParameters &cp);
Analysis analysisViews(const SecondLayout &l, Span<double> a, Span<std::int32_t> ia);

} // namespace tamos
