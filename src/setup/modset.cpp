// The model set-up driver: the renumbering and its profile, then the resolution of the model's
// references (setup0.cpp), of the load items and the MPC blocks.
#include <cstdint>

#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "setup/internal.hpp"
#include "setup/setup.hpp"

namespace tamos {

using setupdetail::npnLength;

void addSetupCounts(LayoutCounts &c, const SetupResults &r) {
  c.nwktl = r.nwktl;
  c.numcel = r.numcel;
  c.numns = r.numns;
  c.numgap = r.numgap;
  c.numrod = r.numrod;
  c.numtru = r.numtru;
}

namespace {

void nodeTable(const Model &m) {
  static const Format row("(4(i8,'(',i7,' )',1x))");
  const std::int32_t numnp = m.cp->numnp;
  std::int32_t line[8];
  for (std::int32_t i = 1; i <= numnp; i += 4) {
    int n = 0;
    for (std::int32_t k = i; k <= numnp && k < i + 4; ++k) {
      line[n++] = m.idnp(k);
      line[n++] = m.newnum(k);
    }
    fput(listing(), row, Span<const std::int32_t>(line, n));
  }
}

} // namespace

void modset(SetupResults &res, Model &m, RunBlocks &rb, Span<std::int32_t> iwk,
            std::int32_t &ierr) {
  res = SetupResults{};
  const std::int32_t numnp = m.cp->numnp;
  gritem(m, ierr);
  if (ierr != 0) return;
  // The profile of the input numbering needs numnp words; when they are not there the storage
  // check of the renumbering fails and reports it.
  std::int64_t profOld = 0, bandOld = 0, profNew = 0, bandNew = 0;
  if (iwk.size() >= numnp) profbw(profOld, bandOld, m, iwk);
  renum(m, iwk, ierr);
  if (ierr != 0) return;

  const std::int64_t lnpn = npnLength(*m.cp);
  for (std::int64_t k = 1; k <= lnpn; ++k) m.npn(k) = m.newnum(m.npn(k));
  profbw(profNew, bandNew, m, iwk);
  TextUnit &lst = listing();
  lput(lst, " profile ( old )        = ", profOld);
  lput(lst, " profile ( new )        = ", profNew);
  lput(lst, " max band width ( old ) = ", bandOld);
  lput(lst, " max band width ( new ) = ", bandNew);
  // A profile-reducing numbering that makes the profile larger is no gain: the input numbering
  // stays (its profile was measured above, so the work list was there).
  std::int64_t profile = profNew;
  if (profNew > profOld && iwk.size() >= numnp) {
    for (std::int32_t i = 1; i <= numnp; ++i) iwk(m.newnum(i)) = i;
    for (std::int64_t k = 1; k <= lnpn; ++k) m.npn(k) = iwk(m.npn(k));
    for (std::int32_t i = 1; i <= numnp; ++i) m.newnum(i) = i;
    profile = profOld;
    lput(lst, " the input numbering is kept: its profile is the smaller");
  }
  res.nwktl = 36 * (profile - numnp) + 21 * std::int64_t{numnp};
  lput(lst, " new node id refference table");
  nodeTable(m);
  lput(lst, " nwktl=", res.nwktl);

  setup0(res, m, iwk, ierr);
  // A fatal setup0 (-1) must not be turned into a count by the load resolution.
  if (ierr >= 0) ldsetup(m, rb, ierr);
  mpcexp(m);
}

} // namespace tamos
