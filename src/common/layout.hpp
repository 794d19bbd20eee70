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
  aShdrl,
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
  // Integer views of the first placement (one line each: what a record holds, per what).
  Span<std::int32_t> msnd;    // per node: master node of its rigid link, -(mpctb entry), or 0
  Span<std::int32_t> lnods;   // 2 per two-node element: its end nodes, see elementNodes(e)
  Span<std::int32_t> lnodqb;  // 3 per three-node beam: its nodes, see qbeamNodes(q)
  Span<std::int32_t> lpros;   // 2 per two-node element: property, state row, see elementRef(e)
  Span<std::int32_t> lproqb;  // 2 per three-node beam: property, state row, see qbeamRef(q)
  Span<std::int32_t> lpros4;  // 2 per shell: property, state row, see shellRef(s)
  Span<std::int32_t> jsinf;   // per element of all families: rigid-link / slave flag word
  Span<std::int32_t> ispc;    // 2 per support record: node, restraint code, see support(k)
  Span<std::int32_t> iptab;   // lpint (8) per property: integer words, see prop(p)
  Span<std::int32_t> lctab;   // llcase (31) per load case: see loadCase(c)
  Span<std::int32_t> mtype;   // per material: type code
  Span<std::int32_t> ndeqtb;  // 3 per node-equality record: two nodes, dof code, see ndeqPair(r)
  Span<std::int32_t> mpcdof;  // 6 per MPC record: the tied dofs, see mpcColumns(r)
  Span<std::int32_t> mpcnd;   // 3 per MPC record: two nodes, dof code, see mpcPair(r)
  Span<std::int32_t> lnods4;  // 4 per shell (5 reserved): its corners, see shellNodes(s)
  Span<std::int32_t> lcprt;   // 5 per load case: print intervals (LcPrintInt), see lcPrint(c)
  Span<std::int32_t> lcout;   // per load case: output flag
  Span<std::int32_t> idel;    // per two-node element: user id
  Span<std::int32_t> idqb;    // per three-node beam: user id
  Span<std::int32_t> idsh;    // per shell: user id
  Span<std::int32_t> idnp;    // per node: user id
  Span<std::int32_t> idmat;   // per material: user id
  Span<std::int32_t> idpro;   // per property: user id
  Span<std::int32_t> isblk;   // 4 per section block record, see block(r)
  Span<std::int32_t> lcset;   // per load case: its load set
  Span<std::int32_t> ildat;   // integer load data of all load items
  Span<std::int32_t> lcmeth;  // per load case: solution method (0 Newton, 1 arc length)
  Span<std::int32_t> newnum;  // per node: new number after the renumbering
  Span<std::int32_t> ltypdir; // 2 per load type: directory of the load items by type
  Span<std::int32_t> lsetno;  // per load item (+1): its load set
  Span<std::int32_t> ildpnt;  // per load item (+1): first word in ildat
  Span<std::int32_t> rldpnt;  // per load item (+1): first word in rldat
  Span<std::int32_t> graph;   // per element group: item codes of the renumbering graph
  Span<std::int32_t> xnpn;    // per element group: first entry in npn
  Span<std::int32_t> npn;     // the nodes of every element group, for the renumbering
  // The element families read as one array from their first slice: reference pairs
  // (lpros, lproqb, lpros4) and user ids (idel, idqb, idsh).
  Span<std::int32_t> lproAll, idAll;
  Span<std::int32_t> iwk; // integer work space after the renumbering lists
  // Real views of the first placement.
  Span<double> mpctb;  // 36 per MPC record: its 6 x 6 matrix, see mpc(r)
  Span<double> coord;  // 3 per node: current coordinates, see xyz(n)
  Span<double> coord0; // 3 per node: initial coordinates, see xyz0(n)
  Span<double> vvec;   // 3 per property: orientation vector, see orientation(p), prop(p).vvec()
  Span<double> pextra; // per property: extra damping factor
  Span<double> rptab;  // lpreal (24) per property: real words (PropReal), see prop(p)
  Span<double> rmtab;  // lmreal (23) per material: fields 1-4 MatReal, 5-23 by type (MatCurve, ...)
  Span<double> rsblk;  // 6 per section block record: see blockReals(r)
  Span<double> nsptb;  // 3 columns per curve row of the nonlinear springs
  Span<double> celtb;  // 6 per section cell: see cell(k)
  Span<double> shax;   // 12 per shell: corner normals (3 per corner), see shellNormals(s)
  Span<double> shthk;  // 4 per shell: corner thicknesses, see shellThickness(s)
  Span<double> thtab;  // 3 x lthtab per thickness-rule row: positions, weights, layers
  Span<double> rldat;  // real load data of all load items
  Span<double> rwk;    // real work space after `rldat`
  // The deck lines of the records, for messages (not in the work areas; may be absent).
  CardLines *lines = nullptr;

  // Property record p (from 1).
  PropRecord prop(std::int64_t p) const {
    return PropRecord(iptab, rptab, vvec, cp->lpint, cp->lpreal, p);
  }
  // Section block record r (from 1).
  BlockRecord block(std::int64_t r) const { return BlockRecord(isblk, r); }
  // Material row i (from 1).
  MatRecord material(std::int64_t i) const { return materialRow(rmtab, cp->lmreal, i); }
  // The reals of section block record r (from 1).
  BlockRealView<double> blockReals(std::int64_t r) const { return {rsblk, r}; }
  // Section cell k (from 1).
  CellRecord cell(std::int64_t k) const { return CellRecord(celtb, k); }
  // Load case c (from 1).
  LoadCaseRecord loadCase(std::int64_t c) const { return LoadCaseRecord(lctab, cp->llcase, c); }
  // The first load case (from 1) whose load set is lset; 0 when no case applies it.
  std::int32_t firstCaseOf(std::int32_t lset) const {
    for (std::int32_t c = 1; c <= cp->nlcase; ++c)
      if (lcset(c) == lset) return c;
    return 0;
  }
  // The print intervals of load case c (from 1), words LcPrintInt.
  Span<std::int32_t> lcPrint(std::int64_t c) const { return rowOf<LcPrintInt::kWords>(lcprt, c); }
  // The reference pair (property, state row) of two-node element e, three-node beam q, shell s
  // (each from 1 in its family), and of element e counted over the three families in turn.
  ElemRefView<std::int32_t> elementRef(std::int64_t e) const { return elemRef(lpros, e); }
  ElemRefView<std::int32_t> qbeamRef(std::int64_t q) const { return elemRef(lproqb, q); }
  ElemRefView<std::int32_t> shellRef(std::int64_t s) const { return elemRef(lpros4, s); }
  ElemRefView<std::int32_t> ref(std::int64_t e) const { return elemRef(lproAll, e); }
  // Node n (from 1): its current and its initial coordinates.
  Span<double> xyz(std::int64_t n) const { return xyzOf(coord, n); }
  Span<double> xyz0(std::int64_t n) const { return xyzOf(coord0, n); }
  // The orientation vector of property p (from 1).
  Span<double> orientation(std::int64_t p) const { return orientationOf(vvec, p); }
  // MPC record r (from 1): its 6 x 6 matrix, the column codes of its rows, its node pair.
  Span<double> mpc(std::int64_t r) const { return mpcMatrix(mpctb, r); }
  Span<std::int32_t> mpcColumns(std::int64_t r) const {
    return rowOf<RowWords::kMpcColumns>(mpcdof, r);
  }
  PairView<std::int32_t> mpcPair(std::int64_t r) const { return {mpcnd, r}; }
  // Node-equality record r and support record k (from 1).
  PairView<std::int32_t> ndeqPair(std::int64_t r) const { return {ndeqtb, r}; }
  SupportView<std::int32_t> support(std::int64_t k) const { return {ispc, k}; }
  // The nodes of two-node element e, of three-node beam q and the corners of shell s (each
  // counted from 1 in its own family; a triangle's fourth corner repeats its third).
  Span<std::int32_t> elementNodes(std::int64_t e) const {
    return rowOf<RowWords::kElemNodes>(lnods, e);
  }
  Span<std::int32_t> qbeamNodes(std::int64_t q) const {
    return rowOf<RowWords::kQbNodes>(lnodqb, q);
  }
  Span<std::int32_t> shellNodes(std::int64_t s) const {
    return rowOf<RowWords::kShellNodes>(lnods4, s);
  }
  // The nodes of element e counted over the two-node elements, the three-node beams and the
  // shells in turn, as ref(e) counts them.
  Span<std::int32_t> anyElementNodes(std::int64_t e) const {
    if (e <= cp->numel) return elementNodes(e);
    if (e <= cp->numel + cp->numqb) return qbeamNodes(e - cp->numel);
    return shellNodes(e - cp->numel - cp->numqb);
  }
  // Shell s (from 1): the normals and the thicknesses at its corners.
  Span<double> shellNormals(std::int64_t s) const {
    return rowOf<RowWords::kShellNormals>(shax, s);
  }
  Span<double> shellThickness(std::int64_t s) const {
    return rowOf<RowWords::kShellThickness>(shthk, s);
  }
};

