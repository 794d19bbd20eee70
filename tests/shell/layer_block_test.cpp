// The slot conventions that every shell layer law keeps: a run reads and writes only its own
// slots, and a slot computed alone gives what it gives within a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "shell/layerkit.hpp"

namespace tamos {
namespace {

using test::Iso;

// ---- slot conventions of every law

// Every per-slot value of the layer point, with a name, for comparisons slot by slot.
void eachSlotValue(LayerPointArrays &p, int s,
                   const std::function<void(const std::string &, double &)> &fn) {
  for (int i = 1; i <= 6; ++i) {
    fn("sigl" + std::to_string(i), p.sigl(i, s));
    fn("sgeo" + std::to_string(i), p.sgeo(i, s));
    fn("depl" + std::to_string(i), p.depl(i, s));
    fn("hisl" + std::to_string(i), p.hisl(i, s));
  }
  fn("alzz", p.alzz(s));
  fn("plfl", p.plfl(s));
  fn("dlam", p.dlam(s));
  fn("elsh", p.elsh(s));
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) fn("dmat", p.dmat(i, j, s));
  for (int k = 1; k <= 9; ++k) {
    fn("rhalf", p.rhalf(k, s));
    fn("qframe", p.qframe(k, s));
    fn("wk9", p.wk9(k, s));
  }
}

// Sixteen slots of different states and increments: a committed stress, history, frames and
// strain increments that leave some slots elastic and make others yield.
std::unique_ptr<LayerPointArrays> mixedPoint(const LayerMaterial &mat) {
  auto p = test::newPoint();
  p->matrow = mat;
  for (int s = 1; s <= kSlots; ++s) {
    const double f = 0.25 * s;
    const double e = (s % 3 == 0 ? 1e-4 : 2e-3) * (1.0 + 0.1 * s);
    test::setStrain(*p, s, e, (s % 2 ? -0.4 : 0.7) * e, 0.3 * e, 0.1 * e, -0.2 * e);
    test::setStress(*p, s, {20.0 * f, -10.0 * f, 0.0, 5.0 * f, 1.0, -2.0});
    p->hisl(1, s) = 3.0 * f;
    p->hisl(2, s) = -1.0 * f;
    p->hisl(3, s) = 1e-4 * s;
    p->hisl(4, s) = 0.5;
    p->hisl(5, s) = -0.25;
    p->hisl(6, s) = 0.1 * f;
    p->alzz(s) = -(p->hisl(1, s) + p->hisl(2, s));
    test::setFrame(p->rhalf, s, test::rotation(0.01 * s, 0.0, 0.6, 0.8));
    test::setFrame(p->qframe, s, test::rotation(0.2 * s, 0.48, 0.6, 0.64));
    p->dlam(s) = -5.0; // sentinels of the values a law may leave alone
    p->elsh(s) = -6.0;
    p->plfl(s) = -7.0;
  }
  return p;
}

struct LawCase {
  const char *name;
  LayerMaterial mat;
  std::function<void(LayerPointArrays &, int, int)> call; // stress law, then tangent
};

std::vector<LawCase> lawCases() {
  const LayerMaterial vm = test::vonMisesMat(120.0, 2000.0, 0.4);
  const LayerMaterial dp = test::druckerMat(150.0, 0.2);
  const LayerMaterial hdp = test::druckerMat(150.0, 0.2, 400.0);
  return {
      {"selast", test::elasticMat(),
       [](LayerPointArrays &p, int lo, int hi) { test::callSelast(p, lo, hi); }},
      {"s3mns + d3mns", vm,
       [](LayerPointArrays &p, int lo, int hi) {
         test::callS3(p, lo, hi, 2);
         test::callD3(p, lo, hi, 1);
       }},
      {"s3mns force pass", vm,
       [](LayerPointArrays &p, int lo, int hi) { test::callS3(p, lo, hi, 3); }},
      {"s3mns0", vm, [](LayerPointArrays &p, int lo, int hi) { test::callS30(p, lo, hi, 2); }},
      {"s12mns + d12mns", dp,
       [](LayerPointArrays &p, int lo, int hi) {
         test::callS12(p, lo, hi);
         test::callD12(p, lo, hi, 1);
       }},
      {"s13mns + d13mns", hdp,
       [](LayerPointArrays &p, int lo, int hi) {
         test::callS13(p, lo, hi);
         test::callD13(p, lo, hi, 1);
       }},
  };
}

TEST(LayerLaws, ARunTouchesOnlyItsSlotsAndEachSlotIsComputedAlone) {
  test::Units units;
  for (const LawCase &c : lawCases()) {
    auto before = mixedPoint(c.mat);
    auto run = std::make_unique<LayerPointArrays>(*before);
    c.call(*run, 4, 13);

    int plastic = 0;
    for (int s = 1; s <= kSlots; ++s) {
      if (s >= 4 && s <= 13) {
        plastic += run->plfl(s) == 1.0;
        continue;
      }
      std::vector<double> was, now;
      eachSlotValue(*before, s, [&](const std::string &, double &v) { was.push_back(v); });
      eachSlotValue(*run, s, [&](const std::string &, double &v) { now.push_back(v); });
      EXPECT_EQ(was, now) << c.name << " slot " << s;
    }
    if (std::string(c.name) != "selast") {
      EXPECT_GT(plastic, 0) << c.name;
      EXPECT_LT(plastic, 10) << c.name;
    }

    // The same slot alone gives the same values; the shares of an elastic slot are written
    // only when another slot of the run yields.
    for (int s = 4; s <= 13; ++s) {
      auto one = std::make_unique<LayerPointArrays>(*before);
      c.call(*one, s, s);
      const bool plasticSlot = run->plfl(s) == 1.0;
      std::vector<std::pair<std::string, double>> a, b;
      eachSlotValue(*run, s, [&](const std::string &n, double &v) { a.emplace_back(n, v); });
      eachSlotValue(*one, s, [&](const std::string &n, double &v) { b.emplace_back(n, v); });
      for (size_t k = 0; k < a.size(); ++k) {
        if (!plasticSlot && (a[k].first == "dlam" || a[k].first == "elsh")) continue;
        // An elastic slot of a Drucker-Prager run that yields elsewhere keeps its trial stress
        // as deviator plus mean: equal up to the last bit.
        EXPECT_NEAR(a[k].second, b[k].second, 1e-14 * std::max(1.0, std::fabs(a[k].second)))
            << c.name << " slot " << s << " " << a[k].first;
      }
    }
  }
  EXPECT_EQ(units.scr(), "");
  EXPECT_EQ(units.lst(), "");
}

TEST(LayerLaws, AnEmptyRunWritesOnlyTheElasticMatrix) {
  const Iso c;
  for (const LawCase &lc : lawCases()) {
    auto before = mixedPoint(lc.mat);
    auto p = std::make_unique<LayerPointArrays>(*before);
    for (double &v : p->dela.v) v = 3.0;
    lc.call(*p, 5, 4);
    for (int s = 1; s <= kSlots; ++s) {
      std::vector<double> was, now;
      eachSlotValue(*before, s, [&](const std::string &, double &v) { was.push_back(v); });
      eachSlotValue(*p, s, [&](const std::string &, double &v) { now.push_back(v); });
      EXPECT_EQ(was, now) << lc.name << " slot " << s;
    }
    if (std::string(lc.name) != "selast") {
      EXPECT_NEAR(p->dela(1, 1), c.lam() + 2.0 * c.g(), 1e-9 * c.e) << lc.name;
      EXPECT_NEAR(p->dela(5, 5), 5.0 / 6.0 * c.g(), 1e-9 * c.e) << lc.name;
      EXPECT_EQ(p->dela(1, 4), 0.0) << lc.name;
    }
  }
}

} // namespace
} // namespace tamos
