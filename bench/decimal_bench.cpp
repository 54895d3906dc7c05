// util::Decimal against the same steps written directly on GMP's mpz_t (the floor) and on
// Python's decimal module: 1M money-like values of mixed scales read from text, added,
// multiplied, divided and printed with ToString(2, 0). Goal: at most 2x the mpz_t time.
#include <gmp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_main.h"
#include "util/debug_output.h"
#include "util/decimal.h"

namespace {

// Builds one fixed list of number texts and sends it through five steps, each timed for
// util::Decimal, for hand-written mpz_t code and, in a child process, for Python. The steps feed
// one another: the parsed values serve the three arithmetic steps, and the printing step formats
// what the division left behind, so their order matters. Times are filed under the step's name,
// which main uses to join the three sides. The summed text lengths of the first two give a coarse
// check that both computed alike.
constexpr size_t kCount = 1000000;
constexpr int kRuns = 5;
constexpr double kGoal = 2.0;
// These strings are also map keys: the Python script prints the same names, and a name that
// differs there would drop out of the comparison without an error.
const char* const kPhases[] = {"FromString", "add", "multiply", "divide", "ToString(2, 0)"};

// Amounts such as 1234.5, -0.07, 88 or 12.3456: 0 to 4 decimals (a few at 6), one in ten negative.
std::vector<std::wstring> MakeTexts() {
  std::mt19937 random(11);
  const int scales[] = {0, 1, 2, 2, 2, 3, 4, 6};
  std::vector<std::wstring> texts;
  texts.reserve(kCount);
  for (size_t i = 0; i < kCount; ++i) {
    const int scale = scales[random() % 8];
    // Starting at 1 keeps zero out of the list, since every value also serves as a divisor.
    std::wstring digits = std::to_wstring(1 + random() % 9999999);
    // Pads so that a digit stands before the point: 7 at scale 4 becomes 00007, then 0.0007.
    if (digits.size() <= static_cast<size_t>(scale)) digits.insert(0, scale + 1 - digits.size(), L'0');
    if (scale > 0) digits.insert(digits.size() - scale, 1, L'.');
    if (random() % 10 == 0) digits.insert(0, 1, L'-');
    texts.push_back(digits);
  }
  return texts;
}

using Times = std::map<std::string, double>;
// Each run's time of a step, in ms.
using RoundTimes = std::map<std::string, std::vector<double>>;

// ---- mpz_t, the same steps by hand --------------------------------------------------------

struct Raw {
  mpz_t value;
  int scale = 0;
  Raw() { mpz_init(value); }
  ~Raw() { mpz_clear(value); }
  // A copy would share the limbs, and both destructors would clear them.
  Raw(const Raw&) = delete;
  Raw& operator=(const Raw&) = delete;
};

// Holds 10^0 to 10^16, built on the first call and kept until the process ends. Callers index it
// with a scale difference, which must stay within 0 to 16.
mpz_t* Powers() {
  static mpz_t* powers = [] {
    auto* p = new mpz_t[17];
    for (int i = 0; i <= 16; ++i) {
      mpz_init(p[i]);
      mpz_ui_pow_ui(p[i], 10, static_cast<unsigned long>(i));
    }
    return p;
  }();
  return powers;
}

// Drops the point and counts the digits after it, so 12.34 becomes 1234 at scale 2. The buffer
// holds 63 characters and a terminator; the longest text from MakeTexts has nine.
void RawRead(Raw& out, const std::wstring& text) {
  char buffer[64];
  size_t n = 0;
  int scale = -1;
  for (wchar_t c : text) {
    if (c == L'.') {
      scale = 0;
      continue;
    }
    if (scale >= 0) ++scale;
    buffer[n++] = static_cast<char>(c);
  }
  buffer[n] = '\0';
  mpz_set_str(out.value, buffer, 10);
  out.scale = scale < 0 ? 0 : scale;
}

// Brings the operand with fewer decimals to the other's scale first: 1.5 + 0.07 is 15 * 10 + 7 =
// 157 at scale 2. out must not be the operand added last, because it is overwritten before that
// one is read.
void RawAdd(Raw& out, const Raw& a, const Raw& b) {
  if (a.scale == b.scale) {
    mpz_add(out.value, a.value, b.value);
  } else if (a.scale < b.scale) {
    mpz_mul(out.value, a.value, Powers()[b.scale - a.scale]);
    mpz_add(out.value, out.value, b.value);
  } else {
    mpz_mul(out.value, b.value, Powers()[a.scale - b.scale]);
    mpz_add(out.value, out.value, a.value);
  }
  out.scale = std::max(a.scale, b.scale);
}

// Scales add up, and beyond 16 decimals the excess is cut toward zero. The texts have at most 6
// decimals, so products here stop at 12.
void RawMultiply(Raw& out, const Raw& a, const Raw& b) {
  mpz_mul(out.value, a.value, b.value);
  out.scale = a.scale + b.scale;
  if (out.scale > 16) {
    mpz_tdiv_q(out.value, out.value, Powers()[out.scale - 16]);
    out.scale = 16;
  }
}

void RawToNine(mpz_t out, const Raw& a) {
  if (a.scale <= 9) mpz_mul(out, a.value, Powers()[9 - a.scale]);
  else mpz_tdiv_q(out, a.value, Powers()[a.scale - 9]);
}

// With both operands at nine decimals their scales cancel, so the extra factor 10^9 gives the
// quotient its nine decimals, cut toward zero: 1 / 3 is 10^18 / (3 * 10^9) = 333333333. b must not
// be zero, also after its cut to nine decimals. divisor is the caller's scratch number,
// initialised once for all calls.
void RawDivide(Raw& out, const Raw& a, const Raw& b, mpz_t divisor) {
  RawToNine(divisor, b);
  RawToNine(out.value, a);
  mpz_mul(out.value, out.value, Powers()[9]);
  mpz_tdiv_q(out.value, out.value, divisor);
  out.scale = 9;
}

// Rounds half away from zero on the decimal digits themselves. 9.995 at two places: 09995 loses
// its last 5, the carry turns 0999 into 1000, and the point makes it 10.00.
std::wstring RawText(const Raw& a, int places) {
  char digits[128];
  mpz_get_str(digits + 1, 10, a.value);
  char* p = digits + 1;
  const bool negative = *p == '-';
  if (negative) ++p;
  size_t n = std::char_traits<char>::length(p);
  // The spare leading zero takes a carry out of the top digit; it is erased below if still zero.
  std::wstring text(1, L'0');
  if (n <= static_cast<size_t>(a.scale)) text.append(a.scale + 1 - n, L'0');
  text.append(p, p + n);
  if (places < a.scale) {
    const size_t keep = text.size() - (a.scale - places);
    bool up = text[keep] >= L'5';
    text.resize(keep);
    for (size_t i = keep; up && i-- > 0;) {
      if (text[i] == L'9') text[i] = L'0';
      else up = (++text[i], false);
    }
  } else {
    text.append(places - a.scale, L'0');
  }
  if (text[0] == L'0') text.erase(0, 1);
  text.insert(text.size() - places, 1, L'.');
  // A value rounded to nothing loses its sign: -0.004 prints as 0.00.
  if (negative && text.find_first_not_of(L"0.") != std::wstring::npos) text.insert(0, 1, L'-');
  return text;
}

// Each step runs ours and the floor in turn, kRuns times (the side that goes first changes every
// run), so that other work on the machine weighs on both alike; each run is a round of its own.
void RunSide(const std::vector<std::wstring>& texts, RoundTimes& ours, RoundTimes& mpz, size_t& ourCheck,
             size_t& mpzCheck) {
  std::vector<util::Decimal> v(kCount), r(kCount);
  std::vector<Raw> rv(kCount), rr(kCount);
  std::vector<std::wstring> out(kCount), rawOut(kCount);
  mpz_t divisor;
  mpz_init(divisor);
  struct Step {
    const char* name;
    std::function<void()> ours, floor;
  };
  const Step steps[] = {
      {kPhases[0], [&] { for (size_t i = 0; i < kCount; ++i) v[i].FromString(texts[i]); },
       [&] { for (size_t i = 0; i < kCount; ++i) RawRead(rv[i], texts[i]); }},
      {kPhases[1], [&] { for (size_t i = 0; i < kCount; ++i) r[i] = v[i] + v[(i + 1) % kCount]; },
       [&] { for (size_t i = 0; i < kCount; ++i) RawAdd(rr[i], rv[i], rv[(i + 1) % kCount]); }},
      {kPhases[2], [&] { for (size_t i = 0; i < kCount; ++i) r[i] = v[i] * v[(i + 7) % kCount]; },
       [&] { for (size_t i = 0; i < kCount; ++i) RawMultiply(rr[i], rv[i], rv[(i + 7) % kCount]); }},
      {kPhases[3], [&] { for (size_t i = 0; i < kCount; ++i) r[i] = v[i] / v[(i + 3) % kCount]; },
       [&] { for (size_t i = 0; i < kCount; ++i) RawDivide(rr[i], rv[i], rv[(i + 3) % kCount], divisor); }},
      {kPhases[4], [&] { for (size_t i = 0; i < kCount; ++i) out[i] = r[i].ToString(2, 0); },
       [&] { for (size_t i = 0; i < kCount; ++i) rawOut[i] = RawText(rr[i], 2); }},
  };
  for (const Step& step : steps) {
    for (int run = 0; run < kRuns; ++run) {
      for (int turn = 0; turn < 2; ++turn) {
        // True on turn 0 of even runs and on turn 1 of odd ones.
        const bool oursNow = (turn == 0) == (run % 2 == 0);
        const auto start = std::chrono::steady_clock::now();
        (oursNow ? step.ours : step.floor)();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        (oursNow ? ours : mpz)[step.name].push_back(took.count());
      }
    }
  }
  mpz_clear(divisor);
  for (size_t i = 0; i < kCount; ++i) {
    ourCheck += out[i].size();
    mpzCheck += rawOut[i].size();
  }
}

// ---- Python's decimal -------------------------------------------------------------------

const char kPython[] = R"(
import sys, time
from decimal import Decimal, getcontext, ROUND_DOWN, ROUND_HALF_UP
getcontext().prec = 60
texts = open(sys.argv[1]).read().split()
n = len(texts)
def best(f):
    b = 1e300
    for _ in range(5):
        s = time.perf_counter(); f(); b = min(b, time.perf_counter() - s)
    return b * 1000
v = []
def read():
    global v
    v = [Decimal(t) for t in texts]
nine, cent = Decimal('1e-9'), Decimal('0.01')
r = []
def add():
    global r
    r = [v[i] + v[(i + 1) % n] for i in range(n)]
def mul():
    global r
    r = [v[i] * v[(i + 7) % n] for i in range(n)]
def div():
    global r
    r = [(v[i] / v[(i + 3) % n]).quantize(nine, ROUND_DOWN) for i in range(n)]
def text():
    [str(x.quantize(cent, ROUND_HALF_UP)) for x in r]
for name, f in (('FromString', read), ('add', add), ('multiply', mul), ('divide', div), ('ToString(2, 0)', text)):
    print(name + '\t' + repr(best(f)))
)";

