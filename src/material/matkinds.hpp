// The material kinds: the type codes of the /mate cards, and the one table that says what each
// type is to the rest of the program. Every place that needs to know a material type (the
// pre-scan, the /mate reader, the post-deck check, the echo, matstr and mattan, the state reset,
// the fibre cells, the trusses, the cell-strain and prestress loads) reads its row here instead of
// comparing codes.
//
// TAMOS_MATERIAL_KINDS below is the table, one row per type code:
//   ROW(id, code, name, cards, reader, hdrE, storedAs, accepted, echo, law, stress, tangent,
//       seed, shear, concrete, ultimate, prestrain, shearField, uses)
// - id, code: the enumerator MatType::id and its type code;
// - name: as messages name the type; cards: the data cards after the header card;
// - reader: the routine of the /mate reader that reads them (MatReader, rdmate.cpp);
// - hdrE: a modulus in the header makes the material linear elastic (type -1);
// - storedAs: the type code the reader stores (the row's own but for 14); accepted: the
//   post-deck check accepts the code;
// - echo: what the input echo lists of its row (a layout of matecho, or nullptr: the common
//   fields only);
// - law, stress, tangent: its uniaxial law. `law` says where it is: `own` (its stress update and
//   tangent are the next two columns), `shellLayers` (the layer laws of the shells), `shearOnly`
//   (the law the element routines call for one shear component, `shear`), `none` or `refused`.
//   `stress` is (plain, f) for MatState f(row, old, deps), (failing, f) for one that may set
//   ierr, MatState f(row, old, deps, ierr), or (none, _): the committed state stays. `tangent`
//   is (trial, f) for void f(et, row, trial), (both, f) for void f(et, row, trial, old),
//   (modulus, _): field 1, or (none, _): et stays as the caller had it;
// - seed: the starting history of a material point (fibre cell, truss axis; matseed);
// - shear: the law of a truss's shear components and of a fibre cell's shear in z (ShearLaw);
// - concrete: an imposed cell strain acts in compression only; ultimate: a fibre cell checks
//   the ultimate strains (-10, -11); prestrain: a prestress is imposed as the strain stress / E;
// - shearField: what field 2 of the header card is to the type (ShearField);
// - uses: the places of the model that may take a material of the type (MatUse, below: fibre
//   cells, elastic beams, the components of a truss, the layers of each shell), as the laws
//   that each place calls serve it. The checks of the model read it, and the table of the
//   material takers (after the kinds) says where each element's property names its materials.
// The rows make the MatType enumerators, the declarations of the laws they name and the table
// kMaterialKinds; compile-time checks keep them complete. A new law is its file under
// src/material and one row here (with, when its cards are laid out as no other type's, its
// reader in rdmate.cpp, and, when the echo lists its constants, its layout in matecho).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/records.hpp"
#include "common/span.hpp"
#include "material/material.hpp"

