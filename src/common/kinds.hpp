// The element kinds: the type codes that word 5 of a property record carries, and the one table
// that says what each kind is to the rest of the program. Every place that needs to know a kind
// (the element loops, dof flags, model checks, echoes, masses, damping, state rows) reads its row
// here instead of comparing codes. The formulation column selects the kernels: the line-element
// loops keep one row of kernels per formulation, the shell loops one routine per shell kind.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tamos {

enum class ElemType : std::int32_t {
  fibreBeam = 0,      // /sect: fibre beam (two-node; the three-node beam uses it as its section)
  spring = 1,         // /scal variant 0: linear spring
  viscousSpring = 2,  // /scal variant 1: viscous spring, damping only
  nodalSpring = 3,    // /nspr: nonlinear spring on a force-deformation curve
  rubberBearing = 4,  // /nsp2
  pccaLink = 5,       // /pcca
  gap = 6,            // /gap
  pivoLink = 7,       // /pivo
  dansLink = 8,       // /dans
  oonsLink = 9,       // /oons
  elasticBeam = 10,   // /prop, /gpro
  truss = 11,         // /gtru: frame on the current chord
  quadShell = 20,     // /pshe, four nodes
  triShell = 21,      // /pshe, three nodes
  scalVariant7 = 22,  // /scal variant 7: forms nothing
  supportGap = 30,    // /hsup variant 0: gap with stoppers (usrmdlt)
  supportFixing = 31, // /hsup variant 2: fixing that breaks into a slider (fsupport)
  supportSlider = 32, // /hsup variant 1: slider between breakable stoppers (msupport)
  takeLink = 33,      // /take
  axialMember = 50,   // /extr
  rigidLink = 99,     // /rigi: a constraint, not an element
  linkTruss = 111,    // /gtru variant 1: general truss on the link frame
  unknown = -1,       // a code no kind has
};

// What forms an element's matrix and forces: one row of kernels in the line-element loops
// (`none` forms nothing: no stiffness, zero end forces), one routine in the shell loops. A rigid
// link is resolved into constraints before the analysis; the loops pass over it.
enum class Formulation : std::int8_t {
  none,
  rigidLink,
  fibreBeam,
  elasticBeam,
  truss,
  linkTruss,
  axialMember,
  link, // springs, gaps and the links with a uniaxial law (lnkstf/lnkfor)
  rubberBearing,
  slidingSupport,
  quadShell,
  triShell,
};
inline constexpr int kFormulations = static_cast<int>(Formulation::triShell) + 1;

// The state rows an element of the kind owns (the second word of its `lpros` pair indexes them).
enum class RowFamily : std::int8_t { none, cells, springs, gaps, rods, trusses, shellLayers };

// How a load by acceleration and the effective masses see the kind's mass.
enum class MassKind : std::int8_t { none, cells, bar };

struct ElementKind {
  ElemType type;
  std::string_view name; // as messages name the kind
  Formulation form;
  std::int8_t nodes;    // nodes of one element
  std::int8_t dofs;     // dofs of each node it works in (3: translations only)
  RowFamily rows;       // state rows it owns
  MassKind mass;        // mass it carries
  bool orientation;     // its property holds an orientation vector that must not be zero
  bool linkEnds;        // damping turns its forces with the frame of the first coordinate set
  bool viscous;         // damping takes its stored matrix as it stands (factor 1)
  std::uint8_t counter; // its slot in the per-type element counts (0: not counted)
  bool inOrder;         // its law may stop for the operator: passes run in order on one thread
};

