// The keyword table, made from the rows of TAMOS_KEYWORDS (keywords.hpp): the readers declared in
// the calling form their rows name, and one KeywordKind per row.
#include <cctype>
#include <cstring>
#include <string>

#include "deck/deck.hpp"
#include "deck/keywords.hpp"
#include "deck/reader.hpp"

namespace tamos {

namespace {

// The card readers of the second pass in the calling form of the table: a reader of the whole
// block, one called once per counted card, and one of load items.
template <void (*Read)(CardStream &, DeckState &, std::int32_t)>
std::int32_t whole(DeckReader &r, const KeywordKind &, std::int32_t ncard) {
  Read(r.in, r.s, ncard);
  return 0;
}
template <void (*Read)(CardStream &, DeckState &)>
std::int32_t eachCard(DeckReader &r, const KeywordKind &, std::int32_t ncard) {
  for (std::int32_t k = 0; k < ncard; ++k) Read(r.in, r.s);
  return 0;
}
template <std::int32_t (*Read)(CardStream &, DeckState &, std::int32_t)>
std::int32_t loadItems(DeckReader &r, const KeywordKind &, std::int32_t ncard) {
  return Read(r.in, r.s, ncard);
}

} // namespace

// Each row's reader, declared in the form its row names (again, for the readers that reader.hpp
// declares for the tests and for other routines).
#define TAMOS_READER_DECL_block(f) std::int32_t f(DeckReader &, const KeywordKind &, std::int32_t);
#define TAMOS_READER_DECL_whole(f) void f(CardStream &, DeckState &, std::int32_t);
#define TAMOS_READER_DECL_eachCard(f) void f(CardStream &, DeckState &);
#define TAMOS_READER_DECL_loadItems(f) std::int32_t f(CardStream &, DeckState &, std::int32_t);
#define TAMOS_READER_DECL_none(f)
#define TAMOS_KEYWORD_READER(id, name, count, form, reader, slot, repeats)                         \
  TAMOS_READER_DECL_##form(reader)
TAMOS_KEYWORDS(TAMOS_KEYWORD_READER)
#undef TAMOS_KEYWORD_READER

// The row's reader in the table's calling form.
#define TAMOS_READER_block(f) &(f)
#define TAMOS_READER_whole(f) &whole<f>
#define TAMOS_READER_eachCard(f) &eachCard<f>
#define TAMOS_READER_loadItems(f) &loadItems<f>
#define TAMOS_READER_none(f) nullptr
#define TAMOS_KEYWORD_ROW(id, name, count, form, reader, slot, repeats)                            \
  KeywordKind{k##id, name, count, TAMOS_READER_##form(reader), slot, repeats},
constexpr std::array<KeywordKind, kNumKeywords> kKeywordKinds{{TAMOS_KEYWORDS(TAMOS_KEYWORD_ROW)}};
#undef TAMOS_KEYWORD_ROW

constexpr KeywordKind kUnknownKeyword{kNoKeyword, "    ", count::kNone, nullptr, 0, true};

namespace {
constexpr bool everyNameHasFourColumns() {
  for (const KeywordKind &k : kKeywordKinds)
    if (k.name.size() != 4) return false;
  return true;
}
static_assert(everyNameHasFourColumns(), "a keyword of the table is not four columns wide");
} // namespace

int keywordIndex(const Card &card) {
  for (const KeywordKind &k : kKeywordKinds)
    if (std::memcmp(card.text + 1, k.name.data(), 4) == 0) return k.kw;
  return kNoKeyword;
}

namespace {

std::string_view trimBlanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// True when b is a with one letter changed, added or dropped, or two neighbours swapped.
bool oneEditApart(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  if (i == b.size()) return false; // equal
  if (a.size() < b.size()) return a.substr(i) == b.substr(i + 1);
  if (a.substr(i + 1) == b.substr(i + 1)) return true;
  return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
         a.substr(i + 2) == b.substr(i + 2);
}

} // namespace

std::vector<std::string_view> nearKeywords(std::string_view word) {
  std::string lower(trimBlanks(word));
  for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::vector<std::string_view> near;
  if (lower.empty()) return near;
  for (const bool exact : {true, false}) {
    for (const KeywordKind &k : kKeywordKinds) {
      if (k.read == nullptr) continue; // a placeholder takes no cards
      const std::string_view name = trimBlanks(k.name);
      if (exact ? name == lower : oneEditApart(name, lower)) near.push_back(name);
    }
    if (!near.empty()) break;
  }
  return near;
}

void setwid(std::int32_t &lmreal, std::int32_t &lpint, std::int32_t &lpreal) {
  lmreal = 23;
  lpint = 8;
  lpreal = 24;
}

} // namespace tamos