namespace tamos {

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

// Where the uniaxial law of a type is (matstr and mattan): its own, or elsewhere: the shell
// layers' laws, or the shear law that the element routines call for a shear component. Without
// one (`none`) the stress stays as committed and the tangent is field 1; `refused` gives neither
// stress nor tangent.
enum class UniaxialLaw : std::int8_t { own, none, refused, shellLayers, shearOnly };

// What mattan gives: the law's own tangent, field 1, or nothing (et as the caller had it).
enum class TangentKind : std::int8_t { own, modulus, none };

using StressFn = MatState (*)(Span<const double> row, const MatState &old, double deps,
                              std::int32_t &ierr);
using TangentFn = void (*)(double &et, Span<const double> row, const MatState &trial,
                           const MatState &old);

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

// The places of the model that take a material, each calling the laws it has for it.
enum class MatUse : std::uint8_t {
  fibreCell,   // a cell of a fibre section (/sect block or deck; two- and three-node beams): the
               // uniaxial law on its axial strain, or the shear-panel table on its shear in z
  elasticBeam, // an elastic beam (/prop, /gpro): E and G of the row, no law; E must be above 0
  trussAxial,  // the axial component of a truss (/gtru): the uniaxial law
  trussShear,  // a shear component of a truss: the type's shear law, or G
  quadLayer,   // a thickness point of a four-node shell: the layer laws
  triLayer,    // a thickness point of a three-node shell: its layer laws
};
inline constexpr int kMatUses = static_cast<int>(MatUse::triLayer) + 1;

namespace matuse {
constexpr std::uint8_t bit(MatUse u) {
  return static_cast<std::uint8_t>(1u << static_cast<unsigned>(u));
}
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kCell = bit(MatUse::fibreCell);
inline constexpr std::uint8_t kBeam = bit(MatUse::elasticBeam);
inline constexpr std::uint8_t kAxial = bit(MatUse::trussAxial);
inline constexpr std::uint8_t kShear = bit(MatUse::trussShear);
inline constexpr std::uint8_t kQuad = bit(MatUse::quadLayer);
inline constexpr std::uint8_t kTri = bit(MatUse::triLayer);
// A type with a uniaxial law of its own serves every place of a line element.
inline constexpr std::uint8_t kLine = kCell | kBeam | kAxial | kShear;
} // namespace matuse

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
//  id                      code name                               cards reader         hdrE   storedAs                accepted echo                     law          stress              tangent            seed          shear          concr  ult    prestr shear field uses
#define TAMOS_MATERIAL_KINDS(ROW) \
  ROW(linear,                 -1, "linear elastic",                    0, none,             true,  linear,                 true,  nullptr,                   own,         (plain, linel),     (modulus, _),      kCrack,       elastic,       false, false, true,  orPoisson, matuse::kLine | matuse::kQuad | matuse::kTri) \
  ROW(trilinearSteel,         0,  "trilinear steel",                   1, trilinear,        true,  trilinearSteel,         true,  &matecho::kTrilinearSteel,    own,         (failing, trilin),  (trial, trilint),  kCrack,       elastic,       false, false, true,  orPoisson, matuse::kLine) \
  ROW(peakConcrete,           1,  "concrete",                          2, peakConcrete,     true,  peakConcrete,           true,  &matecho::kRoadConcrete,      own,         (plain, concr1),    (trial, concr1t),  kCrack,       elastic,       true,  true,  false, orPoisson, matuse::kLine) \
  ROW(trilinearConcrete,      2,  "trilinear concrete",                2, concrete,         true,  trilinearConcrete,      true,  &matecho::kTrilinearConcrete, own,         (failing, trilin),  (trial, trilint),  kCrack,       elastic,       true,  true,  false, orPoisson, matuse::kLine) \
  ROW(expConcrete,            3,  "exponential concrete",              2, expConcrete,      true,  expConcrete,            true,  &matecho::kOkamuraConcrete,   own,         (plain, concr3),    (both, concr3t),   kCrack,       elastic,       true,  true,  false, orPoisson, matuse::kLine) \
  ROW(menegottoPinto,         4,  "Menegotto-Pinto steel",             1, menegotto,        true,  menegottoPinto,         true,  &matecho::kMenegotto,         own,         (plain, mpstl),     (trial, mpstlt),   kNone,        elastic,       false, false, true,  orPoisson, matuse::kLine) \
  ROW(multiLinearSteel,       5,  "multi-linear steel",                1, multiLinear,      true,  multiLinearSteel,       true,  &matecho::kMultiLinear,       own,         (plain, mlstl),     (trial, mlstlt),   kYield,       elastic,       false, false, true,  orPoisson, matuse::kLine) \
  ROW(tableSteel,             6,  "table steel",                       2, table,            true,  tableSteel,             true,  &matecho::kTableSteel,        own,         (plain, tabstl),    (trial, tabstlt),  kYield,       elastic,       false, false, true,  orPoisson, matuse::kLine) \
  ROW(confinedConcrete,       7,  "confined concrete",                 2, confined,         true,  confinedConcrete,       true,  &matecho::kConfinedConcrete,  own,         (plain, concr1),    (trial, concr1t),  kCrack,       elastic,       true,  false, false, orPoisson, matuse::kLine) \
  ROW(plateauSteel,           8,  "plateau-hardening steel",           2, plateau,          true,  plateauSteel,           true,  nullptr,                   own,         (plain, law8),      (trial, tan8),     kNone,        elastic,       false, false, true,  orPoisson, matuse::kLine) \
  ROW(mirroredTrilinear,      9,  "mirrored trilinear",                2, concrete,         true,  mirroredTrilinear,      true,  nullptr,                   own,         (failing, trilinr), (trial, trilint),  kCrack,       elastic,       false, false, false, orPoisson, matuse::kLine) \
  ROW(shearPanel,             10, "shear-panel table",                 1, shearPanel,       false, shearPanel,             true,  &matecho::kShearPanel,        shearOnly,   (none, _),          (modulus, _),      kYield,       table,         false, false, false, fromCards, matuse::kCell | matuse::kBeam | matuse::kShear) \
  ROW(shellVonMises,          11, "shell von Mises",                   1, vonMises,         false, shellVonMises,          true,  nullptr,                   shellLayers, (none, _),          (modulus, _),      kNone,        elastic,       false, false, false, orPoisson, matuse::kBeam | matuse::kShear | matuse::kQuad | matuse::kTri) \
  ROW(shellDrucker,           12, "shell Drucker-Prager",              1, drucker,          false, shellDrucker,           true,  nullptr,                   shellLayers, (none, _),          (modulus, _),      kNone,        elastic,       false, false, false, orPoisson, matuse::kBeam | matuse::kShear | matuse::kQuad) \
  ROW(shellDruckerHyperbolic, 13, "shell Drucker-Prager (hyperbolic)", 1, drucker,          false, shellDruckerHyperbolic, true,  nullptr,                   shellLayers, (none, _),          (modulus, _),      kNone,        elastic,       false, false, false, orPoisson, matuse::kBeam | matuse::kShear | matuse::kQuad) \
  ROW(shellVonMisesCurve,     14, "shell von Mises with a curve",      1, vonMisesCurve,    false, shellVonMises,          true,  nullptr,                   shellLayers, (none, _),          (modulus, _),      kNone,        elastic,       false, false, false, orPoisson, matuse::kBeam | matuse::kShear | matuse::kQuad | matuse::kTri) \
  ROW(rambergOsgood,          15, "Ramberg-Osgood",                    1, rambergOsgood,    true,  rambergOsgood,          true,  &matecho::kRambergOsgood,     shearOnly,   (none, _),          (modulus, _),      kNone,        rambergOsgood, false, false, false, required, matuse::kBeam | matuse::kShear) \
  ROW(movingRange,            19, "trilinear with a moving range",     1, trilinear,        true,  movingRange,            true,  &matecho::kTrilinearSteel,    own,         (plain, trikin),    (trial, trikint),  kNone,        movingRange,   false, false, false, orPoisson, matuse::kLine) \
  ROW(nonlinearElastic,       20, "nonlinear elastic",                 1, nonlinearElastic, true,  nonlinearElastic,       true,  nullptr,                   own,         (plain, nlel20),    (trial, nlel20t),  kNone,        elastic,       false, false, false, orPoisson, matuse::kLine) \
  ROW(twoSidedElastic,        21, "two-sided nonlinear elastic",       1, twoSided,         true,  twoSidedElastic,        true,  &matecho::kTwoSidedElastic,   own,         (plain, nlel21),    (trial, bilint),   kNone,        elastic,       false, false, false, orPoisson, matuse::kLine) \
  ROW(modulusRatio,           22, "type 22",                           1, modulusRatio,     true,  modulusRatio,           false, nullptr,                   none,        (none, _),          (modulus, _),      kNone,        elastic,       false, false, false, asRead, matuse::kNone) \
  ROW(twoSidedBilinear,       30, "two-sided bilinear",                1, twoSided,         true,  twoSidedBilinear,       true,  &matecho::kTwoSidedBilinear,  own,         (plain, bilin30),   (trial, bilint),   kBreakpoints, elastic,       false, false, false, orPoisson, matuse::kLine) \
  ROW(reloadingConcrete,      31, "concrete with a reloading curve",   2, peakConcrete,     true,  reloadingConcrete,      true,  nullptr,                   own,         (plain, concr31),   (trial, concr31t), kCrack,       elastic,       false, false, false, orPoisson, matuse::kLine) \
  ROW(refused51,              51, "type 51",                           1, none,             true,  refused51,              false, nullptr,                   refused,     (none, _),          (none, _),         kNone,        elastic,       false, false, true,  asRead, matuse::kNone) \
  ROW(refused52,              52, "type 52",                           1, none,             true,  refused52,              false, nullptr,                   refused,     (none, _),          (none, _),         kNone,        elastic,       false, false, false, asRead, matuse::kNone) \
  ROW(negative,               -2, "negative type",                     0, none,             true,  negative,               false, nullptr,                   own,         (plain, linel),     (modulus, _),      kCrack,       elastic,       false, false, true,  asRead, matuse::kNone)
// clang-format on

#define TAMOS_MAT_ENUMERATOR(id, code, ...) id = (code),
enum class MatType : std::int32_t {
  TAMOS_MATERIAL_KINDS(TAMOS_MAT_ENUMERATOR) //
  unknown = -3,                              // any code no row has: read, not accepted, no law
};
#undef TAMOS_MAT_ENUMERATOR

// The laws the rows name, declared in their calling forms.
#define TAMOS_STRESS_DECL_plain(f) MatState f(Span<const double>, const MatState &, double);
#define TAMOS_STRESS_DECL_failing(f)                                                               \
  MatState f(Span<const double>, const MatState &, double, std::int32_t &);
#define TAMOS_STRESS_DECL_none(f)
#define TAMOS_TANGENT_DECL_trial(f) void f(double &, Span<const double>, const MatState &);
#define TAMOS_TANGENT_DECL_both(f)                                                                 \
  void f(double &, Span<const double>, const MatState &, const MatState &);
#define TAMOS_TANGENT_DECL_modulus(f)
#define TAMOS_TANGENT_DECL_none(f)
#define TAMOS_STRESS_DECL(form, f) TAMOS_STRESS_DECL_##form(f)
#define TAMOS_TANGENT_DECL(form, f) TAMOS_TANGENT_DECL_##form(f)
#define TAMOS_MAT_LAWS(id, code, name, cards, reader, hdrE, storedAs, accepted, echo, law, stress, \
                       tangent, ...)                                                               \
  TAMOS_STRESS_DECL stress TAMOS_TANGENT_DECL tangent