// Passes the texts by file and reads back one line per step: name, tab, milliseconds. The process
// id in the file names keeps simultaneous runs apart. When Python fails, the map comes back empty
// or partial, and main compares only the steps it holds.
Times RunPython(const std::vector<std::wstring>& texts) {
  Times t;
  const auto dir = std::filesystem::temp_directory_path();
  const auto data = dir / ("decimal_bench_" + std::to_string(::getpid()) + ".txt");
  const auto script = dir / ("decimal_bench_" + std::to_string(::getpid()) + ".py");
  {
    // This stream closes at the end of the block, so the data is written out before Python opens
    // it.
    std::ofstream out(data);
    for (const auto& s : texts) out << std::string(s.begin(), s.end()) << '\n';
    std::ofstream(script) << kPython;
  }
  const std::string command = "python3 '" + script.string() + "' '" + data.string() + "' 2>/dev/null";
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
      std::string s(line);
      const size_t tab = s.find('\t');
      if (tab != std::string::npos) t[s.substr(0, tab)] = std::strtod(s.c_str() + tab + 1, nullptr);
    }
    ::pclose(pipe);
  }
  std::filesystem::remove(data);
  std::filesystem::remove(script);
  return t;
}

std::vector<double> Seconds(std::vector<double> ms) {
  for (double& t : ms) t /= 1000;
  return ms;
}

}  // namespace

