// Data sources against plain loops over the same values: sorting a million rows on two keys,
// filtering them through a function, and searches through an index at three table sizes beside
// the same searches without one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench_main.h"
#include "comp/data_source_manual.h"
#include "util/string_helpers.h"

namespace {

using util::Variant;

// Builds all its tables once, from fixed random seeds, and times DataSourceManual against plain
// loops over equal data. The sort and filter benchmarks share one million-row table, so each has
// to undo its sort or filters before the next one runs. The searches use a pair of equal tables
// per size, one with indexes and one without. main makes the tables, registers the searches under
// names built from method and size, and pairs those names by position for bench::Main.
constexpr int kMillion = 1000000;

// Words of 5 to 9 letters in mixed case, some of them repeated, so that the sort meets ties and
// the case-free order matters.
std::wstring Word(std::mt19937& random) {
  // Lengths run from 5 to 9; the letters here are placeholders that the loop replaces, about one
  // in four with a capital.
  std::wstring word(5 + random() % 5, L'a');
  for (wchar_t& c : word) c = static_cast<wchar_t>((random() % 4 ? L'a' : L'A') + random() % 26);
  return word;
}

// The raw keys of the sort and filter table: a text and an int per row.
struct Keys {
  // The three vectors run in parallel: the same position in each belongs to the same row.
  std::vector<std::wstring> names;
  std::vector<int> numbers;
  std::vector<Variant> cells;  // the int column as the table holds it
};

const Keys& TableKeys() {
  static const Keys* const keys = [] {
    auto* k = new Keys;
    std::mt19937 random(17);
    std::vector<std::wstring> pool;
    // A million rows draw from 200,000 words, about five rows per word, so the number key often
    // has to decide the order.
    for (int i = 0; i < 200000; ++i) pool.push_back(Word(random));
    for (int row = 0; row < kMillion; ++row) {
      k->names.push_back(pool[random() % pool.size()]);
      // Values run from 0 to 999, so Over500 keeps 499 of the 1000 possible values, about half the
      // rows.
      k->numbers.push_back(static_cast<int>(random() % 1000));
      k->cells.emplace_back(k->numbers.back());
    }
    return k;
  }();
  return *keys;
}

// Holds the same rows in the same order as TableKeys, which lets the reference loops and the
// checks work from the raw keys. Name is column 0 and number column 1, the positions used by the
// checks and filters below.
util::DataSourceManual& Table() {
  static util::DataSourceManual* const table = [] {
    auto* t = new util::DataSourceManual(
        {util::DataSourceField(L"name", util::VariantString), util::DataSourceField(L"number", util::VariantInt)});
    const Keys& keys = TableKeys();
    t->PauseNotify();
    for (int row = 0; row < kMillion; ++row) t->InsertStoredRow({Variant(keys.names[row]), keys.cells[row]});
    t->ResumeNotify();
    return t;
  }();
  return *table;
}

// The order a sort by text (case ignored) and then by number gives.
bool TextLess(const std::wstring& a, const std::wstring& b) {
  // Compares only the common length, then puts the shorter text first: "Apple" comes before
  // "apples" because the first five letters match without case and 5 < 6. "apple" and "APPLE" are
  // equal, as neither is less.
  const int c = util::CompareNoCase(a.c_str(), b.c_str(), std::min(a.size(), b.size()));
  return c != 0 ? c < 0 : a.size() < b.size();
}

void SortOurs(benchmark::State& state) {
  util::DataSourceManual& table = Table();
  const std::vector<util::DataSourceSortField> fields = {{L"name", -1, 0}, {L"number", -1, 0}};
  for (auto _ : state) benchmark::DoNotOptimize(table.SetSortFields(fields));
  // Spot check: the first rows are in order.
  for (int row = 1; row < 100; ++row) {
    const std::wstring a = table.GetString(0, row - 1), b = table.GetString(0, row);
    // Fails when the texts are in the wrong order, or when they are equal and the number goes
    // down. It covers the 99 neighbouring pairs of the first 100 rows.
    if (TextLess(b, a) || (!TextLess(a, b) && table.GetInt(1, row) < table.GetInt(1, row - 1)))
      state.SkipWithError("rows out of order");
  }
  // The table is shared, so the filter benchmarks would otherwise start from sorted rows.
  table.ClearSort();
}

void SortReference(benchmark::State& state) {
  const Keys& keys = TableKeys();
  std::vector<int> rows(kMillion);
  for (auto _ : state) {
    // Starts each pass from the original order; otherwise later passes would sort rows already in
    // order.
    std::iota(rows.begin(), rows.end(), 0);
    // Sorts row numbers and leaves the keys in place. Rows equal in both keys keep their original
    // order.
    std::stable_sort(rows.begin(), rows.end(), [&keys](int a, int b) {
      if (TextLess(keys.names[a], keys.names[b])) return true;
      if (TextLess(keys.names[b], keys.names[a])) return false;
      return keys.numbers[a] < keys.numbers[b];
    });
    benchmark::DoNotOptimize(rows.data());
  }
}

// Shared by the function filter and its reference, so both sides pay for the same test on a
// Variant. 500 itself does not pass.
bool Over500(const Variant& cell) { return cell.ToInt() > 500; }

void FilterOurs(benchmark::State& state) {
  util::DataSourceManual& table = Table();
  for (auto _ : state)
    table.AddFilterFunction([](util::DataSourceRowView& view, const std::wstring&) { return Over500(view.GetValue(1)); },
                            L"");
  state.counters["rows"] = table.GetRowCount();
  table.ClearFilters();
}

void FilterFormula(benchmark::State& state) {
  util::DataSourceManual& table = Table();
  for (auto _ : state) {
    // Each pass must start from all rows; this reset is part of the measured time.
    table.ClearFilters();
    table.AddFilter(L"[number] > 500");
  }
  // Counts the matches again from the raw numbers, outside the timed loop, so a formula that
  // selects a different number of rows is reported as an error.
  if (table.GetRowCount() != static_cast<int>(std::count_if(TableKeys().numbers.begin(), TableKeys().numbers.end(),
                                                             [](int n) { return n > 500; })))
    state.SkipWithError("the formula and the function disagree");
  table.ClearFilters();
}

void FilterReference(benchmark::State& state) {
  const std::vector<Variant>& cells = TableKeys().cells;
  std::vector<int> rows;
  for (auto _ : state) {
    // Clearing keeps the capacity, so later passes do not pay for growing the vector again.
    rows.clear();
    for (int row = 0; row < kMillion; ++row)
      if (Over500(cells[static_cast<size_t>(row)])) rows.push_back(row);
    benchmark::DoNotOptimize(rows.data());
  }
}

// ---- Searches at 10k, 100k and 1M rows ------------------------------------------------------

struct SearchTable {
  util::DataSourceManual indexed;
  util::DataSourceManual plain;
  int id;            // the id of the middle row
  std::wstring name;  // its name
};

// Makes the pair of tables for a size on the first call and returns the same pair afterwards. main
// calls it for every size up front, so that the building does not fall into a timed run.
SearchTable& Searches(int rows) {
  static std::map<int, SearchTable*>* const tables = new std::map<int, SearchTable*>;
  // A reference to the map's slot: a new size starts as null, and the assignment below stores the
  // table in the map.
  SearchTable*& table = (*tables)[rows];
  if (!table) {
    table = new SearchTable;
    const std::vector<util::DataSourceField> fields = {util::DataSourceField(L"id", util::VariantInt),
                                                       util::DataSourceField(L"name", util::VariantString)};
    table->indexed.SetFields(fields);
    table->plain.SetFields(fields);
    std::mt19937 random(static_cast<unsigned>(rows));
    std::vector<int> ids(static_cast<size_t>(rows));
    std::iota(ids.begin(), ids.end(), 1);
    std::shuffle(ids.begin(), ids.end(), random);
    for (int id : ids) {
      // The names are all distinct, because 7919 and 10000019 share no factor and the ids stay
      // below the modulus: id 2000 gives 15838000 - 10000019, so name5837981. The product needs
      // long, as a million times 7919 does not fit a 32-bit int.
      const std::vector<Variant> row = {Variant(id), Variant(L"name" + std::to_wstring(id * 7919L % 10000019L))};
      table->indexed.InsertStoredRow(row);
      table->plain.InsertStoredRow(row);
    }
    // The row searched for lies halfway down, so a scan from the top has half the table to pass
    // first.
    table->id = table->indexed.GetInt(0, rows / 2);
    table->name = table->indexed.GetString(1, rows / 2);
    // Only this table gets indexes; the plain one must stay without them to serve as the scan
    // side.
    table->indexed.AddIndex(0);
    table->indexed.AddIndex(1);
  }
  return *table;
}

// Turns a miss into a benchmark error, so a search that finds nothing cannot pass as a fast one.
void Found(benchmark::State& state, bool found) {
  if (!found) state.SkipWithError("not found");
}

void FindValueIndexed(benchmark::State& state, int rows) {
  SearchTable& t = Searches(rows);
  for (auto _ : state) Found(state, t.indexed.FindValue(0, Variant(t.id)));
}

void FindValueScan(benchmark::State& state, int rows) {
  SearchTable& t = Searches(rows);
  for (auto _ : state) Found(state, t.plain.FindValue(0, Variant(t.id)));
}

void SeekIndexed(benchmark::State& state, int rows) {
  SearchTable& t = Searches(rows);
  for (auto _ : state) Found(state, t.indexed.Seek(1, t.name));
}

void SeekScan(benchmark::State& state, int rows) {
  SearchTable& t = Searches(rows);
  for (auto _ : state) Found(state, t.plain.Seek(1, t.name));
}

void IndexRows(benchmark::State& state, int rows) {
  SearchTable& t = Searches(rows);
  const Variant key(t.name);
  for (auto _ : state) Found(state, !t.indexed.GetIndexRows(1, key).empty());
}

// Names are distinct, so finding one row by value gives as much as the row list of the indexed
// side.
void IndexRowsScan(benchmark::State& state, int rows) {
  SearchTable& t = Searches(rows);
  const Variant key(t.name);
  for (auto _ : state) Found(state, t.plain.FindValue(1, key));
}

struct Size {
  int rows;
  const char* label;
};
// main finds names by position in this list, three sizes per search; a change in the order or
// number of sizes has to be carried over there.
const Size kSizes[] = {{10000, "10k"}, {100000, "100k"}, {kMillion, "1M"}};

struct Search {
  const char* name;
  void (*fn)(benchmark::State&, int);
};
// Each indexed search must be followed directly by its scan, since main walks the list in steps of
// two.
const Search kSearches[] = {{"FindValueIndexed", FindValueIndexed}, {"FindValueScan", FindValueScan},
                            {"SeekIndexed", SeekIndexed},           {"SeekScan", SeekScan},
                            {"GetIndexRows", IndexRows},            {"GetIndexRowsScan", IndexRowsScan}};

std::string Name(const char* search, const char* size) { return std::string(search) + "/" + size; }

BENCHMARK(SortOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SortReference)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FilterOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterFormula)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterReference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Every table is made before any timing.
  Table();
  for (const Size& size : kSizes) Searches(size.rows);

  // Names must outlive the run: the comparisons point into them.
  static std::vector<std::string> names;
  names.reserve(64);
  std::vector<bench::Comparison> comparisons = {
      {"sort 1M rows on two keys", "SortOurs", "SortReference", 1.5},
      {"filter 1M rows by a function", "FilterOurs", "FilterReference", 2},
      {"filter 1M rows by a formula", "FilterFormula", "FilterReference", 100},
  };
  for (const Search& search : kSearches)
    for (const Size& size : kSizes) {
      names.push_back(Name(search.name, size.label));
      const int rows = size.rows;
      auto fn = search.fn;
      benchmark::RegisterBenchmark(names.back().c_str(), [fn, rows](benchmark::State& state) { fn(state, rows); });
    }
  // Indexed against the scan at each size (goal: faster), and the indexed curve from 10k to 1M
  // rows (goal: logarithmic growth, far below the hundredfold of a scan).
  static std::vector<std::string> labels;
  // Comparisons keep pointers into these strings while the vector grows, and a reallocation could
  // leave them dangling. The loop adds 15 labels, five for each of three searches, well within the
  // reserve.
  labels.reserve(64);
  for (size_t s = 0; s < 6; s += 2) {
    for (const Size& size : kSizes) {
      labels.push_back(std::string(kSearches[s].name) + " vs scan, " + size.label + " rows");
      // A name's position is search * 3 + size. For s = 2 and 100k rows this pairs names[7],
      // SeekIndexed/100k, with names[10], SeekScan/100k. The goal of 1 means the index may not be
      // slower than the scan.
      comparisons.push_back({labels.back().c_str(), names[s * 3 + (&size - kSizes)].c_str(),
                             names[(s + 1) * 3 + (&size - kSizes)].c_str(), 1});
    }
    labels.push_back(std::string(kSearches[s].name) + " 100k vs 10k rows");
    comparisons.push_back({labels.back().c_str(), names[s * 3 + 1].c_str(), names[s * 3].c_str(), 2});
    labels.push_back(std::string(kSearches[s].name) + " 1M vs 10k rows");
    // Logarithmic cost from 10k to 1M rows grows from about 13 to 20 halving steps, a ratio near
    // 1.5; the goal of 3 leaves room for slower memory access in the larger table.
    comparisons.push_back({labels.back().c_str(), names[s * 3 + 2].c_str(), names[s * 3].c_str(), 3});
  }
  return bench::Main(argc, argv, comparisons);
}