TAMOS_MATERIAL_KINDS(TAMOS_MAT_LAWS)
#undef TAMOS_MAT_LAWS

// The laws in the table's calling form: the laws that cannot fail and the tangents that read the
// trial state only, and the tangent of field 1.
namespace detail {
template <MatState (*Law)(Span<const double>, const MatState &, double)>
MatState cannotFail(Span<const double> row, const MatState &old, double deps, std::int32_t &) {
  return Law(row, old, deps);
}
template <void (*Tan)(double &, Span<const double>, const MatState &)>
void ofTrial(double &et, Span<const double> row, const MatState &trial, const MatState &) {
  Tan(et, row, trial);
}
inline void modulus(double &et, Span<const double> row, const MatState &, const MatState &) {
  et = row(MatReal::Modulus);
}
} // namespace detail
#define TAMOS_STRESS_plain(f) &detail::cannotFail<f>
#define TAMOS_STRESS_failing(f) &(f)
#define TAMOS_STRESS_none(f) nullptr
#define TAMOS_TANGENT_trial(f) &detail::ofTrial<f>
#define TAMOS_TANGENT_both(f) &(f)
#define TAMOS_TANGENT_modulus(f) &detail::modulus
#define TAMOS_TANGENT_none(f) nullptr
#define TAMOS_STRESS(form, f) TAMOS_STRESS_##form(f)
#define TAMOS_TANGENT(form, f) TAMOS_TANGENT_##form(f)
// Whether a row has a stress update of its own, and what kind of tangent it has, for the checks.
#define TAMOS_HAS_STRESS_plain true
#define TAMOS_HAS_STRESS_failing true
#define TAMOS_HAS_STRESS_none false
#define TAMOS_TANGENT_KIND_trial TangentKind::own
#define TAMOS_TANGENT_KIND_both TangentKind::own
#define TAMOS_TANGENT_KIND_modulus TangentKind::modulus
#define TAMOS_TANGENT_KIND_none TangentKind::none
#define TAMOS_HAS_STRESS(form, f) TAMOS_HAS_STRESS_##form
#define TAMOS_TANGENT_KIND(form, f) TAMOS_TANGENT_KIND_##form

