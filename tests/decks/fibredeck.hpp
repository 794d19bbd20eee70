// Decks of fibre-section cantilevers for the end-to-end tests of the two- and three-node fibre
// beams, and what their listings hold.
//
// The cantilevers lie along x, node 1 clamped, n elements of length Le = L / n: two-node beams on
// the nodes 1 .. n + 1, or three-node beams on the nodes 1 .. 2n + 1 (beam k from node 2k - 1 to
// node 2k + 1, its middle node 2k). The section is a rectangle b (along local y = global y) by h
// (along local z = global z) of nz layers across h and ny cells across b: its bending stiffness
// is E I with I = b h^3 / 12 (1 - 1 / nz^2), its shear stiffness G A (shear factors 1).
//
// Under a tip force P along z a two-node beam bends with the curvature of its mid-length
// section, so that the tip deflection is P L^3 / (3 E I) (1 - 1 / (4 n^2)) + P L / (G A). A
// three-node beam with its two-point rule gives the exact tip deflection P L^3 / (3 E I) + P L /
// (G A) even as one element: its rotation field is quadratic, so it holds the exact rotations of
// the linearly varying moment, and the rule samples the shear strain where it equals its mean,
// the constant shear force over G A. The tip rotation is P L^2 / (2 E I) for both.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/deckfixture.hpp"
#include "support/deckrun.hpp"
#include "support/testutil.hpp"

