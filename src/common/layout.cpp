/*
 * Works out where each array of the model and of the analysis lies in the two shared work areas
 * (integer `ia`, real `a`), then hands out typed views of them. countsFrom gathers the counts,
 * placeModel lays out the model arrays from index 1, and placeAnalysis lays the analysis arrays
 * after them, taking the model's layout as its starting point. modelViews and analysisViews turn
 * the 1-based slices into 0-based spans over the caller's storage. The pointer lists in the view
 * functions must keep the same order as the size lists in the placement functions, because slot k
 * of each is matched by position.
 */
#include "common/layout.hpp"

#include <algorithm>

namespace tamos {

// Copies the model counts from the control parameters, with mxcels passed in on its own. The
// analysis counts read by placeAnalysis (numcel, numns, numgap, numtru, numrod, nwktl) are not set
// here and must be filled in before that call.
LayoutCounts countsFrom(const ControlParameters &cp, std::int64_t mxcels) {
  LayoutCounts c;
  c.numnp = cp.numnp;
  c.numel = cp.numel;
  c.numqb = cp.numqb;
  c.numels = cp.numels;
  c.numspc = cp.numspc;
  c.numsec = cp.numsec;
  c.nptab = cp.nptab;
  c.nmtab = cp.nmtab;
  c.numndeq = cp.numndeq;
  c.nummpc = cp.nummpc;
  c.nsptab = cp.nsptab;
  c.nlcase = cp.nlcase;
  c.mxild = cp.mxild;
  c.mxrld = cp.mxrld;
  c.mxlset = cp.mxlset;
  c.lpint = cp.lpint;
  c.lpreal = cp.lpreal;
  c.lmreal = cp.lmreal;
  c.llcase = cp.llcase;
  c.lshsta = cp.lshsta;
  c.lthtab = cp.lthtab;
  c.nthtab = cp.nthtab;
  c.nltype = cp.nltype;
  c.mxcels = mxcels;
  return c;
}

namespace {
// Places slices one after the other from `start`; returns the index after the last.
template <std::size_t N>
std::int64_t placeRun(Slice (&s)[N], const std::int64_t (&sizes)[N], std::int64_t start) {
  // Starts are 1-based and cumulative, so a slice of size zero shares its start with the next one.
  // For example, sizes {3, 0, 5} placed from 1 give starts 1, 4, 4 and a return value of 9.
  for (std::size_t k = 0; k < N; ++k) {
    s[k].start = start;
    s[k].size = sizes[k];
    start += sizes[k];
  }
  return start;
}
} // namespace

FirstLayout placeModel(const LayoutCounts &c) {
  FirstLayout l;
  // nelgr counts one graph entry per element of each family and per node-equation and MPC record.
  // lnpn adds up their node counts at 2, 3, 4, 2 and 2 nodes each.
  l.nelgr = c.numel + c.numqb + c.numels + c.numndeq + c.nummpc;
  l.lnpn = 2 * c.numel + 3 * c.numqb + 4 * c.numels + 2 * c.numndeq + 2 * c.nummpc;
  const std::int64_t isz[kIaModel] = {
      c.numnp,                      // msnd
      2 * c.numel,                  // lnods
      3 * c.numqb,                  // lnodqb
      2 * c.numel,                  // lpros
      2 * c.numqb,                  // lproqb
      2 * c.numels,                 // lpros4
      c.numel + c.numqb + c.numels, // jsinf
      2 * c.numspc,                 // ispc
      c.lpint * c.nptab,            // iptab
      c.llcase * c.nlcase,          // lctab
      c.nmtab,                      // mtype
      3 * c.numndeq,                // ndeqtb
      6 * c.nummpc,                 // mpcdof
      3 * c.nummpc,                 // mpcnd
      5 * c.numels,                 // lnods4
      5 * c.nlcase,                 // lcprt
      c.nlcase,                     // lcout
      c.numel,                      // idel
      c.numqb,                      // idqb
      c.numels,                     // idsh
      c.numnp,                      // idnp
      c.nmtab,                      // idmat
      c.nptab,                      // idpro
      4 * c.numsec,                 // isblk
      c.nlcase,                     // lcset
      c.mxild,                      // ildat
      c.nlcase,                     // lcmeth
      c.numnp,                      // newnum
      2 * c.nltype,                 // ltypdir
      c.mxlset + 1,                 // lsetno
      c.mxlset + 1,                 // ildpnt
      c.mxlset + 1,                 // rldpnt
      l.nelgr,                      // graph item codes
      l.nelgr,                      // xnpn
      l.lnpn,                       // npn
  };
  // reqInt is the first free index after the model's integer arrays, so the model uses reqInt - 1
  // words.
  l.reqInt = placeRun(l.ia, isz, 1);
  const std::int64_t asz[kAModel] = {
      36 * c.nummpc,           // mpctb
      3 * c.numnp,             // coord
      3 * c.numnp,             // coord0
      3 * c.nptab,             // vvec
      c.nptab,                 // pextra
      c.lpreal * c.nptab,      // rptab
      c.lmreal * c.nmtab,      // rmtab
      6 * c.numsec,            // rsblk
      3 * c.nsptab,            // nsptb
      6 * c.mxcels,            // celtb
      12 * c.numels,           // shax
      4 * c.numels,            // shthk
      3 * c.lthtab * c.nthtab, // thtab
      c.mxrld,                 // rldat
  };
  l.reqReal = placeRun(l.a, asz, 1);
  return l;
}

SecondLayout placeAnalysis(const LayoutCounts &c, const FirstLayout &first) {
  SecondLayout l;
  // ns is kept at least 1, so insta, the nsst rows and nshis never have size zero. igsta is kept
  // at least 1 in the same way, but gapst is sized by numgap as it stands.
  const std::int64_t ns = std::max<std::int64_t>(c.numns, 1);
  const std::int64_t isz[kIaAnalysis] = {
      c.numcel,                            // stcel
      6 * c.numnp,                         // idof
      6 * c.numnp,                         // mht
      6 * c.numnp + 1,                     // maxa
      12 * c.numel,                        // leqns
      18 * c.numqb,                        // leqqb
      3 * ns,                              // insta
      std::max<std::int64_t>(c.numgap, 1), // igsta
      3 * c.numtru,                        // itsta
  };
  // The analysis integer arrays start where the graph slice starts, so they lie over graph, xnpn
  // and npn. Those three arrays must be finished with before any analysis integer array is
  // written.
  l.reqInt = placeRun(l.ia, isz, first.ia[iGraph].start);
  const std::int64_t asz[kAAnalysis] = {
      c.lshsta * c.numels,
      c.lshsta * c.numels,
      c.lshsta * c.numels, // sgsh, hssh, essh
      4 * c.numels,        // shdrl
      6 * c.numnp,         // disp
      6 * c.numel,
      6 * c.numel, // dvec1, dvec2
      9 * c.numqb,
      9 * c.numqb,  // dvecq1, dvecq2
      12 * c.numel, // elfor
      18 * c.numqb, // qbfor
      3 * c.numcel,
      3 * c.numcel,
      4 * c.numcel, // sgcel, epcel, hicel
      ns,
      ns,
      ns,
      5 * ns,       // nsst1-3, nshis
      c.numgap,     // gapst
      6 * c.numrod, // rodst
      3 * c.numtru,
      3 * c.numtru,
      12 * c.numtru, // eptru, sgtru, hitru
      6 * c.numnp,
      6 * c.numnp,
      6 * c.numnp,
      6 * c.numnp,
      6 * c.numnp, // rload .. solution
      6 * c.numnp,
      6 * c.numnp,
      6 * c.numnp,
      6 * c.numnp, // unbal, ddisp, resid, fint
      3 * c.numcel,
      c.numcel,    // eicel, eacel
      c.nwktl + 1, // stiff
  };
  // The real arrays follow rldat, the last model real slice. Subtracting 1 makes reqReal the last
  // index used, that is, the count of words, whereas placeModel's reqReal is the next free index.
  l.reqReal = placeRun(l.a, asz, first.a[aRldat].after()) - 1;
  return l;
}

namespace {
// Converts a 1-based Slice into a 0-based subspan of the area. A slice starting at 1 with size 4
// covers elements 0 to 3.
template <class T> Span<T> view(Span<T> area, const Slice &s) {
  return area.sub(s.start - 1, s.size);
}
} // namespace

Model modelViews(const FirstLayout &l, Span<double> a, Span<std::int32_t> ia,
                 const ControlParameters &cp) {
  Model m;
  m.cp = &cp;
  Span<std::int32_t> *iv[kIaModel] = {
      &m.msnd,    &m.lnods,  &m.lnodqb, &m.lpros,  &m.lproqb, &m.lpros4, &m.jsinf,
      &m.ispc,    &m.iptab,  &m.lctab,  &m.mtype,  &m.ndeqtb, &m.mpcdof, &m.mpcnd,
      &m.lnods4,  &m.lcprt,  &m.lcout,  &m.idel,   &m.idqb,   &m.idsh,   &m.idnp,
      &m.idmat,   &m.idpro,  &m.isblk,  &m.lcset,  &m.ildat,  &m.lcmeth, &m.newnum,
      &m.ltypdir, &m.lsetno, &m.ildpnt, &m.rldpnt, &m.graph,  &m.xnpn,   &m.npn};
  for (int k = 0; k < kIaModel; ++k) *iv[k] = view(ia, l.ia[k]);
  Span<double> *av[kAModel] = {&m.mpctb, &m.coord, &m.coord0, &m.vvec,  &m.pextra,
                               &m.rptab, &m.rmtab, &m.rsblk,  &m.nsptb, &m.celtb,
                               &m.shax,  &m.shthk, &m.thtab,  &m.rldat};
  for (int k = 0; k < kAModel; ++k) *av[k] = view(a, l.a[k]);
  // lpros, lproqb and lpros4 are placed one after another, so a single span from the start of
  // lpros to just past lpros4 covers all three.
  m.lproAll = ia.sub(l.ia[iLpros].start - 1, l.ia[iLpros4].after() - l.ia[iLpros].start);
  // idel, idqb and idsh are consecutive slices in the same way, so idAll reaches every element id
  // across the three families.
  m.idAll = ia.sub(l.ia[iIdel].start - 1, l.ia[iIdsh].after() - l.ia[iIdel].start);
  // The integer and real workspaces are whatever remains of each area after the model arrays.
  m.iwk = ia.from(l.reqInt - 1);
  m.rwk = a.from(l.reqReal - 1);
  return m;
}

Analysis analysisViews(const SecondLayout &l, Span<double> a, Span<std::int32_t> ia) {
  Analysis r;
  Span<std::int32_t> *iv[kIaAnalysis] = {&r.stcel, &r.idof,  &r.mht,   &r.maxa, &r.leqns,
                                         &r.leqqb, &r.insta, &r.igsta, &r.itsta};
  for (int k = 0; k < kIaAnalysis; ++k) *iv[k] = view(ia, l.ia[k]);
  Span<double> *av[kAAnalysis] = {
      &r.sgsh,  &r.hssh,  &r.essh,  &r.shdrl, &r.disp,  &r.dvec1, &r.dvec2, &r.dvecq1, &r.dvecq2,
      &r.elfor, &r.qbfor, &r.sgcel, &r.epcel, &r.hicel, &r.nsst1, &r.nsst2, &r.nsst3,  &r.nshis,
      &r.gapst, &r.rodst, &r.eptru, &r.sgtru, &r.hitru, &r.rload, &r.dload, &r.iterv,  &r.edvec,
      &r.solv,  &r.unbal, &r.ddisp, &r.resid, &r.fint,  &r.eicel, &r.eacel, &r.stiff};
  for (int k = 0; k < kAAnalysis; ++k) *av[k] = view(a, l.a[k]);
  // The real workspace begins just past stiff, the last real slice. The integer workspace begins
  // at the first index past the analysis integer arrays.
  r.rwk = a.from(l.a[aStiff].after() - 1);
  r.iwk = ia.from(l.reqInt - 1);
  return r;
}

} // namespace tamos