struct MaterialKind {
  MatType type;
  std::string_view name; // as messages name the type
  std::int8_t cards;     // data cards after the header card
  MatReader reader;
  bool headerModulus;  // a modulus in the header makes the material linear elastic (type -1)
  MatType storedAs;    // the type code the reader stores (the row's own but for 14)
  bool accepted;       // the post-deck check accepts the code
  const MatEcho *echo; // nullptr: the echo lists the common fields only
  UniaxialLaw law;
  StressFn stress;   // nullptr: the committed state stays
  TangentFn tangent; // nullptr: et stays as the caller had it
  bool ownStress;    // stress is the row's own law (checked against `law`)
  TangentKind tangentKind;
  HistorySeed seed; // starting history of a material point (fibre cell, truss axis)
  ShearLaw shear;
  bool concrete;         // an imposed cell strain acts in compression only
  bool ultimate;         // a fibre cell checks the ultimate strains (-10, -11)
  bool prestrain;        // a prestress is imposed as the strain stress / E
  ShearField shearField; // field 2 of the header
  std::uint8_t uses;     // the places that may take it, one bit per MatUse (matuse::bit)
};

#define TAMOS_MAT_ROW(id, code, name, cards, reader, hdrE, storedAs, accepted, echo, law, stress,  \
                      tangent, seed, shear, concrete, ultimate, prestrain, shearField, uses)       \
  MaterialKind{MatType::id,                                                                        \
               name,                                                                               \
               cards,                                                                              \
               MatReader::reader,                                                                  \
               hdrE,                                                                               \
               MatType::storedAs,                                                                  \
               accepted,                                                                           \
               echo,                                                                               \
               UniaxialLaw::law,                                                                   \
               TAMOS_STRESS stress,                                                                \
               TAMOS_TANGENT tangent,                                                              \
               TAMOS_HAS_STRESS stress,                                                            \
               TAMOS_TANGENT_KIND tangent,                                                         \
               matseed::seed,                                                                      \
               ShearLaw::shear,                                                                    \
               concrete,                                                                           \
               ultimate,                                                                           \
               prestrain,                                                                          \
               ShearField::shearField,                                                             \
               uses},
