// The result listing of one step. Its tables never hide a value: their layouts fit a number
// wider than its field into the field's columns (Overflow::fit).
#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/analysis.hpp"
#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/kinds.hpp"
#include "common/units.hpp"

namespace tamos {

namespace {

struct Step {
  std::int32_t icase, loadId, istep;
};

// A section prints when its interval word is nonzero and divides the step. For example, interval 5
// prints at steps 5, 10 and 15; interval 0 never prints.
bool due(Span<const std::int32_t> intervals, LcPrintInt::Word word, std::int32_t istep) {
  const std::int32_t iv = intervals(word);
  return iv != 0 && istep % iv == 0;
}

void caseLine(const Step &s) {
  static const Format line("(/,/,' loading case=',i5,' load id=',i8,' incremental step=',i5)",
                           IntOverflow::widen);
  fput(listing(), line, s.icase, s.loadId, s.istep);
}

void title(const char *text) {
  fput(listing(), "(/,/,a)", text);
}

// One line per node in the order of newnum: user id and the node's six values.
void nodeLines(const Model &m, Span<const double> v) {
  static const Format f("(i8,6(1x,1p,d11.4))", Overflow::fit);
  for (std::int64_t i = 1; i <= m.cp->numnp; ++i) {
    const std::int64_t n = m.newnum(i);
    fput(listing(), f, m.idnp(n), nodeDofs(v, n));
  }
}

// Records up to nblocks are the property's blocks; later records are decks numbered from 1 again.
// For example, with nblocks = 3, record 5 prints as deck no. 2.
void blockLine(std::int64_t b, std::int32_t nblocks) {
  if (b <= nblocks)
    lput(listing(), " element  block no.=", static_cast<std::int32_t>(b));
  else
    lput(listing(), " element  deck no.=", static_cast<std::int32_t>(b - nblocks));
}

void forces(const Model &m, const Analysis &an) {
  title(" /*   element forces   */");
  fput(listing(),
       "(' element',7x,'  fx  ',7x,' fy         fz   ',5x,' mx ',7x,'  my          mz')");
  // Two-node elements print two rows of six forces and three-node beams print three; the beams'
  // ids come from idAll(numel + q).
  static const Format f2("(i8,6f12.2,/,6x,'-',1x,6f12.2)", Overflow::fit);
  static const Format f3("(i8,6f12.2,/,6x,'-',1x,6f12.2,/,6x,'-',1x,6f12.2)", Overflow::fit);
  for (std::int64_t e = 1; e <= m.cp->numel; ++e)
    fput(listing(), f2, m.idAll(e), an.elementForces(e));
  for (std::int64_t q = 1; q <= m.cp->numqb; ++q)
    fput(listing(), f3, m.idAll(m.cp->numel + q), an.qbeamForces(q));
}

// Cell lines of the two-node fibre beams.
void beamStress(const Model &m, const Analysis &an) {
  lput(listing(), "    stress");
  fput(listing(), "(/,'element  cell',2x,'   sigma     tauxy    tauxz  ',2x,"
                  "' epsx      epsxy       epsxz ')");
  fput(listing(), "(t81,' p-strain',3x,' t-strain',/,80x,' (emax)  ',3x,' (smax) status')");
  static const Format f("(i8,1x,i4,8(1x,1p,d10.3),i3)", Overflow::fit);
  for (std::int64_t e = 1; e <= m.cp->numel; ++e) {
    // row0 is the element's first row in the cell records; a block's cells lie at its firstCell
    // offset from there.
    const std::int64_t p = m.ref(e).property(), row0 = m.ref(e).stateRow();
    const PropRecord prop = m.prop(p);
    const std::int32_t nb = prop.word(PropInt::Blocks);
    const std::int32_t nrec = nb + prop.word(PropInt::Decks);
    // Elements other than fibre beams with block or deck records get only the blank line.
    if (prop.kind().type == ElemType::fibreBeam && nrec > 0) {
      for (std::int64_t b = 1; b <= nrec; ++b) {
        const std::int64_t rec = prop.word(PropInt::FirstBlock) + b;
        const BlockRecord blk = m.block(rec);
        const std::int32_t ka = blk.along(), kb = blk.across();
        const std::int64_t c0 = blk.firstCell();
        blockLine(b, nb);
        // A block with no cells keeps only its header line.
        if (std::int64_t{ka} * kb <= 0) continue;
        auto line = [&](std::int32_t c) {
          const std::int64_t r = row0 + c0 + c;
          const CellPointRecords pt = an.cells();
          fput(listing(), f, m.idAll(e), c, pt.stress(r), pt.strain(r), pt.history(r)(1),
               pt.history(r)(2), pt.code(r));
        };
        // Only cell 1 and cell ka print; with ka = 1 the single cell prints once.
        line(1);
        if (ka > 1) line(ka);
      }
    }
    lput(listing(), "  ");
  }
}

// Cell lines of the three-node beams: cells 1, ka, ka + 1 and 2 ka at both stations.
void beam3Stress(const Model &m, const Analysis &an) {
  const std::int64_t numel = m.cp->numel;
  fput(listing(), "(/,'element gpt cell',2x,'   sigma     tauxy    tauxz  ',2x,"
                  "' epsx      epsxy       epsxz ')");
  fput(listing(), "(t81,' p-strain',3x,' t-strain')");
  static const Format f("(i8,1x,i3,i4,8(1x,1p,d10.3),i3)", Overflow::fit);
  for (std::int64_t q = 1; q <= m.cp->numqb; ++q) {
    const std::int64_t e = numel + q;
    const std::int64_t p = m.ref(e).property(), row0 = m.ref(e).stateRow();
    const PropRecord prop = m.prop(p);
    const std::int32_t nb = prop.word(PropInt::Blocks);
    const std::int32_t nrec = nb + prop.word(PropInt::Decks);
    for (std::int64_t b = 1; b <= nrec; ++b) {
      const std::int64_t rec = prop.word(PropInt::FirstBlock) + b;
      const BlockRecord blk = m.block(rec);
      const std::int32_t ka = blk.along(), kb = blk.across();
      const std::int64_t c0 = blk.firstCell();
      blockLine(b, nb);
      fput(listing(), "(8x,'  ipp, cel')");
      const std::int64_t ncell = std::int64_t{ka} * kb;
      if (ncell <= 0) continue;
      std::int64_t last = 0; // cells in increasing order, each once
      // A candidate cell is skipped when it is not above the last one printed or lies outside 1 to
      // ncell. For example, ka = 3, kb = 2 prints 1, 3, 4 and 6, while ka = kb = 1 prints only
      // cell 1.
      for (std::int64_t c :
           {std::int64_t{1}, std::int64_t{ka}, std::int64_t{ka} + 1, 2 * std::int64_t{ka}}) {
        if (c <= last || c < 1 || c > ncell) continue;
        last = c;
        for (int ip = 1; ip <= 2; ++ip) {
          // Each cell holds two station rows, so station ip of cell c is row row0 + 2(c0 + c - 1)
          // + ip.
          const std::int64_t r = row0 + 2 * (c0 + c - 1) + ip;
          const CellPointRecords pt = an.cells();
          fput(listing(), f, m.idAll(e), ip, static_cast<std::int32_t>(c), pt.stress(r),
               pt.strain(r), pt.history(r)(1), pt.history(r)(2));
        }
      }
    }
  }
}

// Thickness points of shell s: word 2 of its property, or the count of tabulated rule row word
// 2 when the selector (word 4) is 0 or the shell is a triangle (not a four-node shell), which
// always integrates with that row.
std::int32_t shellPoints(const Model &m, std::int64_t e, Span<const std::int32_t> ruleCounts) {
  const std::int64_t p = m.ref(e).property();
  const PropRecord prop = m.prop(p);
  const std::int32_t w2 = prop.word(PropInt::Points);
  const bool tabulated =
      prop.word(PropInt::Selector) == 0 || kindOf(prop.type()).type != ElemType::quadShell;
  return tabulated ? ruleCounts(w2) : w2;
}

void shellStress(const Model &m, const Analysis &an, Span<const std::int32_t> ruleCounts) {
  // Shells are numbered after the beams. Each shell owns lshsta words, and each layer takes 24 of
  // them: four points of six components.
  const std::int64_t first = std::int64_t{m.cp->numel} + m.cp->numqb, lshsta = m.cp->lshsta;
  static const Format f("(i6,2i5,8(1p,e13.4),2x,a6)", Overflow::fit);
  lput(listing(), "    stress for shell ");
  for (std::int64_t s = 1; s <= m.cp->numels; ++s) {
    const std::int32_t npts = shellPoints(m, first + s, ruleCounts);
    fput(listing(),
         "(/,'  elem  ipt layer',3x,'sigma xx     sigma yy     sigma zz     sigma xy     ',"
         "'sigma yz     sigma xz    equiv-str    plastic-eps   status')");
    // Points form the outer loop and layers run from npts down to 1, so each point lists its
    // layers in reverse order.
    for (std::int32_t p = 1; p <= 4; ++p)
      for (std::int32_t l = npts; l >= 1; --l) {
        // For example, shell 2, layer 3, point 4 starts at lshsta + 48 + 18.
        const std::int64_t at = (s - 1) * lshsta + (l - 1) * 24 + (p - 1) * 6;
        const Span<const double> g = an.sgsh.sub(at, 6);
        const double xx = g[0], yy = g[1], zz = g[2], xy = g[3], yz = g[4], zx = g[5];
        // This is the von Mises value; pure xx = 100 gives sqrt(0.5 * 20000) = 100.
        const double eq = std::sqrt(
            0.5 * ((xx - yy) * (xx - yy) + (yy - zz) * (yy - zz) + (zz - xx) * (zz - xx)) +
            3.0 * (xy * xy + yz * yz + zx * zx));
        fput(listing(), f, m.idAll(first + s), p, l, g, eq, an.hssh(at + 3));
      }
  }
  lput(listing(), "    strain for shell ");
  for (std::int64_t s = 1; s <= m.cp->numels; ++s) {
    const std::int32_t npts = shellPoints(m, first + s, ruleCounts);
    fput(listing(), "(/,'  elem  ipt layer',3x,'eps xx      eps yy       eps zz       eps xy     ',"
                    "3x,'eps yz      eps xz   ')");
    for (std::int32_t p = 1; p <= 4; ++p)
      for (std::int32_t l = npts; l >= 1; --l) {
        const std::int64_t at = (s - 1) * lshsta + (l - 1) * 24 + (p - 1) * 6;
        fput(listing(), f, m.idAll(first + s), p, l, an.essh.sub(at, 6));
      }
  }
}

// The reactions of the case's supports: the /supp dofs of every support record, and the dofs that
// the case's enforced displacements hold (a support that settles), at the support's node or, for
// a node that no /supp card names, on a row of its own after them, in the order of its first
// /endi item. A row holds the reaction at each dof that is held, 0 at the others; the totals add
// the rows.
void reactions(const Model &m, const Analysis &an, std::int32_t icase) {
  fput(listing(), "(/,'reaction forces',/,'support node   rea(i=1,ndofn)')");
  static const Format f("(i8,6e12.4)", Overflow::fit);
  double total[6] = {};
  // Bit d - 1 of settled[n - 1]: the case enforces dof d of node n.
  const LoadSlot enforced = loadSlot(m, icase, kSlotEnforced);
  std::vector<std::uint8_t> settled;
  // Without enforced items, settled stays empty and row treats every node as unsettled.
  if (enforced.count > 0) {
    settled.assign(static_cast<std::size_t>(m.cp->numnp), 0);
    for (std::int64_t k = 1; k <= enforced.count; ++k) {
      const auto it = enforced.item<NodeLoadItem>(k);
      // Several items on one node merge their bits; for example, dofs 1 and 3 give 5.
      settled[static_cast<std::size_t>(it.node() - 1)] |=
          static_cast<std::uint8_t>(1U << (it.dof() - 1));
    }
  }
  auto row = [&](std::int64_t n, std::int32_t code) {
    const unsigned bits = settled.empty() ? 0U : settled[static_cast<std::size_t>(n - 1)];
    double r[6];
    // The support code is read as six decimal digits with dof 1 first, and scale steps from 100000
    // down to 1. For example, code 111000 holds the three translations; a settled bit also marks a
    // dof as held.
    std::int32_t scale = 100000;
    for (int i = 0; i < 6; ++i, scale /= 10) {
      const bool held = (code / scale) % 10 == 1 || (bits >> i & 1U) != 0;
      // The reaction is the negated unbalanced force at each held dof, and every row adds into the
      // totals.
      r[i] = held ? -nodeDofs(an.unbal, n)[i] : 0.0;
      total[i] += r[i];
    }
    fput(listing(), f, m.idnp(n), r[0], r[1], r[2], r[3], r[4], r[5]);
    // Clearing the node's bits after its row stops the settlement loop from listing it again,
    // whether it was already shown under a support or carries several enforced items.
    if (!settled.empty()) settled[static_cast<std::size_t>(n - 1)] = 0;
  };
  for (std::int64_t k = 1; k <= m.cp->numspc; ++k) row(m.support(k).node(), m.support(k).code());
  // A settled node that no support record names gets its own row here at its first item, with code
  // 0 so that only its settled dofs show.
  for (std::int64_t k = 1; k <= enforced.count; ++k) {
    const std::int64_t n = enforced.item<NodeLoadItem>(k).node();
    if (settled[static_cast<std::size_t>(n - 1)] != 0) row(n, 0);
  }
  fput(listing(), "('  ** total reactions **',/,'    trx        try        trz',7x,"
                  "' trmx        trmy      trmz')");
  static const Format totals("(6g12.4)", Overflow::fit);
  fput(listing(), totals, Span<const double>(total, 6));
  fput(listing(), "(' unbalance force')");
  // Unbalanced forces are listed in internal node order, not in newnum order.
  for (std::int64_t n = 1; n <= m.cp->numnp; ++n)
    fput(listing(), f, m.idnp(n), nodeDofs(an.unbal, n));
}

} // namespace

// Each section prints on its own interval and repeats the case line; the stress section lists only
// the element families that exist.
void prtres(std::int32_t icase, std::int32_t loadId, std::int32_t istep,
            Span<const std::int32_t> intervals, const Model &m, const Analysis &an,
            Span<const std::int32_t> ruleCounts) {
  const Step s{icase, loadId, istep};
  if (due(intervals, LcPrintInt::Loads, istep)) {
    caseLine(s);
    title(" /*   load vectors   */");
    fput(listing(), "(/,'node',3x,'x-rload',5x,'y-rload',5x,'z-rload',4x,'rx-rload',5x,"
                    "'ry-rload',5x,'rz-rload',/)");
    nodeLines(m, an.rload);
  }
  if (due(intervals, LcPrintInt::Displacements, istep)) {
    caseLine(s);
    title(" /*   displacements   */");
    fput(listing(), "(/,'node',3x,'x-disp',6x,'y-disp',5x,'z-disp',7x,' x-rot',4x,' y-rot',4x,"
                    "' z-rot',/)");
    nodeLines(m, an.disp);
  }
  if (due(intervals, LcPrintInt::Forces, istep)) {
    caseLine(s);
    // The case line prints even when there are no two-node or three-node elements; shells have no
    // force table.
    if (m.cp->numel + m.cp->numqb > 0) forces(m, an);
  }
  if (due(intervals, LcPrintInt::Stresses, istep)) {
    caseLine(s);
    if (m.cp->numel > 0) beamStress(m, an);
    if (m.cp->numqb > 0) beam3Stress(m, an);
    if (m.cp->numels > 0) shellStress(m, an, ruleCounts);
  }
  if (due(intervals, LcPrintInt::Reactions, istep)) {
    caseLine(s);
    reactions(m, an, icase);
  }
}

} // namespace tamos
