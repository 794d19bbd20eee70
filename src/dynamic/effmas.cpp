// Lumped mass and mass-proportional damping added to an effective stiffness and load.
#include <cmath>

#include "analysis/analysis.hpp"
#include "common/fortfmt.hpp"
#include "common/kinds.hpp"
#include "dynamic/dynamic.hpp"
#include "element/element.hpp"

namespace tamos {

namespace {

// Effective load of dof d of node n: m (P + Q - a0 u) + c (V - a1 u), from the node vectors.
double effLoad(const StepVectors &sv, double mass, double damp, std::int64_t n, int d) {
  const double u = nodeDofs(sv.u, n)(d), p = nodeDofs(sv.p, n)(d), q = nodeDofs(sv.q, n)(d),
               v = nodeDofs(sv.v, n)(d);
  return -mass * ((sv.a0 * u - p) - q) - damp * (sv.a1 * u - v);
}

void listEffective(Span<const double> aeff, Span<const double> feff, Span<const std::int32_t> maxa,
                   std::int32_t neqns) {
  fput(listing(), "('** effective stiff(mass contribution)(diagonal terms) **',/,' neqns=',i8)",
       neqns);
  static const Format diag("(3(i6,'==>',1p,e12.4))");
  for (std::int32_t i = 1; i <= neqns; i += 3) {
    FmtArg items[6];
    int n = 0;
    for (std::int32_t j = i; j <= neqns && j < i + 3; ++j) {
      items[n++] = fmtArg(j);
      items[n++] = fmtArg(aeff(maxa(j)));
    }
    fwriteArgs(listing(), diag, std::span<const FmtArg>(items, static_cast<std::size_t>(n)));
  }
  fput(listing(), "('** effective load(mass contribution)**')");
  static const Format load("(i7,'=',1p,6e12.4)");
  for (std::int32_t k = 1; k <= neqns; k += 6) {
    const std::int32_t count = neqns - k + 1 < 6 ? neqns - k + 1 : 6;
    fput(listing(), load, k, feff.sub(k - 1, count));
  }
}

} // namespace

namespace {

// What every family adds: the lumped masses mass (one per node of the nn nodes, translations
// only) with the damping coefficient coef x mass, through rigcon and skyadd into the effective
// stiffness and through gathdof and asmvec into the effective load. code: the element's
// extension word; eqin: its 6 nn equation numbers.
struct Lumped {
  Span<double> aeff, feff;
  const ControlParameters &cp;
  const Model &m;
  const Analysis &an;
  std::int32_t neqns;
  const StepVectors &sv;