namespace tamos::test::fibre {

inline std::string card(const CardText &c) {
  return c.str() + "\n";
}

// A real of at most `width` columns that carries its decimal point.
inline std::string real(double v, int width = 10) {
  char buf[40];
  for (int p = width; p >= 1; --p) {
    std::snprintf(buf, sizeof buf, "%#.*g", p, v);
    if (static_cast<int>(std::strlen(buf)) <= width) return buf;
  }
  ADD_FAILURE() << "no 10-column form for " << v;
  return "0.";
}

struct Cantilever {
  int n = 10;                          // elements
  int nodes = 2;                       // nodes per element: 2 or 3
  double len = 1000, b = 100, h = 200; // length, section width (y) and depth (z)
  int nz = 8, ny = 2;                  // layers across h, cells across b
  double e = 2.0e5, g = 2.0e5 / 2.6;
  double i() const { return b * h * h * h / 12 * (1 - 1.0 / (nz * nz)); }
  double area() const { return b * h; }
  int tip() const { return nodes == 2 ? n + 1 : 2 * n + 1; }
  // Tip deflection under a unit tip force along z.
  double flex() const {
    const double bend = len * len * len / (3 * e * i());
    return (nodes == 2 ? bend * (1 - 1.0 / (4.0 * n * n)) : bend) + len / (g * area());
  }
};

constexpr double kSy = 250.0;

// Section 1, default material 1, one block, no deck, vector (0, 0, 1): a wall from (-b/2, 0) to
// (b/2, 0) of thickness h.
inline std::string section(const Cantilever &c) {
  return "/sect\n" +
         card(CardText().ints({1, 1, 1, 0}).at(66, 10, "0.").at(76, 10, "0.").at(86, 10, "1.")) +
         card(CardText()
                  .ints({c.nz, c.ny})
                  .at(21, 10, real(-c.b / 2))
                  .at(31, 10, "0.")
                  .at(41, 10, real(c.b / 2))
                  .at(51, 10, "0.")
                  .at(61, 10, real(c.h))
                  .at(71, 10, real(c.h)));
}

// The model of a cantilever whose section is of material 1; `material` holds the /mate block.
inline std::string model(const Cantilever &c, const std::string &material) {
  std::string d = "$ 000031\n/titl\ncantilever of fibre beams\n";
  const int per = c.nodes - 1; // node spacings per element
  d += "/node\n" + card(CardText()
                            .ints({1, c.tip(), 1})
                            .at(31, 15, "0.")
                            .at(46, 15, "0.")
                            .at(61, 15, "0.")
                            .at(76, 10, real(c.len / (per * c.n)))
                            .at(86, 10, "0.")
                            .at(96, 10, "0."));
  d += "/supp\n" + card(CardText().at(1, 10, 1).text(11, "111111"));
  d += material + section(c);
  if (c.nodes == 2)
    d += "/elem\n" + card(CardText().ints({1, c.n, 1, 1, 1, 2}));
  else // ids 1, 3, ..., 2n - 1: the step also moves the nodes by two
    d += "/cqli\n" + card(CardText().ints({1, 2 * c.n - 1, 2, 1, 1, 3, 2}));
  return d;
}

// Linear material 1 of modulus e and Poisson's ratio 0.3.
inline std::string linearMaterial(double e) {
  return "/mate\n" + card(CardText().ints({1, -1}).at(21, 10, "0.3").at(51, 10, real(e)));
}

// Steel: the trilinear law (type 0) with the yield stress kSy at eps1 = kSy / E and the two
// further stresses equal to it (the reader raises each by 0.1 %), G given.
inline std::string steel(const Cantilever &c) {
  return "/mate\n" + card(CardText().ints({1, 0}).at(21, 10, real(c.g))) +
         card(CardText()
                  .at(1, 10, real(kSy))
                  .at(11, 10, real(kSy / c.e))
                  .at(21, 10, real(kSy))
                  .at(31, 10, "0.1")
                  .at(41, 10, real(kSy))
                  .at(51, 10, "0.2"));
}

// Concrete: the trilinear law of type 2 (G 8000; 20 at 0.001, 30 at 0.002 and 0.0035) with the
// ultimate compressive strain 0.0035.
inline std::string concrete() {
  return "/mate\n" + card(CardText().ints({1, 2}).at(21, 10, "8000.")) +
         card(CardText()
                  .at(1, 10, "20.")
                  .at(11, 10, "0.001")
                  .at(21, 10, "30.")
                  .at(31, 10, "0.002")
                  .at(41, 10, "30.")
                  .at(51, 10, "0.0035")) +
         card(CardText().at(1, 10, "0.0035"));
}

// One /forc or /endi item: load set, node, direction, value.
inline std::string item(int set, int node, int dir, double v) {
  return card(CardText().ints({set, node, node, 1, dir}).at(51, 10, real(v)));
}

struct Case {
  int set, method, incr;
};

// /anal with both convergence tolerances rtol (0: the defaults).
inline std::string anal(int niter, int kanal, std::vector<Case> cases, double rtol = 0) {
  CardText c;
  c.ints({niter, kanal}).at(21, 10, real(rtol)).at(31, 10, real(rtol));
  c.at(41, 10, static_cast<long long>(cases.size()));
  for (size_t k = 0; k < cases.size(); ++k) {
    const int col = 51 + 20 * static_cast<int>(k);
    c.at(col, 10, cases[k].set).at(col + 10, 1, cases[k].method).at(col + 11, 9, cases[k].incr);
  }
  return "/anal\n" + card(c);
}

inline std::string intervals(const char *kw, std::vector<int> every) {
  std::string d = std::string(kw) + "\n";
  for (size_t k = 0; k < every.size(); ++k)
    d += card(CardText().ints({static_cast<long long>(k + 1), every[k]}));
  return d;
}

// ---- what a run leaves

using Row = std::array<double, 6>;
using Table = std::map<int, Row>; // user node or element id -> six values

// Every table of six values per id that follows a line equal to `title`, in listing order.
inline std::vector<Table> tables(const std::string &lst, const std::string &title) {
  std::vector<Table> out;
  const std::vector<std::string> ls = splitLines(lst);
  for (size_t i = 0; i < ls.size(); ++i) {
    if (ls[i] != title) continue;
    Table t;
    size_t k = i + 1;
    while (k < ls.size() &&
           (ls[k].find_first_not_of(' ') == std::string::npos ||
            !std::isdigit(static_cast<unsigned char>(ls[k][ls[k].find_first_not_of(' ')]))))
      ++k;
    for (; k < ls.size() && ls[k].find_first_not_of(' ') != std::string::npos; ++k) {
      std::string s = ls[k];
      for (char &ch : s)
        if (ch == 'D') ch = 'E';
      std::istringstream in(s);
      int id = 0;
      Row r{};
      in >> id;
      for (double &v : r) in >> v;
      t[id] = r;
    }
    out.push_back(t);
  }
  return out;
}

inline std::vector<Table> displacements(const std::string &lst) {
  return tables(lst, " /*   displacements   */");
}

inline std::vector<Table> unbalance(const std::string &lst) {
  return tables(lst, " unbalance force");
}

// The values of output step k (from 1) of a result file of `per` values per step, as reals.
inline std::vector<float> resultStep(const std::filesystem::path &p, int k, int per) {
  const std::string b = readFile(p);
  std::vector<float> w;
  std::size_t at = 0;
  while (at + 4 <= b.size()) {
    std::uint32_t len = 0;
    std::memcpy(&len, b.data() + at, 4);
    for (std::size_t i = 0; i < len / 4; ++i) {
      float v = 0;
      std::memcpy(&v, b.data() + at + 4 + 4 * i, 4);
      w.push_back(v);
    }
    at += len + 8;
  }
  const std::size_t first = static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(per);
  if (first + static_cast<std::size_t>(per) > w.size()) {
    ADD_FAILURE() << p << " holds no step " << k;
    return std::vector<float>(static_cast<std::size_t>(per), 0.0f);
  }
  return std::vector<float>(w.begin() + static_cast<std::ptrdiff_t>(first),
                            w.begin() + static_cast<std::ptrdiff_t>(first + per));
}

// The six values of user node `id` in a step of a node file (".dis", ".unb").
inline Row nodeRow(const std::vector<float> &step, const std::map<std::int64_t, int> &table,
                   int id) {
  Row r{};
  const auto it = table.find(id);
  if (it == table.end()) {
    ADD_FAILURE() << "node " << id << " not in the node table";
    return r;
  }
  for (int d = 0; d < 6; ++d)
    r[static_cast<size_t>(d)] = step.at(static_cast<size_t>(6 * (it->second - 1) + d));
  return r;
}

inline std::string errorLine(int code) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " Error termination ** error code=%6d\n", code);
  return buf;
}

inline std::string status(int ierr, int icase, int istep) {
  char buf[80];
  std::snprintf(buf, sizeof buf, " ierr=%8d\n icase=%8d\n istep=%8d\n", ierr, icase, istep);
  return buf;
}

} // namespace tamos::test::fibre
