// Imposed strains and stresses that no material takes. A /cree strain is the strain a cell
// would take unrestrained (a temperature change times the expansion coefficient, a shrinkage):
// a temperature written in degrees (-30) moved a bar's ends by 8238 without a word. A /stre
// stress written in the wrong units does the same to a shell. A warning on the screen and the
// listing per card, naming it, where the strain is above what the material takes: 0.05, or less
// where its law has ultimate strains (the largest of them); a layer stress counts as the strain
// it gives under the largest modulus of the shell's section. The run goes on.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/records.hpp"
#include "common/units.hpp"
#include "material/matkinds.hpp"
#include "setup/internal.hpp"
#include "setup/setup.hpp"

namespace tamos {

namespace {

// The strain that no material takes as an imposed one: five times a steel's strain at its
// ultimate stress, and a hundred times a concrete's; a temperature change of 4000 degrees in
// steel.
constexpr double kLargestStrain = 0.05;

// The largest strain that material i takes: kLargestStrain, or its law's ultimate strains where
// it has them (their larger one, when it is below).
double largestStrain(const Model &m, std::int32_t i) {
  double largest = kLargestStrain;
  const MaterialKind &kind = materialKind(m.mtype(i));
  if (kind.echo == nullptr) return largest;
  double ult = 0.0;
  for (std::uint8_t k = 0; k < kind.echo->count; ++k) {
    const std::uint8_t f = kind.echo->fields[k];
    if (f == MatLimit::UltCompression || f == MatLimit::UltTension)
      ult = std::max(ult, std::abs(m.material(i).row()(f)));
  }
  return ult > 0.0 ? std::min(largest, ult) : largest;
}

} // namespace

void chkimpo(const Model &m) {
  const ControlParameters &cp = *m.cp;
  std::vector<std::int64_t> warned; // each card once
  auto once = [&](std::int64_t line) {
    if (line <= 0 || std::find(warned.begin(), warned.end(), line) != warned.end()) return false;
    warned.push_back(line);
    return true;
  };
  if (kSlotCreep <= cp.nltype) {
    const std::int32_t count = m.ltypdir(kSlotCreep), before = m.ltypdir(cp.nltype + kSlotCreep);
    for (std::int32_t q = before + 1; q <= before + count; ++q) {
      const auto it = loadItem<CellLoadItem>(m.ildat, m.rldat, m.ildpnt(q), m.rldpnt(q), 1);
      const std::int32_t i = it.material();
      if (i < 1 || i > cp.nmtab) continue;
      const double v = it.strain(), largest = largestStrain(m, i);
      if (!(std::abs(v) > largest)) continue;
      const std::int64_t line = cardLine(m.lines, CardLines::items, q);
      if (!once(line)) continue;
      fput(screenAndListing(),
           "(' ** warning ** /cree card on line',i8,' (load set',i8,'): its imposed strain',"
           "1p,e12.4,' (columns 51-60) is more than material id=',i8,' takes (',e10.3,' ',a,"
           "'): a strain of a temperature change is the change times the expansion',"
           "' coefficient, positive lengthening')",
           line, m.lsetno(q), v, m.idmat(i), largest,
           largest < kLargestStrain ? "at its ultimate strain" : "at most");
    }
  }
  if (kSlotLayer <= cp.nltype) {
    const std::int32_t count = m.ltypdir(kSlotLayer), before = m.ltypdir(cp.nltype + kSlotLayer);
    const std::int32_t shells = cp.numels;
    for (std::int32_t q = before + 1; q <= before + count; ++q) {
      const auto it = loadItem<LayerStressItem>(m.ildat, m.rldat, m.ildpnt(q), m.rldpnt(q), 1);
      const std::int32_t s = it.shell();
      if (s < 1 || s > shells) continue;
      const double e = setupdetail::largestModulus(m, m.shellRef(s).property());
      double sigma = 0.0;
      for (int j = 1; j <= 4; ++j) sigma = std::max(sigma, std::abs(it.stress(j)));
      if (!(e > 0.0) || !(sigma > kLargestStrain * e)) continue;
      const std::int64_t line = cardLine(m.lines, CardLines::items, q);
      if (!once(line)) continue;
      fput(screenAndListing(),
           "(' ** warning ** /stre card on line',i8,' (load set',i8,'): its layer stress',1p,"
           "e12.4,' is',e10.3,' times the modulus',e11.4,' of shell id=',i8,' (above',0p,"
           "f5.2,'): no material takes the strain it stands for; check its units and its 7',"
           "' implied decimals')",
           line, m.lsetno(q), sigma, sigma / e, e, m.idsh(s), kLargestStrain);
    }
  }
}

} // namespace tamos
