#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "comp/data_source_ascii.h"
#include "platform/platform.h"
#include "test_support.h"
#include "util/decimal.h"
#include "util/variant.h"

namespace {

using util::DataSourceField;

std::string U(const std::wstring& text) { return platform::ToUtf8(text); }

const std::string kBom = "\xEF\xBB\xBF";

// Columns: name (text), n (int), price (decimal), note (text).
class CsvExport : public ::testing::Test {
 protected:
  CsvExport()
      : source_({DataSourceField(L"Name", util::VariantString), DataSourceField(L"n", util::VariantInt),
                 DataSourceField(L"price", util::VariantDecimal), DataSourceField(L"note", util::VariantString)}) {}

  void Add(const std::wstring& name, int n, const wchar_t* price, const std::wstring& note) {
    source_.AddRow({util::Variant(name), util::Variant(n), util::Variant(util::Decimal(std::wstring(price))),
                    util::Variant(note)});
  }

  // Exports into a fresh file and returns its bytes; "<failed>" when the export says so.
  std::string Export(const std::vector<std::wstring>& columns, bool utf8, const std::wstring& separator = L",") {
    const std::filesystem::path path = dir_.path() / "out.csv";
    if (!source_.ExportCsv(path.wstring(), columns, utf8, separator)) return "<failed>";
    return testsupport::ReadFile(path);
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) names.push_back(entry.path().filename());
    return names;
  }

  testsupport::TempDir dir_;
  util::DataSourceManual source_;
};

TEST_F(CsvExport, QuotesEveryFieldAndEndsLinesWithCrLf) {
  Add(L"a\"b", 1, L"1.5", L"x\ny");
  Add(L"", -20, L"0", L"\"\"");
  EXPECT_EQ(Export({}, true),
            kBom +
                "\"Name\",\"n\",\"price\",\"note\"\r\n"
                "\"a\"\"b\",\"1\",\"1.50\",\"x\r\ny\"\r\n"
                "\"\",\"-20\",\"0.00\",\"\"\"\"\"\"\r\n");
  EXPECT_EQ(Files(), std::vector<std::string>{"out.csv"});  // nothing left beside it
}

TEST_F(CsvExport, ChosenColumnsAndLongSeparators) {
  Add(L"Ann", 1, L"2", L"n1");
  struct Case {
    std::vector<std::wstring> columns;
    std::wstring separator;
    std::string expected;
  };
  const Case cases[] = {
      {{L"NOTE", L"name", L"missing", L"note"}, L" ;; ", "\"note\" ;; \"Name\" ;; \"note\"\r\n\"n1\" ;; \"Ann\" ;; \"n1\"\r\n"},
      {{L"n"}, L"\u00a7", "\"n\"\r\n\"1\"\r\n"},
      {{L"price", L"n"}, L"\u00a7", "\"price\"\xC2\xA7\"n\"\r\n\"2.00\"\xC2\xA7\"1\"\r\n"},  // the separator in UTF-8
      {{L"missing", L""}, L",", "\r\n\r\n"},  // no column: an empty line per row and the header
      {{L"n"}, L"\n", "\"n\"\r\n\"1\"\r\n"},
      {{L"n", L"n"}, L"\n", "\"n\"\r\n\"n\"\r\n\"1\"\r\n\"1\"\r\n"},  // a line feed separator is CR LF too
  };
  for (const Case& c : cases) EXPECT_EQ(Export(c.columns, false, c.separator), c.expected) << U(c.separator);
}

TEST_F(CsvExport, PlainModeIsAscii) {
  source_.SetFields({DataSourceField(L"Caf\u00e9", util::VariantString)});
  source_.AddRow({util::Variant(L"\u00dcber na\u00efve \u65e5\u672c \u00bd")});
  // Accents go, "½" keeps its digits, letters with no ASCII form vanish; no byte-order mark.
  EXPECT_EQ(Export({}, false), "\"Cafe\"\r\n\"Uber naive  12\"\r\n");
  EXPECT_EQ(Export({}, true), kBom + "\"Caf\xC3\xA9\"\r\n\"\xC3\x9C" "ber na\xC3\xAFve \xE6\x97\xA5\xE6\x9C\xAC \xC2\xBD\"\r\n");
}

