// Echo of the resolved model on the listing (echomat), and two routines that nothing calls
// (cntptyp, nearz).
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/fortfmt.hpp"
#include "common/kinds.hpp"
#include "material/matkinds.hpp"
#include "setup/echo.hpp"

namespace tamos {

namespace {

using I32 = std::int32_t;
using I64 = std::int64_t;

// The kind of property p.
const ElementKind &kindAt(const Model &m, I32 p) {
  // Every filter below classifies a property through this type-code lookup. A property prints in
  // each table whose test its kind passes.
  return kindOf(m.prop(p).type());
}
// User id of a material index; 0 stands for no material.
I32 matId(const Model &m, I32 i) {
  // Used for truss materials, block materials and the material rows of the thickness table.
  return i >= 1 ? m.idmat(i) : 0;
}

// Distance between nodes a and b (new numbers).
double distance(const Model &m, I32 a, I32 b) {
  // Chord length between the two nodes, read through xyz by new node number. The three-node beams
  // pass only their first two nodes.
  double s = 0;
  const Span<const double> xa = m.xyz(a), xb = m.xyz(b);
  for (int k = 1; k <= 3; ++k) {
    const double d = xb(k) - xa(k);
    s += d * d;
  }
  return std::sqrt(s);
}

// Number of decimal digits of a positive digit code, and its k-th digit from the left.
int digitCount(I32 code) {
  // Zero or a negative code gives 0 digits, so mpcs prints no rows for it. Example: 1236 gives 4.
  int n = 0;
  for (; code >= 1; code /= 10) ++n;
  return n;
}
int digitAt(I32 code, int k) {
  // Drops the digits to the right of position k, then takes the last one. Example: 1236 with k = 2
  // has four digits; two divisions leave 12, so the result is 2.
  for (int n = digitCount(code) - k; n > 0; --n) code /= 10;
  return code % 10;
}

// ---- elements and nodes

void twoNodeElements(const Model &m) {
  if (m.cp->numel < 1) return;
  fput(listing(), "(/,5x,'element nodal connections',/,'no   element id.',2x,1x,'property id.',4x,"
                  "'incidences',3x,'etype',3x,'length')");
  static const Format line("(i6,i8,5x,i8,1x,2i8,5x,i3.2,1x,g12.4)");
  for (I32 k = 1; k <= m.cp->numel; ++k) {
    const I32 p = m.elementRef(k).property();
    const I32 a = m.elementNodes(k)(1), b = m.elementNodes(k)(2);
    // The type code prints zero-padded to two digits (i3.2, so 1 prints as 01). The length is the
    // distance between the element's two nodes.
    fput(listing(), line, k, m.idel(k), m.idpro(p), m.idnp(a), m.idnp(b), m.prop(p).type(),
         distance(m, a, b));
  }
}

void threeNodeBeams(const Model &m) {
  if (m.cp->numqb < 1) return;
  fput(listing(),
       "(/,5x,'element nodal connections',/,/,'no   element id.',2x,2x,'property id.',4x,"
       "'incidences',10x,'length')");
  static const Format line("(i6,i8,5x,i8,2x,3i8,g12.4)");
  for (I32 j = 1; j <= m.cp->numqb; ++j) {
    const I32 p = m.qbeamRef(j).property();
    const Span<const I32> nodes = m.qbeamNodes(j);
    const I32 a = nodes(1), b = nodes(2), c = nodes(3);
    // The running number continues after the two-node elements (numel + j), following the element
    // order over the families.
    fput(listing(), line, m.cp->numel + j, m.idqb(j), m.idpro(p), m.idnp(a), m.idnp(b), m.idnp(c),
         distance(m, a, b));
  }
}

void shells(const Model &m) {
  if (m.cp->numels < 1) return;
  fput(listing(), "(/,/,5x,'/* shell nodal connections */',/,/,'no   element no.',4x,"
                  "'property id.',4x,'incidences')");
  static const Format line("(i6,i9,5x,i9,1x,4i9)");
  for (I32 j = 1; j <= m.cp->numels; ++j) {
    const Span<const I32> c = m.shellNodes(j);
    // Four node entries are read and printed per shell, for triangle sections too.
    fput(listing(), line, j, m.idsh(j), m.idpro(m.shellRef(j).property()), m.idnp(c(1)),
         m.idnp(c(2)), m.idnp(c(3)), m.idnp(c(4)));
  }
}

// Nodes in input order: the new number of each, its id and its coordinates.
void nodes(const Model &m) {
  if (m.cp->numnp < 1) return;
  fput(listing(), "(/,5x,'/* nodal coordinates */')");
  fput(listing(), "(/,'  no   ex_ node',9x,'x',9x,'y',9x,'z',2x)");
  static const Format line("(i5,i8,2x,3f10.3)");
  for (I32 i = 1; i <= m.cp->numnp; ++i) {
    // i walks the input order, and newnum gives the new number that indexes both idnp and xyz. The
    // table lists nodes as read while showing their renumbering.
    const I32 n = m.newnum(i);
    fput(listing(), line, n, m.idnp(n), m.xyz(n));
  }
}

void supports(const Model &m) {
  if (m.cp->numspc < 1) return;
  fput(listing(), "(/,5x,'/* support node condition /*',/,/,5x,' node',2x,'release',5x,"
                  "'(0:free ,1:fix)')");
  static const Format line("(i10,4x,i6)");
  for (I32 k = 1; k <= m.cp->numspc; ++k)
    fput(listing(), line, m.idnp(m.support(k).node()), m.support(k).code());
}

// ---- materials

void materials(const Model &m) {
  if (m.cp->nmtab < 1) return;
  fput(listing(), "(/,/,5x,'/* material data */')");
  static const Format common("(/,7x,'shear modulus G ',g12.4,7x,'specific gravity ',g12.5,/,7x,"
                             "'thermal expansion',g12.4,7x,' Young modulus E ',g12.4)");
  for (I32 i = 1; i <= m.cp->nmtab; ++i) {
    fput(listing(), "(/,5x,' material no.',i8)", m.idmat(i));
    const Span<const double> row = m.material(i).row();
    // Only kinds with an echo descriptor print a name and their own fields; the others print just
    // the common line below.
    if (const MatEcho *v = materialKind(m.mtype(i)).echo) {
      fput(listing(), "(a)", v->name);
      double vals[11];
      const I64 n = v->count;
      // fields holds row positions. vals keeps the descriptor's order, so the layout receives
      // consecutive values.
      for (I64 k = 0; k < n; ++k) vals[k] = row(v->fields[static_cast<size_t>(k)]);
      if (v->layout != nullptr) {
        fput(listing(), v->layout, Span<const double>(vals, n));
      } else { // type 7: a small table of its own
        fput(listing(), "('  matid',4x,'epscc',7x,'sigcc',7x,'E0',10x,'Edes')");
        fput(listing(), "(i8,4(1x,1p,4e12.4))", m.idmat(i), Span<const double>(vals, n));
      }
    }
    // Every material, described or not, ends with these four values taken from fixed row
    // positions.
    fput(listing(), common, row(MatReal::ShearModulus), row(MatReal::Gravity),
         row(MatReal::Expansion), row(MatReal::Modulus));
  }
}

// ---- sections and element properties

void sections(const Model &m) {
  bool first = true;
  for (I32 p = 1; p <= m.cp->nptab; ++p) {
    // Only fibre-beam properties have sections. The heading prints before the first of them, and
    // not at all when there is none.
    if (kindAt(m, p).type != ElemType::fibreBeam) continue;
    if (first) fput(listing(), "(/,/,5x,'section data')");
    first = false;
    const PropRecord pr = m.prop(p);
    fput(listing(), "(/,5x,' section  no.  ',i8,' v-vector=',3g12.4)", m.idpro(p), pr.vvec());
    // Arc blocks only; straight blocks and the decks after the blocks are not listed.
    for (I32 i = 1; i <= pr.word(PropInt::Blocks); ++i) {
      // A section's blocks are consecutive after its FirstBlock word. Example: FirstBlock 10 with
      // three blocks reads blocks 11 to 13.
      const I64 b = pr.word(PropInt::FirstBlock) + i;
      const BlockRecordIn blk = m.block(b);
      if (blk.kind() != BlockInt::kArc) continue;
      fput(listing(), "(/,' block no. inner radius    deg1 -- outer radius',2x,'  deg2  ',/,10x,"
                      "'  r-div  th-div','  mat id')");
      // The first four reals of the block row, in the heading's order: inner radius, first angle,
      // outer radius, second angle.
      fput(listing(), "(i10,4g12.4)", i, m.blockReals(b).row().sub(0, 4));
      fput(listing(), "(10x,2i6,2x,i8)", blk.along(), blk.across(), matId(m, blk.material()));
    }
    fput(listing(), "(/,5x,'/* section properties */')");
    // Seven consecutive reals from Area on, in the heading's order: a, gy, gz, iy, iz, iyz, j.
    fput(listing(),
         "(5x,' a =',g12.4,2x,' gy=',g12.4,2x,' gz=',g12.4,2x,/,5x,' iy=',g12.4,2x,'  iz=',"
         "g12.4,2x,' iyz=',g12.4,2x,/,5x,' j =',g12.4)",
         pr.reals().sub(PropReal::Area - 1, 7));
  }
}

void vvecLine(const Model &m, I32 p) {
  fput(listing(), "(' v-vector =',3g12.4)", m.prop(p).vvec());
}

// Runs `body` for every property whose type code passes `pick`, after the heading `head` before
// the first of them.
template <class Pick, class Head, class Body>
void byType(const Model &m, Pick pick, Head head, Body body) {
  // pick receives the property index, so a filter can test any part of the record. head runs at
  // most once, and never when nothing passes.
  bool first = true;
  for (I32 p = 1; p <= m.cp->nptab; ++p) {
    if (!pick(p)) continue;
    if (first) head();
    first = false;
    body(p);
  }
}

void scalars(const Model &m) {
  byType(
      m,
      [&](I32 p) {
        const ElemType t = kindAt(m, p).type;
        // Springs and viscous springs share one table; the second line tells them apart by the
        // viscous flag.
        return t == ElemType::spring || t == ElemType::viscousSpring;
      },
      [] {
        fput(listing(), "(/,5x,'/* scaler element */')");
        fput(listing(), "(5x,'scalar id   const (kx,ky,kz,kmx,kmy,kmz,krz,kry)')");
      },
      [&](I32 p) {
        // The six stiffnesses and the two couplings.
        fput(listing(), "(2x,i8,8g11.4)", m.idpro(p),
             m.prop(p).reals().sub(PropReal::Scal::K1 - 1, 8));
        fput(listing(), "(5x,a,' v-vector =',3g12.4)", kindAt(m, p).viscous ? "visc" : "spri",
             m.prop(p).vvec());
      });
}

void nonlinearSprings(const Model &m) {
  byType(
      m, [&](I32 p) { return kindAt(m, p).type == ElemType::nodalSpring; },
      [] {
        fput(listing(), "(/,5x,'/* nonlinear spring */')");
        fput(listing(), "(5x,'prop id',2x,'dof no.  yield at 50 %----2-grad. ','at 50 %',"
                        "' ke/kp')");
      },
      [&](I32 p) {
        const PropRecord pr = m.prop(p);
        using W = PropReal::Nspr;
        // Direction is the dof number. Strength, Stiffness and Ratio fill the yield,
        // second-gradient and ke/kp columns.
        fput(listing(), "(2x,i8,5x,i5,7x,3g12.5)", m.idpro(p), pr.word(PropInt::Direction),
             pr.real(W::Strength), pr.real(W::Stiffness), pr.real(W::Ratio));
        fput(listing(), "(7x,' disp ',2x,' coef. of yield',1x,' coef. of 2-grad.')");
        // Curve point j is row (curve row word + j) of the curve table, its columns nsptab apart.
        const I64 rows = m.cp->nsptab;
        for (I32 j = 1; j <= pr.word(PropInt::Points); ++j) {
          const I64 r = pr.word(PropInt::CurveRow) + j;
          // Example: nsptab 50, CurveRow 4, point 2 gives r = 6, so the values come from entries
          // 6, 56 and 106.
          fput(listing(), "(i5,3g13.5)", j, m.nsptb(r), m.nsptb(rows + r), m.nsptb(2 * rows + r));
        }
      });
}

void gaps(const Model &m) {
  byType(
      m, [&](I32 p) { return kindAt(m, p).type == ElemType::gap; },
      [] { fput(listing(), "(/,5x,'/* gap element input data */')"); },
      [&](I32 p) {
        fput(listing(), "(6x,'prop id  gap_length  spring const.',/,2x,i8,4x,1p,e11.5,2x,1p,e11.5)",
             m.idpro(p), m.prop(p).real(PropReal::Gap::Distance),
             m.prop(p).real(PropReal::Gap::Stiffness));
        vvecLine(m, p);
      });
}

void elasticBeams(const Model &m) {
  byType(
      m, [&](I32 p) { return kindAt(m, p).type == ElemType::elasticBeam; },
      [] {
        fput(listing(), "(/,5x,'/* general elastic beam element properties */')");
        fput(listing(), "(6x,'prop_id       AX       IY            IZ           AJ',/,10x,"
                        "'       GY        Gz        IYZ      AKY     AKZ')");
      },
      [&](I32 p) {
        const PropRecord pr = m.prop(p);
        using W = PropReal;
        // Two lines per beam: area, both inertias and torsion first, then both first moments, the
        // product of inertia and the AKY and AKZ values.
        fput(listing(), "(2x,i8,4x,1p,e11.4,2x,1p,e11.4,2x,1p,e11.4,2x,1p,e11.4)", m.idpro(p),
             pr.real(W::Area), pr.real(W::InertiaY), pr.real(W::InertiaZ), pr.real(W::Torsion));
        fput(listing(), "(14x,1p,e11.4,1x,1p,e11.4,1x,1p,e12.4,1x,1p,e12.4,1x,1p,e12.4)",
             pr.real(W::FirstMomentY), pr.real(W::FirstMomentZ), pr.real(W::InertiaYZ),
             pr.real(W::ShearY), pr.real(W::ShearZ));
        vvecLine(m, p);
      });
}

void trusses(const Model &m) {
  byType(
      m,
      [&](I32 p) {
        // Picked by formulation, not by element type, so every kind with a truss or link-truss
        // formulation lands in this table.
        const Formulation f = kindAt(m, p).form;
        return f == Formulation::truss || f == Formulation::linkTruss;
      },
      [] {
        fput(listing(), "(/,5x,'/* general truss element properties')");
        fput(listing(), "(6x,'prop_id       AX       Emat      Gmat','     AKY        AKZ')");
      },
      [&](I32 p) {
        const PropRecord pr = m.prop(p);
        // Both material columns go through matId, so a second-material word of 0 prints as 0.
        fput(listing(), "(2x,i8,4x,1p,e11.4,i8,2x,i8,2x,1p,e11.4,2x,1p,e11.4)", m.idpro(p),
             pr.real(PropReal::Area), matId(m, pr.material()),
             matId(m, pr.word(PropInt::Material2)), pr.real(PropReal::ShearY),
             pr.real(PropReal::ShearZ));
        vvecLine(m, p);
      });
}

// MPC records with the rows of their coefficient matrices named by the digits of the dof code.
void mpcs(const Model &m) {
  if (m.cp->nummpc < 1) return;
  fput(listing(), "(/,5x,'MPC ',/,3x,'Master node',4x,'Slave node',5x,'dof')");
  fput(listing(), "(' msnd comp =>  coeficients')");
  static const Format line("(5x,i8,5x,i8,5x,i6)");
  static const Format row("('=>',1p,6e12.4)");
  for (I32 j = 1; j <= m.cp->nummpc; ++j) {
    const PairView<I32> pair = m.mpcPair(j);
    const I32 code = pair.code();
    fput(listing(), line, m.idnp(pair.master()), m.idnp(pair.slave()), code);
    // g holds six rows per column: row r, column c is g(r + 6(c - 1)). Each digit of the code
    // names a row to print. Example: code 13 prints rows 1 and 3, six coefficients each.
    const Span<const double> g = m.mpc(j);
    for (int k = 1; k <= digitCount(code); ++k) {
      const int r = digitAt(code, k);
      if (r < 1 || r > 6) continue; // a digit that names no dof has no row
      double v[6];
      for (int c = 1; c <= 6; ++c) v[c - 1] = g(r + 6 * (c - 1));
      fput(listing(), row, Span<const double>(v, 6));
    }
  }
}

void nodeEqualities(const Model &m) {
  if (m.cp->numndeq < 1) return;
  fput(listing(), "(/,5x,'node equalization',/,3x,'Master node',4x,'Slave node',5x,'dof')");
  static const Format line("(5x,i8,5x,i8,5x,i6)");
  for (I32 j = 1; j <= m.cp->numndeq; ++j) {
    // ndeqtb holds three integers per record: master node, slave node, dof. Example: j = 2 reads
    // words 4, 5 and 6.
    const I64 w = 3 * static_cast<I64>(j - 1);
    fput(listing(), line, m.idnp(m.ndeqtb(w + 1)), m.idnp(m.ndeqtb(w + 2)), m.ndeqtb(w + 3));
  }
}

void rigidLinks(const Model &m) {
  byType(
      m, [&](I32 p) { return kindAt(m, p).form == Formulation::rigidLink; },
      [] { fput(listing(), "(/,5x,' rigid link',/,5x,'prop=id    Master node')"); },
      [&](I32 p) {
        // The Master word is a node reference, printed as its id through idnp.
        fput(listing(), "(5x,i8,2x,i8)", m.idpro(p), m.idnp(m.prop(p).word(PropInt::Master)));
      });
}

// What a triangle section (/pshe of a triangle shape) gives that the three-node shell does not
// use: it integrates with the tabulated rule row of its point count, takes the thickness of its
// first node and lies at its mid-surface.
void triangleIgnores(const Model &m, I32 p) {
  std::string what;
  // Joins the items with commas, so every ignored part is named in one note.
  auto add = [&](const char *item) { what += (what.empty() ? "" : ", ") + std::string(item); };
  const PropRecord pr = m.prop(p);
  // A nonzero rule or selector word means a rule was given.
  if (pr.word(PropInt::Rule) != 0 || pr.word(PropInt::Selector) != 0) add("thickness rule");
  if (pr.thickness(2) != pr.thickness(1) || pr.thickness(3) != pr.thickness(1) ||
      pr.thickness(4) != pr.thickness(1))
    add("thicknesses at nodes 2 to 4");
  if (pr.eccentricity(1) != 0 || pr.eccentricity(2) != 0 || pr.eccentricity(3) != 0 ||
      pr.eccentricity(4) != 0)
    add("offset (zbar)");
  // A section that sets nothing the triangle ignores prints no note.
  if (what.empty()) return;
  fput(listing(), "(' ** note ** triangle section',i8,': ignored: ',a)", m.idpro(p), what);
}

// Quadrilateral (type 20) and triangle (type 21) shell sections, in property order.
void shellProperties(const Model &m) {
  static const Format first("(1x,i8,1x,i8,1x,1p,e11.4,2x,1p,e11.4,2x,1p,e11.4,2x,1p,e11.4)");
  static const Format thick("(10x,5(1p,e11.4,2x))");
  bool headed = false;
  for (I32 p = 1; p <= m.cp->nptab; ++p) {
    const ElemType type = kindAt(m, p).type;
    const bool quad = type == ElemType::quadShell;
    if (!quad && type != ElemType::triShell) continue;
    // The full heading prints once, before the first quadrilateral section. Each triangle section
    // prints its own short heading, which shows only fibl(1).
    if (quad && !headed) {
      fput(listing(), "(/,5x,'/* shell element properties */')");
      fput(listing(), "(3x,'prop_id    mat=id     Kappa         npnts      ','  Integral',/,10x,"
                      "'    fibl(1)    fibl(2)    Fibl(3)   fibl(4)     zbar')");
      headed = true;
    }
    if (!quad)
      fput(listing(), "(3x,'prop_id    mat=id     Kappa         npnts      ','  Integral',/,10x,"
                      "'    fibl(1) ')");
    const PropRecord pr = m.prop(p);
    fput(listing(), first, m.idpro(p), matId(m, pr.material()), pr.real(PropReal::ShellShear),
         pr.real(PropReal::ShellPointsListed), pr.real(PropReal::ShellRuleListed));
    // The four corner thicknesses and the first corner's offset.
    fput(listing(), thick, pr.reals().sub(PropReal::Thickness1 - 1, 5));
    if (!quad) triangleIgnores(m, p);
    // A negative Selector word is a thickness-table row, so -2 means row 2. Zero or a positive
    // value gives row < 1, and no table prints.
    const I32 row = -pr.word(PropInt::Selector);
    // Only quadrilaterals with a rule of 2 or more and a table row print the integration table.
    if (!quad || pr.word(PropInt::Rule) < 2 || row < 1) continue;
    fput(listing(), "('  Integral table ',/,2x,'  zsi',5x,'weight',6x,'mid')");
    // A table row holds three blocks of lthtab reals: positions, weights, then material indices
    // stored as reals. Example: lthtab 10, row 2 gives base 30, so point k reads entries 30+k,
    // 40+k and 50+k.
    const I64 len = m.cp->lthtab, base = 3 * len * (row - 1);
    for (I32 k = 1; k <= pr.word(PropInt::Points); ++k) {
      const double mat = m.thtab(base + 2 * len + k);
      fput(listing(), "(f8.5,2x,f8.4,2x,i8)", m.thtab(base + k), m.thtab(base + len + k),
           matId(m, static_cast<I32>(mat)));
    }
  }
}

void checkPoint(const RunBlocks &rb) {
  // ickpo[0] is the load case of the check point; a value below 1 means none was requested.
  if (rb.ickpo[0] < 1) return;
  lput(listing(), " check point information( status variables", " saved)");
  fput(listing(), "(' load case=',i8,' step no.=',i5,' save file name=',a40)", rb.ickpo[0],
       rb.ickpo[1], std::string_view(rb.ckpfil.data(), rb.ckpfil.size()));
}

} // namespace

void echomat(const Model &m, const RunBlocks &rb) {
  fput(listing(), "(a72)", std::string_view(rb.title.data(), rb.title.size()));
  // The parts print in this fixed order. Each helper prints nothing, heading included, when its
  // table is empty.
  twoNodeElements(m);
  threeNodeBeams(m);
  shells(m);
  nodes(m);
  supports(m);
  materials(m);
  sections(m);
  scalars(m);
  nonlinearSprings(m);
  gaps(m);
  elasticBeams(m);
  trusses(m);
  mpcs(m);
  nodeEqualities(m);
  rigidLinks(m);
  shellProperties(m);
  checkPoint(rb);
}

void cntptyp(Span<std::int32_t> counters, const Model &m) {
  // All 21 counters are cleared first. Each two-node element then adds one to the counter slot of
  // its property's kind, and slot 0 or below is not counted.
  for (int k = 1; k <= 21; ++k) counters(k) = 0;
  for (I32 e = 1; e <= m.cp->numel; ++e) {
    const int slot = kindAt(m, m.elementRef(e).property()).counter;
    if (slot > 0) ++counters(slot);
  }
}

void nearz(Span<const std::int32_t> groups, std::int32_t ngroup, Span<double> rows) {
  // groups holds four words per group (word 1 the row count, word 2 the first row); rows holds six
  // reals per row, from 1. Example: count 3 starting at row 5 covers rows 5 to 7.
  auto word = [&](I32 g, int k) { return groups(4 * static_cast<I64>(g - 1) + k); };
  auto comp = [&](I64 r, int k) -> double & { return rows(6 * (r - 1) + k); };
  for (I32 g = 1; g <= ngroup; ++g) {
    for (I64 i = word(g, 2); i < static_cast<I64>(word(g, 2)) + word(g, 1); ++i) {
      // Any distance below 1e60 replaces it. The strict < keeps the first row found when distances
      // tie.
      double best = 1e60;
      I64 near = 0;
      for (I32 h = 1; h <= ngroup; ++h) {
        for (I64 j = word(h, 2); j < static_cast<I64>(word(h, 2)) + word(h, 1); ++j) {
          if (j == i) continue; // every row is at distance 0 from itself
          const double dx = comp(j, 1) - comp(i, 1), dy = comp(j, 2) - comp(i, 2);
          const double d = std::sqrt(dx * dx + dy * dy);
          if (d < best) {
            best = d;
            near = j;
          }
        }
      }
      // Example: rows 1 and 2 hold z values 5 and 3 and are each other's nearest. Row 1 becomes 5
      // - 3 = 2, then row 2 becomes 3 - 2 = 1.
      if (near > 0) comp(i, 3) -= comp(near, 3);
    }
  }
}

} // namespace tamos
