// End-to-end linear analyses of elastic-beam models, checked against hand results: cantilevers
// under a tip force and a tip moment, a fixed-base portal frame under a lateral load, rigid links
// and multi-point constraints, load cases in one run against each case alone, the output and
// print intervals, and the layout of the result files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/deckbuild.hpp"
#include "support/deckrun.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

namespace fs = std::filesystem;
using test::CardText;
using test::elems;
using test::force;
using test::intervals;
using test::linearMaterial;
using test::supp;

// ---------------------------------------------------------------- deck building

// /node range card: ids from..to, first position p, increment d.
std::string nodes(long long from, long long to, std::array<double, 3> p, std::array<double, 3> d) {
  return test::nodes(from, to, 1, p[0], p[1], p[2], d[0], d[1], d[2]);
}

struct Section {
  double a, iy, iz, j;
  double ky = 1.0, kz = 1.0; // shear factors of local y and z
};

// /gpro property of an elastic beam with its shear factors.
std::string gpro(long long id, long long mat, const Section &s) {
  return test::gpro(id, mat, s.a, s.iy, s.iz, s.j, s.ky, s.kz);
}

// /prop property of an elastic beam (shear factors 1).
std::string prop(long long id, long long mat, const Section &s) {
  return test::prop(id, mat, s.a, s.iy, s.iz, s.j);
}

// /anal card of a linear analysis with the load set of each case.
std::string linear(std::initializer_list<long long> lsets) {
  std::vector<test::Case> cases;
  for (long long s : lsets) cases.push_back({.lset = s});
  return test::anal(1, -1, cases);
}

const double kE = 2.0e5, kNu = 0.25, kG = kE / (2.0 * (1.0 + kNu));

// ---------------------------------------------------------------- result files

using Outcome = test::DeckRun;

Outcome runDeck(const std::string &name, const std::string &deck) {
  test::TempDir dir;
  return test::runDeckIn(dir, name, test::keyLine(23) + deck);
}

std::int32_t le32(const std::string &b, size_t at) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + k]);
  return static_cast<std::int32_t>(v);
}

// The records of a sequential file: each a length, the data and the length again.
std::vector<std::vector<std::uint32_t>> records(const std::string &bytes) {
  std::vector<std::vector<std::uint32_t>> recs;
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < 8) {
      ADD_FAILURE() << "record frame cut at byte " << at;
      break;
    }
    const std::int32_t n = le32(bytes, at);
    if (n < 0 || n % 4 != 0 || at + 8 + static_cast<size_t>(n) > bytes.size() ||
        le32(bytes, at + 4 + n) != n) {
      ADD_FAILURE() << "bad record frame at byte " << at;
      break;
    }
    std::vector<std::uint32_t> w(static_cast<size_t>(n / 4));
    for (size_t k = 0; k < w.size(); ++k)
      w[k] = static_cast<std::uint32_t>(le32(bytes, at + 4 + 4 * k));
    recs.push_back(std::move(w));
    at += 8 + static_cast<size_t>(n);
  }
  return recs;
}

constexpr size_t kBlock = 10238;
constexpr std::uint32_t kPad = 99999;

// The value stream of a block file, all records put end to end.
std::vector<std::uint32_t> stream(const std::string &bytes) {
  std::vector<std::uint32_t> all;
  for (const auto &r : records(bytes)) all.insert(all.end(), r.begin(), r.end());
  return all;
}

