// The variants of the rubber-bearing law that no path reaches: the skeleton without listing lines
// whose kind 4 is the high-damping bearing, its second entry, and the bearing step that writes
// its echo to a debug file, with its kinds that take no step.
//
// Expected values were worked out apart from the program, from the law's table with every
// coefficient rounded to single precision (a short script evaluating the cubics and the moduli).
// By hand, kind 4 at grade 10 (the high-damping grade-10 row) at the strain g = 1:
//   TMAX = 2.18 - 1.03 + 0.263 = 1.413, T3 = 1.58 - 0.841 + 0.154 = 0.893,
//   T2 = 0.806 - 0.422 + 0.0728 = 0.4568, GAMA1 = 0.875, GAMA3 = 0.5,
//   G2 = (0.893 - 0.4568) / 0.5 = 0.8724, T1 = 0.875 x 0.8724 - 0.4568 = 0.30655,
//   G3 = (1.413 - 0.893) / 0.5 = 1.04, G1 = (1.413 - 0.30655) / 0.125 = 8.8516,
// which the table's row below holds to the single-precision rounding of the coefficients.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/units.hpp"
#include "material/material.hpp"
#include "stopkit.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

using test::screenOfStop;

struct Skel {
  double g1, g2, g3, tmax, t1, t2, t3, gama1, gama3;
};

void expectSkeleton(const BearSkeleton &got, const Skel &want, double rel,
                    const std::string &what) {
  const double g[] = {got.g1, got.g2, got.g3,    got.tmax, got.t1,
                      got.t2, got.t3, got.gama1, got.gama3};
  const double w[] = {want.g1, want.g2, want.g3,    want.tmax, want.t1,
                      want.t2, want.t3, want.gama1, want.gama3};
  const char *names[] = {"G1", "G2", "G3", "TMAX", "T1", "T2", "T3", "GAMA1", "GAMA3"};
  for (int i = 0; i < 9; ++i)
    EXPECT_NEAR(g[i], w[i], rel * std::fabs(w[i])) << what << " " << names[i];
}

struct ListingScope {
  ListingScope() { listing().capture(); }
  ~ListingScope() { listing().close(); }
  std::string text() const { return listing().captured(); }
};

struct SkelCase {
  std::int32_t kb, kg;
  double g;
  Skel want;
};

// Kinds 1 to 3, 5 and 6 as bearprm gives them (grades 8 and 10 scaled from the grade-12 row);
// kind 4 the high-damping rows of grades 10 and 12, unscaled.
const SkelCase kTable[] = {
    {1,
     12,
     1.0,
     {9.6735284306932563, 0.84523073990457753, 0.80742853914475177, 1.332999974489212,
      0.24956490095631478, 0.50100000575184822, 1.0503999665379524, 0.8880000114440918,
      0.64999997615814209}},
    {2,
     8,
     0.5,
     {6.3875328575571375, 0.65046669791142142, 0.6289998938639958, 0.50183331593871117,
      0.10261251234139004, 0.18196666799485683, 0.34458334247271216, 0.4375, 0.25}},
    {3,
     10,
     2.0,
     {4.7303900499586407, 0.58194433820468838, 1.5091669713954312, 2.0533334215482077,
      0.87073590905854747, 0.1476666827996572, 0.84599991639455163, 1.75, 1.2000000476837158}},
    {4,
     10,
     1.0,
     {8.8516006916761398, 0.87240003049373627, 1.0400001704692841, 1.4130001068115234,
      0.30655002035200596, 0.45680000633001328, 0.89300002157688141, 0.875, 0.5}},
    {4,
     12,
     1.5,
     {7.2354174723394751, 0.62124994769692421, 1.1539998762309551, 1.8757498729974031,
      0.24778120047971419, 0.54431250505149364, 1.0102499658241868, 1.2750000357627869, 0.75}},
    {5,
     12,
     2.5,
     {8.8605397676892981, 0.55615948165425177, 2.0080643040859751, 3.1156249484047294,
      0.63467406695380224, 0.59999999823048711, 1.5593751007691026, 2.2200000286102295,
      1.7249999940395355}},
    {6,
     10,
     0.75,
     {6.9033968218645159, 0.72485419533525908, 1.0145833312223356, 0.94550782698206604,
      0.16887580796466259, 0.29321875452296808, 0.56503907777369022, 0.63750001788139343, 0.375}},
    // Below the strain tolerance: the initial moduli of the row (kind 4: 13.1, 1.54, 1.21 at
    // grade 10, against 10.5 x 10 / 12 = 8.75 ... of bearprm's kind 4).
    {4, 10, 0.0, {13.1, 1.54, 1.21, 0, 0, 0, 0, 0, 0}},
    {4, 12, 5e-6, {10.5, 1.19, 0.86, 0, 0, 0, 0, 0, 0}},
    {2, 10, -5e-6, {11.8 * 10 / 12, 1.22 * 10 / 12, 0.94 * 10 / 12, 0, 0, 0, 0, 0, 0}},
};

