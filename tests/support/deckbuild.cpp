/*
 * Builds the deck cards of generated decks as text. Each helper fills a CardText with ids, counts
 * and reals in fixed columns, and card() appends the newline. Every real passes through real(),
 * which keeps its decimal point at the widest precision that fits its field. The fibre-cantilever
 * helpers assemble a whole model from the node, support, section and element helpers; the caller
 * supplies the material block.
 */
#include "support/deckbuild.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace tamos::test {

std::string card(const CardText &c) {
  return c.str() + "\n";
}

std::string real(double v, int width) {
  char buf[64];
  // Tries 15 significant digits down to 1 and returns the first form that fits. For example, 1500
  // at p = 15 prints "1500.00000000000", which trims to "1500.".
  for (int p = 15; p >= 1; --p) {
    std::snprintf(buf, sizeof buf, "%#.*g", p, v);
    // %#g keeps trailing zeros; drop those after the point (and before an exponent).
    std::string s = buf;
    const size_t e = s.find('e');
    std::string mant = s.substr(0, e), exp = e == std::string::npos ? "" : s.substr(e);
    // The loop stops at the point itself, so the decimal point always survives the trim.
    while (mant.size() > 1 && mant.back() == '0' && mant.find('.') != std::string::npos)
      mant.pop_back();
    s = mant + exp;
    if (static_cast<int>(s.size()) <= width) return s;
  }
  // Only reached when even one digit is too wide, as for an exponent form in a narrow field; it
  // records a non-fatal test failure and writes a zero.
  ADD_FAILURE() << "no " << width << "-column form for " << v;
  return "0.";
}

std::string keyLine(int key) {
  char buf[16];
  // %06d pads the key with zeros, so key 31 gives "$ 000031".
  std::snprintf(buf, sizeof buf, "$ %06d\n", key);
  return buf;
}

std::string nodes(long long from, long long to, long long step, double x, double y, double z,
                  double dx, double dy, double dz) {
  // The three ids take columns 1-30, the coordinates 15 columns each from 31, 46 and 61, and the
  // increments 10 columns each from 76.
  return card(CardText()
                  .ints({from, to, step})
                  .at(31, 15, real(x, 15))
                  .at(46, 15, real(y, 15))
                  .at(61, 15, real(z, 15))
                  .at(76, 10, real(dx))
                  .at(86, 10, real(dy))
                  .at(96, 10, real(dz)));
}

std::string node(long long id, double x, double y, double z) {
  return nodes(id, 0, 0, x, y, z);
}

std::string supp(long long from, const std::string &digits, long long to) {
  // The restraint digits go left-justified from column 11, between the two 10-column node fields.
  return card(CardText().at(1, 10, from).text(11, digits).at(21, 10, to));
}

std::string elems(long long from, long long to, long long step, long long prop, long long n1,
                  long long n2) {
  return card(CardText().ints({from, to, step, prop, n1, n2}));
}

std::string elem(long long id, long long prop, long long n1, long long n2) {
  return elems(id, 0, 0, prop, n1, n2);
}

std::string linearMaterial(long long id, double e, double nu) {
  // Type -1 goes in columns 11-20, Poisson's ratio in 21-30 and Young's modulus in 51-60.
  return card(CardText().ints({id, -1}).at(21, 10, real(nu)).at(51, 10, real(e)));
}

std::string prop(long long id, long long mat, double area, double iy, double iz, double tor,
                 const std::vector<double> &v) {
  CardText c;
  c.ints({id, mat})
      .at(21, 10, real(area))
      .at(31, 10, real(iy))
      .at(41, 10, real(iz))
      .at(51, 10, real(tor));
  if (v.empty()) return card(c);
  // A 1 in columns 76-80 announces the V-vector card. That card holds at most three components, 10
  // columns each; any further ones are dropped.
  c.at(76, 5, 1);
  CardText vc;
  for (size_t k = 0; k < v.size() && k < 3; ++k)
    vc.at(1 + 10 * static_cast<int>(k), 10, real(v[k]));
  return card(c) + card(vc);
}

std::string gpro(long long id, long long mat, double area, double iy, double iz, double tor,
                 double ky, double kz) {
  // A 1 in columns 81-85 announces the second card. Its first field is "0.", and the two shear
  // factors follow in columns 11-30.
  return card(CardText()
                  .ints({id, mat})
                  .at(21, 10, real(area))
                  .at(31, 10, real(iy))
                  .at(41, 10, real(iz))
                  .at(51, 10, real(tor))
                  .at(81, 5, 1)) +
         card(CardText().at(1, 10, "0.").at(11, 10, real(ky)).at(21, 10, real(kz)));
}