inline constexpr std::array kMaterialKinds{TAMOS_MATERIAL_KINDS(TAMOS_MAT_ROW)};
#undef TAMOS_MAT_ROW

// The row of every other code (last, so that the lookup below can fall back on it).
inline constexpr MaterialKind kUnknownMaterial{MatType::unknown,
                                               "unknown type",
                                               1,
                                               MatReader::none,
                                               true,
                                               MatType::unknown,
                                               false,
                                               nullptr,
                                               UniaxialLaw::none,
                                               nullptr,
                                               &detail::modulus,
                                               false,
                                               TangentKind::modulus,
                                               matseed::kNone,
                                               ShearLaw::elastic,
                                               false,
                                               false,
                                               false,
                                               ShearField::asRead,
                                               matuse::kNone};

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
    if (k.law == UniaxialLaw::none || k.law == UniaxialLaw::refused) return false;
    if (k.law == UniaxialLaw::shearOnly && k.shear == ShearLaw::elastic) return false;
  }
  return true;
}
// A row's stress and tangent columns say what its `law` says: a law of its own has a stress update
// and a tangent (its own, or field 1), a type whose law is elsewhere has field 1 as its tangent, a
// refused one neither.
constexpr bool lawColumnsAgree() {
  for (const MaterialKind &k : kMaterialKinds) {
    const bool own = k.law == UniaxialLaw::own;
    if (k.ownStress != own) return false;
    if (own && k.tangentKind == TangentKind::none) return false;
    if (!own &&
        k.tangentKind != (k.law == UniaxialLaw::refused ? TangentKind::none : TangentKind::modulus))
      return false;
  }
  return true;
}
} // namespace detail

static_assert(detail::everyAcceptedCodeHasALaw(),
              "an accepted material type has neither a uniaxial law nor a law elsewhere");
static_assert(detail::lawColumnsAgree(),
              "a material row's stress and tangent columns do not say what its law column says");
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