  void add(std::int32_t nn, const double *mass, double coef, std::int32_t code,
           Span<const std::int32_t> eqin, Span<const std::int32_t> nodes) const {
    const std::int32_t n = 6 * nn;
    // Scratch: the packed matrix of order 6 nn, grown by rigcon's appended blocks to at most
    // twice the order.
    double kin[300] = {};
    double kout[48 * 49 / 2];
    std::int32_t eqout[48];
    double fel[24];
    double vals[48];
    std::int32_t eqs[48];
    std::int32_t nout = 0, count = 0;
    for (std::int32_t a = 0; a < nn; ++a) {
      const double damp = coef * mass[a];
      const double diag = sv.a0 * mass[a] + sv.a1 * damp;
      for (int i = 1; i <= 6; ++i) {
        const std::int32_t k = 6 * a + i;
        if (i <= 3) kin[packedPos(k, k, n) - 1] = diag;
        fel[k - 1] = i <= 3 ? effLoad(sv, mass[a], damp, nodes[a], i) : 0.0;
      }
    }
    rigcon(Span<double>(kout), Span<std::int32_t>(eqout), nout, code, eqin, Span<double>(kin),
           nodes, m.msnd, m.coord, n, m.mpctb, cp.nummpc, MpcMasters{m.mpcnd, an.idof});
    skyadd(aeff, an.maxa, neqns, Span<const double>(kout), Span<const std::int32_t>(eqout), nout);
    gathdof(Span<double>(vals), Span<std::int32_t>(eqs), count, code, eqin,
            Span<const double>(fel, n), nodes, m.msnd, m.coord, nn, m.mpctb, cp.nummpc,
            MpcMasters{m.mpcnd, an.idof});
    asmvec(feff, Span<const std::int32_t>(eqs), Span<const double>(vals), count);
  }
};

} // namespace

void effmas(Span<double> aeff, Span<double> feff, const ControlParameters &cp, const Model &m,
            const Analysis &an, std::int32_t neqns, const NodalMasses &nm, double g,
            const StepVectors &sv) {
  const std::int32_t numel = cp.numel, numqb = cp.numqb;
  const Lumped lumped{aeff, feff, cp, m, an, neqns, sv};
  // Damping coefficient of the elements of property p: alpha, plus the magnitude of a negative
  // extra value.
  auto coefOf = [&](std::int64_t p) {
    return m.pextra(p) < 0.0 ? sv.alpha - m.pextra(p) : sv.alpha;
  };

  // Two-node elements: fibre beams through their section cells, trusses and elastic beams half
  // the bar mass at each node.
  for (std::int32_t e = 1; e <= numel; ++e) {
    const std::int64_t p = m.ref(e).property();
    const MassKind kind = kindOf(m.prop(p).type()).mass;
    if (kind == MassKind::none) continue;
    const Span<const std::int32_t> nodes = m.elementNodes(e);
    const Span<const double> x1 = m.xyz(nodes(1)), x2 = m.xyz(nodes(2));
    double mass[2];
    if (kind == MassKind::cells) {
      double x[6];
      for (int i = 0; i < 3; ++i) {
        x[i] = x1[i];
        x[3 + i] = x2[i];
      }
      celmas(Span<double>(mass), static_cast<std::int32_t>(p), m, g, Span<const double>(x),
             an.endVectors1(e), an.endVectors2(e), 2, m.idel(e), Trace{cp.kdebug});
    } else {
      const double dx = x2(1) - x1(1);
      const double dy = x2(2) - x1(2);
      const double dz = x2(3) - x1(3);
      const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
      const std::int64_t mat = m.prop(p).material();
      mass[0] = mass[1] =
          m.material(mat).field(MatReal::Gravity) / g * 0.5 * m.prop(p).real(PropReal::Area) * len;
    }
    lumped.add(2, mass, coefOf(p), m.jsinf(e), an.elementEqs(e), nodes);
  }

  // Three-node beams: their section cells at the three nodes.
  for (std::int32_t e = 1; e <= numqb; ++e) {
    const std::int64_t p = m.ref(numel + e).property();
    const Span<const std::int32_t> nodes = m.qbeamNodes(e);
    double x[9], mass[3];
    for (int a = 0; a < 3; ++a)
      for (int i = 0; i < 3; ++i) x[3 * a + i] = m.xyz(nodes[a])[i];
    celmas(Span<double>(mass), static_cast<std::int32_t>(p), m, g, Span<const double>(x),
           an.qbeamVectors1(e), an.qbeamVectors2(e), 3, m.idqb(e), Trace{cp.kdebug});
    lumped.add(3, mass, coefOf(p), m.jsinf(numel + e), an.qbeamEqs(e), nodes);
  }

  // Shells: the volume of each corner's share (a triangle's last two corners are one node).
  for (std::int32_t s = 1; s <= cp.numels; ++s) {
    const std::int64_t p = m.ref(numel + numqb + s).property();
    const Span<const std::int32_t> nodes = m.shellNodes(s);
    double x[12], mass[4];
    std::int32_t eqin[24];
    for (int a = 0; a < 4; ++a) {
      const std::int64_t node = nodes[a];
      for (int i = 0; i < 3; ++i) x[3 * a + i] = m.xyz(node)[i];
      for (int i = 0; i < 6; ++i) eqin[6 * a + i] = nodeDofs(an.idof, node)[i];
    }
    const std::int64_t mat = m.prop(p).material();
    vol8(Span<double>(mass), m.shellNormals(s), m.shellThickness(s), m.prop(p).reals(),
         Span<const double>(x), m.material(mat).field(MatReal::Gravity) / g);
    lumped.add(4, mass, coefOf(p), m.jsinf(numel + numqb + s), Span<const std::int32_t>(eqin),
               nodes);
  }

  // Nodal masses: the selected dofs of the node, rotations included.
  double kin[21];
  double kout[78];
  std::int32_t eqout[12];
  double fel[6];
  double vals[12];
  std::int32_t eqs[12];
  std::int32_t nout = 0, count = 0;
  for (std::int32_t r = 1; r <= nm.count; ++r) {
    const std::int32_t node = nm.record(r).node();
    const std::int32_t code = nm.record(r).code();
    double mass[6] = {};
    for (std::int32_t c = code; c > 0; c /= 10) {
      const std::int32_t d = c % 10;
      if (d >= 1 && d <= 6) mass[d - 1] = nm.value(r) / g;
    }
    for (double &k : kin) k = 0.0;
    for (int d = 1; d <= 6; ++d)
      kin[packedPos(d, d, 6) - 1] = sv.a0 * mass[d - 1] + sv.a1 * sv.alpha * mass[d - 1];

    // A constraint slave carries one appended block of its own numbers.
    const std::int32_t ext = m.msnd(node) < 0 ? 11 : 0;
    const Span<const std::int32_t> eqin = nodeDofs(an.idof, node);
    const std::int32_t nodes[1] = {node};
    rigcon(Span<double>(kout), Span<std::int32_t>(eqout), nout, ext, eqin, Span<double>(kin), nodes,
           m.msnd, m.coord, 6, m.mpctb, cp.nummpc, MpcMasters{m.mpcnd, an.idof});
    skyadd(aeff, an.maxa, neqns, Span<const double>(kout), Span<const std::int32_t>(eqout), nout);

    for (int d = 1; d <= 6; ++d)
      fel[d - 1] = effLoad(sv, mass[d - 1], sv.alpha * mass[d - 1], node, d);
    gathdof(Span<double>(vals), Span<std::int32_t>(eqs), count, ext, eqin, Span<const double>(fel),
            nodes, m.msnd, m.coord, 1, m.mpctb, cp.nummpc, MpcMasters{m.mpcnd, an.idof});
    asmvec(feff, Span<const std::int32_t>(eqs), Span<const double>(vals), count);
  }

  if (cp.kdebug >= 1) listEffective(aeff, feff, an.maxa, neqns);
}

void prteff(Span<double> a, std::int64_t n, std::int32_t neqns, Span<const double> b,
            Span<const double> c, Span<const std::int32_t> maxa, double f1, double f2, double f3,
            const ControlParameters &cp) {
  for (std::int64_t i = 1; i <= n; ++i) {
    a(i) = a(i) * (1.0 + f3) + b(i) * f2;
    a(i) = a(i) + c(i) * f1;
  }
  if (cp.kdebug < 2) return;
  fput(listing(), "(/,' ** effective stiffness matrix ***')");
  static const Format terms("(6g12.4)");
  for (std::int32_t i = 1; i <= neqns; ++i) {
    lput(listing(), " column=", i);
    // The column from its top row down to the diagonal, six terms a line.
    double line[6];
    int k = 0;
    for (std::int64_t t = maxa(i + 1) - 1; t >= maxa(i); --t) {
      line[k++] = a(t);
      if (k == 6) {
        fput(listing(), terms, Span<const double>(line, 6));
        k = 0;
      }
    }
    if (k > 0) fput(listing(), terms, Span<const double>(line, k));
  }
}

} // namespace tamos
