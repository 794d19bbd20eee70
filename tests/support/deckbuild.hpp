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

} // namespace tamos::test