// The analysis arrays (valid once the second storage check passed).
struct Analysis {
  // Integer views of the second placement.
  Span<std::int32_t> stcel; // per fibre-cell point: state code
  Span<std::int32_t> idof;  // 6 per node: dof codes, then equation numbers; nodeDofs(idof, n)
  Span<std::int32_t> mht;   // per equation: column height of the skyline
  Span<std::int32_t> maxa;  // per equation + 1: address of the diagonal in stiff
  Span<std::int32_t> leqns; // 12 per two-node element: equation numbers, see elementEqs(e)
  Span<std::int32_t> leqqb; // 18 per three-node beam: equation numbers, see qbeamEqs(q)
  Span<std::int32_t> insta; // 3 per spring row: state words, see springRow(r)
  Span<std::int32_t> igsta; // per gap row: 1 closed, 0 open
  Span<std::int32_t> itsta; // 3 per truss row: state code per component
  // Real views of the second placement.
  Span<double> sgsh, hssh, essh; // lshsta per shell: layer stresses, histories, strains
  Span<double> shdrl; // 4 per shell: committed drilling strains (quad 2 x 2 points, tri corners)
  Span<double> disp;  // 6 per node: total displacement; nodeDofs(disp, n)
  Span<double> dvec1, dvec2;   // 6 per two-node element: local y, z at its ends, endVectors1/2(e)
  Span<double> dvecq1, dvecq2; // 9 per three-node beam: vectors at its nodes, qbeamVectors1/2(q)
  Span<double> elfor;          // 12 per two-node element: committed end forces, elementForces(e)
  Span<double> qbfor;          // 18 per three-node beam: committed end forces, qbeamForces(q)
  Span<double> sgcel, epcel;   // 3 per fibre-cell point: stress, strain, see cells()
  Span<double> hicel;          // 4 per fibre-cell point: law history
  Span<double> nsst1, nsst2, nsst3, nshis; // per spring row (nshis 5): see springRow(r)
  Span<double> gapst;                      // per gap row: distance of its nodes
  Span<double> rodst;                      // 6 per rod row: see rodRow(r)
  Span<double> eptru, sgtru;               // 3 per truss row: see trussRow(r)
  Span<double> hitru;                      // 12 per truss row: 4 history words per component
  Span<double> rload;                      // 6 per node: accumulated applied load
  Span<double> dload;                      // per equation number: the increment's load
  Span<double> iterv;                      // per equation: iteration vector
  Span<double> edvec;                      // per equation: enforced displacements
  Span<double> solv;                       // per equation: solution
  Span<double> unbal;                      // 6 per node: unbalance force
  Span<double> ddisp;                      // 6 per node: displacement increment
  Span<double> resid, fint;                // per equation number: residual, internal forces
  Span<double> eicel;                      // 3 per fibre-cell point: cell strain load
  Span<double> eacel;                      // per fibre-cell point: cell axial strain load
  Span<double> stiff;                      // skyline stiffness, nwktl + 1 words
  Span<double> rwk;                        // real work space after `stiff`
  Span<std::int32_t> iwk;                  // integer work space after `itsta`