float real(std::uint32_t w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

// The values of output step k (from 1) of a stream of n values per step.
std::vector<float> step(const std::vector<std::uint32_t> &s, size_t n, size_t k) {
  std::vector<float> v;
  for (size_t i = (k - 1) * n; i < k * n && i < s.size(); ++i) v.push_back(real(s[i]));
  return v;
}

// Six values of node `id` (user id) in a step of a six-per-node file.
std::array<double, 6> nodeValues(const Outcome &r, const std::vector<float> &stepValues,
                                 long long id) {
  std::array<double, 6> v{};
  const auto it = r.internal.find(id);
  if (it == r.internal.end()) {
    ADD_FAILURE() << "node " << id << " not in the node table";
    return v;
  }
  for (int d = 0; d < 6; ++d) v[d] = stepValues.at(6 * (it->second - 1) + d);
  return v;
}

// ---------------------------------------------------------------- listing

// The listing part of each load case: from its " icase=" line to the next one.
std::vector<std::string> caseParts(const std::string &lst) {
  const std::string mark = "****************************************\n icase=";
  std::vector<std::string> parts;
  size_t at = lst.find(mark);
  while (at != std::string::npos) {
    const size_t next = lst.find(mark, at + 1);
    parts.push_back(lst.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return parts;
}

double num(std::string s) {
  for (char &c : s)
    if (c == 'D' || c == 'd') c = 'E';
  char *end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end == s.c_str()) ADD_FAILURE() << "not a number: '" << s << "'";
  return v;
}

// Node lines (I8, 6 values of 12 columns) that follow `title` in `part`, by user id.
std::map<long long, std::array<double, 6>> nodeLines(const std::string &part,
                                                     const std::string &title, int skip) {
  std::map<long long, std::array<double, 6>> t;
  const auto at = part.find(title);
  if (at == std::string::npos) return t;
  std::istringstream in(part.substr(at + title.size()));
  std::string l;
  for (int k = 0; k < skip; ++k) std::getline(in, l);
  while (std::getline(in, l) && l.size() >= 8 + 72 && l.find_first_not_of(" -0123456789") >= 8) {
    std::array<double, 6> v{};
    for (int d = 0; d < 6; ++d) v[d] = num(l.substr(8 + 12 * d, 12));
    t[std::stoll(l.substr(0, 8))] = v;
  }
  return t;
}

const char *kDispTitle = " /*   displacements   */\n";
const char *kForceTitle = " /*   element forces   */\n";
const char *kReactTitle = "reaction forces\nsupport node   rea(i=1,ndofn)\n";

std::map<long long, std::array<double, 6>> listedDisp(const std::string &part) {
  return nodeLines(part, kDispTitle, 3); // blank, heading, blank
}
std::map<long long, std::array<double, 6>> listedReactions(const std::string &part) {
  return nodeLines(part, kReactTitle, 0);
}

// Element force lines: id, six values, then "      - " and six more.
std::map<long long, std::array<double, 12>> listedForces(const std::string &part) {
  std::map<long long, std::array<double, 12>> t;
  const auto at = part.find(kForceTitle);
  if (at == std::string::npos) return t;
  std::istringstream in(part.substr(at + std::strlen(kForceTitle)));
  std::string l1, l2;
  std::getline(in, l1); // heading
  while (std::getline(in, l1) && l1.size() == 80 && std::getline(in, l2) && l2.size() == 80 &&
         l2.substr(0, 8) == "      - ") {
    std::array<double, 12> v{};
    for (int d = 0; d < 6; ++d) {
      v[d] = num(l1.substr(8 + 12 * d, 12));
      v[6 + d] = num(l2.substr(8 + 12 * d, 12));
    }
    t[std::stoll(l1.substr(0, 8))] = v;
  }
  return t;
}

// ---------------------------------------------------------------- cantilevers

// Six values at a section: force and moment.
using Vec6 = std::array<double, 6>;

// Resultant about the section at x of a load q (force, moment) acting at the tip x = L of a
// beam along global x: (f, m + (L - x) ex x f).
Vec6 beyond(const Vec6 &q, double len, double x) {
  const double a = len - x;
  return {q[0], q[1], q[2], q[3], q[4] - a * q[2], q[5] + a * q[1]};
}

struct Cantilever {
  const char *what;
  int n;       // elements
  int dof;     // loaded degree of freedom at the tip (2, 3: force; 5, 6: moment)
  double load; // its value
  bool prop;   // a /prop property (shear factors 1) instead of /gpro
};

const double kLen = 4000.0;
const Section kBeam{1000.0, 4.0e7, 1.0e7, 5.0e7, 0.8, 0.5};

std::string cantileverDeck(const Cantilever &c) {
  const long long tip = c.n + 1;
  return "/node\n" + nodes(1, tip, {0, 0, 0}, {kLen / c.n, 0, 0}) + "/supp\n" + supp(1, "111111") +
         "/mate\n" + linearMaterial(1, kE, kNu) +
         (c.prop ? "/prop\n" + prop(1, 1, kBeam) : "/gpro\n" + gpro(1, 1, kBeam)) + "/elem\n" +
         elems(1, c.n, 1, 1, 1, 2) + "/forc\n" + force(1, tip, c.dof, c.load) + linear({1}) +
         intervals("/dpri", {{1, 1}}) + intervals("/fpri", {{1, 1}}) + intervals("/rpri", {{1, 1}});
}

// Displacements at x of an n-element cantilever: the element takes its curvature at the
// middle of its length, so the nodal rotations are exact and each element's deflection is the
// trapezoid of the rotations plus the shear strain V / (G A k): under a tip force the bending
// deflection falls short by x h^2 / 12 times F / (E I), h = L / n.
Vec6 cantileverDisp(const Cantilever &c, const Section &s, double x) {
  const double h = kLen / c.n;
  const double ky = c.prop ? 1.0 : s.ky, kz = c.prop ? 1.0 : s.kz;
  const double f = c.load;
  Vec6 u{};
  auto bend = [&](double ei, double gak) {
    return f / ei * (kLen * x * x / 2 - x * x * x / 6 - x * h * h / 12) + f * x / gak;
  };
  auto slope = [&](double ei) { return f / ei * (kLen * x - x * x / 2); };
  switch (c.dof) {
  case 3:
    u[2] = bend(kE * s.iy, kG * s.a * kz);
    u[4] = -slope(kE * s.iy);
    break;
  case 2:
    u[1] = bend(kE * s.iz, kG * s.a * ky);
    u[5] = slope(kE * s.iz);
    break;
  case 5: // a tip moment bends the beam into an arc: exact at the nodes
    u[4] = f * x / (kE * s.iy);
    u[2] = -f * x * x / (2 * kE * s.iy);
    break;
  case 6:
    u[5] = f * x / (kE * s.iz);
    u[1] = f * x * x / (2 * kE * s.iz);
    break;
  }
  return u;
}

double maxAbs(const Vec6 &v) {
  double m = 0;
  for (double x : v) m = std::max(m, std::abs(x));
  return m;
}

TEST(LinearDecks, CantileverUnderTipForceAndMoment) {
  const Cantilever cases[] = {
      {"force z, one element", 1, 3, -10000.0, false},
      {"force z, three elements", 3, 3, -10000.0, false},
      {"force z, four elements, shear factor 1", 4, 3, 8000.0, true},
      {"force y, eight elements", 8, 2, 5000.0, false},
      {"moment about y, one element", 1, 5, 2.0e6, false},
      {"moment about y, five elements", 5, 5, -3.0e6, false},
      {"moment about z, four elements", 4, 6, 1.5e6, false},
  };
  for (const Cantilever &c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = runDeck("cant", cantileverDeck(c));
    ASSERT_TRUE(r.normal()) << r.run.out << r.listing;
    ASSERT_EQ(r.internal.size(), static_cast<size_t>(c.n + 1));

    Vec6 q{};
    q[c.dof - 1] = c.load;
    const double h = kLen / c.n;
    const Vec6 tip = cantileverDisp(c, kBeam, kLen);
    const double uscale = maxAbs(tip), fscale = std::abs(c.load) * (c.dof <= 3 ? kLen : 1.0);

    // Closed forms at the tip for the record: P L^3/(3EI) (1 - 1/(4n^2)) + P L/(G A k) and
    // P L^2/(2EI); M L^2/(2EI) and M L/(EI).
    if (c.dof == 3) {
      const double k = c.prop ? 1.0 : kBeam.kz;
      EXPECT_NEAR(tip[2],
                  c.load * std::pow(kLen, 3) / (3 * kE * kBeam.iy) * (1 - 1.0 / (4 * c.n * c.n)) +
                      c.load * kLen / (kG * kBeam.a * k),
                  1e-9 * uscale);
      EXPECT_NEAR(tip[4], -c.load * kLen * kLen / (2 * kE * kBeam.iy), 1e-12);
    }
    if (c.dof == 5) {
      EXPECT_NEAR(tip[2], -c.load * kLen * kLen / (2 * kE * kBeam.iy), 1e-12);
      EXPECT_NEAR(tip[4], c.load * kLen / (kE * kBeam.iy), 1e-15);
    }

    // Result files: displacements, end forces, reactions at the support.
    const auto dis = step(stream(r.files.at(".dis")), 6 * (c.n + 1), 1);
    const auto frc = step(stream(r.files.at(".frc")), 12 * c.n, 1);
    const auto unb = step(stream(r.files.at(".unb")), 6 * (c.n + 1), 1);
    const auto listed = caseParts(r.listing);
    ASSERT_EQ(listed.size(), 1u);
    const auto ldisp = listedDisp(listed[0]);
    const auto lforc = listedForces(listed[0]);
    const auto lreac = listedReactions(listed[0]);
    ASSERT_EQ(ldisp.size(), static_cast<size_t>(c.n + 1)) << listed[0];
    ASSERT_EQ(lforc.size(), static_cast<size_t>(c.n)) << listed[0];
    ASSERT_EQ(lreac.size(), 1u) << listed[0];
    for (int j = 0; j <= c.n; ++j) {
      const Vec6 want = cantileverDisp(c, kBeam, j * h);
      const Vec6 got = nodeValues(r, dis, j + 1);
      for (int d = 0; d < 6; ++d) {
        const double scale = d < 3 ? uscale : maxAbs({tip[3], tip[4], tip[5]});
        EXPECT_NEAR(got[d], want[d], 2e-6 * scale) << "node " << j + 1 << " dof " << d + 1;
        // 1P D11.4: five significant digits.
        EXPECT_NEAR(ldisp.at(j + 1)[d], want[d], 6e-5 * std::abs(want[d]) + 1e-12 * scale)
            << "listed node " << j + 1 << " dof " << d + 1;
      }
    }
    for (int e = 1; e <= c.n; ++e) {
      const Vec6 s1 = beyond(q, kLen, (e - 1) * h), s2 = beyond(q, kLen, e * h);
      for (int d = 0; d < 6; ++d) {
        EXPECT_NEAR(frc[12 * (e - 1) + d], -s1[d], 2e-6 * fscale) << "element " << e;
        EXPECT_NEAR(frc[12 * (e - 1) + 6 + d], s2[d], 2e-6 * fscale) << "element " << e;
        EXPECT_NEAR(lforc.at(e)[d], -s1[d], 0.006 + 1e-8 * fscale) << "listed element " << e;
        EXPECT_NEAR(lforc.at(e)[6 + d], s2[d], 0.006 + 1e-8 * fscale) << "listed element " << e;
      }
    }
    // The support reacts with -P and P L (tip force) or with -M (tip moment); the unbalance
    // at the restrained dofs is minus the reaction, at the free ones nearly 0.
    const Vec6 reaction = beyond(q, kLen, 0.0);
    const Vec6 u1 = nodeValues(r, unb, 1);
    for (int d = 0; d < 6; ++d) {
      EXPECT_NEAR(-u1[d], -reaction[d], 2e-6 * fscale);
      EXPECT_NEAR(lreac.at(1)[d], -reaction[d], 6e-4 * std::abs(reaction[d]) + 1e-9 * fscale);
    }
    for (int j = 2; j <= c.n + 1; ++j)
      for (double v : nodeValues(r, unb, j)) EXPECT_NEAR(v, 0.0, 1e-8 * fscale);
  }
}

// ---------------------------------------------------------------- portal frame

// Fixed-base portal frame in the x-y plane: columns of height h at x = 0 and x = b, a beam of
// span b at y = h, n elements per member, a lateral load H in x at the top of the left column.
struct Portal {
  int n;
  double h = 3000.0, b = 6000.0, load = 10000.0;
  Section column{1.0e8, 3.0e8, 1.0e8, 1.0e8}; // in-plane bending about local z (Iz)
  Section beam{1.0e8, 6.0e8, 2.0e8, 1.0e8};
};

std::string portalDeck(const Portal &p) {
  const long long n = p.n;
  return "/node\n" + nodes(1, n + 1, {0, 0, 0}, {0, p.h / n, 0}) +
         nodes(n + 2, 2 * n + 1, {p.b / n, p.h, 0}, {p.b / n, 0, 0}) +
         nodes(2 * n + 2, 3 * n + 1, {p.b, p.h - p.h / n, 0}, {0, -p.h / n, 0}) + "/supp\n" +
         supp(1, "111111") + supp(3 * n + 1, "111111") + "/mate\n" + linearMaterial(1, kE, kNu) +
         "/prop\n" + prop(1, 1, p.column) + prop(2, 1, p.beam) + "/elem\n" +
         elems(1, n, 1, 1, 1, 2) + elems(n + 1, 2 * n, 1, 2, n + 1, n + 2) +
         elems(2 * n + 1, 3 * n, 1, 1, 2 * n + 1, 2 * n + 2) + "/forc\n" +
         force(1, n + 1, 1, p.load) + linear({1}) + intervals("/dpri", {{1, 1}}) +
         intervals("/rpri", {{1, 1}});
}

struct Sway {
  double delta; // sway of the beam level
  double theta; // joint rotation, clockwise
  double mbase; // base moment on each column, clockwise on the member end
};

// Slope-deflection of the sway with members of shear parameter phi = 12 E I / (k G A L^2):
// near-end moment E I / (L (1 + phi)) ((4 + phi) theta_near + (2 - phi) theta_far - 6 psi).
// Both joints turn by theta; the beam bends antisymmetrically; joint equilibrium and the
// horizontal equilibrium of the two columns give theta and psi = delta / h.
Sway sway(const Portal &p, double phic, double phib) {
  const double c = kE * p.column.iz / (p.h * (1 + phic));
  const double bb = kE * p.beam.iz / (p.b * (1 + phib));
  const double alpha = 6 * c / (c * (4 + phic) + 6 * bb); // theta = alpha psi
  const double psi = p.load * p.h / (2 * c * (12 - 6 * alpha));
  const double theta = alpha * psi;
  return {psi * p.h, theta, c * ((2 - phic) * theta - 6 * psi)};
}

// The portal of the card reference (docs/cards.md, examples/portal.dat): columns 4000 high
// (Ic = 2.0e8), a beam of span 6000 (Ib = 4.0e8), areas 1.0e7, n elements per member.
Portal referencePortal(int n) {
  Portal p{n};
  p.h = 4000.0;
  p.column = {1.0e7, 2.0e8, 2.0e8, 1.0e8};
  p.beam = {1.0e7, 4.0e8, 4.0e8, 1.0e8};
  return p;
}

TEST(LinearDecks, PortalFrameSwayAgainstSlopeDeflection) {
  // The card reference's table of the sway against the elements per member (2 to 60) is the
  // slope-deflection sway of the shifted shear parameter below.
  std::vector<Portal> portals = {Portal{2}, Portal{4}, Portal{20}};
  for (int n : {2, 4, 6, 10, 20, 40, 60}) portals.push_back(referencePortal(n));
  for (const Portal &p : portals) {
    const int n = p.n;
    SCOPED_TRACE("elements per member " + std::to_string(n) + ", height " + std::to_string(p.h));
    const Outcome r = runDeck("portal", portalDeck(p));
    ASSERT_TRUE(r.normal()) << r.run.out << r.listing;

    // Classical result, rigid in shear and axially, k = (Ib / b) / (Ic / h):
    // delta = H h^3 (2 + 3k) / (12 E Ic (1 + 6k)).
    const double k = (p.beam.iz / p.b) / (p.column.iz / p.h);
    const double classical =
        p.load * std::pow(p.h, 3) * (2 + 3 * k) / (12 * kE * p.column.iz * (1 + 6 * k));
    EXPECT_NEAR(sway(p, 0, 0).delta, classical, 1e-12 * classical);

    // The element takes its curvature at mid-length: a member of n elements under end loads
    // is stiffer than the exact one as if its shear flexibility were lowered by
    // h^2 / (12 E I n^2), i.e. phi lowered by 1 / n^2; the shear term proper is also kept.
    const double phic = 12 * kE * p.column.iz / (kG * p.column.a * p.h * p.h) - 1.0 / (n * n);
    const double phib = 12 * kE * p.beam.iz / (kG * p.beam.a * p.b * p.b) - 1.0 / (n * n);
    const Sway want = sway(p, phic, phib);

    const size_t nn = 3 * n + 1;
    const auto dis = step(stream(r.files.at(".dis")), 6 * nn, 1);
    const auto unb = step(stream(r.files.at(".unb")), 6 * nn, 1);
    const long long left = n + 1, right = 2 * n + 1, baseR = 3 * n + 1;
    const auto uL = nodeValues(r, dis, left), uR = nodeValues(r, dis, right);
    // Axial and shear deformation are kept 1e-5 of the sway by the large areas; the columns'
    // opposite axial strains under the overturning pair turn the joints of the reference portal
    // (areas 1.0e7) by 4e-5 of their rotation.
    EXPECT_NEAR(uL[0], want.delta, 2e-5 * want.delta);
    EXPECT_NEAR(uR[0], want.delta, 2e-5 * want.delta);
    EXPECT_NEAR(uL[5], -want.theta, 5e-5 * want.theta);
    EXPECT_NEAR(uR[5], -want.theta, 5e-5 * want.theta);
    for (int d : {2, 3, 4}) EXPECT_NEAR(uL[d], 0.0, 1e-9); // nothing leaves the plane
    if (n == 20) { // stated tolerance of the mesh against the classical result: 0.5 %
      EXPECT_NEAR(uL[0], classical, 0.005 * classical);
    }

    // Reactions (minus the unbalance): each base takes -H / 2 and the moment -M_AB about z,
    // and the vertical pair balances the overturning moment.
    const double mz = -want.mbase;
    const double ry = (p.h * p.load - 2 * mz) / p.b;
    for (long long base : {1LL, baseR}) {
      const auto u = nodeValues(r, unb, base);
      EXPECT_NEAR(-u[0], -p.load / 2, 1e-5 * p.load) << "base " << base;
      EXPECT_NEAR(-u[5], mz, 2e-5 * std::abs(mz)) << "base " << base;
      EXPECT_NEAR(-u[1], base == 1 ? -ry : ry, 2e-5 * std::abs(ry)) << "base " << base;
    }
    const auto listed = caseParts(r.listing);
    ASSERT_EQ(listed.size(), 1u);
    const auto ldisp = listedDisp(listed[0]);
    const auto lreac = listedReactions(listed[0]);
    ASSERT_EQ(ldisp.size(), nn);
    EXPECT_NEAR(ldisp.at(left)[0], want.delta, 6e-5 * want.delta);
    EXPECT_NEAR(ldisp.at(right)[5], -want.theta, 6e-5 * want.theta);
    ASSERT_EQ(lreac.size(), 2u);
    EXPECT_NEAR(lreac.at(baseR)[5], mz, 6e-4 * std::abs(mz));
    EXPECT_NEAR(lreac.at(1)[0], -p.load / 2, 6e-4 * p.load);
  }

  // One element per member: a column in double curvature has no curvature at its middle, so
  // the frame sways only as far as the shear and axial stiffness let it: 1e-4 of the sway.
  const Portal one = referencePortal(1);
  const Outcome r = runDeck("portal", portalDeck(one));
  ASSERT_TRUE(r.normal()) << r.run.out;
  const auto dis = step(stream(r.files.at(".dis")), 6 * 4, 1);
  const double k = (one.beam.iz / one.b) / (one.column.iz / one.h);
  const double classical =
      one.load * std::pow(one.h, 3) * (2 + 3 * k) / (12 * kE * one.column.iz * (1 + 6 * k));
  EXPECT_GT(nodeValues(r, dis, 2)[0], 0.0);
  EXPECT_LT(nodeValues(r, dis, 2)[0], 1e-4 * classical);
}

// A simply supported beam of n elastic elements under a uniform element load q (/ploa) over its
// span L. The load reaches the nodes as forces q Le, which lowers the moment between the nodes
// by q x (Le - x) / 2, and each element takes its curvature at its middle, which lowers its
// shear flexibility by Le^2 / (12 E I): by the unit-load method each costs the midspan
// deflection q L^2 Le^2 / (96 E I), so that
//   w = 5 q L^4 / (384 E I) + q L^2 / (8 G A) - q L^2 Le^2 / (48 E I),
// 1.6 / n^2 of the bending deflection short of the exact one (the card reference's table).
TEST(LinearDecks, SimplySupportedBeamUnderAUniformElementLoad) {
  const double len = 6000.0, q = 10.0;
  const Section s{1.0e4, 4.0e8, 4.0e8, 1.0e8};
  for (int n : {2, 4, 10, 40}) {
    SCOPED_TRACE("elements " + std::to_string(n));
    const std::string deck =
        "/node\n" + nodes(1, n + 1, {0, 0, 0}, {len / n, 0, 0}) + "/supp\n" + supp(1, "111100") +
        supp(n + 1, "011100") + "/mate\n" + linearMaterial(1, kE, kNu) + "/prop\n" + prop(1, 1, s) +
        "/elem\n" + elems(1, n, 1, 1, 1, 2) + "/ploa\n" +
        test::card(CardText().ints({1, 1, n, 1, 3}).at(51, 10, test::real(-q))) + linear({1});
    const Outcome r = runDeck("ss", deck);
    ASSERT_TRUE(r.normal()) << r.run.out << r.listing;
    const double le = len / n;
    const double want = 5 * q * std::pow(len, 4) / (384 * kE * s.iy) +
                        q * len * len / (8 * kG * s.a) - q * len * len * le * le / (48 * kE * s.iy);
    const auto dis = step(stream(r.files.at(".dis")), 6 * static_cast<size_t>(n + 1), 1);
    EXPECT_NEAR(nodeValues(r, dis, n / 2 + 1)[2], -want, 2e-6 * want);
    const auto unb = step(stream(r.files.at(".unb")), 6 * static_cast<size_t>(n + 1), 1);
    EXPECT_NEAR(-nodeValues(r, unb, 1)[2], q * len / 2, 1e-5 * q * len);
    EXPECT_NEAR(-nodeValues(r, unb, n + 1)[2], q * len / 2, 1e-5 * q * len);
  }
}

// ---------------------------------------------------------------- load cases and result files

// The cantilever model of n /gpro elements with `fillers` further nodes (ids from 1001), fully
// restrained, that only lengthen the node vectors; no load and no analysis card.
std::string cantileverModel(int n, long long fillers = 0) {
  std::string d = "/node\n" + nodes(1, n + 1, {0, 0, 0}, {kLen / n, 0, 0});
  if (fillers > 0) d += nodes(1001, 1000 + fillers, {0, 5000, 0}, {10, 0, 0});
  d += "/supp\n" + supp(1, "111111");
  if (fillers > 0) d += supp(1001, "111111", 1000 + fillers);
  return d + "/mate\n" + linearMaterial(1, kE, kNu) + "/gpro\n" + gpro(1, 1, kBeam) + "/elem\n" +
         elems(1, n, 1, 1, 1, 2);
}

// Load set 1: a tip force in z; load set 2: a tip moment about y.
const Cantilever kSet1{"tip force", 3, 3, -10000.0, false};
const Cantilever kSet2{"tip moment", 3, 5, 2.0e6, false};
std::string twoLoadSets(int n) {
  return "/forc\n" + force(2, n + 1, 5, kSet2.load) + force(1, n + 1, 3, kSet1.load);
}

std::vector<std::array<std::int32_t, 3>> lidRecords(const Outcome &r) {
  std::vector<std::array<std::int32_t, 3>> v;
  for (const auto &rec : records(r.files.at(".lid"))) {
    EXPECT_EQ(rec.size(), 3u);
    if (rec.size() == 3)
      v.push_back({static_cast<std::int32_t>(rec[0]), static_cast<std::int32_t>(rec[1]),
                   static_cast<std::int32_t>(rec[2])});
  }
  return v;
}

TEST(LinearDecks, LoadCasesOfOneRunMatchEachCaseAlone) {
  const int n = 3;
  const std::string model = cantileverModel(n) + twoLoadSets(n);
  const std::string prints = intervals("/dpri", {{1, 1}, {2, 1}, {3, 1}}) +
                             intervals("/fpri", {{1, 1}, {2, 1}, {3, 1}}) +
                             intervals("/rpri", {{1, 1}, {2, 1}, {3, 1}});
  // Force, moment, force again: each case starts from the initial state.
  const Outcome all = runDeck("all", model + linear({1, 2, 1}) + prints);
  const Outcome one = runDeck("one", model + linear({1}) + prints);
  const Outcome two = runDeck("two", model + linear({2}) + prints);
  ASSERT_TRUE(all.normal() && one.normal() && two.normal()) << all.run.out << all.listing;

  using Lid = std::array<std::int32_t, 3>;
  EXPECT_EQ(lidRecords(all), (std::vector<Lid>{{1, 1, 1}, {2, 1, 2}, {3, 1, 1}}));
  EXPECT_EQ(lidRecords(two), (std::vector<Lid>{{1, 1, 2}}));

  const size_t nodesN = 6 * (n + 1), forcesN = 12 * n;
  for (const auto &[ext, count] :
       {std::pair<const char *, size_t>{".dis", nodesN}, {".frc", forcesN}, {".unb", nodesN}}) {
    SCOPED_TRACE(ext);
    const auto s = stream(all.files.at(ext));
    const auto s1 = stream(one.files.at(ext)), s2 = stream(two.files.at(ext));
    // Word for word the same values as the runs of one case.
    EXPECT_EQ(std::vector<std::uint32_t>(s.begin(), s.begin() + count),
              std::vector<std::uint32_t>(s1.begin(), s1.begin() + count));
    EXPECT_EQ(std::vector<std::uint32_t>(s.begin() + count, s.begin() + 2 * count),
              std::vector<std::uint32_t>(s2.begin(), s2.begin() + count));
    EXPECT_EQ(std::vector<std::uint32_t>(s.begin() + 2 * count, s.begin() + 3 * count),
              std::vector<std::uint32_t>(s1.begin(), s1.begin() + count));
    EXPECT_EQ(s[3 * count], kPad);
  }
  // And the values are the closed forms of each load alone.
  const auto s = stream(all.files.at(".dis"));
  for (const auto &[k, c] : {std::pair<size_t, Cantilever>{1, kSet1}, {2, kSet2}, {3, kSet1}}) {
    const auto v = nodeValues(all, step(s, nodesN, k), n + 1);
    const Vec6 want = cantileverDisp(c, kBeam, kLen);
    for (int d = 0; d < 6; ++d) EXPECT_NEAR(v[d], want[d], 2e-6 * maxAbs(want)) << k;
  }

  // The listing of each case equals that of the case alone.
  const auto parts = caseParts(all.listing);
  ASSERT_EQ(parts.size(), 3u);
  const auto alone1 = caseParts(one.listing), alone2 = caseParts(two.listing);
  ASSERT_EQ(alone1.size(), 1u);
  ASSERT_EQ(alone2.size(), 1u);
  for (const auto &[k, ref] :
       {std::pair<int, std::string>{0, alone1[0]}, {1, alone2[0]}, {2, alone1[0]}}) {
    EXPECT_EQ(listedDisp(parts[k]), listedDisp(ref)) << k;
    EXPECT_EQ(listedForces(parts[k]), listedForces(ref)) << k;
    EXPECT_EQ(listedReactions(parts[k]), listedReactions(ref)) << k;
    EXPECT_EQ(listedDisp(parts[k]).size(), static_cast<size_t>(n + 1));
  }
}

TEST(LinearDecks, OutputIntervalAboveOneWritesNoStep) {
  const int n = 2;
  const std::string model = cantileverModel(n) + twoLoadSets(n);
  {
    const Outcome r = runDeck("skip", model + linear({1}) + intervals("/sout", {{1, 2}}));
    ASSERT_TRUE(r.normal()) << r.run.out << r.listing;
    EXPECT_EQ(r.files.at(".lid").size(), 0u);
    for (const char *ext : {".dis", ".rld", ".frc", ".unb"}) {
      const auto recs = records(r.files.at(ext));
      ASSERT_EQ(recs.size(), 1u) << ext;
      EXPECT_EQ(recs[0], std::vector<std::uint32_t>(kBlock, kPad)) << ext;
    }
  }
  {
    // Intervals 2, -1 (its absolute value) and 3: only the second case is written.
    const Outcome r =
        runDeck("some", model + linear({1, 2, 1}) + intervals("/sout", {{1, 2}, {2, -1}, {3, 3}}));
    ASSERT_TRUE(r.normal()) << r.run.out << r.listing;
    using Lid = std::array<std::int32_t, 3>;
    EXPECT_EQ(lidRecords(r), (std::vector<Lid>{{2, 1, 2}}));
    const auto s = stream(r.files.at(".dis"));
    ASSERT_EQ(s.size(), kBlock);
    const Vec6 want = cantileverDisp({"", n, 5, kSet2.load, false}, kBeam, kLen);
    const auto v = nodeValues(r, step(s, 6 * (n + 1), 1), n + 1);
    for (int d = 0; d < 6; ++d) EXPECT_NEAR(v[d], want[d], 2e-6 * maxAbs(want));
    EXPECT_EQ(s[6 * (n + 1)], kPad);
  }
}

TEST(LinearDecks, ResultFileSizesFramingAndPad) {
  const auto fileRecs = [](const Outcome &r, const char *ext) { return records(r.files.at(ext)); };
  {
    // One step of a small model: one record per file, the values then the pad.
    const int n = 3;
    const Outcome r = runDeck("small", cantileverModel(n) + twoLoadSets(n) + linear({2}));
    ASSERT_TRUE(r.normal()) << r.run.out << r.listing;
    std::set<std::string> made;
    for (const auto &f : r.files) made.insert(f.first);
    EXPECT_EQ(made, (std::set<std::string>{".lid", ".dis", ".rld", ".frc", ".unb"}));
    EXPECT_EQ(r.files.at(".lid").size(), 20u);
    for (const auto &[ext, count] : {std::pair<const char *, size_t>{".dis", 6 * (n + 1)},
                                     {".frc", 12 * n},
                                     {".unb", 6 * (n + 1)},
                                     {".rld", 0}}) {
      SCOPED_TRACE(ext);
      EXPECT_EQ(r.files.at(ext).size(), 40960u);
      const auto recs = fileRecs(r, ext);
      ASSERT_EQ(recs.size(), 1u);
      for (size_t k = count; k < kBlock; ++k) ASSERT_EQ(recs[0][k], kPad) << k;
      if (count > 0) {
        EXPECT_NE(recs[0][count - 1], kPad);
      }
    }
    // The last value of ".frc" is the moment at end 2 of the last element: the tip moment.
    EXPECT_FLOAT_EQ(real(fileRecs(r, ".frc")[0][12 * n - 2]), static_cast<float>(kSet2.load));
  }
  {
    // 900 nodes, 5400 values a step: step 2 of three runs from word 5401 over the end of the
    // first record (10238) into the second, which ends with 16200 - 10238 values and the pad.
    const int n = 3;
    const long long fillers = 900 - (n + 1);
    const Outcome r =
        runDeck("three", cantileverModel(n, fillers) + twoLoadSets(n) + linear({1, 2, 1}));
    ASSERT_TRUE(r.normal()) << r.run.out << r.listing;
    ASSERT_EQ(r.internal.size(), 900u);
    EXPECT_EQ(r.files.at(".lid").size(), 60u);
    const auto recs = fileRecs(r, ".dis");
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(r.files.at(".dis").size(), 2 * 40960u);
    const size_t rest = 3 * 5400 - kBlock;
    for (size_t k = 0; k < kBlock; ++k) {
      if (k < rest) {
        ASSERT_NE(recs[1][k], kPad) << k;
      } else {
        ASSERT_EQ(recs[1][k], kPad) << k;
      }
    }
    const auto s = stream(r.files.at(".dis"));
    const auto s2 = step(s, 5400, 2);
    for (long long id = 1; id <= n + 1; ++id) {
      const Vec6 want = cantileverDisp(kSet2, kBeam, (id - 1) * kLen / n);
      const auto v = nodeValues(r, s2, id);
      for (int d = 0; d < 6; ++d)
        EXPECT_NEAR(v[d], want[d], 2e-6 * (d < 3 ? 2.0 : 1e-3)) << id; // tip: 2.0 and 1e-3
    }
    for (long long id = 1001; id <= 1000 + fillers; ++id)
      for (double v : nodeValues(r, s2, id)) ASSERT_EQ(v, 0.0) << id;
    const auto s3 = step(s, 5400, 3);
    EXPECT_NEAR(nodeValues(r, s3, n + 1)[2], cantileverDisp(kSet1, kBeam, kLen)[2], 1e-4);
    // ".frc" (36 values a step) and ".unb" follow the same rule.
    EXPECT_EQ(fileRecs(r, ".frc").size(), 1u);
    EXPECT_EQ(fileRecs(r, ".unb").size(), 2u);
  }
  {
    // 5119 nodes, one step: 30714 values fill three records exactly, and a whole record of
    // pad follows.
    const int n = 2;
    const Outcome r =
        runDeck("edge", cantileverModel(n, 5119 - (n + 1)) + twoLoadSets(n) + linear({1}));
    ASSERT_TRUE(r.normal()) << r.run.out << r.listing;
    for (const char *ext : {".dis", ".unb"}) {
      SCOPED_TRACE(ext);
      EXPECT_EQ(r.files.at(ext).size(), 4 * 40960u);
      const auto recs = fileRecs(r, ext);
      ASSERT_EQ(recs.size(), 4u);
      EXPECT_EQ(recs[3], std::vector<std::uint32_t>(kBlock, kPad));
      for (int k = 0; k < 3; ++k) EXPECT_EQ(std::count(recs[k].begin(), recs[k].end(), kPad), 0);
    }
    const auto v = nodeValues(r, step(stream(r.files.at(".dis")), 6 * 5119, 1), n + 1);
    EXPECT_NEAR(v[2], cantileverDisp({"", n, 3, kSet1.load, false}, kBeam, kLen)[2], 1e-4);
  }
}

// ---------------------------------------------------------------- rigid links and MPCs

void expectNode(const Outcome &r, const std::vector<float> &values, long long id, const Vec6 &want,
                double uscale, double rscale) {
  const auto v = nodeValues(r, values, id);
  for (int d = 0; d < 6; ++d)
    EXPECT_NEAR(v[d], want[d], 2e-6 * (d < 3 ? uscale : rscale))
        << "node " << id << " dof " << d + 1;
}

TEST(LinearDecks, RigidLinkCarriesItsSlaveWithTheMaster) {
  // Beam A from node 1 (clamped) to node 3 along x; node 4 hangs on node 3 by a rigid link at
  // the offset (0, 0, e); beam B runs from the slave 4 to node 5 along x. An axial pull F at 5
  // reaches the master as F and the moment e F about y: beam A stretches and bends into an
  // arc, the slave follows the master's rigid-body motion, beam B only stretches. The deck is
  // tests/decks/data/rigid-link-offset.dat.
  const double l1 = 2000.0, l2 = 1500.0, e = 500.0, f = 20000.0;
  const Outcome r = test::runDeckFile(test::testDeck("data/rigid-link-offset.dat"));
  ASSERT_TRUE(r.normal()) << r.run.out << r.listing;

  const double ei = kE * kBeam.iy, ea = kE * kBeam.a, m = e * f;
  auto beamA = [&](double x) {
    return Vec6{f * x / ea, 0, -m * x * x / (2 * ei), 0, m * x / ei, 0};
  };
  const Vec6 master = beamA(l1);
  const double th = master[4];
  const Vec6 slave{master[0] + th * e, 0, master[2], 0, th, 0};
  const Vec6 end{slave[0] + f * l2 / ea, 0, slave[2] - th * l2, 0, th, 0};
  const auto dis = step(stream(r.files.at(".dis")), 30, 1);
  const double us = std::abs(end[2]), rs = th;
  expectNode(r, dis, 1, {}, us, rs);
  expectNode(r, dis, 2, beamA(l1 / 2), us, rs);
  expectNode(r, dis, 3, master, us, rs);
  expectNode(r, dis, 4, slave, us, rs);
  expectNode(r, dis, 5, end, us, rs);
  const auto ldisp = listedDisp(caseParts(r.listing).at(0));
  EXPECT_NEAR(ldisp.at(4)[0], slave[0], 6e-5 * slave[0]);
  EXPECT_NEAR(ldisp.at(5)[2], end[2], 6e-5 * std::abs(end[2]));

  // End forces: beam A carries the pull and the moment e F, beam B the pull alone.
  const auto frc = step(stream(r.files.at(".frc")), 48, 1);
  const std::array<double, 12> wantA{-f, 0, 0, 0, -m, 0, f, 0, 0, 0, m, 0};
  const std::array<double, 12> wantB{-f, 0, 0, 0, 0, 0, f, 0, 0, 0, 0, 0};
  for (int k = 0; k < 12; ++k) {
    EXPECT_NEAR(frc[k], wantA[k], 2e-6 * m) << k;
    EXPECT_NEAR(frc[12 + k], wantA[k], 2e-6 * m) << k;
    EXPECT_NEAR(frc[36 + k], wantB[k], 2e-6 * m) << k;
  }
  // The support reacts with -F and -e F; nothing is left unbalanced elsewhere.
  const auto unb = step(stream(r.files.at(".unb")), 30, 1);
  expectNode(r, unb, 1, {f, 0, 0, 0, m, 0}, m, m);
  for (long long id = 2; id <= 5; ++id) expectNode(r, unb, id, {}, m, m);
}

// Two equal cantilevers of n elements along x, A (nodes 1 .. n+1) at y = 0 and B (nodes
// 11 .. 11+n) at y = 1000, clamped at x = 0; the tip of B is the slave of the tip of A through
// the MPC block given; a force F in z at the tip of A.
std::string twinDeck(int n, double f, const std::string &mpc) {
  return "/node\n" + nodes(1, n + 1, {0, 0, 0}, {kLen / n, 0, 0}) +
         nodes(11, 11 + n, {0, 1000, 0}, {kLen / n, 0, 0}) + "/supp\n" + supp(1, "111111") +
         supp(11, "111111") + "/mate\n" + linearMaterial(1, kE, kNu) + "/gpro\n" +
         gpro(1, 1, kBeam) + "/elem\n" + elems(1, n, 1, 1, 1, 2) + elems(11, 10 + n, 1, 1, 11, 12) +
         "/mpc\n" + mpc + "/forc\n" + force(1, n + 1, 3, f) + linear({1}) +
         intervals("/rpri", {{1, 1}});
}

TEST(LinearDecks, MpcSlaveMovesAsItsRecordDictates) {
  const int n = 2;
  const double f = -10000.0;
  const long long tipA = n + 1, tipB = 11 + n;
  auto header = [&](long long code) {
    return test::card(CardText().ints({tipA, 0, 0, tipB, code}));
  };
  auto row = [](long long code, double c) {
    return test::card(CardText().at(1, 10, code).at(11, 10, test::real(c)));
  };
  std::string allSix = header(123456);
  for (int d = 1; d <= 6; ++d) allSix += row(d, 2.0);
  // Each cantilever ends up under a tip force and a tip moment about y; with c the MPC
  // coefficient, the lever gives A the share F / (1 + c^2) and B c F / (1 + c^2). Tying only
  // the rotations about y, the tips turn alike: with the tip flexibilities -L^2/(2EI) (rotation
  // under a force) and L/(EI) (under a moment) the moment passed from A to B is F L / 4.
  struct Case {
    const char *what;
    std::string mpc;
    double forceA, momentA, forceB, momentB;
  } const cases[] = {
      {"all six dofs times 2", allSix, f / 5, 0, 2 * f / 5, 0},
      {"deflection in z alone, coefficient 1", header(3) + row(3, 1.0), f / 2, 0, f / 2, 0},
      {"deflection in z alone, coefficient 2", header(3) + row(3, 2.0), f / 5, 0, 2 * f / 5, 0},
      {"rotation about y alone", header(5) + row(5, 1.0), f, f * kLen / 4, 0, -f * kLen / 4},
  };
  auto disp = [&](double force, double moment, double x) {
    const Vec6 a = cantileverDisp({"", n, 3, force, false}, kBeam, x);
    const Vec6 b = cantileverDisp({"", n, 5, moment, false}, kBeam, x);
    Vec6 u;
    for (int d = 0; d < 6; ++d) u[d] = a[d] + b[d];
    return u;
  };
  const Vec6 single = disp(f, 0, kLen);
  const double uscale = std::abs(single[2]), rscale = std::abs(single[4]);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = runDeck("mpc", twinDeck(n, f, c.mpc));
    ASSERT_TRUE(r.normal()) << r.run.out << r.listing;
    const size_t nv = 6 * 2 * (n + 1);
    const auto dis = step(stream(r.files.at(".dis")), nv, 1);
    for (int j = 0; j <= n; ++j) {
      expectNode(r, dis, 1 + j, disp(c.forceA, c.momentA, j * kLen / n), uscale, rscale);
      expectNode(r, dis, 11 + j, disp(c.forceB, c.momentB, j * kLen / n), uscale, rscale);
    }
    // Each support holds its own cantilever's tip loads (with a lever their sum is not F);
    // every other node, the slave included, is in balance.
    const auto unb = step(stream(r.files.at(".unb")), nv, 1);
    const double fs = std::abs(f), ms = std::abs(f) * kLen;
    for (const auto &[base, q] : {std::pair<long long, Vec6>{1, {0, 0, c.forceA, 0, c.momentA, 0}},
                                  {11, {0, 0, c.forceB, 0, c.momentB, 0}}}) {
      // The unbalance at a support is the load resultant there, minus the reaction.
      const Vec6 want = beyond(q, kLen, 0), got = nodeValues(r, unb, base);
      for (int d = 0; d < 6; ++d)
        EXPECT_NEAR(got[d], want[d], 2e-6 * (d < 3 ? fs : ms)) << base << " " << d + 1;
    }
    for (long long id : {2LL, 3LL, 12LL, 13LL}) expectNode(r, unb, id, {}, 1e-6 * fs, 1e-6 * ms);
    const auto reac = listedReactions(caseParts(r.listing).at(0));
    ASSERT_EQ(reac.size(), 2u);
    EXPECT_NEAR(reac.at(11)[2], -c.forceB, 6e-4 * fs);
  }
}

// ---------------------------------------------------------------- listing

// The six totals of the reaction section, (6G12.4).
std::vector<double> listedTotals(const std::string &part) {
  const std::string head = "  ** total reactions **\n"
                           "    trx        try        trz" +
                           std::string(8, ' ') + "trmx        trmy      trmz\n";
  std::vector<double> v;
  const auto at = part.find(head);
  if (at == std::string::npos) return v;
  const std::string l = part.substr(at + head.size(), 72);
  for (int d = 0; d < 6; ++d) v.push_back(num(l.substr(12 * d, 12)));
  return v;
}

size_t count(const std::string &text, const std::string &what) {
  size_t k = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++k;
  return k;
}

TEST(LinearDecks, ListingSectionsAppearAtTheirPrintIntervals) {
  const int n = 2;
  // Case 1: displacements and reactions; case 2: element forces and reactions (interval 0
  // reads 1); case 3: displacements (interval -1) and the stress section.
  const std::string deck = cantileverModel(n) + twoLoadSets(n) + linear({1, 2, 1}) +
                           intervals("/dpri", {{1, 1}, {2, 2}, {3, -1}}) +
                           intervals("/fpri", {{1, 3}, {2, 1}}) + intervals("/spri", {{3, 1}}) +
                           intervals("/rpri", {{1, 1}, {2, 0}, {3, 5}});
  const Outcome r = runDeck("prints", deck);
  ASSERT_TRUE(r.normal()) << r.run.out << r.listing;
  const auto parts = caseParts(r.listing);
  ASSERT_EQ(parts.size(), 3u);
  struct Want {
    bool disp, forces, stress, reactions;
  } const want[] = {
      {true, false, false, true}, {false, true, false, true}, {true, false, true, false}};
  const long long lsets[] = {1, 2, 1};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE("case " + std::to_string(k + 1));
    const std::string &p = parts[k];
    char head[64];
    std::snprintf(head, sizeof head, "%s\n icase=%5d istep=    1\n", std::string(40, '*').c_str(),
                  k + 1);
    EXPECT_EQ(p.rfind(head, 0), 0u);
    char caseLine[96];
    std::snprintf(caseLine, sizeof caseLine,
                  "\n\n\n loading case=%5d load id=%8lld incremental step=    1\n", k + 1,
                  lsets[k]);
    const Want &w = want[k];
    // Every section written begins with the case line; no other line names the case.
    EXPECT_EQ(count(p, caseLine), static_cast<size_t>(w.disp + w.forces + w.stress + w.reactions))
        << p;
    EXPECT_EQ(p.find(kDispTitle) != std::string::npos, w.disp);
    EXPECT_EQ(p.find(kForceTitle) != std::string::npos, w.forces);
    EXPECT_EQ(p.find("element  cell") != std::string::npos, w.stress);
    EXPECT_EQ(p.find(kReactTitle) != std::string::npos, w.reactions);
    EXPECT_EQ(p.find("load vectors"), std::string::npos);
  }
  // The listed values are those of the load of each case.
  const Cantilever force{"", n, 3, kSet1.load, false}, moment{"", n, 5, kSet2.load, false};
  for (int k : {0, 2}) {
    const auto d = listedDisp(parts[k]);
    ASSERT_EQ(d.size(), static_cast<size_t>(n + 1));
    const Vec6 tip = cantileverDisp(force, kBeam, kLen);
    EXPECT_NEAR(d.at(n + 1)[2], tip[2], 6e-5 * std::abs(tip[2]));
    EXPECT_NEAR(d.at(n + 1)[4], tip[4], 6e-5 * std::abs(tip[4]));
  }
  const auto f = listedForces(parts[1]);
  ASSERT_EQ(f.size(), static_cast<size_t>(n));
  for (int e = 1; e <= n; ++e) {
    EXPECT_NEAR(f.at(e)[4], -moment.load, 0.01);
    EXPECT_NEAR(f.at(e)[10], moment.load, 0.01);
  }
  // Totals of the reactions: -P and P L for the force, -M for the moment.
  const auto t1 = listedTotals(parts[0]), t2 = listedTotals(parts[1]);
  ASSERT_EQ(t1.size(), 6u);
  ASSERT_EQ(t2.size(), 6u);
  EXPECT_NEAR(t1[2], -force.load, 6e-4 * std::abs(force.load));
  EXPECT_NEAR(t1[4], kLen * force.load, 6e-4 * std::abs(kLen * force.load));
  EXPECT_NEAR(t2[4], -moment.load, 6e-4 * std::abs(moment.load));
  EXPECT_NEAR(t2[2], 0.0, 1e-6);
  // With no print card at all, no result section is written.
  const Outcome quiet = runDeck("quiet", cantileverModel(n) + twoLoadSets(n) + linear({1}));
  ASSERT_TRUE(quiet.normal());
  ASSERT_EQ(caseParts(quiet.listing).size(), 1u);
  EXPECT_EQ(caseParts(quiet.listing)[0].find("loading case="), std::string::npos);
}

