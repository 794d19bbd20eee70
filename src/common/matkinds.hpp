// The material kinds: the type codes of the /mate cards, and the one table that says what each
// type is to the rest of the program. One row per type code holds its name, the data cards that
// follow its header card and their reader, what the input echo lists of its row, its uniaxial
// law (stress update and tangent), the starting history of its material points, and the flags
// that the element routines and the loads read. Every place that needs to know a material type
// (the pre-scan, the /mate reader, the post-deck check, the echo, matstr and mattan, the state
// reset, the fibre cells, the trusses, the cell-strain and prestress loads) reads its row here
// instead of comparing codes.
//
// The reader and law columns name what does the work; the deck's /mate reader keeps one routine
// per reader (rdmate.cpp) and the material library one stress update and tangent per law
// (matstr.cpp), each table checked complete when it compiles. A new type is a row here, its law
// in a file of its own under src/material with its entry in matstr.cpp, and, when its cards are
// laid out as no other type's, its reader in rdmate.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/records.hpp"

namespace tamos {

enum class MatType : std::int32_t {
  linear = -1,           // linear elastic: E from the header, no data card
  trilinearSteel = 0,    // trilinear, isotropic hardening
  peakConcrete = 1,      // concrete with a rising curve and a straight descending branch
  trilinearConcrete = 2, // trilinear with cracking and tension softening
  expConcrete = 3,       // exponential concrete
  menegottoPinto = 4,    // Menegotto-Pinto steel
  multiLinearSteel = 5,  // multi-linear steel
  tableSteel = 6,        // table of five points
  confinedConcrete = 7,  // concrete confined by lateral reinforcement
  plateauSteel = 8,      // cyclic plateau hardening
  mirroredTrilinear = 9, // type 2 with the sides exchanged
  shearPanel = 10,       // table of three points on one shear component
  shellVonMises = 11,    // shell layers
  shellDrucker = 12,
  shellDruckerHyperbolic = 13,
  shellVonMisesCurve = 14, // stored as 11
  rambergOsgood = 15,      // shear components of trusses
  movingRange = 19,        // trilinear with a moving elastic range
  nonlinearElastic = 20,
  twoSidedElastic = 21,
  modulusRatio = 22, // E from fields 11 / 10; no law
  twoSidedBilinear = 30,
  reloadingConcrete = 31,
  refused51 = 51, // codes no card makes a material of: no stress, no tangent
  refused52 = 52,
  negative = -2, // a negative code other than -1: linear, but not accepted
  unknown = -3,  // any other code: read, not accepted, no law
};

// Which routine of the /mate reader reads the data cards (none: they are passed over).
enum class MatReader : std::int8_t {
  none,
  trilinear,        // 0, 19
  concrete,         // 2, 9
  peakConcrete,     // 1, 31
  expConcrete,      // 3
  menegotto,        // 4
  multiLinear,      // 5
  table,            // 6
  confined,         // 7
  plateau,          // 8
  shearPanel,       // 10
  vonMises,         // 11
  drucker,          // 12, 13
  vonMisesCurve,    // 14
  rambergOsgood,    // 15
  nonlinearElastic, // 20
  twoSided,         // 21, 30
  modulusRatio,     // 22
};
inline constexpr int kMatReaders = static_cast<int>(MatReader::modulusRatio) + 1;

// The uniaxial law of matstr and mattan. Without one (`none`, and the types whose law is
// elsewhere: the shell types, whose layers have laws of their own, and the shear-only types,
// whose law the element routines call for a shear component) the stress stays as committed and
// the tangent is field 1; `refused` gives neither stress nor tangent.
enum class MatLaw : std::int8_t {
  none,
  refused,
  shellLayers,
  shearOnly,
  linear,
  trilinear,
  trilinearMirrored,
  concrete,
  expConcrete,
  menegotto,
  multiLinear,
  table,
  plateau,
  movingRange,
  nonlinearElastic,
  twoSidedElastic,
  twoSidedBilinear,
  reloadingConcrete,
};
inline constexpr int kMatLaws = static_cast<int>(MatLaw::reloadingConcrete) + 1;

// The law a truss gives its shear components (elastic: G of field 2) and a fibre cell its shear
// in z (the table only; a cell's shear is elastic for every other type).
enum class ShearLaw : std::int8_t { elastic, table, rambergOsgood, movingRange };

// What field 2 of the header card (columns 21-30) is to a type.
enum class ShearField : std::int8_t {
  asRead,    // kept as read: a type that the post-deck check refuses
  orPoisson, // G, or below 0.5 Poisson's ratio, turned into G with the type's modulus (field 1);
             // a G that gives a ratio outside (0, 0.5) is an input error
  required,  // G, of a type without modulus: a value below 0.5 is an input error
  fromCards, // not read: the type's data card gives G
};

// One word of the starting history: history word `word` (1 to 4; 0 none) := the row's field
// `field`, negated when `negate`.
struct SeedTerm {
  std::int8_t word = 0;
  std::int8_t field = 0;
  bool negate = false;
};
using HistorySeed = std::array<SeedTerm, 3>;

// What the input echo lists of a material row after its material line: the model name, then the
// values of the row fields `fields` (the first `count`) in the listing layout `layout`; a null
// layout lists them as a small table after the material id (type 7).
struct MatEcho {
  std::string_view name;
  const char *layout;
  std::array<std::uint8_t, 11> fields;
  std::uint8_t count;
};

struct MaterialKind {
  MatType type;
  std::string_view name; // as messages name the type
  std::int8_t cards;     // data cards after the header card
  MatReader reader;
  bool headerModulus;  // a modulus in the header makes the material linear elastic (type -1)
  MatType storedAs;    // the type code the reader stores (the row's own but for 14)
  bool accepted;       // the post-deck check accepts the code
  const MatEcho *echo; // nullptr: the echo lists the common fields only
  MatLaw law;
  HistorySeed seed; // starting history of a material point (fibre cell, truss axis)
  ShearLaw shear;
  bool concrete;         // an imposed cell strain acts in compression only
  bool ultimate;         // a fibre cell checks the ultimate strains (-10, -11)
  bool prestrain;        // a prestress is imposed as the strain stress / E
  ShearField shearField; // field 2 of the header
};

namespace matecho {
using C = MatCurve;
using L = MatLimit;
using T = MatTwoSided;
using K = MatConcrete;
using X = MatExpConcrete;
using W = MatMultiLinear;
using R = MatRambergOsgood;
inline constexpr const char *kSteel3 =
    "(/,7x,'strain 1 ',g12.4,7x,'yield point 1',g12.4,/,7x,'strain 2 ',g12.4,7x,"
    "'yield point 2',g12.4,/,7x,'strain 3 ',g12.4,7x,'yield point 3  ',g12.4,/,7x,"
    "'ultimate strain',g12.4)";

inline constexpr MatEcho kTrilinearSteel{
    " Trilinear (steel) model",
    kSteel3,
    {C::Eps1, C::Sig1, C::Eps2, C::Sig2, C::Eps3, C::Sig3, L::UltCompression},
    7};
inline constexpr MatEcho kRoadConcrete{
    " road V concrete model",
    "(/,7x,'strain 1 ',g12.4,7x,'yield point 1',g12.4,/,7x,'Young modulus',g12.4,7x,"
    "'descent modulus ',g12.4,/,7x,'elastic strain limit ',g12.4,7x,'maximum tension strain ',"
    "g12.4,/,7x,'ultimate compresion strain ',g12.4,7x,' ultimate tensile strain ',g12.4)",
    {K::EpsPeak, K::SigPeak, K::Unloading, K::Descent, L::CrackStrain, L::TensionEnd,
     L::UltCompression, L::UltTension},
    8};
inline constexpr MatEcho kTrilinearConcrete{
    " Trilinear (concrete) model",
    "(/,7x,'strain 1 ',g12.4,7x,'yield point 1',g12.4,/,7x,'strain 2 ',g12.4,7x,"
    "'yield point 2',g12.4,/,7x,'strain 3 ',g12.4,7x,'yield point 3  ',g12.4,/,7x,"
    "'elastic strain limit ',g12.4,7x,'maximum tension strain ',g12.4,/,7x,"
    "'ultimate compresion strain ',g12.4,7x,' ultimate tensile strain ',g12.4)",
    {C::Eps1, C::Sig1, C::Eps2, C::Sig2, C::Eps3, C::Sig3, L::CrackStrain, L::TensionEnd,
     L::UltCompression, L::UltTension},
    10};
inline constexpr MatEcho kOkamuraConcrete{
    " Okamura(concrete) model",
    "(/,7x,'strain_1 ',g12.4,7x,'yield point_1',g12.4,/,7x,'elastic strain limit ',g12.4,7x,"
    "'maximum tension strain ',g12.4,/,7x,'ultimate compresion strain ',g12.4,7x,"
    "' ultimate tensile strain ',g12.4)",
    {X::EpsPeak, X::SigPeak, L::CrackStrain, L::TensionEnd, L::UltCompression, L::UltTension},
    6};
inline constexpr MatEcho kMenegotto{" Menegotto Pinto(steel) model",
                                    "(/,7x,'strain 1 ',g12.4,7x,'yield point 1',g12.4,/,7x,"
                                    "'strain 2 ',g12.4,7x,'yield point 2',g12.4,/,7x,"
                                    "'ultimate strain',g12.4)",
                                    {C::Eps1, C::Sig1, C::Eps2, C::Sig2, L::UltCompression},
                                    5};
inline constexpr MatEcho kMultiLinear{
    " Multi Linear(steel) model",
    "(/,7x,'strain 1 ',g12.4,7x,'yield point 1',g12.4,/,7x,' epsst ',g12.4,7x,' Est ',g12.4,/,"
    "7x,' guzi  ',g12.4,7x,'ultimate strain',g12.4)",
    {C::Eps1, C::Sig1, W::HardeningStart, W::Hardening, W::Decay, L::UltCompression},
    6};
inline constexpr MatEcho kTableSteel{
    " Multi Linear(steel) table model",
    "(/,7x,'strain 1 ',g12.4,7x,'yield point 1',g12.4,/,7x,'strain 2 ',g12.4,7x,"
    "'yield point 2',g12.4,/,7x,'strain 3 ',g12.4,7x,'yield point 3  ',g12.4,/,7x,"
    "'strain 4 ',g12.4,7x,'yield point 4',g12.4,/,7x,'strain 5 ',g12.4,7x,'yield point 5',"
    "g12.4,/,7x,'ultimate strain',g12.4)",
    {C::Eps1, C::Sig1, C::Eps2, C::Sig2, C::Eps3, C::Sig3, C::Eps4, C::Sig4, C::Eps5, C::Sig5,
     L::UltCompression},
    11};
inline constexpr MatEcho kConfinedConcrete{
    " Concrete model(type=7)", nullptr, {K::EpsPeak, K::SigPeak, K::Unloading, K::Descent}, 4};
inline constexpr MatEcho kShearPanel{
    " Shear panel) table model",
    kSteel3,
    {C::Eps1, C::Sig1, C::Eps2, C::Sig2, C::Eps3, C::Sig3, L::UltCompression},
    7};
inline constexpr MatEcho kRambergOsgood{
    " Rambelg Osgood model",
    "(7x,' gamma=max ',1p,e12.4,7x,'tau-max ',1p,e12.4,/,7x,'nonlinear parameter alpha ',1p,"
    "e12.4,/,27x,'beta ',1p,e12.4)",
    {R::GammaMax, R::TauMax, R::Alpha, R::Beta},
    4};
inline constexpr MatEcho kTwoSidedElastic{
    " Non symetric nonlinear elastic model",
    "(/,7x,'strain  ',g12.4,7x,'yield stress(plus)',g12.4,/,7x,'strain ',g12.4,7x,"
    "'yield stress(minus)  ',g12.4,/,7x,'2-modulus(plus)',g12.4,1x,'2-modulus(minus)',g12.4)",
    {T::EpsPlus, T::SigPlus, T::EpsMinus, T::SigMinus, T::SlopePlus, T::SlopeMinus},
    6};
// The type-0 layout with one value fewer: the ultimate-strain label ends the lines bare.
inline constexpr MatEcho kTwoSidedBilinear{
    " Non symetric bilinear plastic model",
    kSteel3,
    {T::EpsPlus, T::SigPlus, T::EpsMinus, T::SigMinus, T::SlopePlus, T::SlopeMinus},
    6};
} // namespace matecho

namespace matseed {
// Concrete: the tension softening strain starts at the cracking strain et0.
inline constexpr HistorySeed kCrack{{{2, MatLimit::CrackStrain, false}}};
// Tables and multi-linear steel: accumulated strain eps1, upper and lower yield stress +-sig1.
inline constexpr HistorySeed kYield{
    {{1, MatCurve::Eps1, false}, {2, MatCurve::Sig1, false}, {3, MatCurve::Sig1, true}}};
// Two-sided bilinear: the positions on its two hardening lines start at the breakpoints.
inline constexpr HistorySeed kBreakpoints{
    {{1, MatTwoSided::EpsPlus, false}, {2, MatTwoSided::EpsMinus, false}}};
inline constexpr HistorySeed kNone{};
} // namespace matseed

// clang-format off
inline constexpr std::array<MaterialKind, 26> kMaterialKinds{{
  // type                           name                                   cards reader                       hdrE   storedAs                   accepted echo                          law                          seed                  shear                    concr  ult    prestrain shear field
  {MatType::linear,                 "linear elastic",                      0, MatReader::none,             true,  MatType::linear,            true,  nullptr,                       MatLaw::linear,              matseed::kCrack,       ShearLaw::elastic,       false, false, true, ShearField::orPoisson},
  {MatType::trilinearSteel,         "trilinear steel",                     1, MatReader::trilinear,        true,  MatType::trilinearSteel,    true,  &matecho::kTrilinearSteel,    MatLaw::trilinear,           matseed::kCrack,       ShearLaw::elastic,       false, false, true, ShearField::orPoisson},
  {MatType::peakConcrete,           "concrete",                            2, MatReader::peakConcrete,     true,  MatType::peakConcrete,      true,  &matecho::kRoadConcrete,      MatLaw::concrete,            matseed::kCrack,       ShearLaw::elastic,       true,  true,  false, ShearField::orPoisson},
  {MatType::trilinearConcrete,      "trilinear concrete",                  2, MatReader::concrete,         true,  MatType::trilinearConcrete, true,  &matecho::kTrilinearConcrete, MatLaw::trilinear,           matseed::kCrack,       ShearLaw::elastic,       true,  true,  false, ShearField::orPoisson},
  {MatType::expConcrete,            "exponential concrete",                2, MatReader::expConcrete,      true,  MatType::expConcrete,       true,  &matecho::kOkamuraConcrete,   MatLaw::expConcrete,         matseed::kCrack,       ShearLaw::elastic,       true,  true,  false, ShearField::orPoisson},
  {MatType::menegottoPinto,         "Menegotto-Pinto steel",               1, MatReader::menegotto,        true,  MatType::menegottoPinto,    true,  &matecho::kMenegotto,         MatLaw::menegotto,           matseed::kNone,        ShearLaw::elastic,       false, false, true, ShearField::orPoisson},
  {MatType::multiLinearSteel,       "multi-linear steel",                  1, MatReader::multiLinear,      true,  MatType::multiLinearSteel,  true,  &matecho::kMultiLinear,       MatLaw::multiLinear,         matseed::kYield,       ShearLaw::elastic,       false, false, true, ShearField::orPoisson},
  {MatType::tableSteel,             "table steel",                         2, MatReader::table,            true,  MatType::tableSteel,        true,  &matecho::kTableSteel,        MatLaw::table,               matseed::kYield,       ShearLaw::elastic,       false, false, true, ShearField::orPoisson},
  {MatType::confinedConcrete,       "confined concrete",                   2, MatReader::confined,         true,  MatType::confinedConcrete,  true,  &matecho::kConfinedConcrete,  MatLaw::concrete,            matseed::kCrack,       ShearLaw::elastic,       true,  false, false, ShearField::orPoisson},
  {MatType::plateauSteel,           "plateau-hardening steel",             2, MatReader::plateau,          true,  MatType::plateauSteel,      true,  nullptr,                       MatLaw::plateau,             matseed::kNone,        ShearLaw::elastic,       false, false, true, ShearField::orPoisson},
  {MatType::mirroredTrilinear,      "mirrored trilinear",                  2, MatReader::concrete,         true,  MatType::mirroredTrilinear, true,  nullptr,                       MatLaw::trilinearMirrored,   matseed::kCrack,       ShearLaw::elastic,       false, false, false, ShearField::orPoisson},
  {MatType::shearPanel,             "shear-panel table",                   1, MatReader::shearPanel,       false, MatType::shearPanel,        true,  &matecho::kShearPanel,        MatLaw::shearOnly,           matseed::kYield,       ShearLaw::table,         false, false, false, ShearField::fromCards},
  {MatType::shellVonMises,          "shell von Mises",                     1, MatReader::vonMises,         false, MatType::shellVonMises,     true,  nullptr,                       MatLaw::shellLayers,         matseed::kNone,        ShearLaw::elastic,       false, false, false, ShearField::orPoisson},
  {MatType::shellDrucker,           "shell Drucker-Prager",                1, MatReader::drucker,          false, MatType::shellDrucker,      true,  nullptr,                       MatLaw::shellLayers,         matseed::kNone,        ShearLaw::elastic,       false, false, false, ShearField::orPoisson},
  {MatType::shellDruckerHyperbolic, "shell Drucker-Prager (hyperbolic)",   1, MatReader::drucker,          false, MatType::shellDruckerHyperbolic, true, nullptr,                    MatLaw::shellLayers,         matseed::kNone,        ShearLaw::elastic,       false, false, false, ShearField::orPoisson},
  {MatType::shellVonMisesCurve,     "shell von Mises with a curve",        1, MatReader::vonMisesCurve,    false, MatType::shellVonMises,     true,  nullptr,                       MatLaw::shellLayers,         matseed::kNone,        ShearLaw::elastic,       false, false, false, ShearField::orPoisson},
  {MatType::rambergOsgood,          "Ramberg-Osgood",                      1, MatReader::rambergOsgood,    true,  MatType::rambergOsgood,     true,  &matecho::kRambergOsgood,     MatLaw::shearOnly,           matseed::kNone,        ShearLaw::rambergOsgood, false, false, false, ShearField::required},
  {MatType::movingRange,            "trilinear with a moving range",       1, MatReader::trilinear,        true,  MatType::movingRange,       true,  &matecho::kTrilinearSteel,    MatLaw::movingRange,         matseed::kNone,        ShearLaw::movingRange,   false, false, false, ShearField::orPoisson},
  {MatType::nonlinearElastic,       "nonlinear elastic",                   1, MatReader::nonlinearElastic, true,  MatType::nonlinearElastic,  true,  nullptr,                       MatLaw::nonlinearElastic,    matseed::kNone,        ShearLaw::elastic,       false, false, false, ShearField::orPoisson},
  {MatType::twoSidedElastic,        "two-sided nonlinear elastic",         1, MatReader::twoSided,         true,  MatType::twoSidedElastic,   true,  &matecho::kTwoSidedElastic,   MatLaw::twoSidedElastic,     matseed::kNone,        ShearLaw::elastic,       false, false, false, ShearField::orPoisson},
  {MatType::modulusRatio,           "type 22",                             1, MatReader::modulusRatio,     true,  MatType::modulusRatio,      false, nullptr,                       MatLaw::none,                matseed::kNone,        ShearLaw::elastic,       false, false, false, ShearField::asRead},
  {MatType::twoSidedBilinear,       "two-sided bilinear",                  1, MatReader::twoSided,         true,  MatType::twoSidedBilinear,  true,  &matecho::kTwoSidedBilinear,  MatLaw::twoSidedBilinear,    matseed::kBreakpoints, ShearLaw::elastic,       false, false, false, ShearField::orPoisson},
  {MatType::reloadingConcrete,      "concrete with a reloading curve",     2, MatReader::peakConcrete,     true,  MatType::reloadingConcrete, true,  nullptr,                       MatLaw::reloadingConcrete,   matseed::kCrack,       ShearLaw::elastic,       false, false, false, ShearField::orPoisson},
  {MatType::refused51,              "type 51",                             1, MatReader::none,             true,  MatType::refused51,         false, nullptr,                       MatLaw::refused,             matseed::kNone,        ShearLaw::elastic,       false, false, true, ShearField::asRead},
  {MatType::refused52,              "type 52",                             1, MatReader::none,             true,  MatType::refused52,         false, nullptr,                       MatLaw::refused,             matseed::kNone,        ShearLaw::elastic,       false, false, false, ShearField::asRead},
  {MatType::negative,               "negative type",                       0, MatReader::none,             true,  MatType::negative,          false, nullptr,                       MatLaw::linear,              matseed::kCrack,       ShearLaw::elastic,       false, false, true, ShearField::asRead},
}};
// The row of every other code (last, so that the lookup below can fall back on it).
inline constexpr MaterialKind kUnknownMaterial{
    MatType::unknown, "unknown type", 1, MatReader::none, true, MatType::unknown, false, nullptr,
    MatLaw::none, matseed::kNone, ShearLaw::elastic, false, false, false, ShearField::asRead};
// clang-format on

namespace detail {
constexpr std::size_t matRowOf(MatType t) {
  for (std::size_t i = 0; i < kMaterialKinds.size(); ++i)
    if (kMaterialKinds[i].type == t) return i;
  return kMaterialKinds.size();
}
inline constexpr std::size_t kNegativeRow = matRowOf(MatType::negative);

// The row of every code from -1 to 52 at index code + 1 (the unknown row for a code no row has),
// so that a law called per material point finds its row in one look.
inline constexpr int kLargestMatCode = 52;
inline constexpr std::array<const MaterialKind *, kLargestMatCode + 2> kKindByCode = [] {
  std::array<const MaterialKind *, kLargestMatCode + 2> t{};
  for (auto &k : t) k = &kUnknownMaterial;
  for (const MaterialKind &k : kMaterialKinds)
    if (const auto c = static_cast<std::int32_t>(k.type); c >= -1 && c <= kLargestMatCode)
      t[static_cast<std::size_t>(c + 1)] = &k;
  return t;
}();

// An accepted code has a law: its own, or the shell layers', or (shear only) the one its shear
// law names. Without one its stress would stay frozen at the committed value.
constexpr bool everyAcceptedCodeHasALaw() {
  for (const MaterialKind &k : kMaterialKinds) {
    if (!k.accepted) continue;
    if (k.law == MatLaw::none || k.law == MatLaw::refused) return false;
    if (k.law == MatLaw::shearOnly && k.shear == ShearLaw::elastic) return false;
  }
  return true;
}
} // namespace detail

static_assert(detail::everyAcceptedCodeHasALaw(),
              "an accepted material type has neither a uniaxial law nor a law elsewhere");
static_assert(detail::matRowOf(MatType::linear) < kMaterialKinds.size() &&
                  detail::kNegativeRow < kMaterialKinds.size(),
              "the negative codes need their rows");

// The row of type code `code`: -1 the linear row, another negative code the `negative` row, a
// code no row has the unknown row.
constexpr const MaterialKind &materialKind(std::int32_t code) {
  const std::uint32_t at = static_cast<std::uint32_t>(code) + 1u; // -1 at 0
  if (at < detail::kKindByCode.size()) return *detail::kKindByCode[at];
  return code < 0 ? kMaterialKinds[detail::kNegativeRow] : kUnknownMaterial;
}
constexpr const MaterialKind &materialKind(MatType t) {
  return materialKind(static_cast<std::int32_t>(t));
}

constexpr std::int32_t code(MatType t) {
  return static_cast<std::int32_t>(t);
}

// The codes from 0 to 63 whose rows pass `pick`, one bit each: a flag that a loop over material
// points tests by code, taken from the rows when the program compiles. Every row of a code above
// 63 must fail `pick` (checked where a mask is made).
template <class Pick> constexpr std::uint64_t codeMask(Pick pick) {
  std::uint64_t mask = 0;
  for (std::int32_t c = 0; c < 64; ++c)
    if (pick(materialKind(c))) mask |= std::uint64_t{1} << c;
  return mask;
}
template <class Pick> constexpr bool noCodeAbove63(Pick pick) {
  for (const MaterialKind &k : kMaterialKinds)
    if (code(k.type) > 63 && pick(k)) return false;
  return true;
}
constexpr bool inMask(std::uint64_t mask, std::int32_t code) {
  return static_cast<std::uint32_t>(code) < 64 && ((mask >> code) & 1u) != 0;
}

} // namespace tamos
