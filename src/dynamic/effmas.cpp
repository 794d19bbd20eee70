// Lumped mass and mass-proportional damping added to an effective stiffness and load.
#include <cmath>

#include "analysis/analysis.hpp"
#include "common/fortfmt.hpp"
#include "dynamic/dynamic.hpp"
#include "element/element.hpp"

namespace tamos {

namespace {

// Effective load of one dof: m (P + Q - a0 u) + c (V - a1 u), the node vectors at index k.
double effLoad(const StepVectors &sv, double mass, double damp, std::int64_t k) {
  return -mass * ((sv.a0 * sv.u(k) - sv.p(k)) - sv.q(k)) - damp * (sv.a1 * sv.u(k) - sv.v(k));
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

void effmas(Span<double> aeff, Span<double> feff, const ControlParameters &cp, const Model &m,
            const Analysis &an, std::int32_t neqns, const NodalMasses &nm, double g,
            const StepVectors &sv, std::int32_t &ierr) {
  ierr = 0;
  const std::int64_t lpint = cp.lpint, lpreal = cp.lpreal, lmreal = cp.lmreal;

  // The section and shell mass routines are not part of this edition: refuse the model before
  // anything is added.
  for (std::int32_t e = 1; e <= cp.numel; ++e) {
    const std::int64_t p = m.lproAll(2 * e - 1);
    if (m.iptab(lpint * (p - 1) + 5) == 0) {
      notBuilt("lumped masses of a fibre beam (celmas)", m.idel(e), ierr);
      return;
    }
  }
  if (cp.numqb > 0) {
    notBuilt("lumped masses of a three-node beam (celmas)", m.idqb(1), ierr);
    return;
  }
  if (cp.numels > 0) {
    notBuilt("lumped masses of a shell (vol8)", m.idsh(1), ierr);
    return;
  }

  // Scratch: an element matrix of order 12 grows to at most 24 through rigcon's appended blocks.
  double kin[78];
  double kout[300];
  std::int32_t eqout[24];
  double fel[12];
  double vals[24];
  std::int32_t eqs[24];
  std::int32_t nout = 0, count = 0;

  // Trusses and elastic beams: half the bar mass at each node, translations only.
  for (std::int32_t e = 1; e <= cp.numel; ++e) {
    const std::int64_t p = m.lproAll(2 * e - 1);
    const std::int32_t type = m.iptab(lpint * (p - 1) + 5);
    if (type != 10 && type != 11 && type != 111) continue;
    const std::int64_t o = 2 * (static_cast<std::int64_t>(e) - 1);
    const Span<const std::int32_t> nodes = m.lnods.sub(o, 2);
    const std::int64_t n1 = nodes(1), n2 = nodes(2);
    const double dx = m.coord(3 * n2 - 2) - m.coord(3 * n1 - 2);
    const double dy = m.coord(3 * n2 - 1) - m.coord(3 * n1 - 1);
    const double dz = m.coord(3 * n2) - m.coord(3 * n1);
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    const std::int64_t mat = m.iptab(lpint * (p - 1) + 1);
    const double mass =
        m.rmtab(lmreal * (mat - 1) + 3) / g * 0.5 * m.rptab(lpreal * (p - 1) + 1) * len;
    const double coef = m.pextra(p) < 0.0 ? sv.alpha - m.pextra(p) : sv.alpha;
    const double damp = coef * mass;
    const double diag = sv.a0 * mass + sv.a1 * damp;

    for (double &x : kin) x = 0.0;
    for (int i : {1, 2, 3, 7, 8, 9}) kin[packedPos(i, i, 12) - 1] = diag;
    const Span<const std::int32_t> eqin = an.leqns.sub(12 * (static_cast<std::int64_t>(e) - 1), 12);
    rigcon(Span<double>(kout), Span<std::int32_t>(eqout), nout, m.jsinf(e), eqin, Span<double>(kin),
           nodes, m.msnd, m.coord, 12, m.mpctb, cp.nummpc);
    skyadd(aeff, an.maxa, neqns, Span<const double>(kout), Span<const std::int32_t>(eqout), nout);

    for (int a = 0; a < 2; ++a) {
      const std::int64_t base = 6 * (static_cast<std::int64_t>(nodes[a]) - 1);
      for (int i = 1; i <= 6; ++i)
        fel[6 * a + i - 1] = i <= 3 ? effLoad(sv, mass, damp, base + i) : 0.0;
    }
    gathdof(Span<double>(vals), Span<std::int32_t>(eqs), count, m.jsinf(e), eqin,
            Span<const double>(fel), nodes, m.msnd, m.coord, 2, m.mpctb, cp.nummpc);
    asmvec(feff, Span<const std::int32_t>(eqs), Span<const double>(vals), count);
  }

  // Nodal masses: the selected dofs of the node, rotations included.
  for (std::int32_t r = 1; r <= nm.count; ++r) {
    const std::int32_t node = nm.rec(2 * r - 1);
    const std::int32_t code = nm.rec(2 * r);
    double mass[6] = {};
    for (std::int32_t c = code; c > 0; c /= 10) {
      const std::int32_t d = c % 10;
      if (d >= 1 && d <= 6) mass[d - 1] = nm.value(r) / g;
    }
    for (int i = 0; i < 21; ++i) kin[i] = 0.0;
    for (int d = 1; d <= 6; ++d)
      kin[packedPos(d, d, 6) - 1] = sv.a0 * mass[d - 1] + sv.a1 * sv.alpha * mass[d - 1];

    // A constraint slave carries one appended block of its own numbers.
    const std::int32_t ext = m.msnd(node) < 0 ? 11 : 0;
    const Span<const std::int32_t> eqin = an.idof.sub(6 * (static_cast<std::int64_t>(node) - 1), 6);
    const Span<const std::int32_t> nodes = nm.rec.sub(2 * (static_cast<std::int64_t>(r) - 1), 1);
    rigcon(Span<double>(kout), Span<std::int32_t>(eqout), nout, ext, eqin, Span<double>(kin), nodes,
           m.msnd, m.coord, 6, m.mpctb, cp.nummpc);
    skyadd(aeff, an.maxa, neqns, Span<const double>(kout), Span<const std::int32_t>(eqout), nout);

    const std::int64_t base = 6 * (static_cast<std::int64_t>(node) - 1);
    for (int d = 1; d <= 6; ++d)
      fel[d - 1] = effLoad(sv, mass[d - 1], sv.alpha * mass[d - 1], base + d);
    gathdof(Span<double>(vals), Span<std::int32_t>(eqs), count, ext, eqin,
            Span<const double>(fel, 6), nodes, m.msnd, m.coord, 1, m.mpctb, cp.nummpc);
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