// clang-format off
inline constexpr std::array<ElementKind, 23> kElementKinds{{
  // type                      name                                form                         nod dof rows                  mass              orient linkEnds viscous counter inOrder
  {ElemType::fibreBeam,     "two-node fibre beam (sect)",       Formulation::fibreBeam,      2, 6, RowFamily::cells,       MassKind::cells, true,  false, false, 2, false},
  {ElemType::spring,        "linear spring (scal)",             Formulation::link,           2, 6, RowFamily::none,        MassKind::none,  true,  true,  false, 9, false},
  {ElemType::viscousSpring, "viscous spring (scal)",            Formulation::none,           2, 6, RowFamily::none,        MassKind::none,  true,  true,  true,  10, false},
  {ElemType::nodalSpring,   "nodal spring (nspr)",              Formulation::link,           2, 6, RowFamily::springs,     MassKind::none,  true,  true,  false, 12, false},
  {ElemType::rubberBearing, "rubber bearing (nsp2)",            Formulation::rubberBearing,  2, 6, RowFamily::springs,     MassKind::none,  true,  true,  false, 13, false},
  {ElemType::pccaLink,      "pcca link",                        Formulation::link,           2, 6, RowFamily::springs,     MassKind::none,  true,  true,  false, 14, false},
  {ElemType::gap,           "gap element",                      Formulation::link,           2, 6, RowFamily::gaps,        MassKind::none,  true,  true,  false, 11, false},
  {ElemType::pivoLink,      "pivo link",                        Formulation::link,           2, 6, RowFamily::springs,     MassKind::none,  true,  true,  false, 15, false},
  {ElemType::dansLink,      "dans link",                        Formulation::link,           2, 6, RowFamily::springs,     MassKind::none,  true,  true,  false, 16, false},
  {ElemType::oonsLink,      "oons link",                        Formulation::link,           2, 6, RowFamily::springs,     MassKind::none,  true,  false, false, 0, false},
  {ElemType::elasticBeam,   "elastic beam (prop, gpro)",        Formulation::elasticBeam,    2, 6, RowFamily::rods,        MassKind::bar,   true,  false, false, 3, false},
  {ElemType::truss,         "general truss (gtru)",             Formulation::truss,          2, 3, RowFamily::trusses,     MassKind::bar,   true,  false, false, 4, false},
  {ElemType::quadShell,     "four-node shell (pshe)",           Formulation::quadShell,      4, 6, RowFamily::shellLayers, MassKind::none,  false, false, false, 0, false},
  {ElemType::triShell,      "three-node shell (pshe)",          Formulation::triShell,       3, 6, RowFamily::shellLayers, MassKind::none,  false, false, false, 0, false},
  {ElemType::scalVariant7,  "scalar element (scal)",            Formulation::none,           2, 6, RowFamily::none,        MassKind::none,  true,  false, false, 0, false},
  {ElemType::supportGap,    "sliding support (hsup)",           Formulation::slidingSupport, 2, 6, RowFamily::springs,     MassKind::none,  true,  true,  false, 17, false},
  {ElemType::supportFixing, "sliding support (hsup)",           Formulation::slidingSupport, 2, 6, RowFamily::springs,     MassKind::none,  true,  true,  false, 18, false},
  {ElemType::supportSlider, "sliding support (hsup)",           Formulation::slidingSupport, 2, 6, RowFamily::springs,     MassKind::none,  true,  true,  false, 19, false},
  {ElemType::takeLink,      "take link",                        Formulation::link,           2, 6, RowFamily::springs,     MassKind::none,  true,  false, false, 0, true},
  {ElemType::axialMember,   "axial member (extr)",              Formulation::axialMember,    2, 6, RowFamily::springs,     MassKind::none,  true,  false, false, 0, false},
  {ElemType::rigidLink,     "rigid link (rigi)",                Formulation::rigidLink,      2, 6, RowFamily::none,        MassKind::none,  false, false, false, 1, false},
  {ElemType::linkTruss,     "general truss (gtru, link frame)", Formulation::linkTruss,      2, 3, RowFamily::trusses,     MassKind::bar,   true,  true,  false, 0, false},
  {ElemType::unknown,       "element",                          Formulation::none,           2, 6, RowFamily::none,        MassKind::none,  true,  false, false, 0, false},
}};
// clang-format on

namespace detail {
inline constexpr int kLargestCode = 111;
// Row of every code from 0 to kLargestCode; the last row (unknown) for a code without a kind.
inline constexpr std::array<std::uint8_t, kLargestCode + 1> kKindRow = [] {
  std::array<std::uint8_t, kLargestCode + 1> rows{};
  constexpr auto unknownRow = static_cast<std::uint8_t>(kElementKinds.size() - 1);
  for (auto &r : rows) r = unknownRow;
  for (std::size_t i = 0; i + 1 < kElementKinds.size(); ++i)
    rows[static_cast<std::size_t>(kElementKinds[i].type)] = static_cast<std::uint8_t>(i);
  return rows;
}();
} // namespace detail

// The row of type code `code` (the `unknown` row for a code no kind has).
constexpr const ElementKind &kindOf(std::int32_t code) {
  const bool known = code >= 0 && code <= detail::kLargestCode;
  return kElementKinds[known ? detail::kKindRow[static_cast<std::size_t>(code)]
                             : kElementKinds.size() - 1];
}
constexpr const ElementKind &kindOf(ElemType t) {
  return kindOf(static_cast<std::int32_t>(t));
}

constexpr std::int32_t code(ElemType t) {
  return static_cast<std::int32_t>(t);
}

} // namespace tamos