TEST_F(CsvExport, TextIsCutAtNul) {
  Add(std::wstring(L"ab\0cd", 5), 1, L"0", L"");
  EXPECT_EQ(Export({L"name"}, false), "\"Name\"\r\n\"ab\"\r\n");
}

TEST_F(CsvExport, VisibleRowsInPublicOrder) {
  Add(L"one", 1, L"0", L"");
  Add(L"two", 2, L"0", L"");
  Add(L"three", 3, L"0", L"");
  Add(L"four", 4, L"0", L"");
  ASSERT_TRUE(source_.AddFilter(L"[n] != 2"));
  ASSERT_TRUE(source_.SortByColumn(L"n", 1));
  EXPECT_EQ(Export({L"name"}, false), "\"Name\"\r\n\"four\"\r\n\"three\"\r\n\"one\"\r\n");
}

TEST_F(CsvExport, AnUnopenablePathGivesFalse) {
  Add(L"a", 1, L"0", L"");
  const std::filesystem::path missing = dir_.path() / "no" / "such" / "out.csv";
  EXPECT_FALSE(source_.ExportCsv(missing.wstring(), {}, true, L","));
  EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
  EXPECT_FALSE(source_.ExportCsv(dir_.wpath(), {}, true, L","));  // a folder in the way
  EXPECT_TRUE(Files().empty());
}

TEST_F(CsvExport, ASuccessfulExportReplacesTheOldFileWhole) {
  dir_.Write("out.csv", std::string(5000, 'x'));
  Add(L"a", 1, L"0", L"");
  EXPECT_EQ(Export({L"n"}, false), "\"n\"\r\n\"1\"\r\n");
}

// The file-size limit makes a write fail after some bytes; the export must say so and leave the
// old file as it was. Run in a child so the limit stays there.
TEST_F(CsvExport, AWriteFailingMidwayKeepsTheOldFile) {
  const std::filesystem::path path = dir_.Write("out.csv", "OLD CONTENT");
  for (int i = 0; i < 20000; ++i) Add(L"row text that takes some room", i, L"1.25", L"note");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100000, 100000};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool ok = source_.ExportCsv(path.wstring(), {}, true, L",");
    _exit(ok ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the export reported success";
  EXPECT_EQ(testsupport::ReadFile(path), "OLD CONTENT");
  EXPECT_EQ(Files(), std::vector<std::string>{"out.csv"});
  // Without the limit the same export goes through.
  EXPECT_TRUE(source_.ExportCsv(path.wstring(), {}, true, L","));
  EXPECT_GT(std::filesystem::file_size(path), 100000u);
}