std::string force(long long lset, long long from, long long dir, double v, long long to) {
  return card(CardText().ints({lset, from, to, 0, dir}).at(51, 10, real(v)));
}

std::string anal(long long niter, long long kanal, const std::vector<Case> &cases, double rtold,
                 double rtolp) {
  CardText c;
  c.ints({niter, kanal}).at(21, 10, real(rtold)).at(31, 10, real(rtolp));
  // The case count goes in columns 41-50, and the first three cases take 20 columns each from 51,
  // 71 and 91.
  c.at(41, 10, static_cast<long long>(cases.size()));
  std::string out = "/anal\n";
  auto put = [](CardText &t, int col, const Case &k) {
    // Each case field holds the load set in 10 columns, the method in 1 and the increment count in
    // 9.
    t.at(col, 10, k.lset).at(col + 10, 1, k.method).at(col + 11, 9, k.incr);
  };
  for (size_t k = 0; k < cases.size() && k < 3; ++k)
    put(c, 51 + 20 * static_cast<int>(k), cases[k]);
  out += card(c);
  // With 12 cases, the header holds cases 0-2, the first continuation card 3-9 and the second
  // 10-11.
  for (size_t first = 3; first < cases.size(); first += 7) {
    CardText cc;
    for (size_t k = first; k < first + 7 && k < cases.size(); ++k)
      put(cc, 1 + 20 * static_cast<int>(k - first), cases[k]);
    out += card(cc);
  }
  return out;
}

std::string intervals(const std::string &keyword,
                      const std::vector<std::pair<long long, long long>> &every) {
  std::string out = keyword + "\n";
  for (const auto &[c, v] : every) out += card(CardText().ints({c, v}));
  return out;
}

std::string fibreSection(const FibreCantilever &c) {
  return "/sect\n" + fibreSectionCards(c, 1, "0.", "0.", "1.");
}

std::string fibreSectionCards(const FibreCantilever &c, long long id, const std::string &vx,
                              const std::string &vy, const std::string &vz) {
  // The first card holds the id, 1, 1, 0 and the orientation vector at columns 66, 76 and 86. The
  // second holds nz and ny, the wall's end points (-b/2, 0) and (b/2, 0), and h twice.
  return card(CardText().ints({id, 1, 1, 0}).at(66, 10, vx).at(76, 10, vy).at(86, 10, vz)) +
         card(CardText()
                  .ints({c.nz, c.ny})
                  .at(21, 10, real(-c.b / 2))
                  .at(31, 10, "0.")
                  .at(41, 10, real(c.b / 2))
                  .at(51, 10, "0.")
                  .at(61, 10, real(c.h))
                  .at(71, 10, real(c.h)));
}

std::string fibreCantilever(const FibreCantilever &c, const std::string &material) {
  const int per = c.nodes - 1; // node spacings per element
  std::string d = keyLine(31) + "/titl\ncantilever of fibre beams\n";
  // The spacing is len / n for two-node beams and len / (2n) for three-node beams. With n = 10,
  // len = 1000 and three nodes, that gives 21 nodes 50 apart.
  d += "/node\n" + nodes(1, c.tip(), 1, 0, 0, 0, c.len / (per * c.n));
  d += "/supp\n" + supp(1, "111111");
  if (c.clampedTip) d += supp(c.tip(), "111111");
  d += material + fibreSection(c);
  if (c.nodes == 2)
    d += "/elem\n" + elems(1, c.n, 1, 1, 1, 2);
  else // ids 1, 3, ..., 2n - 1: the step also moves the nodes by two
    d += "/cqli\n" + card(CardText().ints({1, 2 * c.n - 1, 2, 1, 1, 3, 2}));
  return d;
}

std::string fibreSteel(const FibreCantilever &c) {
  const double sy = kFibreSteelYield;
  // The second card alternates stress and strain: the yield stress at strain sy / E, then the same
  // stress at strains 0.1 and 0.2.
  return "/mate\n" + card(CardText().ints({1, 0}).at(21, 10, real(c.g))) +
         card(CardText()
                  .at(1, 10, real(sy))
                  .at(11, 10, real(sy / c.e))
                  .at(21, 10, real(sy))
                  .at(31, 10, "0.1")
                  .at(41, 10, real(sy))
                  .at(51, 10, "0.2"));
}

} // namespace tamos::test