TEST(Bearprm0, SkeletonsAgainstTheTable) {
  ListingScope cap;
  for (const SkelCase &c : kTable) {
    BearSkeleton sk;
    bearprm0(c.kb, c.kg, c.g, sk);
    expectSkeleton(sk, c.want, 1e-7, std::to_string(c.kb) + "/" + std::to_string(c.kg));
  }
  // The skeleton lines of bearprm are not written.
  EXPECT_EQ(cap.text(), "");
}

TEST(Bearprm0, SecondEntryGivesTheSameSkeleton) {
  for (const SkelCase &c : kTable) {
    BearSkeleton a, b;
    bearprm0(c.kb, c.kg, c.g, a);
    bearprm1(c.kb, c.kg, c.g, b);
    const double va[] = {a.g1, a.g2, a.g3, a.tmax, a.t1, a.t2, a.t3, a.gama1, a.gama3};
    const double vb[] = {b.g1, b.g2, b.g3, b.tmax, b.t1, b.t2, b.t3, b.gama1, b.gama3};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(va[i], vb[i]) << c.kb << "/" << c.kg << " word " << i;
  }
}

TEST(Bearprm0DeathTest, KindsAndGradesItHasNoRowFor) {
  struct Case {
    std::int32_t kb, kg;
    const char *screen;
  };
  const Case cases[] = {
      {7, 12, " ERROR:  UNKNOWN BEARING TYPE IS FOUND\n"},
      {0, 12, " ERROR:  UNKNOWN BEARING TYPE IS FOUND\n"},
      {4, 8, " ERROR: KG SHOULD BE 10 or 12 FOR SHDR BEARINGS\n"},
      {5, 11, " ERROR: KG SHOULD BE ONE OF 8, 10, 12\n"},
  };
  for (const Case &c : cases) {
    for (auto entry : {bearprm0, bearprm1}) {
      const std::string got = screenOfStop([&] {
        BearSkeleton sk;
        entry(c.kb, c.kg, 0.5, sk);
      });
      EXPECT_EQ(got, c.screen) << c.kb << " " << c.kg;
    }
  }
}

// A bearing of the debugging step whose state is given word by word; its debug file captures.
struct DebugBearing {
  std::int32_t kb = 4, kg = 12, unit = 1;
  double t = 2, a = 10;
  std::int32_t s = 0;
  double u0 = 0, f = 0, umax = 0, x1 = 0, x2 = 0, k = -1;
  BearDebugStep step(BearDebugFile &dbg, double du) {
    return beardbg(dbg, kb, kg, unit, t, a, du, k, s, u0, f, umax, x1, x2);
  }
};

struct CapturedDebugFile : BearDebugFile {
  CapturedDebugFile() { unit.capture(); }
};