// ---------------------------------------------------------------- the README's example

TEST(LinearDecks, ExampleDeckGivesTheCantileverResults) {
  test::TempDir dir;
  fs::copy_file(fs::path(TAMOS_EXAMPLES) / "cantilever.dat", dir / "cantilever.dat");
  ASSERT_EQ(test::runIn(dir.path(), TAMOS_MASK_EXE, {"cantilever.dat"}).status, 0);
  const test::RunResult run = test::runTamos(dir.path());
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find(" Normal termination "), std::string::npos);
  Outcome r;
  r.listing = test::readFile(dir / "cantilever.lst");
  r.internal = test::nodeTable(r.listing);
  for (const char *ext : {".dis", ".frc", ".unb"})
    r.files[ext] = test::readFile(dir / (std::string("cantilever.ind") + ext));

  // Four elements over L = 4000, E = 205000, nu = 0.3, A = 5000, I = 4.57e7, P = -10000 in z.
  const double e = 205000.0, g = e / 2.6, a = 5000.0, i = 4.57e7, len = 4000.0, p = -10000.0;
  const int n = 4;
  const double h = len / n;
  auto w = [&](double x) {
    return p / (e * i) * (len * x * x / 2 - x * x * x / 6 - x * h * h / 12) + p * x / (g * a);
  };
  auto th = [&](double x) { return -p / (e * i) * (len * x - x * x / 2); };
  EXPECT_NEAR(w(len), -22.517, 0.0005); // the deck's comment: 22.77 (1 - 1/64) + 0.10

  const auto part = caseParts(r.listing).at(0);
  const auto ld = listedDisp(part);
  const auto dis = step(stream(r.files.at(".dis")), 30, 1);
  ASSERT_EQ(ld.size(), 5u);
  for (int j = 0; j <= n; ++j) {
    const double x = j * h;
    EXPECT_NEAR(ld.at(j + 1)[2], w(x), 6e-5 * std::abs(w(x)) + 1e-12);
    EXPECT_NEAR(ld.at(j + 1)[4], th(x), 6e-5 * std::abs(th(x)) + 1e-15);
    const auto v = nodeValues(r, dis, j + 1);
    EXPECT_NEAR(v[2], w(x), 1e-6 * 22.5);
    EXPECT_NEAR(v[4], th(x), 1e-6 * 8.6e-3);
  }
  // End forces: shear -P at end 1 and P at end 2, moments P (L - x) at the ends.
  const auto lf = listedForces(part);
  const auto frc = step(stream(r.files.at(".frc")), 48, 1);
  ASSERT_EQ(lf.size(), 4u);
  for (int el = 1; el <= n; ++el) {
    const double xa = (el - 1) * h, xb = el * h;
    const double want[12] = {0, 0, -p, 0, (len - xa) * p, 0, 0, 0, p, 0, -(len - xb) * p, 0};
    for (int k = 0; k < 12; ++k) {
      EXPECT_NEAR(lf.at(el)[k], want[k], 0.01 + 1e-8 * 4e7) << el << " " << k;
      EXPECT_NEAR(frc[12 * (el - 1) + k], want[k], 1e-6 * 4e7) << el << " " << k;
    }
  }
  // Reactions at node 1: -P (10000 up) and P L about y.
  const auto lr = listedReactions(part);
  ASSERT_EQ(lr.size(), 1u);
  EXPECT_NEAR(lr.at(1)[2], -p, 0.5);
  EXPECT_NEAR(lr.at(1)[4], p * len, 5e3);
  const auto u1 = nodeValues(r, step(stream(r.files.at(".unb")), 30, 1), 1);
  EXPECT_NEAR(-u1[2], -p, 1e-3);
  EXPECT_NEAR(-u1[4], p * len, 1e2);
}

} // namespace
} // namespace tamos
