#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>

#include "file_bytes.hpp"
#include "run_cvn.hpp"
#include "run_detached.hpp"
#include "sqlite_rows.hpp"
#include "support/temp_dir.hpp"

namespace cvn::test {
namespace {

namespace fs = std::filesystem;

// One exported line: tab-separated cells and the carriage return "|||" became.
std::string line(std::initializer_list<std::string> cells) {
  std::string text;
  for (const std::string& cell : cells) text += (text.empty() ? "" : "\t") + cell;
  return text + "\r";
}

std::vector<std::string> folderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class ExportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // One file changed in one line, one deleted, three new; two names outside ASCII, one of
    // them without a Windows-1252 code.
    dir.write("old/a.c", "// add two numbers\nint add(int a, int b) {\n\n  return a + b;\n}\n");
    dir.write("new/a.c", "// add two numbers\nint add(int a, int b) {\n\n  return b + a;\n}\n");
    dir.write("old/gone.c", "int x;\n");
    dir.write("new/b.c", "/* new */\nint y;\n");
    dir.write("new/caf\xC3\xA9.c", "int z;\n");
    dir.write("new/\xCE\xA9.c", "int w;\n");
    root = fs::canonical(dir.path()).string();
  }
  CvnResult cvn(std::vector<std::string> args) { return runCvn(args, dir.path()); }

  // Stores the tree as session 7 of r.db.
  void compare(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"compare", "old", "new", "--db", "r.db", "--session", "7"};
    args.insert(args.end(), more.begin(), more.end());
    const CvnResult result = cvn(args);
    ASSERT_EQ(result.status, 0) << result.err;
  }
  std::string started() const {
    return queryRows(dir.path() / "r.db", "SELECT started FROM cvn_runs").at(0).at(0);
  }

  std::string expectedExport() const {
    return line({"CVN comparison, session 7"}) + line({"session", "7"}) +
           line({"old root", root + "/old"}) + line({"new root", root + "/new"}) +
           line({"language", "c"}) + line({"comment marker", "//"}) +
           line({"comment begin", "/*"}) + line({"comment end", "*/"}) + line({"threshold", "10"}) +
           line({"compare type", "2"}) + line({"class", "Corvane"}) + line({"started", started()}) +
           line({"samefiles", "deletedfiles", "newfiles", "oldpath", "newpath"}) +
           line({"1", "1", "3", root + "/old/", root + "/new/"}) +
           // The two carriage returns the export puts between the top and the file part.
           "\r\r" +
           line({"filename", "newlines", "deletedlines", "samelines", "commentlinesinold",
                 "changedlines", "totallinesinold", "totallinesinnew", "commentlinesinnew",
                 "blanklinesinold", "blanklinesinnew", "samelines_comments", "samelines_code",
                 "changedlines_comments", "changedlines_code", "deletedlines_comments",
                 "deletedlines_code", "newlines_comments", "newlines_code"}) +
           line({"a.c", "0", "0", "3", "1", "1", "4", "4", "1", "1", "1", "1", "2", "0", "1", "0",
                 "0", "0", "0"}) +
           line({"gone.c", "0", "1", "0", "0", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0",
                 "0", "1", "0", "0"}) +
           line({"b.c", "2", "0", "0", "0", "0", "0", "2", "1", "0", "0", "0", "0", "0", "0", "0",
                 "0", "1", "1"}) +
           // Windows-1252: "é" is one byte, and "Ω" has no code.
           line({"caf\xE9.c", "1", "0", "0", "0", "0", "0", "1", "0", "0", "0", "0", "0", "0", "0",
                 "0", "0", "0", "1"}) +
           line({"?.c", "1", "0", "0", "0", "0", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0",
                 "0", "0", "1"});
  }

  TempDir dir;
  std::string root;
};