// Kind 4, grade 12, A = 10, t = 2 (the high-damping grade-12 row), through four steps:
// 1. du = 0, the first call: the initial skeleton (T2 = 0 makes the elastic range 0), state 1,
//    K = G1 A / t = 10.5 x 5 = 52.5, F = 0;
// 2. du = 3, strain 1.5, a new peak: F = A TMAX(1.5) = 18.7575, third branch from GAMA3 t = 1.5;
// 3. du = -0.1, a reversal from the third branch: with the skeleton at the peak strain 1.5,
//    ur = 3 - (2 T2 + 1.5 (G3 - G2) / 2) / (G1 - G2) x 2 = 2.55 lies below u = 2.9: the inner
//    branch from 2.55 to 3, K = G1(1.5) x 5, F = 18.7575 - 0.1 K;
// 4. du = -0.6 to u = 2.3 passes 2.55: the second branch, loading negative, with the modulus
//    ((2.55 - 2.9) G1 + (2.3 - 2.55) G2) / -0.6 and the next corner at -GAMA3 t = -1.5.
TEST(Beardbg, HighDampingKindFourThroughFourSteps) {
  ListingScope cap;
  CapturedDebugFile dbg;
  DebugBearing b;
  struct Step {
    double du;
    std::int32_t s;
    double k, f, u0, umax, x1, x2;
  };
  const Step steps[] = {
      {0.0, 1, 52.5, 0, 0, 0, 0, 0},
      {3.0, 3, 6.2524995766580105, 18.757498729974031, 3, 3, 1.5, 0},
      {-0.1, 1, 36.177087361697374, 15.139789993804294, 2.9, 3, 2.5500000715255737, 3},
      {-0.6, -2, 22.39756774300767, 1.701249347999692, 2.3, 3, -1.5, 2.5500000715255737},
  };
  for (const Step &st : steps) {
    ASSERT_EQ(b.step(dbg, st.du), BearDebugStep::stepped);
    EXPECT_EQ(b.s, st.s) << st.du;
    EXPECT_NEAR(b.k, st.k, 1e-12 * st.k) << st.du;
    EXPECT_NEAR(b.f, st.f, 1e-12 * std::max(1.0, st.f)) << st.du;
    EXPECT_NEAR(b.u0, st.u0, 1e-15) << st.du;
    EXPECT_NEAR(b.umax, st.umax, 1e-15) << st.du;
    EXPECT_NEAR(b.x1, st.x1, 1e-12) << st.du;
    EXPECT_NEAR(b.x2, st.x2, 1e-12) << st.du;
  }
  EXPECT_EQ(cap.text(), "") << "nothing goes to the listing";
  // The first call's echo and initial state, nothing else.
  EXPECT_EQ(dbg.unit.captured(), "\n"
                                 "KIND OF BEARING =         4\n"
                                 "G OF BEARING (kgf/cm^2)=        12\n"
                                 "KIND OF UNIT =         1\n"
                                 "THICKNESS OF BEARING =    0.20000E+01\n"
                                 "AREA OF BEARING =    0.10000E+02\n"
                                 "\n"
                                 "-- INITIAL STATE --- : G0=    0.0000\n"
                                 "       Geq        G1        G2        G3      TMAX        T1"
                                 "        T2        T3     GAMA1     GAMA2     GAMA3\n"
                                 "       INI    10.500     1.190     0.860     0.000     0.000"
                                 "     0.000     0.000     0.000     0.000     0.000\n");
}

TEST(Beardbg, FirstCallOfGradeTenTakesTheHighDampingInitialModulus) {
  // 13.1 x A / t, where bearlaw's kind 4 at grade 10 takes 10.5 x 10 / 12 = 8.75.
  CapturedDebugFile dbg;
  DebugBearing b;
  b.kg = 10;
  b.a = 4;
  b.t = 0.5;
  ASSERT_EQ(b.step(dbg, 0.0), BearDebugStep::stepped);
  EXPECT_EQ(b.s, 1);
  EXPECT_NEAR(b.k, 13.1 * 8, 1e-5);
  EXPECT_NE(dbg.unit.captured().find("       INI    13.100     1.540     1.210"), std::string::npos)
      << dbg.unit.captured();
}

