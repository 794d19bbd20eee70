// The element loops' entries for the springs, gaps and links: each kind's stiffness or force
// routine on the element's property record and state row, and what its force pass commits.
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"
#include "material/material.hpp"

namespace tamos {

namespace {

// A take link of the degrading law needs a row of that law's history table.
bool takeRowMissing(Span<const double> rp, std::int64_t r) {
  return std::trunc(rp(PropReal::Take::Law)) == 2.0 && (r < 1 || r > kTakeRows);
}

std::int32_t takeRowFault(std::int32_t id, std::int64_t r) {
  static const Format fmt("(' ** error ** element id=',i8,': take link of law 2 on spring row',"
                          "i10,', beyond the',i7,' rows of its history table; error code=',i4)");
  fput(screenAndListing(), fmt, id, r, kTakeRows, code(TermCode::storage));
  return code(TermCode::storage);
}

} // namespace

bool lnkstf(Mat<12, 12> &k, const Model &m, const Analysis &an, TakeHistory &take, std::int32_t e,
            std::int32_t type, std::int64_t p, std::int64_t r, std::int32_t iter, bool predicted,
            Span<const double> ul, ElementFault &fault) {
  const ControlParameters &cp = *m.cp;
  const Span<const std::int32_t> ip = m.prop(p).ints();
  const Span<const double> rp = m.prop(p).reals();
  switch (type) {
  case 1:
    scalk(k, rp);
    return true;
  case 6:
    gapk(k, rp, an.igsta(r));
    return true;
  case 33:
    if (takeRowMissing(rp, r)) {
      if (!fault.any()) fault.note(takeRowFault(m.idel(e), r));
      return false;
    }
    break;
  default:
    break;
  }
  const SpringState c = an.springRow(r).load();
  switch (type) {
  case 3:
    nsprk(k, ip, rp, c, cp.nsptab, m.nsptb, ul);
    break;
  case 5:
    pccastf(k, ip, rp, c, ul);
    break;
  case 7:
    pivostf(k, ip, rp, c, ul);
    break;
  case 8:
    dansstf(k, ip, rp, c, iter);
    break;
  case 9:
    oonsstf(k, ip, rp, c, iter);
    break;
  case 33:
    // A pass whose deformations are the last increment's takes the elastic slope: stepping the
    // law with them predicts the branch of that increment, which on a reversal from a yield
    // line is the yield line's (1e-5 of the elastic slope).
    if (predicted)
      takeElastic(k, ip, rp);
    else
      takek(k, ip, rp, c, ul, take, static_cast<std::int32_t>(r));
    break;
  default:
    break;
  }
  return true;
}

std::int32_t lnkfor(Span<double> f, LinkTrial &t, const Model &m, const Analysis &an,
                    TakeHistory &take, std::int32_t e, std::int32_t type, std::int64_t p,
                    std::int64_t r, Span<const double> ul, Trace tr) {
  const ControlParameters &cp = *m.cp;
  const Span<const std::int32_t> ip = m.prop(p).ints();
  const Span<const double> rp = m.prop(p).reals();
  const Span<const double> elfor = an.elementForces(e);
  switch (type) {
  case 1: { // f = K ul + the committed end forces
    Mat<12, 12> k;
    scalk(k, rp);
    matvec(f, Span<const double>(k.v), ul, 12);
    for (std::int64_t i = 1; i <= 12; ++i) f(i) += elfor(i);
    return 0;
  }
  case 6: {
    const GapState c{.distance = an.gapst(r), .closed = an.igsta(r)};
    t.gap = c;
    gapf(f, rp, ul, elfor, c, t.gap, m.idel(e), tr);
    return 0;
  }
  case 33:
    if (takeRowMissing(rp, r)) return takeRowFault(m.idel(e), r);
    break;
  default:
    break;
  }
  const SpringState c = an.springRow(r).load();
  t.spring = c;
  switch (type) {
  case 3:
    nsprf(f, ip, rp, cp.nsptab, m.nsptb, ul, c, t.spring);
    break;
  case 5:
    pccafor(f, ip, rp, ul, c, t.spring);
    break;
  case 7:
    pivofor(f, ip, rp, ul, c, t.spring);
    break;
  case 8:
    dansf(f, ip, rp, ul, c, t.spring);
    break;
  case 9:
    oonsfor(f, ip, rp, ul, c, t.spring);
    break;
  case 33:
    takefor(f, ip, rp, ul, c, t.spring, take, static_cast<std::int32_t>(r));
    break;
  default:
    break;
  }
  return 0;
}

namespace {

// The words of its spring row that a force pass of a link kind keeps in every pass.
unsigned everyPassWords(std::int32_t type) {
  switch (type) {
  case 3:
    return SpringWord::Nspr::kEveryPass;
  case 8:
    return SpringWord::Dans::kEveryPass;
  case 9:
    return SpringWord::Oons::kEveryPass;
  default: // 5, 7, 33
    return SpringWord::Law::kEveryPass;
  }
}

} // namespace

void lnkkeep(const LinkTrial &t, const Analysis &an, std::int32_t type, std::int64_t r) {
  switch (type) {
  case 1:
    break;
  case 6:
    an.igsta(r) = t.gap.closed;
    break;
  default:
    an.springRow(r).store(t.spring, everyPassWords(type));
    break;
  }
}

void lnkcommit(const LinkTrial &t, Span<const double> f, const Analysis &an, std::int32_t e,
               std::int32_t type, std::int64_t r) {
  switch (type) {
  case 1:
    break;
  case 6:
    an.igsta(r) = t.gap.closed;
    an.gapst(r) = t.gap.distance;
    break;
  default:
    an.springRow(r).store(t.spring, SpringWords::all);
    break;
  }
  const Span<double> elfor = an.elementForces(e);
  for (std::int64_t i = 1; i <= 12; ++i) elfor(i) = f(i);
}

} // namespace tamos
