// What a singular or ill-conditioned model shows: the equations constrained automatically and
// the loads they carry, loads on dofs that no element stiffens, and the unbalance a solution
// leaves. The analysis goes on as before; these only say so.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/checks/checks.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"

namespace tamos {

void autocon(const Model &m, const Analysis &an, std::int32_t neqns, const AutoConstrained &c,
             Span<const double> diag) {
  if (c.count == 0) return;
  fput(screen(),
       "(' ** warning **',i10,' equations constrained automatically (zero pivots set to',"
       "' 1.0)')",
       c.count);
  // Free equations are numbered node by node, so one walk through the dofs meets the listed
  // equations in their order.
  const auto eqs = c.listed();
  const auto listed = static_cast<std::int64_t>(eqs.size());
  std::int64_t j = 0;
  for (std::int64_t k = 1; k <= 6 * std::int64_t{m.cp->numnp} && j < listed; ++k) {
    const std::int32_t e = an.idof(k);
    if (e < 1 || e > neqns) continue;
    while (j < listed && eqs[j] < e) ++j;
    if (j == listed || eqs[j] != e || an.rload(k) == 0.0) continue;
    // A diagonal term above the zero pivot's limit: the elements stiffen the dof, and the
    // elimination cancelled it (a stiffness contrast beyond double precision) or the dof moves
    // along a mechanism of the elements that meet there.
    const double d = diag.empty() ? 0.0 : diag(e);
    if (std::abs(d) > kZeroPivot)
      fput(screenAndListing(),
           "(' ** warning ** node id',i10,' dof',i2,' carries the load',1p,e12.4,': its',"
           "' pivot was lost to cancellation or the dof moves along a mechanism (diagonal',"
           "e11.3,' before the factorization); its equation',i10,' was constrained',"
           "' automatically')",
           m.idnp(nodeOf(k)), dofOf(k), an.rload(k), d, e);
    else
      fput(screenAndListing(),
           "(' ** warning ** node id',i10,' dof',i2,' carries the load',1p,e12.4,' and no',"
           "' stiffness: its equation',i10,' was constrained automatically')",
           m.idnp(nodeOf(k)), dofOf(k), an.rload(k), e);
  }
  if (c.count > listed)
    fput(screenAndListing(),
         "(' ** warning **',i10,' further equations constrained automatically were not',"
         "' checked for loads')",
         c.count - listed);
}

namespace {

// The line of the card that made internal node n (the /node card of its range); 0 when not known
// (a middle node that /cqli made, or no card-line tables). The card-line tables hold the nodes in
// the order of their cards, newnum the internal number of each.
std::int64_t nodeCard(const Model &m, std::int32_t n) {
  if (m.lines == nullptr) return 0;
  for (std::int32_t k = 1; k <= m.cp->numnp; ++k)
    if (m.newnum(k) == n) return m.lines->of(CardLines::nodes, k);
  return 0;
}

constexpr const char *kDofNames[] = {"ux", "uy", "uz", "rx", "ry", "rz"};

} // namespace

double forcesStandAbove(const Model &m, const Analysis &an, Span<const double> fint) {
  double largest = 0.0;
  for (std::int64_t k = 1; k <= 6 * std::int64_t{m.cp->numnp}; ++k)
    if (const std::int32_t e = std::abs(an.idof(k)); e >= 1)
      largest = std::max(largest, std::abs(fint(e)));
  return kForceStands * largest;
}

void constrainedNodes(const Model &m, const Analysis &an, std::int32_t neqns,
                      const AutoConstrained &c, Span<const double> fint) {
  if (c.count == 0) return;
  const auto eqs = c.listed();
  const std::int64_t nd = 6 * std::int64_t{m.cp->numnp};
  const double floor = forcesStandAbove(m, an, fint);
  struct Entry {
    std::int64_t k;
    double load, force;
  };
  // The first kNamed that carry something and the first kNamed that carry nothing, in the order
  // of the dofs; the others are counted.
  std::vector<Entry> carrying, idle;
  std::int64_t carried = 0;
  for (std::int64_t k = 1; k <= nd; ++k) {
    const std::int32_t e = an.idof(k);
    if (e < 1 || e > neqns || !std::binary_search(eqs.begin(), eqs.end(), e)) continue;
    const double load = an.rload(k), force = std::abs(fint(e)) > floor ? fint(e) : 0.0;
    const bool something = load != 0.0 || force != 0.0;
    carried += something ? 1 : 0;
    std::vector<Entry> &to = something ? carrying : idle;
    if (static_cast<int>(to.size()) < kNamed) to.push_back({k, load, force});
  }
  std::vector<Entry> named(carrying);
  for (const Entry &x : idle)
    if (static_cast<int>(named.size()) < kNamed) named.push_back(x);
  // One line per node, in the order named (those that carry something first): its dofs, each
  // run of them with what stands there, and the card that made the node.
  const auto what = [](const Entry &x) {
    if (x.load != 0.0 && x.force != 0.0)
      return fstr("('the load',1p,e11.3,' and the elements'' forces',e11.3)", x.load, x.force);
    if (x.load != 0.0) return fstr("('the load',1p,e11.3)", x.load);
    if (x.force != 0.0) return fstr("('the elements'' forces',1p,e11.3)", x.force);
    return std::string("no load and no element's force");
  };
  std::vector<bool> done(named.size(), false);
  for (std::size_t i = 0; i < named.size(); ++i) {
    if (done[i]) continue;
    const std::int32_t n = nodeOf(named[i].k);
    std::string dofs;
    std::string last;
    for (std::size_t j = i; j < named.size(); ++j) {
      if (done[j] || nodeOf(named[j].k) != n) continue;
      done[j] = true;
      const std::string w = what(named[j]);
      if (!dofs.empty()) dofs += w == last ? ", " : ": " + last + "; ";
      dofs += kDofNames[dofOf(named[j].k) - 1];
      last = w;
    }
    dofs += ": " + last;
    const std::int64_t line = nodeCard(m, n);
    const std::string card =
        line > 0 ? fstr("(' (/node card on line',i8,')')", line) : std::string();
    fput(screenAndListing(), "(' ** warning ** constrained automatically at node id',i10,a,': ',a)",
         m.idnp(n), card, dofs);
  }
  const std::int64_t more = c.count - static_cast<std::int64_t>(named.size());
  if (more > 0)
    fput(screenAndListing(),
         "(' ** warning ** ... and',i10,' more equations constrained automatically (',i0,' of',"
         "' them with a load or an element''s force)')",
         more, carried - static_cast<std::int64_t>(carrying.size()));
}

bool coupledAmong(Span<const double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns,
                  const AutoConstrained &c) {
  // The factorization lists the equations in their order.
  const auto eqs = c.listed();
  if (c.count > static_cast<std::int64_t>(eqs.size())) return true;
  // Column n holds its term of row n - j at maxa(n) + j, j from 1 to its height.
  auto height = [&](std::int32_t n) { return maxa(n + 1) - maxa(n) - 1; };
  for (const std::int32_t n : eqs)
    for (std::int32_t j = 1; j <= height(n); ++j)
      if (stiff(maxa(n) + j) != 0.0) return true;
  for (std::int32_t k = 2; k <= neqns; ++k) {
    // The listed equations among the rows of column k above its diagonal.
    auto it = std::lower_bound(eqs.begin(), eqs.end(), k - height(k));
    for (; it != eqs.end() && *it < k; ++it)
      if (stiff(maxa(k) + (k - *it)) != 0.0) return true;
  }
  return false;
}

bool nostiff(const Model &m, Span<const std::int32_t> idof, const LoadSlot &forces) {
  bool any = false;
  for (std::int64_t k = 1; k <= forces.count; ++k) {
    const auto it = forces.item<NodeLoadItem>(k);
    const std::int32_t n = it.node(), d = it.dof();
    if (it.value() == 0.0 || nodeDofs(idof, n)(d) != kNoStiffness) continue;
    any = true;
    fput(screenAndListing(),
         "(' ** warning ** node id',i10,' dof',i2,' carries the load',1p,e12.4,' and no',"
         "' element stiffens it: it is restrained automatically')",
         m.idnp(n), d, it.value());
  }
  return any;
}

namespace {

// Raises each part's row to the largest value(e, load) over its nodes' dofs that have an equation
// e (free or restrained), load the dof's load: translations into the force, turns into the moment.
template <class Value>
void partMaxima(const Model &m, const Analysis &an, const ModelParts &parts,
                std::span<PartRow> rows, Value value) {
  for (std::int32_t n = 1; n <= m.cp->numnp; ++n) {
    PartRow &r = rows[static_cast<std::size_t>(parts.of(n))];
    const Span<const std::int32_t> eqs = nodeDofs(an.idof, n);
    const Span<const double> loads = nodeDofs(an.rload, n);
    for (int d = 1; d <= 6; ++d) {
      const std::int32_t e = eqs(d);
      if (e < 1) continue;
      double &most = d <= 3 ? r.force : r.moment;
      most = std::max(most, value(e, loads(d)));
    }
  }
}

} // namespace

void caseLoads(const Model &m, const Analysis &an, const ModelParts &parts, std::int32_t istep,
               std::int32_t nincr, std::span<PartRow> rows) {
  std::fill(rows.begin(), rows.end(), PartRow{});
  partMaxima(m, an, parts, rows, [&](std::int32_t e, double load) {
    return std::max(std::fabs(load - istep * an.dload(e)),
                    std::fabs(load + (nincr - istep) * an.dload(e)));
  });
}

double nodeRounding(const Model &m, const Analysis &an, std::int32_t neqns,
                    Span<const double> diagonal, double size, std::int32_t n, bool corotational) {
  // The node's stiffness times how far it has moved, a rotation taken as a length by the size of
  // its part; and where the members' lengths are taken from the current coordinates, what the
  // evaluation rounds of its stiffness times where it stands, as for the forces a dof's imposed
  // strains leave.
  const Span<const std::int32_t> eqs = nodeDofs(an.idof, n);
  double stiffness = 0.0, moved = 0.0, position = 0.0;
  for (int c = 1; c <= 6; ++c) {
    const double length = c <= 3 ? 1.0 : size;
    const double d = std::fabs(nodeDofs(an.disp, n)(c)) + std::fabs(nodeDofs(an.ddisp, n)(c));
    moved = std::max(moved, d * length);
    if (c <= 3) position = std::max(position, std::fabs(m.xyz(n)(c)));
    if (eqs(c) >= 1 && eqs(c) <= neqns)
      stiffness = std::max(stiffness, std::fabs(diagonal(eqs(c))) / (length * length));
  }
  return kRoundingFloor * stiffness * moved +
         (corotational ? roundingOf(0.0, stiffness * position) : 0.0);
}

bool balchk(const Model &m, const Analysis &an, std::int32_t neqns, double tol,
            Span<const double> magnitudes, Span<const double> diagonal, const ModelParts &parts,
            std::span<const double> sizes, std::span<const PartRow> loads, std::span<PartRow> rows,
            bool corotational) {
  const std::int32_t numnp = m.cp->numnp;
  std::copy(loads.begin(), loads.end(), rows.begin());
  auto partOf = [&](std::int32_t n) { return static_cast<std::size_t>(parts.of(n)); };
  partMaxima(m, an, parts, rows,
             [&](std::int32_t e, double load) { return magnitudes(e) + std::fabs(load); });
  // A moment as a force over the size of its part, a force as a moment times it.
  for (std::size_t p = 0; p < rows.size(); ++p) rows[p] = eitherWay(rows[p], sizes[p]);
  double share = 0.0, carried = 0.0;
  std::int64_t at = 0;
  for (std::int32_t n = 1; n <= numnp; ++n) {
    const Span<const std::int32_t> eqs = nodeDofs(an.idof, n);
    const double size = sizes[partOf(n)];
    const double rounding = nodeRounding(m, an, neqns, diagonal, size, n, corotational);
    const PartRow &r = rows[partOf(n)];
    for (int c = 1; c <= 6; ++c) {
      const std::int32_t e = eqs(c);
      if (e < 1 || e > neqns || an.resid(e) == 0.0) continue;
      const std::int64_t k = 6 * std::int64_t{n - 1} + c;
      const double length = c <= 3 ? 1.0 : size;
      const double s =
          std::max({magnitudes(e) + std::fabs(an.rload(k)),
                    kUnbalanceFloor * (c <= 3 ? r.force : r.moment), rounding * length});
      if (const double q = std::fabs(an.resid(e)) / s; q > share) share = q, carried = s, at = k;
    }
  }
  if (!(share > tol)) return true;
  const std::int32_t e = an.idof(at);
  fput(screenAndListing(),
       "(' ** warning ** unbalance',1p,e12.4,' at node id',i10,' dof',i2,' is above',e8.1,"
       "' times what it carries',e12.4,' (its load and its elements'' forces, at least',0p,"
       "f4.1,' of the most a dof of its part carries):',/,"
       "' ** warning ** the model is unstable or ill-conditioned, or its forces do not',"
       "' follow its stiffness')",
       std::fabs(an.resid(e)), m.idnp(nodeOf(at)), dofOf(at), tol, carried, kUnbalanceFloor);
  return false;
}

} // namespace tamos
