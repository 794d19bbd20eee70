// Acceleration load: the mass of each element lumped to its nodes (specific gravity, material
// field 3) times an acceleration along one global degree of freedom, for example the self-weight.
#include <cmath>

#include "analysis/analysis.hpp"
#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/kinds.hpp"
#include "common/units.hpp"
#include "element/element.hpp"
#include "setup/sections.hpp"

namespace tamos {

namespace {

// The row of material `mat` as the model holds it; acload reads its field 3 (MatReal::Gravity) as
// the density of a bar or shell.
Span<const double> matRow(const Model &m, std::int64_t mat) {
  return m.material(mat).row();
}

// The element vector after the element's user id: six values a line, continuation lines from
// column 11, then 12.
void listVector(std::int32_t id, Span<const double> v, std::int32_t nodes) {
  static const Format two("(i8,'=>',1p,6e11.4,/,10x,6e11.4)");
  static const Format three("(i8,'=>',1p,6e11.4,/,10x,6e11.4,/,11x,6e11.4)");
  static const Format four("(i8,'=>',1p,6e11.4,/,10x,6e11.4,/,11x,6e11.4,/,11x,6e11.4)");
  // The format follows the node count: 2 nodes list 12 values, 3 nodes 18, and any other count the
  // four-node format with 24 values.
  fput(listing(), nodes == 2 ? two : nodes == 3 ? three : four, id, v.sub(0, 6 * nodes));
}

// The straight distance between nodes i and j at their positions in coord, which for a bar is its
// current length.
double dist(Span<const double> coord, std::int32_t i, std::int32_t j) {
  double s = 0;
  const Span<const double> xi = xyzOf(coord, i), xj = xyzOf(coord, j);
  for (int c = 0; c < 3; ++c) {
    const double d = xj[c] - xi[c];
    s += d * d;
  }
  return std::sqrt(s);
}

// Copies x, y, z of n nodes into out, three words a node, as celmas and vol8 take their positions.
void nodeRows(double *out, Span<const double> coord, Span<const std::int32_t> nodes, int n) {
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < 3; ++i) out[3 * k + i] = xyzOf(coord, nodes[k])[i];
}

// Loads one element with d and acc (the increment's share): its masses, then entry d of each
// node, through gathdof into dload. Returns whether the element was loaded.
bool loadElement(Span<double> dload, std::int32_t e, std::int32_t d, double acc, const Model &m,
                 const Analysis &an, bool list, Trace tr) {
  const std::int32_t numel = m.cp->numel, numqb = m.cp->numqb;
  const std::int64_t p = m.ref(e).property();
  const std::int32_t id = m.idAll(e);
  // Zeroed, so an element kind that carries no mass keeps mass[0] at 0 and is turned away below.
  double mass[4] = {};
  std::int32_t nn = 0;
  Span<const std::int32_t> nodes, eq;
  // Shells have no element equation list, so one is built from idof: six numbers for each of the
  // four corners.
  std::int32_t eqShell[24];
  double x[12];

  if (e <= numel) {
    nn = 2;
    nodes = m.elementNodes(e);
    eq = an.elementEqs(e);
    const MassKind carries = kindOf(m.prop(p).type()).mass;
    if (carries == MassKind::cells) {
      nodeRows(x, m.coord, nodes, 2);
      celmas(Span<double>(mass, 2), static_cast<std::int32_t>(p), m, 1.0, Span<const double>(x, 6),
             an.endVectors1(e), an.endVectors2(e), 2, id, tr);
    } else if (carries == MassKind::bar) {
      // Half the bar mass goes to each end: gravity 2, area 3 and length 4 give 24, so 12 at each
      // end.
      const std::int32_t mat = m.prop(p).material();
      // A truss may have no axial material: no mass then.
      if (mat >= 1)
        mass[0] = mass[1] = 0.5 * matRow(m, mat)(MatReal::Gravity) *
                            m.prop(p).real(PropReal::Area) * dist(m.coord, nodes[0], nodes[1]);
    }
  } else if (e <= numel + numqb) {
    nn = 3;
    // j counts the three-node beams from 1; for example numel 10 and e 12 give j 2.
    const std::int64_t j = e - numel;
    nodes = m.qbeamNodes(j);
    eq = an.qbeamEqs(j);
    nodeRows(x, m.coord, nodes, 3);
    celmas(Span<double>(mass, 3), static_cast<std::int32_t>(p), m, 1.0, Span<const double>(x, 9),
           an.qbeamVectors1(j), an.qbeamVectors2(j), 3, id, tr);
  } else {
    nn = 4;
    // s counts the shells from 1, after every two-node element and three-node beam.
    const std::int64_t s = e - numel - numqb;
    nodes = m.shellNodes(s);
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i < 6; ++i) eqShell[6 * c + i] = nodeDofs(an.idof, nodes[c])[i];
    eq = Span<const std::int32_t>(eqShell);
    nodeRows(x, m.coord, nodes, 4);
    const std::int32_t mat = m.prop(p).material();
    vol8(Span<double>(mass, 4), m.shellNormals(s), m.shellThickness(s), m.prop(p).reals(),
         Span<const double>(x, 12), matRow(m, mat)(MatReal::Gravity));
  }
  // Written as a negated test so that a NaN mass is also turned away; then nothing is added and
  // the caller gets false.
  if (!(mass[0] > 0)) return false;