TEST(Beardbg, KindsThatTakeNoStepLeaveEverythingAsItWas) {
  test::TempDir dir;
  BearDebugFile dbg((dir / "debug.msg").string());
  struct Case {
    std::int32_t kb;
    BearDebugStep status;
  };
  for (const Case c : {Case{8, BearDebugStep::noAction}, Case{12, BearDebugStep::noAction},
                       Case{7, BearDebugStep::gapSpringNotAvailable}}) {
    for (std::int32_t s : {0, 1, 3}) {
      DebugBearing b;
      b.kb = c.kb;
      b.unit = 9; // an unknown unit code is not even looked at
      b.s = s;
      b.u0 = 0.3, b.f = 2, b.umax = 0.5, b.x1 = -0.1, b.x2 = 0.2, b.k = 7;
      EXPECT_EQ(b.step(dbg, 0.25), c.status) << c.kb;
      EXPECT_EQ(b.s, s);
      EXPECT_EQ(b.u0, 0.3);
      EXPECT_EQ(b.f, 2.0);
      EXPECT_EQ(b.umax, 0.5);
      EXPECT_EQ(b.x1, -0.1);
      EXPECT_EQ(b.x2, 0.2);
      EXPECT_EQ(b.k, 7.0);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "debug.msg")) << "no echo, no file";
}

TEST(Beardbg, DebugFileInTheWorkingDirectoryTakesTheEchoesOfTheRun) {
  // The file is opened by the first echo (an old one is overwritten) and keeps the later ones.
  test::TempDir dir;
  test::writeFile(dir / "debug.msg", "left by an earlier run\n");
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  {
    BearDebugFile dbg;
    DebugBearing one, two;
    two.kb = 2;
    two.kg = 8;
    ASSERT_EQ(one.step(dbg, 0.0), BearDebugStep::stepped);
    ASSERT_EQ(one.step(dbg, 0.01), BearDebugStep::stepped); // committed state: no echo
    ASSERT_EQ(two.step(dbg, 0.0), BearDebugStep::stepped);
  }
  std::filesystem::current_path(cwd);
  const std::string text = test::readFile(dir / "debug.msg");
  EXPECT_EQ(text.find("left by an earlier run"), std::string::npos);
  const std::size_t first = text.find("KIND OF BEARING =         4\n");
  const std::size_t second = text.find("KIND OF BEARING =         2\n");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(first, second);
  EXPECT_EQ(text.find("KIND OF BEARING", first + 1), second) << "one echo per bearing";
  EXPECT_NE(text.find("G OF BEARING (kgf/cm^2)=         8\n"), std::string::npos);
}

TEST(BeardbgDeathTest, StopsOfTheStepAndOfTheDebugFile) {
  struct Case {
    std::int32_t kb, kg, unit;
    const char *screen;
  };
  const Case cases[] = {
      {1, 12, 5, " ERROR:  UNKNOWN UNIT COMPOSITION\n"},
      {0, 12, 1, " ERROR:  UNKNOWN BEARING TYPE IS FOUND\n"},
      {4, 8, 1, " ERROR: KG SHOULD BE 10 or 12 FOR SHDR BEARINGS\n"},
  };
  for (const Case &c : cases) {
    const std::string got = screenOfStop([&] {
      CapturedDebugFile dbg;
      DebugBearing b;
      b.kb = c.kb;
      b.kg = c.kg;
      b.unit = c.unit;
      (void)b.step(dbg, 0.1);
    });
    EXPECT_EQ(got, c.screen) << c.kb << " " << c.kg << " " << c.unit;
  }
  test::TempDir dir;
  const std::string path = (dir / "no-such-folder" / "debug.msg").string();
  const std::string got = screenOfStop([&] {
    BearDebugFile dbg(path);
    DebugBearing b;
    (void)b.step(dbg, 0.0);
  });
  EXPECT_EQ(got, " ** file error: cannot open the bearing debug file " + path + "\n");
}

} // namespace
} // namespace tamos