int main() {
  util::SetDebugOutput(new NullOutput);
  const std::vector<std::wstring> texts = MakeTexts();
  size_t ourCheck = 0, mpzCheck = 0;
  RoundTimes ours, mpz;
  RunSide(texts, ours, mpz, ourCheck, mpzCheck);
  const Times python = RunPython(texts);
  if (ourCheck != mpzCheck) std::printf("warning: the two printings differ in length (%zu, %zu)\n", ourCheck, mpzCheck);

  std::printf("decimal: %zu values, %d rounds; Python's times are its best of 5, ours against it is our median\n",
              kCount, kRuns);
  double pyTotal = 0;
  // Index k sums run k over all steps, so the totals are rounds too and can be compared the same
  // way.
  std::vector<double> ourTotals(kRuns, 0.0), mpzTotals(kRuns, 0.0);
  for (const char* phase : kPhases) {
    const std::string what = std::string("decimal ") + phase;
    bench::PrintRounds(what.c_str(), Seconds(ours.at(phase)), Seconds(mpz.at(phase)), kGoal);
    for (int run = 0; run < kRuns; ++run) {
      ourTotals[run] += ours.at(phase)[run];
      mpzTotals[run] += mpz.at(phase)[run];
    }
    if (python.count(phase)) {
      pyTotal += python.at(phase);
      std::printf("  against Python's decimal: %.1f ms, ratio %.2f\n", python.at(phase),
                  bench::detail::Median(ours.at(phase)) / python.at(phase));
    }
  }
  bench::PrintRounds("decimal steps against mpz_t, 1M", Seconds(ourTotals), Seconds(mpzTotals), kGoal);
  if (pyTotal <= 0) std::printf("python3 with its decimal module did not run: no Python figures\n");
  return 0;
}