  double v[24] = {};
  // Only entry d of each node is loaded: d 3 puts node 2's share at v[8].
  for (std::int32_t k = 0; k < nn; ++k) v[6 * k + d - 1] = mass[k] * acc;
  // Room for 48 values and numbers; gathdof sets count to how many it wrote.
  double vals[48];
  std::int32_t eqs[48], count = 0;
  gathdof(Span<double>(vals), Span<std::int32_t>(eqs), count, m.jsinf(e), eq, Span<const double>(v),
          nodes, m.msnd, m.coord, nn, m.mpctb, m.cp->nummpc, MpcMasters{m.mpcnd, an.idof});
  // Adds the count values that gathdof placed into dload at their equation numbers.
  asmvec(dload, Span<const std::int32_t>(eqs), Span<const double>(vals), count);
  if (list) {
    // Shells get no header of their own here; acload writes one line before all the shells.
    if (nn < 4) lput(listing(), " ** load vector (accel  load)**");
    listVector(id, Span<const double>(v), nn);
  }
  return true;
}

} // namespace

void shpl2(double (&n)[2], double (&blocks)[18], double xi, double etay, double etaz, double cy,
           double cz) {
  // The linear shape functions; at xi -1 they are 1 and 0.
  n[0] = (1 - xi) / 2;
  n[1] = (1 + xi) / 2;
  // The derivatives of n[0] and n[1] with respect to xi.
  const double s[2] = {-0.5, 0.5};
  for (int k = 0; k < 2; ++k) {
    // Node k's block: three columns of three, for N, N(eta_y - c_y) and N(eta_z - c_z), each
    // differentiated along xi, eta_y and eta_z.
    double *b = blocks + 9 * k;
    b[0] = s[k];
    b[1] = 0;
    b[2] = 0;
    b[3] = s[k] * (etay - cy);
    b[4] = n[k];
    b[5] = 0;
    b[6] = s[k] * (etaz - cz);
    b[7] = 0;
    b[8] = n[k];
  }
}