// Every entry below the folder, sorted, as "name" for a file and "name -> text" for a symlink.
std::vector<std::string> Tree(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string name = entry.path().lexically_relative(folder).string();
    if (entry.is_symlink()) name += " -> " + fs::read_symlink(entry.path()).string();
    if (entry.is_symlink() || !entry.is_directory()) entries.push_back(name);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The export goes through the link into the file it leads to; the link stays a link and nothing
// is left beside either.
TEST_F(CsvExport, ASymlinkIsWrittenThroughAndKept) {
  Add(L"a", 1, L"0", L"");
  const std::string text = "\"n\"\r\n\"1\"\r\n";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, the text it holds ("@" = the folder)
    std::string exported;                                     // the path handed to the export
    std::string written;                                      // the file that must hold the text
  };
  const Case cases[] = {
      {"relative", {{"out.csv", "data/real.csv"}}, "out.csv", "data/real.csv"},
      {"absolute", {{"out.csv", "@/data/real.csv"}}, "out.csv", "data/real.csv"},
      {"chain", {{"out.csv", "mid.csv"}, {"mid.csv", "data/real.csv"}}, "out.csv", "data/real.csv"},
      {"from a subfolder", {{"links/out.csv", "../data/real.csv"}}, "links/out.csv", "data/real.csv"},
      {"to no file yet", {{"out.csv", "data/new.csv"}}, "out.csv", "data/new.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path folder = dir_.path() / c.name;
    const std::filesystem::path real = dir_.Write(std::string(c.name) + "/data/real.csv", "OLD");
    std::vector<std::string> expected{"data/real.csv"};
    if (c.written != "data/real.csv") expected.push_back(c.written);
    for (const auto& [link, to] : c.links) {
      const std::string target = to[0] == '@' ? folder.string() + to.substr(1) : to;
      std::filesystem::create_directories((folder / link).parent_path());
      std::filesystem::create_symlink(target, folder / link);
      expected.push_back(link + " -> " + target);
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_TRUE(source_.ExportCsv((folder / c.exported).wstring(), {L"n"}, false, L","));
    EXPECT_EQ(testsupport::ReadFile(folder / c.written), text);
    if (c.written != "data/real.csv") {
      EXPECT_EQ(testsupport::ReadFile(real), "OLD");
    }
    EXPECT_EQ(Tree(folder), expected);
  }
  // Links that lead round in a circle lead to no file.
  std::filesystem::create_symlink("loop-b.csv", dir_.path() / "loop-a.csv");
  std::filesystem::create_symlink("loop-a.csv", dir_.path() / "loop-b.csv");
  EXPECT_FALSE(source_.ExportCsv((dir_.path() / "loop-a.csv").wstring(), {L"n"}, false, L","));
}

// In a folder anyone may write to, the rename would replace any file: the target's own permissions
// must decide. Root may open every file, so when the tests run as root the exports run as the user
// "nobody" (in a child, which owns the files), otherwise as the test's own user.
TEST_F(CsvExport, ATargetThatCannotBeOpenedForWritingStaysUntouched) {
  namespace fs = std::filesystem;
  Add(L"a", 1, L"0", L"");
  struct Case {
    const char* name;
    fs::perms mode;
    bool exported;
  };
  const Case cases[] = {
      {"read-only.csv", fs::perms(0444), false},
      {"owner-read.csv", fs::perms(0400), false},
      {"private.csv", fs::perms(0600), true},  // written, and stays private
      {"shared.csv", fs::perms(0664), true},
  };
  const bool root = geteuid() == 0;
  const passwd* nobody = root ? getpwnam("nobody") : nullptr;
  ASSERT_TRUE(!root || nobody);
  fs::permissions(dir_.path(), fs::perms(0777));
  for (const Case& c : cases) {
    const fs::path path = dir_.Write(c.name, "OLD");
    if (root) {
      ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    fs::permissions(path, c.mode);
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (root && (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) _exit(100);
    // The folder takes new files from this user.
    if (!source_.ExportCsv((dir_.path() / "fresh.csv").wstring(), {L"n"}, false, L",")) _exit(101);
    int done = 0;
    for (size_t i = 0; i < std::size(cases); ++i)
      if (source_.ExportCsv((dir_.path() / cases[i].name).wstring(), {L"n"}, false, L",")) done |= 1 << i;
    _exit(done);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_LT(WEXITSTATUS(status), 100) << "the child could not set up (" << WEXITSTATUS(status) << ")";
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const fs::path path = dir_.path() / c.name;
    EXPECT_EQ((WEXITSTATUS(status) >> i & 1) != 0, c.exported);
    EXPECT_EQ(testsupport::ReadFile(path), c.exported ? "\"n\"\r\n\"1\"\r\n" : "OLD");
    EXPECT_EQ(static_cast<int>(fs::status(path).permissions()), static_cast<int>(c.mode));
  }
  EXPECT_EQ(Tree(dir_.path()), (std::vector<std::string>{"fresh.csv", "owner-read.csv", "private.csv", "read-only.csv",
                                                         "shared.csv"}));
}

// A folder the user may not write holds a file the user may: no file can be made beside it, so
// the export writes the file in place, and a write that fails midway is reported. Run as "nobody"
// when the tests run as root (root may write in any folder), otherwise as the test's own user.
TEST_F(CsvExport, AWritableFileInAFolderClosedToTheUserIsWrittenInPlace) {
  namespace fs = std::filesystem;
  for (int i = 0; i < 20000; ++i) Add(L"row text that takes some room", i, L"1.25", L"note");
  const bool root = geteuid() == 0;
  const passwd* nobody = root ? getpwnam("nobody") : nullptr;
  ASSERT_TRUE(!root || nobody);
  const fs::path folder = dir_.path() / "closed";
  struct Case {
    const char* name;
    fs::perms mode;
    rlim_t sizeLimit;  // RLIM_INFINITY: no limit
    bool exported;
  };
  const Case cases[] = {
      {"shared.csv", fs::perms(0664), RLIM_INFINITY, true},
      {"private.csv", fs::perms(0600), RLIM_INFINITY, true},
      {"read-only.csv", fs::perms(0444), RLIM_INFINITY, false},
      {"full.csv", fs::perms(0644), 100000, false},  // the disk fills midway
  };
  fs::create_directories(folder);
  fs::permissions(dir_.path(), fs::perms(0755));  // the user reaches the folder
  for (const Case& c : cases) {
    const fs::path path = dir_.Write(std::string("closed/") + c.name, "OLD");
    if (root) {
      ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    fs::permissions(path, c.mode);
  }
  fs::permissions(folder, fs::perms(0755));
  if (!root) fs::permissions(folder, fs::perms(0555));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (root && (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) _exit(100);
    signal(SIGXFSZ, SIG_IGN);
    int done = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
      const rlimit limit{cases[i].sizeLimit, cases[i].sizeLimit};
      // Last in the table, since the limit stays.
      if (cases[i].sizeLimit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(101);
      if (source_.ExportCsv((folder / cases[i].name).wstring(), {}, true, L",")) done |= 1 << i;
    }
    _exit(done);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  fs::permissions(folder, fs::perms(0755));
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_LT(WEXITSTATUS(status), 100) << "the child could not set up (" << WEXITSTATUS(status) << ")";
  ASSERT_TRUE(source_.ExportCsv((dir_.path() / "expected.csv").wstring(), {}, true, L","));
  const std::string expected = testsupport::ReadFile(dir_.path() / "expected.csv");
  ASSERT_GT(expected.size(), 100000u);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const fs::path path = folder / c.name;
    EXPECT_EQ((WEXITSTATUS(status) >> i & 1) != 0, c.exported);
    const std::string bytes = testsupport::ReadFile(path);
    if (c.exported) {
      EXPECT_TRUE(bytes == expected) << bytes.size() << " bytes of " << expected.size();
    } else if (c.sizeLimit == RLIM_INFINITY) {
      EXPECT_EQ(bytes, "OLD");
    } else {
      // Written in place, the file holds what was written before the failure: cut short, never whole.
      EXPECT_EQ(bytes.size(), c.sizeLimit);
      EXPECT_TRUE(bytes == expected.substr(0, bytes.size())) << bytes.substr(0, 40);
    }
    EXPECT_EQ(static_cast<int>(fs::status(path).permissions()), static_cast<int>(c.mode));
  }
  EXPECT_EQ(Tree(folder), (std::vector<std::string>{"full.csv", "private.csv", "read-only.csv", "shared.csv"}));
}

TEST(CsvField, QuotesDoublesAndReportsFailedWrites) {
  EXPECT_EQ(util::WriteCsvField(nullptr, "a", 1), 0);
  testsupport::TempDir dir;
  const std::filesystem::path path = dir.path() / "field";
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(util::WriteCsvField(file, nullptr, 3), 0);
  EXPECT_EQ(util::WriteCsvField(file, "a\"b\nc\"", 6), 0);
  EXPECT_EQ(util::WriteCsvField(file, "xyz", 0), 0);
  std::fclose(file);
  EXPECT_EQ(testsupport::ReadFile(path), "\"a\"\"b\r\nc\"\"\"\"\"");

  FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  setvbuf(full, nullptr, _IONBF, 0);
  EXPECT_EQ(util::WriteCsvField(full, "abc", 3), -1);
  std::fclose(full);
}

std::vector<std::wstring> Names(const util::DataSource& source) {
  std::vector<std::wstring> names;
  for (const DataSourceField& field : source.GetFields()) names.push_back(field.name);
  return names;
}

TEST(DataSourceAscii, SetFieldsPutsTheUidColumnInFront) {
  util::DataSourceAscii withUid;
  withUid.SetFields({DataSourceField(L"a", util::VariantString)});
  EXPECT_EQ(Names(withUid), (std::vector<std::wstring>{L"__csv_uid", L"a"}));
  EXPECT_EQ(withUid.GetField(0).type, util::VariantInt);
  EXPECT_EQ(withUid.GetField(0).places, 2);
  EXPECT_EQ(withUid.GetField(0).pointer, nullptr);

  util::DataSourceAscii noUid(true);
  noUid.SetFields({DataSourceField(L"a", util::VariantString)});
  EXPECT_EQ(Names(noUid), std::vector<std::wstring>{L"a"});
  EXPECT_FALSE(noUid.HasUidColumn());

  // A list that already starts with it is used as it is, and the table has a uid from then on.
  noUid.SetFields({DataSourceField(L"__csv_uid", util::VariantInt), DataSourceField(L"b", util::VariantString)});
  EXPECT_EQ(Names(noUid), (std::vector<std::wstring>{L"__csv_uid", L"b"}));
  EXPECT_TRUE(noUid.HasUidColumn());
  // Case matters for that name.
  withUid.SetFields({DataSourceField(L"__CSV_UID", util::VariantInt)});
  EXPECT_EQ(Names(withUid), (std::vector<std::wstring>{L"__csv_uid", L"__CSV_UID"}));
}

void Record(util::DataSourceAscii& source, const std::vector<std::string>& fields) {
  for (const std::string& field : fields) source.OnField(field.data(), field.size());
  source.OnRecordEnd();
}

TEST(DataSourceAscii, TheLoaderNamesColumnsAndNumbersRows) {
  util::DataSourceAscii source;
  Record(source, {"a", "a", "", "__csv_uid", "a_1", "b", "a"});
  EXPECT_EQ(Names(source), (std::vector<std::wstring>{L"__csv_uid", L"a", L"a_1", L"Col.4", L"_csv_uid", L"a_1_1",
                                                      L"b", L"a_2"}));
  for (int column = 1; column < source.GetColumnCount(); ++column)
    EXPECT_EQ(source.GetField(column).type, util::VariantString) << column;

  Record(source, {"1", "Caf\xC3\xA9", std::string("x\0y", 3)});
  Record(source, {"2", "", "", "", "", "", "", "extra", "more"});  // two fields more than columns
  EXPECT_EQ(Names(source).size(), 10u);
  EXPECT_EQ(U(source.GetColumnName(8)), "__9");
  EXPECT_EQ(U(source.GetColumnName(9)), "__10");
  ASSERT_EQ(source.GetRowCount(), 2);
  EXPECT_EQ(source.GetInt(0, 0), 1);
  EXPECT_EQ(source.GetInt(0, 1), 2);
  EXPECT_EQ(U(source.GetString(1, 0)), "1");
  EXPECT_EQ(U(source.GetString(2, 0)), "Caf\xC3\xA9");
  EXPECT_EQ(U(source.GetString(3, 0)), "x");  // cut at NUL
  EXPECT_EQ(U(source.GetString(8, 1)), "extra");
  EXPECT_EQ(U(source.GetString(9, 1)), "more");

  util::DataSourceAscii noUid(true);
  Record(noUid, {"x", "", "x"});
  EXPECT_EQ(Names(noUid), (std::vector<std::wstring>{L"x", L"Col.2", L"x_1"}));
  Record(noUid, {"1", "2", "3", "4"});
  EXPECT_EQ(Names(noUid), (std::vector<std::wstring>{L"x", L"Col.2", L"x_1", L"__4"}));
  EXPECT_EQ(U(noUid.GetString(3, 0)), "4");
  EXPECT_EQ(U(noUid.GetString(0, 0)), "1");
}

}  // namespace
