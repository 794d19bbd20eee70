// Equilibrium iteration of one load increment: full Newton passes with the tangent formed,
// factorized and solved anew in every pass, and one committing pass after convergence. A
// correction that overshoots for the second time in the increment is cut back.
#include <algorithm>
#include <cmath>

#include "analysis/analysis.hpp"
#include "analysis/increment.hpp"
#include "common/fortfmt.hpp"
#include "common/termcodes.hpp"
#include "common/units.hpp"
#include "element/element.hpp"

namespace tamos {

namespace {

// Equation-ordered values four to a line: number, "=>", value.
void listByEquation(Span<const double> v, std::int32_t neqns) {
  static const Format item("(i6,'=>',1p,e12.4)");
  for (std::int32_t e = 1; e <= neqns; e += 4) {
    std::string text;
    for (std::int32_t j = e; j <= std::min(neqns, e + 3); ++j) {
      StringSink one;
      fput(one, item, j, v(j));
      text += one.take();
    }
    listing().putLine(text);
  }
}

void listIncrement(const Model &m, const Analysis &an) {
  listing().putLine(" ** incremental disp(ddisp) in sub lodinc **");
  static const Format row("(i10,'=>',1p,6e12.5)");
  for (std::int32_t n = 1; n <= m.cp->numnp; ++n)
    fput(listing(), row, m.idnp(n), nodeDofs(an.ddisp, n));
}

// Every column of the skyline matrix, its stored terms from the top row down to the diagonal.
void listMatrix(const Analysis &an, std::int32_t neqns) {
  listing().putLine(" ** global stiffness matrix ***");
  static const Format row("(6f12.4)");
  for (std::int32_t j = 1; j <= neqns; ++j) {
    lput(listing(), " column=", j);
    const std::int64_t top = an.maxa(j + 1) - 1, diag = an.maxa(j);
    double terms[6];
    int k = 0;
    for (std::int64_t a = top; a >= diag; --a) {
      terms[k++] = an.stiff(a);
      if (k == 6 || a == diag) {
        fput(listing(), row, Span<const double>(terms, k));
        k = 0;
      }
    }
  }
}

// Loads other than forces: the residual, and the reference load of the ratios (unbal), start
// from the internal forces of the imposed strains and displacements, evaluated without commit.
// Returns the error word of the force pass.
std::int32_t startingResidual(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                              std::int32_t neqns, std::int32_t kanal, Trace tr) {
  const std::int64_t nd = 6 * std::int64_t{m.cp->numnp};
  std::fill_n(an.fint.begin(), nd, 0.0);
  slvdisp(an.ddisp, an.edvec, m.coord, m.msnd, an.idof, m.cp->numnp, m.mpctb, m.cp->nummpc, m.mpcnd,
          tr);
  if (tr.at(1)) listIncrement(m, an);
  std::int32_t ierr = 0;
  sforce(m, an, take, neqns,
         Pass{.kanal = kanal,
              .commit = false,
              .mode = MaterialMode::elastic,
              .trace = tr,
              .workers = &workers},
         ierr);
  if (ierr != 0) return ierr;
  for (std::int64_t k = 1; k <= nd; ++k)
    if (const std::int32_t e = an.idof(k); e > 0) an.unbal(e) = an.rload(k) - an.fint(e);
  std::copy_n(an.unbal.begin(), nd, an.resid.begin());
  return 0;
}

// The largest residual at a free equation (a later one kept only when strictly larger), with its
// node and dof (node 1, dof 0 when every residual is 0).
struct Peak {
  double value = 0.0;
  std::int32_t node = 1, dof = 0;
};

Peak largestResidual(const Analysis &an, std::int32_t numnp, std::int32_t neqns) {
  Peak r;
  for (std::int32_t n = 1; n <= numnp; ++n)
    for (std::int32_t c = 1; c <= 6; ++c) {
      const std::int32_t e = nodeDofs(an.idof, n)(c);
      if (e > 0 && e <= neqns && std::abs(an.resid(e)) > r.value) r = {std::abs(an.resid(e)), n, c};
    }
  return r;
}

// Work of a correction on a residual over the free equations.
double work(Span<const double> du, Span<const double> r, std::int32_t neqns) {
  double s = 0;
  for (std::int32_t e = 1; e <= neqns; ++e) s += du(e) * r(e);
  return s;
}

// A full Newton step can swing for ever between branches of different stiffness: an open link
// and its yield line, the two yield lines of a link loaded back, a secant to the origin and the
// flat branches on either side of it. Each such step carries the work of the correction on the
// residual, s = du . r, from s0 > 0 at its start to well below zero at its end: it overshoots the
// point along du where the residual has no work left. A correction does that at most once in an
// increment that converges as it should; from the second time on the correction is cut back
// (kOvershoot: |s| above kOvershoot s0, reversed, is an overshoot).
constexpr int kCutBackPasses = 8; // force passes at most to cut one correction back
// A correction cut back below kNoLength of its length is none: the work of the residual on it
// reverses however short it is taken.
constexpr double kNoLength = 1e-6;
// Fractions at most of a correction that ran away tried by its search (runawayCutBack), a decade
// apart: down to 1e-16 of it, where what is left of it is the rounding of the increment it was
// added to and no shorter correction changes the state.
constexpr int kRunawayDecades = 16;

bool overshoots(double s0, double s1) {
  return s0 > 0 && s1 < -kOvershoot * s0;
}

// The work ratio marks convergence where the passes converge as Newton's do: the correction that
// did next to no work on the residual it left is far smaller than the one before, and the
// committing pass's adds little. Where the factorization loses digits to a stiffness contrast (a
// member 1e12 times as stiff as its neighbours: a pivot formed as the difference of terms far
// larger than itself, below kRoundedPivot of its diagonal, where the pivot's rounding is some
// 1e-3 of it and more) every pass is a step of iterative refinement that shrinks the error by a
// share of the pivot's error, half or so at 1e-16 of the diagonal, and a small work ratio still
// leaves an error many times the tolerance's; and the force ratio is no measure there, the forces
// of the stiff member carrying the rounding of its displacements many times over at its dofs.
// The rounding of each member's forces is in balance, and the statics of the whole are not
// reached by it: the resultant force and moment of the residual at the free equations against
// the loads. After such a factorization a pass that the work ratio alone would accept is accepted
// when that resultant is within kWholeUnbalance of the loads, or when its correction moved the
// displacements by at most kSettled of their largest value, and no residual that stands clear of
// what rounding leaves of its node's forces and of what the unbalance check lets it keep still
// falls (residualToTake: the largest such stays above kRefinementGain of the pass before's): what
// it leaves is then not the iteration's to take away. A stiff member's force that the passes still
// take down is: a bar 1e7 times as stiff as the cantilever it hangs from, turned about it by an
// increment, leaves its two ends a pair of opposite forces (nothing in the resultant) that each
// pass cuts by four, while its corrections move its far end by 1e-8 of the increment; accepted
// there, the bar kept a force of some hundreds where the answer has none, 1e3 times what rounding
// leaves there.
constexpr double kWholeUnbalance = 1e-6;
constexpr double kSettled = 1e-6;

// Whether the last factorization (pivots in an.stiff, the diagonal before it in diag) left a
// pivot below kRoundedPivot of its diagonal, or constrained automatically an equation that the
// elements stiffen (`constrained`, its list): that pivot was lost to cancellation, and the 1.0 set
// in its place measures nothing against its diagonal (a bar 1e10 times as stiff as the
// cantilever it hangs from, free to swing, leaves 1.2e-13 of it in N and mm, and less in other
// units). noisy: how many pivots the factorization counted below kNoisePivot of their diagonals;
// none leaves none below kRoundedPivot.
bool lostDigits(const Analysis &an, Span<const double> diag, std::int32_t neqns,
                Span<const std::int32_t> constrained, std::int64_t noisy) {
  for (const std::int32_t e : constrained)
    if (e >= 1 && e <= neqns && std::abs(diag(e)) > kZeroPivot) return true;
  static_assert(kRoundedPivot < kNoisePivot);
  if (noisy == 0) return false;
  for (std::int32_t e = 1; e <= neqns; ++e)
    if (std::abs(an.stiff(an.maxa(e))) < kRoundedPivot * std::abs(diag(e))) return true;
  return false;
}

// The resultant force and moment of the residual at the free equations (the moments of its
// forces about the centre of the scale, at the nodes' positions at the end of the increment so
// far: the members' forces are in balance there), each against its scale: the larger share.
double wholeUnbalance(const Model &m, const Analysis &an, std::int32_t neqns, const LoadScale &s) {
  double force[3] = {}, moment[3] = {};
  for (std::int32_t n = 1; n <= m.cp->numnp; ++n) {
    const Span<const std::int32_t> eqs = nodeDofs(an.idof, n);
    double x[3];
    for (int c = 0; c < 3; ++c) x[c] = m.xyz(n)(c + 1) + nodeDofs(an.ddisp, n)(c + 1) - s.centre[c];
    for (int d = 1; d <= 6; ++d) {
      const std::int32_t e = eqs(d);
      if (e < 1 || e > neqns) continue;
      const double v = an.resid(e);
      if (d > 3) {
        moment[d - 4] += v;
        continue;
      }
      force[d - 1] += v;
      const int i = d - 1, j = (i + 1) % 3, l = (i + 2) % 3;
      moment[j] += x[l] * v; // x cross e_i has x_l along e_j and -x_j along e_l
      moment[l] -= x[j] * v;
    }
  }
  const auto share = [](const double(&v)[3], double scale) {
    const double r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (r == 0.0) return 0.0;
    return scale > 0.0 ? r / scale : HUGE_VAL;
  };
  return std::max(share(force, s.force), share(moment, s.moment));
}

// Whether the correction du moved the total displacement dispeq + edvec by at most kSettled of
// its largest magnitude (both over the free equations).
bool settled(Span<const double> du, Span<const double> dispeq, Span<const double> edvec,
             std::int32_t neqns) {
  double move = 0.0, size = 0.0;
  for (std::int32_t e = 1; e <= neqns; ++e) {
    move = std::max(move, std::abs(du(e)));
    size = std::max(size, std::abs(dispeq(e) + edvec(e)));
  }
  return move <= kSettled * size;
}

// The largest residual at a free equation that the passes can still take down: above what
// rounding leaves of its node's forces (nodeRounding, a moment's by the size of the node's part)
// by 1 / kUnbalanceIncrement, where the rounding of a pass's forces no longer moves it (a rider
// 1e12 times as stiff as the cantilever it hangs from keeps up to 1.2 times that rounding), and
// above what the unbalance check lets a dof keep of its part's loads (kUnbalanceIncrement of
// kUnbalanceFloor of the most a dof of the part is loaded with, a moment as a force over the
// part's size and a force as a moment times it); 0 where none is.
double residualToTake(const Model &m, const Analysis &an, std::int32_t neqns,
                      const IterationRoom &room, Span<const double> diag, bool corotational) {
  double most = 0.0;
  for (std::int32_t n = 1; n <= m.cp->numnp; ++n) {
    const Span<const std::int32_t> eqs = nodeDofs(an.idof, n);
    const auto part = static_cast<std::size_t>(room.parts.of(n));
    const double size = room.sizes[part];
    double rounding = -1.0; // formed at the node's first residual above `most`
    for (int c = 1; c <= 6; ++c) {
      const std::int32_t e = eqs(c);
      if (e < 1 || e > neqns) continue;
      const double r = std::abs(an.resid(e));
      if (r <= most) continue;
      if (rounding < 0.0) rounding = nodeRounding(m, an, neqns, diag, size, n, corotational);
      const double length = c <= 3 ? 1.0 : size;
      double load = 0.0;
      if (part < room.loads.size()) {
        const PartRow l = eitherWay(room.loads[part], size);
        load = c <= 3 ? l.force : l.moment;
      }
      if (r > rounding * length / kUnbalanceIncrement &&
          r > kUnbalanceIncrement * kUnbalanceFloor * load)
        most = r;
    }
  }
  return most;
}

// Whether pass i converged by its ratios (never pass 1; ratios that overflowed are no measure of
// it): by the force ratio, or by the work ratio unless the pass's factorization lost its digits
// (lost, lostDigits; see kWholeUnbalance; before: the largest residual that the passes could take
// down, residualToTake, before the pass's correction).
bool ratiosConverge(std::int32_t i, double ewi, double epi, const AnalysisControls &ac,
                    const Model &m, const Analysis &an, std::int32_t neqns, const LoadScale &s,
                    Span<const double> du, Span<const double> dispeq, bool lost,
                    const IterationRoom &room, double before) {
  if (i == 1 || !std::isfinite(ewi) || !std::isfinite(epi)) return false;
  if (epi < ac.rtolp) return true;
  if (!(ewi < ac.rtold)) return false;
  if (!lost) return true;
  const double now = residualToTake(m, an, neqns, room, room.diag, ac.kanal == 2);
  const bool falls = now > 0.0 && now < kRefinementGain * before;
  return !falls && (wholeUnbalance(m, an, neqns, s) <= kWholeUnbalance ||
                    settled(du, dispeq, an.edvec, neqns));
}

// edvec += s du at the free equations. Under large displacements (kanal above 0) a node whose three
// rotations are free equations turns by the rotation s du after the rotation of its increment so
// far: its rotation increment becomes the vector of R(s du) R(edvec) (rotcompose), which for
// turns about one axis is their sum. The elements' tangents are taken with respect to such turns
// (spins) of their nodes; adding up the rotation vectors instead would leave a pass's rotation
// across a turned member off by its tangent I + [theta] / 2 + ..., and the iteration across the
// plane of a large turn would converge no faster than theta / 2 a pass.
void addCorrection(const Model &m, Analysis &an, std::int32_t neqns, std::int32_t kanal, double s,
                   Span<const double> du) {
  auto free = [neqns](std::int32_t e) { return e > 0 && e <= neqns; };
  for (std::int32_t n = 1; n <= m.cp->numnp; ++n) {
    const Span<const std::int32_t> d = nodeDofs(an.idof, n);
    const bool turns = kanal > 0 && free(d(4)) && free(d(5)) && free(d(6));
    for (int c = 1; c <= (turns ? 3 : 6); ++c)
      if (free(d(c))) an.edvec(d(c)) += s * du(d(c));
    if (!turns) continue;
    double t[3], w[3];
    for (int c = 0; c < 3; ++c) {
      t[c] = an.edvec(d(4 + c));
      w[c] = s * du(d(4 + c));
    }
    rotcompose(t, w);
    for (int c = 0; c < 3; ++c) an.edvec(d(4 + c)) = t[c];
  }
}

// Internal forces of a pass at the increment edvec (ddisp rebuilt from it) and the residual
// rload - fint, with dispeq the displacement at the start of the increment by equation. Returns
// the error word: the force pass's code, or that of a residual that is not finite.
std::int32_t forcesAndResidual(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns,
                               const Pass &pass) {
  const std::int64_t nd = 6 * std::int64_t{m.cp->numnp};
  std::fill_n(an.fint.begin(), nd, 0.0);
  std::int32_t ierr = 0;
  sforce(m, an, take, neqns, pass, ierr);
  if (ierr != 0) return ierr;
  for (std::int64_t k = 1; k <= nd; ++k)
    if (const std::int32_t e = an.idof(k); e > 0) {
      an.resid(e) = an.rload(k) - an.fint(e);
      an.iterv(e) = an.disp(k);
    }
  finiteAtDofs(an.resid, static_cast<std::int32_t>(nd), "residual", m, an.idof, ierr);
  return ierr;
}

// Cuts the correction du, whose full length took the work on the residual from s0 > 0 to s1 < 0,
// back to the fraction eta of its length at which the work falls to kOvershoot s0 or less in
// magnitude: regula falsi with the Illinois halving on s(eta), each value a force pass (without
// commit) at the increment with the fraction eta of du (addCorrection: turns about the one axis
// of a node's correction add up). Leaves the increment, its residual and the trial states at
// the last fraction tried; ierr the error word of a pass that ended the increment.
struct CutBack {
  double eta = 1;
  int passes = 0;
};

// The bracket of regula falsi with the Illinois halving on the work s(eta): lo where the work is
// still above zero, hi where it is reversed; the end that stays twice running has its value
// halved.
struct Bracket {
  double lo, slo, hi, shi;
  int side = 0;
  [[nodiscard]] double next() const { return hi - shi * (hi - lo) / (shi - slo); }
  void take(double eta, double s) {
    if (s < 0) {
      if (side < 0) slo /= 2;
      hi = eta;
      shi = s;
      side = -1;
    } else {
      if (side > 0) shi /= 2;
      lo = eta;
      slo = s;
      side = 1;
    }
  }
};
CutBack cutBack(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns,
                const Pass &pass, Span<const double> du, double s0, double s1, std::int32_t &ierr) {
  Bracket b{.lo = 0, .slo = s0, .hi = 1, .shi = s1};
  CutBack c;
  while (c.passes < kCutBackPasses) {
    const double eta = b.next();
    addCorrection(m, an, neqns, pass.kanal, eta - c.eta, du);
    c.eta = eta;
    ++c.passes;
    slvdisp(an.ddisp, an.edvec, m.coord, m.msnd, an.idof, m.cp->numnp, m.mpctb, m.cp->nummpc,
            m.mpcnd, pass.trace);
    ierr = forcesAndResidual(m, an, take, neqns, pass);
    if (ierr != 0) break;
    const double s = work(du, an.resid, neqns);
    if (std::abs(s) <= kOvershoot * s0) break;
    b.take(eta, s);
  }
  return c;
}

// A trilinear law refuses a step that reverses its stress past the other side's yield stress
// within the increment (-9). A pass's correction can carry a cell there on its way: a plastic
// hinge whose cells are all on their plateau has next to no axial stiffness, and the small axial
// force that p-delta asks of it comes out of one step many times too long. Such a trial state is
// one the iteration reached, not one it accepts: the correction is halved, each half a force pass
// without commit, until the laws take it (kCutBackPasses passes at most). ierr stays -9 when they
// still refuse it.
CutBack halveRefused(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns,
                     const Pass &pass, Span<const double> du, std::int32_t &ierr) {
  CutBack c;
  while (ierr == code(TermCode::stressReversal) && c.passes < kCutBackPasses) {
    addCorrection(m, an, neqns, pass.kanal, -0.5 * c.eta, du);
    c.eta *= 0.5;
    ++c.passes;
    slvdisp(an.ddisp, an.edvec, m.coord, m.msnd, an.idof, m.cp->numnp, m.mpctb, m.cp->nummpc,
            m.mpcnd, pass.trace);
    ierr = forcesAndResidual(m, an, take, neqns, pass);
  }
  return c;
}

// A correction that ran away (ewi above kRunaway; see cutRunaway for a pivot near zero). A
// plastic hinge whose cells have all yielded under large displacements leaves the tangent next to
// no stiffness along the member, of either sign (the initial-stress and frame terms of its yield
// forces), while the small axial force that the turned members ask of the hinge comes only from a
// cell that unloads: the correction runs along that mode many decades too far, or, where its
// stiffness is below zero, the wrong way (its work on the residual s0 = du . r below zero).
// The correction is taken along the direction that does positive work on the residual, and its
// length is sought as cutBack does: fractions eta = first, first / 10, ... (kRunawayDecades at
// most; `first` at most 0.1, see runawayStart) until the work s(eta) = du . r(eta) is no longer
// reversed, then regula falsi with the Illinois halving between that fraction and the one
// before, to |s| <= kOvershoot |s0|; each value a force pass without commit. With a fraction found,
// du is turned and scaled to the correction taken and the increment, its residual and the trial
// states are left at it. Without one (the work stays reversed down to the last fraction, or is not
// reversed at the first), the increment is put back bit for bit from `saved` (neqns + 1 words) with
// its residual and trial states, and du as it was. ierr: the error word of a pass that ended the
// increment.
struct RunawayCut {
  bool taken = false;
  double eta = 1; // the fraction of the correction taken (below zero: turned)
  int passes = 0;
};
RunawayCut runawayCutBack(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns,
                          const Pass &pass, Span<double> du, double s0, Span<double> saved,
                          double first, std::int32_t &ierr) {
  const auto forcesAt = [&]() {
    slvdisp(an.ddisp, an.edvec, m.coord, m.msnd, an.idof, m.cp->numnp, m.mpctb, m.cp->nummpc,
            m.mpcnd, pass.trace);
    ierr = forcesAndResidual(m, an, take, neqns, pass);
  };
  double cur = 1;
  const auto at = [&](double eta) {
    addCorrection(m, an, neqns, pass.kanal, eta - cur, du);
    cur = eta;
    forcesAt();
    return ierr == 0 ? work(du, an.resid, neqns) : 0.0;
  };
  std::copy_n(an.edvec.begin(), neqns + 1, saved.begin());
  const double turn = s0 < 0 ? -1.0 : 1.0;
  if (s0 < 0) { // the same increment, along the opposite direction
    for (std::int32_t e = 1; e <= neqns; ++e) du(e) = -du(e);
    cur = -1;
  }
  RunawayCut c;
  const double w0 = std::abs(s0);
  double lo = 0, slo = w0, hi = 0, shi = 0, eta = first;
  bool found = false;
  for (int k = 0; k < kRunawayDecades && !found; ++k, eta /= 10) {
    const double s = at(eta);
    ++c.passes;
    if (ierr != 0) return c;
    if (s > 0) {
      found = k > 0;
      lo = eta;
      slo = s;
      if (k == 0) break;
    } else {
      hi = eta;
      shi = s;
    }
  }
  if (!found) { // as it was
    std::copy_n(saved.begin(), neqns + 1, an.edvec.begin());
    if (s0 < 0)
      for (std::int32_t e = 1; e <= neqns; ++e) du(e) = -du(e);
    forcesAt();
    return c;
  }
  Bracket b{.lo = lo, .slo = slo, .hi = hi, .shi = shi};
  for (int k = 0; k < kCutBackPasses; ++k) {
    const double s = at(b.next());
    ++c.passes;
    if (ierr != 0) return c;
    if (std::abs(s) <= kOvershoot * w0) break;
    b.take(cur, s);
  }
  for (std::int32_t e = 1; e <= neqns; ++e) du(e) *= cur;
  c.taken = true;
  c.eta = turn * cur;
  return c;
}

// The first fraction that the search of a correction du that ran away tries: 0.1, or, at a
// factorization with a pivot near zero, the fraction at which du moves an equation no further
// than the increment so far (edvec before du was added) has moved one, where that is less. Such
// a correction's length is the rounding of its residual over that pivot, not a stiffness's
// answer (a plastic hinge under control 1, whose tangent has no initial-stress terms, all its
// cells on their plateau: a pivot of 2.4e-9 of its diagonal and a correction of 1e11 against an
// increment of 0.85): a fraction of 0.1 of it moves the nodes ten million times the model's size,
// where the work on the residual changes sign for reasons of that geometry alone and the search
// would stop there, far from the point, at the increment's own scale, where the unloading cells
// reverse it.
double runawayStart(const Analysis &an, std::int32_t neqns, Span<const double> du, bool nearZero) {
  constexpr double kFirst = 0.1;
  if (!nearZero) return kFirst;
  double move = 0.0, size = 0.0;
  for (std::int32_t e = 1; e <= neqns; ++e) {
    move = std::max(move, std::abs(du(e)));
    size = std::max(size, std::abs(an.edvec(e) - du(e)));
  }
  return size > 0.0 && size < kFirst * move ? size / move : kFirst;
}

// The search of runawayCutBack for a pass whose correction ran away (work ratio ewi above
// kRunaway); says on the listing what it took. True when the correction was cut back (du is then
// the correction taken). At a factorization with a pivot near zero only under control 1, whose
// tangent has no initial-stress terms to hold a hinge's motion along its member, and where the
// correction has been found ahead to move along no mechanism (aheadOfMechanism: the elements'
// energies along the motion of those pivots are not zero); elsewhere such a correction is left
// to the mechanism test that follows.
bool cutRunaway(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns,
                const Pass &pass, Span<double> du, double s0, double ewi, const IterationRoom &room,
                std::int32_t &ierr) {
  if (std::isfinite(ewi) && ewi <= kRunaway) return false;
  const bool nearZero = pivotNearZero(an, neqns, room.diag);
  if (nearZero && pass.kanal != 1) return false;
  const RunawayCut c = runawayCutBack(m, an, take, neqns, pass, du, s0, room.a,
                                      runawayStart(an, neqns, du, nearZero), ierr);
  if (ierr != 0 || !c.taken) return false;
  fput(listing(),
       "(' correction that ran away taken',1p,e10.2,' of its length in',i3,' force passes')", c.eta,
       c.passes);
  return true;
}

// A pass before convergence whose laws refused its trial state (-9): its correction du is halved
// until they take it (halveRefused), and the correction's work s0 with it. Returns the error word.
std::int32_t cutRefused(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns,
                        const Pass &pass, Span<double> du, double &s0) {
  std::int32_t ierr = code(TermCode::stressReversal);
  const CutBack c = halveRefused(m, an, take, neqns, pass, du, ierr);
  if (ierr != 0) return ierr;
  fput(listing(), "(' correction cut back to',f8.4,' of its length in',i2,' force passes')", c.eta,
       c.passes);
  for (std::int32_t e = 1; e <= neqns; ++e) du(e) *= c.eta;
  s0 *= c.eta;
  return 0;
}

// A pass before convergence whose correction overshot for the second time in the increment (the
// work on the residual from s0 at its start to s1 at its end): the correction du is cut back
// (cutBack); cut below kNoLength of its length (noLength) it is left whole. Returns the error
// word.
std::int32_t cutOvershot(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns,
                         const Pass &pass, Span<double> du, double s0, double s1, bool &noLength) {
  std::int32_t ierr = 0;
  const CutBack c = cutBack(m, an, take, neqns, pass, du, s0, s1, ierr);
  if (ierr != 0) return ierr;
  fput(listing(), "(' correction cut back to',f8.4,' of its length in',i2,' force passes')", c.eta,
       c.passes);
  noLength = c.eta < kNoLength;
  if (!noLength)
    for (std::int32_t e = 1; e <= neqns; ++e) du(e) *= c.eta;
  return 0;
}

// A pass before convergence that has not converged: a correction that overshot for the second
// time in the increment (the work on the residual from s0 at its start to its end; `overshot`
// counts such passes) is cut back (cutOvershot), and one that ran away where no pivot is near
// zero, along the mode of a hinge that has yielded through, is searched (cutRunaway). A
// correction that no length of it took (noLength) converges nothing: the ratios of what is left
// of it measure the cut, not the balance, and it is kept whole for the mechanism check. Whether
// the pass converged at the correction taken (ratiosMet, which also brings ewi up to date);
// ierr: a pass's fault.
template <class Ratios>
bool cutCorrection(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns,
                   const Pass &pass, Span<double> du, double s0, const double &ewi, int &overshot,
                   const IterationRoom &room, Ratios &&ratiosMet, bool &noLength,
                   std::int32_t &ierr) {
  bool converged = false;
  if (const double s1 = work(du, an.resid, neqns); overshoots(s0, s1) && ++overshot >= 2) {
    if ((ierr = cutOvershot(m, an, take, neqns, pass, du, s0, s1, noLength)) != 0) return false;
    if (noLength) return false;
    converged = ratiosMet();
  }
  if (!converged && pass.iteration > 1 &&
      cutRunaway(m, an, take, neqns, pass, du, s0, ewi, room, ierr))
    converged = ratiosMet();
  return converged && ierr == 0;
}

// The correction of pass `iteration`: du (an.solv) = K^-1 resid, the stiffness factorized in
// place. The forward reduction of du goes with the factorization, each column soon after it is
// finished, so that the solution only streams the factors once more; the trace lists the load
// vector before it is reduced, so it keeps the two apart. Keeps in `out` the factorization's
// negative pivots (those of the first pass, and the most of a later one) and the equations it
// constrained automatically, and in `slope` (unless null) the correction and its residual.
// Returns the fault; du is the residual as it was when the factorization stopped.
std::int32_t solveCorrection(const Model &m, Analysis &an, Workers &workers, std::int32_t neqns,
                             std::int32_t iteration, Trace tr, ModelChecks &checks,
                             PassSlope *slope, IncrementOutcome &out) {
  const Span<double> du = an.solv;
  std::int32_t ierr = 0;
  std::copy_n(an.resid.begin(), neqns, du.begin());
  if (tr.at(3)) listMatrix(an, neqns);

  AutoConstrained constrained = constrainedList(an, neqns);
  const bool forwardInFactors = !tr.at(1);
  skydcmp(an.stiff, an.maxa, neqns, 1, ierr,
          SkylineOptions{.workers = &workers,
                         .forward = forwardInFactors ? du.sub(0, neqns) : Span<double>{},
                         .negative = &out.negative,
                         .diagonal = checks.diagonal(),
                         .noisy = &out.noisy},
          &constrained);
  out.constrained = constrained.count;
  if (ierr != 0) {
    std::copy_n(an.resid.begin(), neqns, du.begin()); // as it was, not partly reduced
    return ierr;
  }
  ConstraintsSeen &seen = checks.seen();
  seen.last = constrained.count;
  if (constrained.count > 0 && !seen.reported) {
    autocon(m, an, neqns, constrained, checks.diagonal());
    seen.reported = true;
    seen.firstPass = iteration;
  }
  if (constrained.count > 0 && !seen.coupled)
    seen.coupled = coupledAmong(an.stiff, an.maxa, neqns, constrained);
  if (tr.at(1)) {
    lput(listing(), " load vector(before redbak)* iiter=", iteration);
    listByEquation(du, neqns);
  }
  if (forwardInFactors)
    redbakAfterForward(an.stiff, du, an.maxa, neqns, &workers);
  else
    redbak(an.stiff, du, an.maxa, neqns, &workers);
  if (!finiteAtDofs(du, neqns, "solution", m, an.idof, ierr)) return ierr;
  if (tr.at(1)) {
    listing().putLine(" load vector(after redbak)***");
    listByEquation(du, neqns);
  }
  if (iteration == 1)
    out.firstNegative = out.negative;
  else
    out.reachedNegative = std::max(out.reachedNegative, out.negative);
  if (slope != nullptr) slope->solved(du, an.resid, neqns, out.constrained > 0);
  return 0;
}

// Under load control a pass before convergence (not `committing`) keeps what the search along the
// increment's path takes the stiffness at its end from (PassSlope): K times the increment so far,
// formed beside K by the stiffness pass `stiffness` while the element matrices are at hand.
// Returns the watch's slope to keep the pass's solution in (null: none). The slope kept before
// no longer holds once the pass forms its tangent. nd: the words of edvec, 6 numnp. A profile of
// short columns (below kBesideHeight words a column) is read again instead.
PassSlope *keepSlope(Analysis &an, std::int32_t neqns, std::int64_t nd, PathWatch *watch,
                     bool committing, Pass &stiffness) {
  if (watch == nullptr) return nullptr;
  PassSlope &slope = watch->slope;
  slope.formed = false;
  const std::int64_t words = std::int64_t{an.maxa(neqns + 1)} - 1;
  if (committing || words < kBesideHeight * std::int64_t{neqns}) return nullptr;
  if (slope.besides(an.edvec, neqns, nd)) {
    stiffness.beside = Span<double>(slope.kdu0.data(), nd);
    stiffness.besideOf = Span<const double>(slope.du0.data(), nd);
  }
  return &slope;
}

// The codes of a fibre cell past its ultimate strain, which a force pass finds in the strains it
// commits.
bool ultimateStrain(std::int32_t ierr) {
  return ierr == code(TermCode::ultimateCompression) || ierr == code(TermCode::ultimateTension);
}

// A committing pass whose correction did more work than the tolerance allows, and carried a fibre
// cell past its ultimate strain: the state it committed is not the one the iteration converged to
// but where its last correction ran to. Says so, with the cure, on the listing and the screen.
void ranAway(double lastWork, double rtold) {
  fput(screenAndListing(),
       "(' *** error the last correction of the increment (work ratio',1p,e12.4,', above the',"
       "' tolerance',e12.4,') carried a fibre cell past its ultimate strain: the iteration',"
       "' did not converge to that state; take smaller increments')",
       lastWork, rtold);
}

// The force pass of a pass (`pass`; its correction du, whose work on the residual it was solved for
// is s0) and what its faults lead to: a committing pass whose correction did more work than the
// tolerance rtold allows (lastWork) and carried a fibre cell past its ultimate strain ends the
// increment with 9999 (ranAway); a pass before convergence whose laws refused its trial state is
// cut back (cutRefused). Returns the error word.
std::int32_t passForces(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns,
                        const Pass &pass, Span<double> du, double &s0, double lastWork,
                        double rtold) {
  const std::int32_t ierr = forcesAndResidual(m, an, take, neqns, pass);
  if (pass.commit && ultimateStrain(ierr) && lastWork > rtold) {
    ranAway(lastWork, rtold);
    return code(TermCode::noConvergence);
  }
  if (ierr == code(TermCode::stressReversal) && !pass.commit)
    return cutRefused(m, an, take, neqns, pass, du, s0);
  return ierr;
}

// Once an increment under load control has converged (before its committing pass, `pass` that
// of the converged state; p the loads by equation; fresh: the increment carries loads other than
// forces): where it may have lost its positive definiteness (convergedTangentWanted, judged from
// the factors of the pass that converged), the negative pivots of the converged tangent with its
// own stresses; where neither the iteration nor that tangent found one, the search along the
// increment's path, after which the trial state of the converged state is formed again as its
// force pass left it. Returns the error word.
std::int32_t watchConverged(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                            std::int32_t neqns, const Pass &pass, bool fresh, Span<const double> p,
                            PathWatch &watch, IncrementOutcome &out) {
  std::int32_t ierr = 0;
  const Span<const std::int32_t> constrained = constrainedList(an, neqns, out.constrained).listed();
  const bool wanted =
      convergedTangentWanted(m, an, take, workers, neqns, pass.kanal, pass.iteration,
                             out.negative > 0, fresh, p, constrained, watch, ierr);
  if (ierr != 0) return ierr;
  if (wanted) {
    watch.slope.formed = false; // the skyline takes the factors of the converged state's tangent
    out.convergedNegative = convergedNegatives(m, an, take, workers, neqns, pass.iteration, ierr);
    if (ierr != 0) return ierr;
  }
  if (out.reachedNegative != 0 || out.convergedNegative > 0) return 0;
  out.path = pathLoss(m, an, take, workers, neqns, pass, watch, an.solv);
  if (out.path.passes == 0) return 0;
  slvdisp(an.ddisp, an.edvec, m.coord, m.msnd, an.idof, m.cp->numnp, m.mpctb, m.cp->nummpc, m.mpcnd,
          pass.trace);
  if ((ierr = forcesAndResidual(m, an, take, neqns, pass)) != 0) return ierr;
  fput(listing(),
       "(' the path of the increment searched for a stiffness below zero in',i2,"
       "' force passes')",
       out.path.passes + 1);
  return 0;
}

// Whether the last pass of an iteration that did not converge shows why: a mechanism that its
// corrections ran along (unconvergedMechanism; outOfPasses: the iteration ran out of its passes).
// Where it does, out.cause says which and the error word is the mechanism's code; otherwise it is
// a pass's fault, or 0.
std::int32_t ranAlongMechanism(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                               std::int32_t neqns, std::int32_t kanal, const IterationRoom &room,
                               bool outOfPasses, IncrementOutcome &out) {
  const AutoConstrained last = constrainedList(an, neqns, out.constrained);
  std::int32_t ierr = 0;
  out.cause =
      unconvergedMechanism(m, an, take, workers, neqns, kanal, last, room, outOfPasses, ierr);
  if (ierr == 0 && out.cause != IncrementFault::none) ierr = code(TermCode::mechanism);
  return ierr;
}

// Under large displacements (kanal above 0) the nodes follow each correction: one that moves
// along a mechanism that only pivots near zero hold is named before the pass's forces turn the
// model along it (correctionMechanism). Where it is, out.cause says which and the error word is
// the mechanism's code; otherwise it is a pass's fault, or 0.
std::int32_t aheadOfMechanism(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                              std::int32_t neqns, const Pass &pass, const IterationRoom &room,
                              IncrementOutcome &out) {
  if (pass.kanal < 1) return 0;
  const AutoConstrained last = constrainedList(an, neqns, out.constrained);
  std::int32_t ierr = 0;
  out.cause = correctionMechanism(m, an, take, workers, neqns, pass, last, room, ierr);
  if (ierr == 0 && out.cause != IncrementFault::none) ierr = code(TermCode::mechanism);
  return ierr;
}

} // namespace

void convrat(double &ewi, double &epi, Span<const double> dispeq, Span<const double> edvec,
             Span<const double> resid, Span<const double> p, Span<const double> du,
             std::int32_t neqns) {
  double d = 0, w = 0, e = 0;
  for (std::int32_t k = 1; k <= neqns; ++k) {
    const double u = dispeq(k) + edvec(k);
    d += std::abs(p(k) * u);
    w += std::abs(resid(k) * du(k));
    e += std::abs(u * resid(k));
  }
  if (d < 1e-20) d = 1.0;
  ewi = w / d;
  epi = e / d;
}

IncrementOutcome lodinc(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                        std::int32_t neqns, const AnalysisControls &ac, std::int32_t nonForce,
                        bool prestress, Trace tr, ModelChecks &checks) {
  IncrementOutcome out;
  std::int32_t &ierr = out.ierr;
  const std::int32_t numnp = m.cp->numnp, nummpc = m.cp->nummpc;
  const std::int64_t nd = 6 * std::int64_t{numnp};
  const Span<double> p = an.unbal; // the reference load of the ratios, by equation
  const Span<double> du = an.solv;
  const Span<double> dispeq = an.iterv;
  const std::int32_t allEqs = static_cast<std::int32_t>(nd); // free and restrained numbers
  PathWatch *watch = checks.watch();
  if (tr.at(1)) lput(listing(), "** into lodinc **");

  for (std::int64_t k = 1; k <= nd; ++k)
    if (const std::int32_t e = an.idof(k); e > 0) p(e) = an.rload(k);

  if (nonForce > 0) {
    ierr = startingResidual(m, an, take, workers, neqns, ac.kanal, tr);
    if (ierr != 0) return out;
  }
  if (!finiteAtDofs(an.resid, allEqs, "residual", m, an.idof, ierr)) return out;
  // The scale of the loads of the ratios, for the statics of the whole (see kWholeUnbalance).
  const LoadScale scale = loadScale(m, an.idof, p, neqns);

  std::int32_t jcheck = 0;
  ierr = 0;
  int overshot = 0; // passes of the increment whose correction overshot
  std::int32_t i = 1;
  for (; i <= ac.niter; ++i) {
    fput(listing(), "(/,' iteration=',i5)", i);

    // The profile is cleared by the stiffness pass, column by column as it adds to them.
    std::int32_t cleared = 0;
    // Until the first solution, ddisp holds the last increment unless the starting force pass
    // rebuilt it. The beams under large displacements take their initial-stress terms from the
    // stresses the increment started from (see element.hpp), a state of equilibrium close to the
    // one the increment ends with; a prestress written into that state is not one: a member that
    // spends it (a free bar) ends the increment without it, and those terms of it, far from its
    // tangent (N = 5e5 stiffens a bar's bending by a third), leave a quarter of the error after
    // each pass, and the ratios, which the prestress's work dominates, accept an answer whose
    // part across the bar is off by more than they allow. From the second pass on such an
    // increment takes the stresses of the pass.
    Pass stiffness{.iteration = i,
                   .kanal = ac.kanal,
                   .trace = tr,
                   .predicted = i == 1 && nonForce == 0,
                   .trialStresses = prestress && i > 1,
                   .workers = &workers,
                   .cleared = &cleared};
    PassSlope *const slope = keepSlope(an, neqns, nd, watch, jcheck == 1, stiffness);
    if ((ierr = sstiff(m, an, take, neqns, stiffness)) != 0) return out;
    const Peak r = largestResidual(an, numnp, neqns);
    out.rmax = r.value;
    fput(listing(), "(/,' residual norm=',e12.4,' iiter=',i4,' nid=',i8,' icomp',i3,' jcheck=',i2)",
         r.value, i, m.idnp(r.node), r.dof, jcheck);

    if (i > 1) checks.keepDiagonal(neqns);
    ierr = solveCorrection(m, an, workers, neqns, i, tr, checks, slope, out);
    if (ierr != 0) return out;
    // Where the pass's factorization lost digits, the largest residual that the passes can still
    // take down, with the diagonal of the factorization before (the state has not moved yet): the
    // same measure after the pass tells whether its residual still falls (ratiosConverge).
    const bool lost =
        i > 1 && lostDigits(an, checks.diagonal(), neqns,
                            constrainedList(an, neqns, out.constrained).listed(), out.noisy);
    const double toTake =
        lost ? residualToTake(m, an, neqns, checks.room(), checks.keptDiagonal(), ac.kanal == 2)
             : 0.0;
    if (jcheck == 0 &&
        (ierr = aheadOfMechanism(m, an, take, workers, neqns, stiffness, checks.room(), out)) != 0)
      return out;
    double s0 = work(du, an.resid, neqns);
    if (i == 1) checks.firstPass(m, an, neqns);
    // The work ratio of the committing pass's correction: within the work tolerance, the state it
    // commits is the one the iteration converged to.
    double lastWork = 0.0, unused = 0.0;
    if (jcheck == 1) convrat(lastWork, unused, dispeq, an.edvec, an.resid, p, du, neqns);
    addCorrection(m, an, neqns, ac.kanal, 1.0, du);
    slvdisp(an.ddisp, an.edvec, m.coord, m.msnd, an.idof, numnp, m.mpctb, nummpc, m.mpcnd, tr);
    if (tr.at(1)) listIncrement(m, an);

    // The committing pass keeps the magnitudes of the elements' forces for the checks.
    const Span<double> magnitudes = jcheck == 1 ? checks.magnitudes() : Span<double>{};
    std::fill(magnitudes.begin(), magnitudes.end(), 0.0);
    const Pass pass{.iteration = i,
                    .kanal = ac.kanal,
                    .commit = jcheck == 1,
                    .mode = MaterialMode::laws,
                    .trace = tr,
                    .workers = &workers,
                    .magnitudes = magnitudes};
    if ((ierr = passForces(m, an, take, neqns, pass, du, s0, lastWork, ac.rtold)) != 0) return out;

    // Convergence by the two ratios of the pass (never in pass 1); ratios that overflowed are
    // no measure of it.
    double &ewi = out.ewi, &epi = out.epi;
    auto ratiosMet = [&]() {
      convrat(ewi, epi, dispeq, an.edvec, an.resid, p, du, neqns);
      return ratiosConverge(i, ewi, epi, ac, m, an, neqns, scale, du, dispeq, lost, checks.room(),
                            toTake);
    };
    bool converged = false, noLength = false;
    if (jcheck == 0) {
      converged = ratiosMet() || cutCorrection(m, an, take, neqns, pass, du, s0, ewi, overshot,
                                               checks.room(), ratiosMet, noLength, ierr);
      if (ierr != 0) return out;
    }
    // A correction that ran away, or that no length of it took: where the factorization that
    // made it holds a pivot near zero, whether it moves along a mechanism.
    if (jcheck == 0 && !converged && i > 1 &&
        (noLength || !(std::isfinite(ewi) && ewi <= kRunaway)) &&
        (ierr = ranAlongMechanism(m, an, take, workers, neqns, ac.kanal, checks.room(), false,
                                  out)) != 0)
      return out;
    if (tr.at(1)) {
      listing().putLine(" residual vector ");
      listByEquation(an.resid, neqns);
    }
    if (jcheck == 1) { // the committing pass
      if (!finiteState(m, an, ierr)) return out;
      break;
    }

    fput(listing(), "(/,' ewi=',1p,e12.4,' epi=',e12.4)", ewi, epi);
    if (converged) jcheck = 1;
    if (converged && watch != nullptr &&
        (ierr = watchConverged(m, an, take, workers, neqns, pass, nonForce > 0, p, *watch, out)) !=
            0)
      return out;
  }
  out.passes = i;
  if (out.passes > ac.niter) {
    fput(screenAndListing(), "(' *** error iteration over ***',' total iterations=',i5)", ac.niter);
    ierr = code(TermCode::noConvergence);
    // Whether the last pass shows why: a mechanism that its corrections ran along.
    if (const std::int32_t fault =
            ranAlongMechanism(m, an, take, workers, neqns, ac.kanal, checks.room(), true, out);
        fault != 0)
      ierr = fault;
  }
  return out;
}

} // namespace tamos