void celmas(Span<double> masses, std::int32_t p, const Model &m, double divisor,
            Span<const double> x, Span<const double> v1, Span<const double> v2, std::int32_t n,
            std::int32_t id, Trace tr) {
  const Span<const std::int32_t> ip = m.prop(std::int64_t{p}).ints();
  const Span<const double> rp = m.prop(std::int64_t{p}).reals();
  const double a = rp(PropReal::Width), b = rp(PropReal::Height), cy = rp(PropReal::CentreY),
               cz = rp(PropReal::CentreZ);
  // Stations and weights of the nodes: the single-precision 1/6 and 2/3 for three nodes.
  static const double xi[3] = {-1.0, 1.0, 0.0};
  const double w2[2] = {0.5, 0.5};
  const double w3[3] = {static_cast<double>(0.16666667f), static_cast<double>(0.16666667f),
                        static_cast<double>(0.6666667f)};
  // The section's records after first: its blocks followed by its decks.
  const std::int64_t first = ip(PropInt::FirstBlock),
                     last = first + ip(PropInt::Blocks) + ip(PropInt::Decks),
                     cell0 = ip(PropInt::FirstCell);
  for (std::int32_t k = 0; k < n; ++k) {
    double s = 0;
    for (std::int64_t r = first + 1; r <= last; ++r) {
      const BlockRecord rec = m.block(r);
      const Span<const double> row = m.material(rec.material()).row();
      // Records whose material has no positive modulus add no mass.
      if (!(row(MatReal::Modulus) > 0)) continue;
      const double rho = row(MatReal::Gravity) / divisor;
      for (std::int64_t i = 1; i <= rec.cells(); ++i) {
        const CellRecord c = m.cell(cell0 + rec.firstCell() + i);
        // The cell's offsets mapped to natural section coordinates, shifted by the centre factors.
        const double etay = 2 * c.y() / a + cy, etaz = 2 * c.z() / b + cz;
        // The volume Jacobian of the element's own mapping at the node's station: the two end
        // nodes of a two-node element, the quadratic map through all three nodes of a three-node
        // beam (as its stiffness and forces take it), so that a curved beam weighs what its
        // volume does. A small determinant is reported by qbjacob and enters as it is.
        Mat<3, 9> blocks, gx;
        if (n == 3) {
          double n3[3];
          shpqb(n3, blocks, xi[k], etay - cy, etaz - cz);
        } else {
          double nn[2], b2[18];
          shpl2(nn, b2, xi[k], etay, etaz, cy, cz);
          for (int j = 0; j < 18; ++j) blocks.v[j] = b2[j];
        }
        Mat<3, 3> jinv;
        double det = 0;
        std::int32_t count = 0;
        qbjacob(jinv, det, gx, n, blocks, x, a, b, v1, v2, count);
        // A section without extent has no volume to integrate.
        if (a * b > 0) s += det * rho * (4 * c.area() / (a * b));
        if (tr.at(3)) {
          lput(listing(), "icel=", static_cast<std::int32_t>(i), " elid=", id);
          fput(listing(), "('a,b,xi,det=',1p,4e12.4)", a, b, xi[k], det);
        }
      }
    }
    // The weights sum to 1 over a station range of length 2, hence the factor 2. For three nodes
    // each end gets s / 3 and the middle node 4 s / 3; for two nodes each end gets s.
    masses[k] = 2 * (n == 2 ? w2[k] : w3[k]) * s;
  }
}