  // Spring row r (from 1): the whole row, or only its history or state words (a kernel that
  // reads only those does not touch the three state words, which a caller may not hold).
  Span<double> nshisRow(std::int64_t r) const { return rowOf<SpringRow::kHistory>(nshis, r); }
  Span<std::int32_t> instaRow(std::int64_t r) const { return rowOf<SpringRow::kState>(insta, r); }
  SpringRow springRow(std::int64_t r) const {
    return SpringRow{nsst1(r), nsst2(r), nsst3(r), nshisRow(r), instaRow(r)};
  }
  // Truss row r (from 1) and elastic-beam row r (from 1).
  TrussRow trussRow(std::int64_t r) const {
    constexpr int n = TrussRow::kComps;
    return TrussRow{itsta.sub(n * (r - 1), n),
                    hitru.sub(n * TrussRow::kHistory * (r - 1), n * TrussRow::kHistory),
                    eptru.sub(n * (r - 1), n), sgtru.sub(n * (r - 1), n)};
  }
  Span<double> rodRow(std::int64_t r) const { return tamos::rodRow(rodst, r); }
  // Two-node element e (from 1): its equation numbers, committed end forces and the two
  // orientation rows.
  Span<std::int32_t> elementEqs(std::int64_t e) const {
    return rowOf<RowWords::kElemEqs>(leqns, e);
  }
  Span<double> elementForces(std::int64_t e) const { return rowOf<RowWords::kElemEqs>(elfor, e); }
  Span<double> endVectors1(std::int64_t e) const { return rowOf<RowWords::kElemVectors>(dvec1, e); }
  Span<double> endVectors2(std::int64_t e) const { return rowOf<RowWords::kElemVectors>(dvec2, e); }
  // Three-node beam q (from 1): the same rows.
  Span<std::int32_t> qbeamEqs(std::int64_t q) const { return rowOf<RowWords::kQbEqs>(leqqb, q); }
  Span<double> qbeamForces(std::int64_t q) const { return rowOf<RowWords::kQbEqs>(qbfor, q); }
  Span<double> qbeamVectors1(std::int64_t q) const {
    return rowOf<RowWords::kQbVectors>(dvecq1, q);
  }
  Span<double> qbeamVectors2(std::int64_t q) const {
    return rowOf<RowWords::kQbVectors>(dvecq2, q);
  }
  // The fibre-cell points: state and strain load of point r, by name.
  CellPointRecords cells() const { return {sgcel, epcel, hicel, stcel, eicel, eacel}; }
};

Model modelViews(const FirstLayout &l, Span<double> a, Span<std::int32_t> ia,
                 const ControlParameters &cp);
Analysis analysisViews(const SecondLayout &l, Span<double> a, Span<std::int32_t> ia);

} // namespace tamos