// Whether the type works with a modulus (field 1): the types whose field 2 may be a Poisson
// ratio turned into G with it. An element of such a material with field 1 not above 0 has no
// stiffness, or a negative one.
constexpr bool hasModulus(const MaterialKind &k) {
  return k.shearField == ShearField::orPoisson;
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

// Whether a material of kind k may stand at place u of the model.
constexpr bool mayUse(MatUse u, const MaterialKind &k) {
  return (k.uses & matuse::bit(u)) != 0;
}

namespace detail {
// The places a row serves follow from its laws: a fibre cell and a truss's axial component call
// the uniaxial law (a cell of the shear-panel table the table on its shear in z), an elastic beam
// takes E and G of any row (E must be above 0, checked with the materials), a truss's shear
// component the type's shear law or G, a shell layer the layer laws (linear and von Mises in
// both shells, Drucker-Prager in the four-node one only).
// A type with a law is taken wherever its law serves, an accepted one somewhere, a refused one
// nowhere, and a type stored as another is taken where that one is.
constexpr bool usesFollowTheLaws() {
  using namespace matuse;
  for (const MaterialKind &k : kMaterialKinds) {
    if (!k.accepted) {
      if (k.uses != kNone) return false;
      continue;
    }
    const auto has = [&](std::uint8_t b) { return (k.uses & b) != 0; };
    const bool own = k.law == UniaxialLaw::own, layers = k.law == UniaxialLaw::shellLayers;
    if (has(kCell) != (own || k.shear == ShearLaw::table)) return false;
    if (has(kAxial) != own) return false;
    if (!has(kBeam) || !has(kShear)) return false;
    if (has(kQuad) != (layers || k.type == MatType::linear)) return false;
    if (has(kTri) && !has(kQuad)) return false;
    if (k.storedAs != k.type && k.uses != materialKind(k.storedAs).uses) return false;
  }
  return true;
}
} // namespace detail
static_assert(detail::usesFollowTheLaws(),
              "a material row's uses do not follow from the laws that it has");

// ---- The material takers: where the property of each element kind names the materials of its
// elements, and the place (MatUse) each is to them. Every check that asks which materials an
// element uses, and whether it may, reads this table with the uses of the material kinds.
enum class MatSource : std::int8_t {
  cells,  // the block and deck records of its fibre section, each with its own material
  word,   // an integer word of the property record
  layers, // word 1, and the thickness points of a rule row of the section's own, each with its
          // layer material (the section's where the point gives none)
};
struct MaterialSlot {
  MatSource source;
  PropInt::Word word; // the word of `word` and `layers`
  MatUse use;
  bool optional; // 0 in the word leaves the element without that material (a truss component)
};
struct MaterialTaker {
  Formulation form;
  std::array<MaterialSlot, 3> slot;
  std::int8_t count;
};

// clang-format off
inline constexpr std::array<MaterialTaker, 6> kMaterialTakers{{
  {Formulation::fibreBeam,   {{{MatSource::cells,  PropInt::Material,  MatUse::fibreCell,   false}}}, 1},
  {Formulation::elasticBeam, {{{MatSource::word,   PropInt::Material,  MatUse::elasticBeam, false}}}, 1},
  {Formulation::truss,       {{{MatSource::word,   PropInt::Material,  MatUse::trussAxial,  true},
                               {MatSource::word,   PropInt::Material2, MatUse::trussShear,  true},
                               {MatSource::word,   PropInt::Material3, MatUse::trussShear,  true}}}, 3},
  {Formulation::linkTruss,   {{{MatSource::word,   PropInt::Material,  MatUse::trussAxial,  true},
                               {MatSource::word,   PropInt::Material2, MatUse::trussShear,  true},
                               {MatSource::word,   PropInt::Material3, MatUse::trussShear,  true}}}, 3},
  {Formulation::quadShell,   {{{MatSource::layers, PropInt::Material,  MatUse::quadLayer,   false}}}, 1},
  {Formulation::triShell,    {{{MatSource::word,   PropInt::Material,  MatUse::triLayer,    false}}}, 1},
}};
// clang-format on

// The places where an element of formulation f takes its materials (none for the kinds that take
// no material: springs, links, rigid links, axial members).
constexpr std::span<const MaterialSlot> materialSlots(Formulation f) {
  for (const MaterialTaker &t : kMaterialTakers)
    if (t.form == f) return {t.slot.data(), static_cast<std::size_t>(t.count)};
  return {};
}

// Whether the elements of property record pr take a material of the /mate block: every place but
// the optional ones that name none.
template <class I, class R> constexpr bool takesMaterial(const PropView<I, R> &pr) {
  for (const MaterialSlot &s : materialSlots(pr.kind().form))
    if (!s.optional || pr.word(s.word) > 0) return true;
  return false;
}

} // namespace tamos