void vol8(Span<double> masses, Span<const double> shax, Span<const double> shthk,
          Span<const double> rp, Span<const double> x, double rho) {
  // Shape functions and derivative factors at the 2 x 2 points, corner k and point g both in the
  // order (1, 1), (-1, 1), (-1, -1), (1, -1).
  static const double sgn[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  // At each point the four shape values are same, one, one and both, and they add up to 1; dnear
  // and dfar add up to 0.5.
  const double same = 0.6220084679281259, one = 0.16666666666667412, both = 0.0446581987385259;
  const double dnear = 0.3943375672974, dfar = 0.1056624327026;
  double y[4][3];
  // The reference surface: each corner is moved along its normal by its offset factor times half
  // its thickness.
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i)
      y[k][i] = x[3 * k + i] - rp(PropReal::Eccentricity1 + k) * (shthk[k] / 2) * shax[3 * k + i];
  double mg[4];
  for (int g = 0; g < 4; ++g) {
    double ds[3] = {}, dt[3] = {}, h[3] = {};
    for (int k = 0; k < 4; ++k) {
      const bool sameS = sgn[k][0] == sgn[g][0], sameT = sgn[k][1] == sgn[g][1];
      const double nk = sameS && sameT ? same : (sameS || sameT ? one : both);
      const double dsk = sgn[k][0] * (sameT ? dnear : dfar);
      const double dtk = sgn[k][1] * (sameS ? dnear : dfar);
      for (int i = 0; i < 3; ++i) {
        ds[i] += dsk * y[k][i];
        dt[i] += dtk * y[k][i];
        h[i] += nk * (shthk[k] / 2) * shax[3 * k + i];
      }
    }
    // The triple product of the thickness vector h with the two tangents ds and dt gives the
    // volume Jacobian at point g.
    const double det = h[0] * (ds[1] * dt[2] - ds[2] * dt[1]) +
                       h[1] * (ds[2] * dt[0] - ds[0] * dt[2]) +
                       h[2] * (ds[0] * dt[1] - ds[1] * dt[0]);
    // The factor 2 covers the thickness coordinate from -1 to 1.
    mg[g] = 2 * rho * det;
  }
  // Each corner takes its shape value times each point's mass. Because the values sum to 1 at
  // every point, the four corner masses add up to the shell's whole mass.
  for (int k = 0; k < 4; ++k) {
    double s = 0;
    for (int g = 0; g < 4; ++g) {
      const bool sameS = sgn[k][0] == sgn[g][0], sameT = sgn[k][1] == sgn[g][1];
      s += (sameS && sameT ? same : (sameS || sameT ? one : both)) * mg[g];
    }
    masses[k] = s;
  }
}

void celmas0(Span<double> masses, std::int32_t p, const Model &m, double divisor, double len) {
  const Span<const std::int32_t> ip = m.prop(std::int64_t{p}).ints();
  const std::int64_t first = ip(PropInt::FirstBlock),
                     last = first + ip(PropInt::Blocks) + ip(PropInt::Decks),
                     cell0 = ip(PropInt::FirstCell);
  double s = 0;
  for (std::int64_t r = first + 1; r <= last; ++r) {
    const BlockRecord rec = m.block(r);
    const Span<const double> row = m.material(rec.material()).row();
    if (!(row(MatReal::Modulus) > 0)) continue;
    for (std::int64_t i = 1; i <= rec.cells(); ++i)
      s += row(MatReal::Gravity) / divisor * m.cell(cell0 + rec.firstCell() + i).area();
  }
  // Length 4 and sum 3 give 6 at each end.
  masses[0] = masses[1] = 0.5 * len * s;
}

void acload(Span<double> dload, std::int32_t nincr, const LoadSlot &items, const Model &m,
            const Analysis &an, Trace tr) {
  if (items.count < 1) return;
  const bool list = tr.at(1);
  const std::int32_t numel = m.cp->numel, numqb = m.cp->numqb, numels = m.cp->numels;
  const std::int32_t all = numel + numqb + numels;
  // A first item on element 0 loads every element and leaves the other items unread.
  if (const auto first = items.item<AccelItem>(1); first.element() == 0) {
    // Every element with the first item's direction and value.
    const std::int32_t d = first.dof();
    if (d < 1 || d > 6) return;
    // The increment's share: an acceleration of 1.0 over 4 increments adds 0.25 each time.
    const double acc = first.accel() / nincr;
    for (std::int32_t e = 1; e <= numel + numqb; ++e)
      loadElement(dload, e, d, acc, m, an, list, tr);
    if (numels > 0 && list) lput(listing(), "** load vector(accel load(shell))**");
    // The shells come after the header line, in their numbers after the beams.
    for (std::int32_t e = numel + numqb + 1; e <= all; ++e)
      loadElement(dload, e, d, acc, m, an, list, tr);
    return;
  }
  for (std::int64_t k = 1; k <= items.count; ++k) {
    const auto it = items.item<AccelItem>(k);
    const std::int32_t e = it.element(), d = it.dof();
    if (e < 1 || e > all || d < 1 || d > 6) continue;
    // Only two-node elements and three-node beams are listed here: a shell item writes no header,
    // so it is left out of the listing.
    loadElement(dload, e, d, it.accel() / nincr, m, an, list && e <= numel + numqb, tr);
  }
}

} // namespace tamos
