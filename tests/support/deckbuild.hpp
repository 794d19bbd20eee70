// The one deck builder for end-to-end decks that a test must generate (a value swept over a
// range, a model whose size is a parameter). Fixed decks are files: see deckrun.hpp.
//
// Every function returns whole cards, each ending in a newline; reals are written with their
// decimal point, so that no card's implied decimals apply.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/deckfixture.hpp"

namespace tamos::test {

// The card's text and a newline.
std::string card(const CardText &c);
// A real that fits `width` columns and carries its decimal point (1500 -> "1500.").
std::string real(double v, int width = 10);
// "$ " and the key number in columns 3-8: the first line of every deck file.
std::string keyLine(int key);

// /node range card: ids from..to by step, the first node at p, each further one d beyond.
std::string nodes(long long from, long long to, long long step, double x, double y, double z,
                  double dx = 0, double dy = 0, double dz = 0);
// /node card of one node.
std::string node(long long id, double x, double y, double z);
// /supp card: node from (to, when given) and the six restraint digits, e.g. "111000".
std::string supp(long long from, const std::string &digits, long long to = 0);
// /elem range card: element ids from..to by step, nodes n1 and n2 of the first element.
std::string elems(long long from, long long to, long long step, long long prop, long long n1,
                  long long n2);
std::string elem(long long id, long long prop, long long n1, long long n2);
// /mate header of a linear material: Young's modulus and Poisson's ratio.
std::string linearMaterial(long long id, double e, double nu);
// /prop card of an elastic beam; a V-vector card follows when `v` is given.
std::string prop(long long id, long long mat, double area, double iy, double iz, double tor,
                 const std::vector<double> &v = {});
// /gpro card pair of an elastic beam: the section values, then the shear factors of local y, z.
std::string gpro(long long id, long long mat, double area, double iy, double iz, double tor,
                 double ky, double kz);
// /forc or /endi card: load set, nodes from..to, direction (1-6), value.
std::string force(long long lset, long long from, long long dir, double v, long long to = 0);

// A load case of the /anal card.
struct Case {
  long long lset = 1, method = 0, incr = 1;
};
// /anal keyword and card(s): pass limit, analysis control, the two tolerances and the cases
// (seven further cases on each continuation card).
std::string anal(long long niter, long long kanal, const std::vector<Case> &cases, double rtold = 0,
                 double rtolp = 0);
// A print or output interval block (/dpri, /fpri, /spri, /rpri, /sout): (case, interval) pairs.
std::string intervals(const std::string &keyword,
                      const std::vector<std::pair<long long, long long>> &every);

// ---- cantilevers of fibre beams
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
struct FibreCantilever {
  int n = 10;                          // elements
  int nodes = 2;                       // nodes per element: 2 or 3
  double len = 1000, b = 100, h = 200; // length, section width (y) and depth (z)
  int nz = 8, ny = 2;                  // layers across h, cells across b
  double e = 2.0e5, g = 2.0e5 / 2.6;
  bool clampedTip = false; // the far end clamped too: a fixed-ended beam
  double i() const { return b * h * h * h / 12 * (1 - 1.0 / (nz * nz)); }
  double area() const { return b * h; }
  int tip() const { return nodes == 2 ? n + 1 : 2 * n + 1; }
  // Tip deflection under a unit tip force along z.
  double flex() const {
    const double bend = len * len * len / (3 * e * i());
    return (nodes == 2 ? bend * (1 - 1.0 / (4.0 * n * n)) : bend) + len / (g * area());
  }
};

// The yield stress of fibreSteel.
constexpr double kFibreSteelYield = 250.0;

// /sect block of section 1 (default material 1, one block, vector (0, 0, 1)): a wall from
// (-b/2, 0) to (b/2, 0) of thickness h.
std::string fibreSection(const FibreCantilever &c);
// The cards of that section (no keyword card) as section `id` with the orientation vector v.
std::string fibreSectionCards(const FibreCantilever &c, long long id, const std::string &vx,
                              const std::string &vy, const std::string &vz);
// The whole model of the cantilever (title, nodes, clamp, `material`, section, elements): no
// load and no analysis card. `material` holds the /mate block of material 1.
std::string fibreCantilever(const FibreCantilever &c, const std::string &material);
// /mate block of material 1 in steel: the trilinear law (type 0) with the yield stress
// kFibreSteelYield at eps1 = sy / E and the two further stresses equal to it (the reader raises
// each by 0.1 %), G given.
std::string fibreSteel(const FibreCantilever &c);

} // namespace tamos::test