TEST_F(ExportCommand, OutWritesTheExactBytes) {
  compare();
  const CvnResult result = cvn({"export", "--session", "7", "--db", "r.db", "--out", "out.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(readBytes(dir.path() / "out.txt"), expectedExport());
}

TEST_F(ExportCommand, OutReplacesAnExistingFile) {
  compare();
  dir.write("out.txt", "an older export that is longer than nothing\n");
  const CvnResult result =
      cvn({"export", "--session", "7", "--db", "r.db", "--out", root + "/out.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readBytes(dir.path() / "out.txt"), expectedExport());
}

TEST_F(ExportCommand, DefaultDatabaseAndLeadingSpaces) {
  const CvnResult stored = cvn({"compare", "old", "new", "--session", "7"});
  ASSERT_EQ(stored.status, 0) << stored.err;
  const CvnResult result = cvn({"export", "--session", "7", "--out", "  spaced.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::exists(dir.path() / "  spaced.txt"));
}

TEST_F(ExportCommand, LegacyRunHasNoSplitColumns) {
  compare({"--legacy"});
  const CvnResult result = cvn({"export", "--session", "7", "--db", "r.db", "--out", "out.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string bytes = readBytes(dir.path() / "out.txt");
  EXPECT_NE(bytes.find(line({"class", "Corvane_old"})), std::string::npos);
  const size_t files = bytes.find("\r\r\r") + 3;
  size_t rows = 0;
  for (size_t at = bytes.find('\r', files) + 1; at < bytes.size(); at = bytes.find('\r', at) + 1) {
    const std::string row = bytes.substr(at, bytes.find('\r', at) - at);
    EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 18) << row;
    EXPECT_TRUE(row.ends_with("\t\t\t\t\t\t\t\t")) << row;
    ++rows;
  }
  // The legacy class stores rows of matched files only.
  EXPECT_EQ(
      std::to_string(rows),
      queryRows(dir.path() / "r.db", "SELECT COUNT(*) FROM file_compare_results").at(0).at(0));
  EXPECT_GT(rows, 0u);
}

TEST_F(ExportCommand, CancelledDialogWritesNothing) {
  compare();
  const std::vector<std::string> before = folderEntries(dir.path());
  const CvnResult result = runCvnDetached({"export", "--session", "7", "--db", "r.db"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "cvn: export cancelled, nothing written\n");
  EXPECT_EQ(folderEntries(dir.path()), before);
}

TEST_F(ExportCommand, MissingSessionIsNamed) {
  compare();
  const CvnResult result = cvn({"export", "--session", "8", "--db", "r.db", "--out", "out.txt"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "cvn: session 8 not found in r.db\n");
  EXPECT_FALSE(fs::exists(dir.path() / "out.txt"));
}

TEST_F(ExportCommand, DatabaseWithoutRunsHasNoSession) {
  executeOn(dir.path() / "empty.db", "CREATE TABLE other (x INTEGER)");
  const CvnResult result = cvn({"export", "--session", "1", "--db", "empty.db", "--out", "o.txt"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "cvn: session 1 not found in empty.db\n");
}

TEST_F(ExportCommand, MissingDatabaseIsNotCreated) {
  const CvnResult result = cvn({"export", "--session", "1", "--out", "out.txt"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "cvn: cannot open database cvn.db: no such file\n");
  EXPECT_FALSE(fs::exists(dir.path() / "cvn.db"));
}

TEST_F(ExportCommand, PostgresLocationIsRefusedWithoutShowingIt) {
  const CvnResult result =
      cvn({"export", "--session", "1", "--db", "postgresql://me:secret@nowhere/db"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "cvn: --db: export reads SQLite files only, not PostgreSQL\n");
}

TEST_F(ExportCommand, ComponentErrorsKeepTheirNumber) {
  compare();
  CvnResult result = cvn({"export", "--session", "7", "--db", "r.db", "--out", "missing/out.txt"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err.rfind("cvn: error 76: ", 0), 0u) << result.err;
  EXPECT_NE(result.err.find("missing/out.txt"), std::string::npos) << result.err;

  dir.mkdir("folder");
  result = cvn({"export", "--session", "7", "--db", "r.db", "--out", "folder"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "cvn: error 75: Path/File access error: folder\n");

  // A file without write permission is read-only, also to root, and stays as it was.
  dir.write("kept.txt", "kept");
  setMode(dir.path() / "kept.txt", fs::perms::owner_read);
  result = cvn({"export", "--session", "7", "--db", "r.db", "--out", "kept.txt"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err.rfind("cvn: error 70: ", 0), 0u) << result.err;
  EXPECT_EQ(readBytes(dir.path() / "kept.txt"), "kept");
}

TEST_F(ExportCommand, OptionErrors) {
  compare();
  CvnResult result = cvn({"export", "--session", "seven", "--db", "r.db", "--out", "o.txt"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "cvn: error 13: Type mismatch: --session seven\n");

  result = cvn({"export", "--db", "r.db", "--out", "o.txt"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("--session"), std::string::npos) << result.err;

  result = cvn({"export", "--session", "7", "--db", "r.db", "--out", ""});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "cvn: --out: the path is empty\n");

  result = cvn({"export", "--session", "7", "--db", "r.db", "--out", std::string(300, 'x')});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "cvn: --out: the path has 300 bytes; the Save dialog takes at most 254\n");
  EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"new", "old", "r.db"}));
}

TEST_F(ExportCommand, ValueThatWouldBreakALineIsRefused) {
  compare();
  executeOn(dir.path() / "r.db", "UPDATE cvn_runs SET commentchar = '#|'");
  const CvnResult result = cvn({"export", "--session", "7", "--db", "r.db", "--out", "out.txt"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "cvn: session 7: cannot export \"#|\": it ends a line with \"|\"\n");
  EXPECT_FALSE(fs::exists(dir.path() / "out.txt"));
}

TEST_F(ExportCommand, SessionGivenTwiceShowsEveryRun) {
  compare();
  executeOn(dir.path() / "r.db", "INSERT INTO cvn_runs SELECT * FROM cvn_runs");
  const CvnResult result = cvn({"export", "--session", "7", "--db", "r.db", "--out", "out.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string bytes = readBytes(dir.path() / "out.txt");
  const std::string settings = line({"session", "7"});
  size_t blocks = 0;
  for (size_t at = bytes.find(settings); at != std::string::npos;
       at = bytes.find(settings, at + 1)) {
    ++blocks;
  }
  EXPECT_EQ(blocks, 2u);
}

}  // namespace
}  // namespace cvn::test
