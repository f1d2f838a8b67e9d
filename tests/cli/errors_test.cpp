// How the command fails: status 2 and one line on stderr naming the path or the argument at
// fault, nothing written anywhere. Also the successes that look like failures to CLI11.
#include "cli_test.hpp"

namespace cvn::test {
namespace {

struct Case {
  std::vector<std::string> args;
  std::string start;
  std::string names;
  bool asNobody = false;  // so that permissions count even for root
};

TEST(Errors, OneLineNamingWhatIsAtFaultAndNothingWritten) {
  TempDir dir;
  for (const char* file : {"old/a.c", "new/a.c", "cr/x\ry.c", "bars/a||b.c", "end/a|", "start/|a.c",
                           "unreadable/a.c", "locked/sub/a.c", "odd/one\ntwo.c", "huge/a.c"}) {
    dir.write(file, "int a;\n");
  }
  fs::resize_file(dir.path() / "huge/a.c", uintmax_t{2} << 40);  // sparse, more than any memory
  dir.write("notes.txt", "not a database\n");
  fs::permissions(dir.path() / "unreadable/a.c", fs::perms::none);
  fs::permissions(dir.path() / "locked/sub", fs::perms::none);
  runCvn({"compare", "old", "new", "--db", "r.db", "--session", "7"}, {.cwd = dir.path()});
  const std::string r = fs::canonical(dir.path()).string();
  const std::string db = readBytes(dir.path() / "r.db");
  const auto entries = [&] { return std::distance(fs::directory_iterator(dir.path()), {}); };
  const auto before = entries();
  const std::vector<Case> cases = {
      {{"compare", "w\xFE", "new"}, "cvn: error 76: ", r + "/w\xFE"},
      {{"compare", "old/a.c", "new/"}, "cvn: error 76: not a folder: ", r + "/old/a.c"},
      {{"compare", "/", "nothing"}, "cvn: error 76: ", r + "/nothing"},
      {{"compare", "", "new"}, "cvn: error 76: ", "\"\""},
      {{"compare", "old", "new", "--threshold", "32768"},
       "cvn: error 6: --threshold must be from -32768 to 32767: 32768",
       ""},
      {{"compare", "old", "new", "--threshold", "-32769"}, "cvn: error 6: ", "-32769"},
      {{"compare", "old", "new", "--session", "2147483648"}, "cvn: error 6: ", "--session"},
      {{"compare", "old", "new", "--threshold", "1.5"},
       "cvn: error 13: --threshold must be a whole number: 1.5",
       ""},
      {{"compare", "old", "new", "--session", "+"},
       "cvn: error 13: --session must be a whole number: +",
       ""},
      {{"compare", "old", "new", "--session", "0", "--sql"}, "cvn: --session 0: ", "1 or more"},
      {{"compare", "old", "new", "--db", "r.db", "--session", "7"},
       "cvn: --session 7: ",
       "r.db holds session 7 already"},
      {{"compare", "old", "new", "--no-db", "--db", "x.db"}, "cvn: ", "--db"},
      {{"compare", "old", "new", "--format", "sql", "--db", "x.db"}, "cvn: --format sql ", "--db"},
      {{"compare", "old", "new", "--type", "3"}, "cvn: --type", "3"},
      {{"compare", "old", "cr"}, "cvn: error 5: ", r + "/cr/x\\ry.c"},
      {{"compare", "old", "bars"}, "cvn: error 5: ", r + "/bars/a||b.c"},
      {{"compare", "old", "end"}, "cvn: error 5: ", r + "/end/a|"},
      {{"compare", "old", "start"}, "cvn: error 5: ", r + "/start/|a.c"},
      {{"compare", "old", "huge", "--sql"}, "cvn: error ", r + "/huge/a.c"},
      {{"compare", "old", "unreadable", "--sql"}, "cvn: error 70: ", r + "/unreadable/a.c", true},
      {{"compare", "old", "locked", "--sql"}, "cvn: error 70: ", r + "/locked/sub", true},
      {{"compare", "old", "new", "--db", "n.db"},
       "cvn: cannot open database n.db: ",
       "cannot create a file in .: permission denied",
       true},
      {{"compare", "old", "new", "--db", "r.db"}, "cvn: cannot write database r.db", "only", true},
      {{"compare", "old", "new", "--db", "notes.txt"}, "cvn: ", "notes.txt"},
      {{"compare", "old", "new", "--db", "old"}, "cvn: cannot open database old: ", "a folder"},
      {{"compare", "old", "new", "--db", "no/r.db"}, "cvn: cannot open database ", "no folder no"},
      {{"compare", "old", "new", "--db", "host=127.0.0.1 port=1 password=s3cret"},
       "cvn: cannot open database host='127.0.0.1' port='1': ",
       "Connection refused"},
      {{"compare", "old", "new", "--db", "postgres://127.0.0.1:1/x"},
       "cvn: cannot open database ",
       "postgres://127.0.0.1:1/x"},
      {{"compare", "old"}, "cvn: ", "new"},
      {{"compare", "--match", "*.c", "*.h", "old", "new"}, "cvn: ", "join its values with commas"},
      {{"compare", "old", "new", "--lang", "klingon"}, "cvn: --lang", "klingon"},
      {{"compare", "old", "new", "--lang-for", "c=klingon"},
       "cvn: --lang-for c=klingon",
       "\"klingon\""},
      {{"compare", "old", "new", "--format", "xml"}, "cvn: ", "--format"},
      {{"frobnicate"}, "cvn: no command \"frobnicate\"", "cvn --help"},
      {{"list", "nothing/*.c"}, "cvn: error 76: no such folder: ", r + "/nothing/*.c"},
      {{"list", "odd"}, "cvn: error 5: ", r + "/odd/one\\ntwo.c"},
      {{"count", "gone.c"}, "cvn: error 53: no such file: ", "gone.c"},
      {{"count", "old", ""}, "cvn: error 53: ", "\"\""},
      {{"count", "notes.txt"}, "cvn: notes.txt: no known language", "--lang"},
      {{"export", "--session", "8", "--db", "r.db", "--out", "o"}, "cvn: session 8 ", "r.db"},
      {{"export", "--session", "7", "--db", "r.db", "--out", "no/o"}, "cvn: error 76: ", "no/o"},
      {{"export", "--session", "1", "--out", "o"}, "cvn: cannot open database cvn.db", "no such"},
      {{"export", "--session", "1", "--db", "postgresql://me:s3cret@127.0.0.1:1/db", "--out", "o"},
       "cvn: cannot open database ",
       "127.0.0.1"},
      {{"export", "--session", "7", "--db", "r.db", "--out", ""}, "cvn: --out: ", "empty"},
      {{"export", "--run", "9", "--db", "r.db", "--out", "o"}, "cvn: run 9 not found", "r.db"},
      {{"export", "--db", "r.db", "--out", "o"}, "cvn: export needs ", "--run"},
      {{"export", "--session", "7", "--db", "r.db", "--out", std::string(300, 'x')},
       "cvn: --out",
       "300 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Outcome result = runCvn(c.args, {.cwd = dir.path(), .asNobody = c.asNobody});
    expectFailure(result, c.start, c.names);
    EXPECT_EQ(result.err.find("s3cret"), std::string::npos);
  }
  EXPECT_EQ(entries(), before);
  const Outcome help = runCvn({"compare", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("one of: c, cpp, csharp,"), std::string::npos) << help.out;
  EXPECT_TRUE(readBytes(dir.path() / "r.db") == db);
}

}  // namespace
}  // namespace cvn::test
