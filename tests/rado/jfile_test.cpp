// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "rado/jfile.h"
#include "rado/jrandomaccessfile.h"
#include "rado/jstring.h"
#include "support/fifo.h"
#include "support/portable.h"
#include "support/printers.h"
#include "support/tempdir.h"
#include "support/tracefiles.h"

namespace {

// Converts through toMultiByte, so results can be compared with std::string expectations.
std::string narrow(const String& s) { return s.toMultiByte(); }

// A path written with "/" in the platform's own separator.
std::string local(const char* path) {
  // Turns each '/' into portable::separator, so one table of cases serves both platforms.
  // Backslashes stay as they are.
  std::string p(path);
  for (char& c : p) {
    if (c == '/') c = portable::separator;
  }
  return p;
}

// The order of a listing is not fixed, so names are sorted before they are compared.
std::vector<std::string> sorted(const StringArray& names) {
  std::vector<std::string> out;
  for (int i = 0; i < names.length(); ++i) out.push_back(narrow(names[i]));
  std::sort(out.begin(), out.end());
  return out;
}

// Separators at the end of the directory collapse into one before the name is added, so "/tmp///"
// plus "x.req" gives "/tmp/x.req". With a null name the directory loses its trailing separators,
// so "/" alone gives "". An empty directory yields the bare name, and a separator at the end of
// the name stays, as in "a/b/".
TEST(FileTest, PathSetUpJoinsWithOneSeparator) {
  struct Case {
    const char* dir;
    const char* name;
    const char* path;
  };
  const Case cases[] = {
      {"/tmp/", "x.req", "/tmp/x.req"},
      {"/tmp///", "x.req", "/tmp/x.req"},
      {"", "x.req", "x.req"},
      {"/tmp/", nullptr, "/tmp"},
      {"/", nullptr, ""},
      {"a/b", "c", "a/b/c"},
      {"a", "b/", "a/b/"},
      {"", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dir) + " + " + (c.name ? c.name : "(null)"));
    // The name goes through local too, but a null name must reach File as nullptr, not as an empty
    // string.
    std::string name = c.name != nullptr ? local(c.name) : std::string();
    EXPECT_EQ(narrow(File(local(c.dir).c_str(), c.name != nullptr ? name.c_str() : nullptr).getPath()),
              local(c.path));
  }
#ifdef _WIN32
  // A drive root with a null name loses its separator as well, giving "C:".
  EXPECT_EQ(narrow(File("C:\\", nullptr).getPath()), "C:");
  EXPECT_EQ(narrow(File("C:\\temp\\", "x.req").getPath()), "C:\\temp\\x.req");
#endif
}

// Each constructor form tried here reaches the path of the char form with two arguments: char16_t,
// String, and a File parent whose trailing separators ("//") are dropped. File(dir) alone gives
// the directory without its trailing separator.
TEST(FileTest, EveryConstructorSetsUpTheSameWay) {
  String dir(local("/var/kov/").c_str());
  const File expected(local("/var/kov").c_str(), "bin");
  String wide(local("/var/kov/").c_str());
  EXPECT_EQ(File(wide.chars(), u"bin").getPath(), expected.getPath());
  EXPECT_EQ(File(File(local("/var/kov//").c_str()), u"bin").getPath(), expected.getPath());
  EXPECT_EQ(File(File(local("/var/kov").c_str()), String("bin")).getPath(), expected.getPath());
  EXPECT_EQ(File(dir, u"bin").getPath(), expected.getPath());
  EXPECT_EQ(File(dir, String("bin")).getPath(), expected.getPath());
  EXPECT_EQ(File(dir).getPath(), String(local("/var/kov").c_str()));
#ifdef _WIN32
  // The separator string and char follow the platform.
  EXPECT_EQ(String(File::separator), String("\\"));
  EXPECT_EQ(File::separatorChar, u'\\');
#else
  EXPECT_EQ(String(File::separator), String("/"));
  EXPECT_EQ(File::separatorChar, u'/');
#endif
}

// getName is the text after the last separator, and getParent keeps that separator. On Windows
// both '\' and '/' separate, and a drive or a leading separator makes a path absolute, while "C:x"
// is relative and is all name. On POSIX only '/' separates, so "x\y" is one name, yet paths
// beginning with '\' or "C:\" still count as absolute and "C:/x" does not.
TEST(FileTest, NameParentAndAbsoluteness) {
  struct Case {
    const char* path;
    const char* name;
    const char* parent;
    bool absolute;
  };
  const Case cases[] = {
#ifdef _WIN32
      {"C:\\a\\b.txt", "b.txt", "C:\\a\\", true},
      {"C:\\a\\b", "b", "C:\\a\\", true},
      {"C:\\a", "a", "C:\\", true},
      {"\\a", "a", "\\", true},
      {"\\\\server\\share\\f", "f", "\\\\server\\share\\", true},
      {"a\\b", "b", "a\\", false},
      {"b.txt", "b.txt", "", false},
      {"C:x", "C:x", "", false},
      // "/" separates as "\\" does: a GUI file named so keeps its own name.
      {"/x", "x", "/", true},
      {"C:/x", "x", "C:/", true},
      {"Z:/kov/topology/ksp2_ksrv01/requests/Kjob", "Kjob", "Z:/kov/topology/ksp2_ksrv01/requests/", true},
      {"C:\\a/b\\c", "c", "C:\\a/b\\", true},
      {"a/b", "b", "a/", false},
#else
      {"/a/b.txt", "b.txt", "/a/", true}, {"/a/b", "b", "/a/", true},    {"/a", "a", "/", true},
      {"a/b", "b", "a/", false},          {"b.txt", "b.txt", "", false}, {"\\x", "\\x", "", true},
      {"C:\\x", "C:\\x", "", true},       {"C:x", "C:x", "", false},     {"x\\y", "x\\y", "", false},
      {"C:/x", "x", "C:/", false},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    File f(c.path);
    EXPECT_EQ(narrow(f.getName()), c.name);
    EXPECT_EQ(narrow(f.getParent()), c.parent);
    EXPECT_EQ(f.isAbsolute(), c.absolute);
  }
}

// equals compares paths case by case, so "/x/Y" differs. It rejects a String with the same text,
// and it rejects null. hashCode is the path's hash XOR 1234321. clone returns a new File equal to
// the original, which the caller deletes.
TEST(FileTest, ObjectOperations) {
  File a(local("/x/y").c_str());
  File b(String(local("/x/").c_str()), u"y");
  File c(local("/x/Y").c_str());
  EXPECT_TRUE(a.equals(&b));
  EXPECT_FALSE(a.equals(&c));
  String samePath(local("/x/y").c_str());
  EXPECT_FALSE(a.equals(&samePath));
  EXPECT_FALSE(a.equals(nullptr));
  EXPECT_EQ(a.hashCode(), samePath.hashCode() ^ 1234321);
  EXPECT_EQ(a.toString(), samePath);
  EXPECT_STREQ(a.getClass()->name, "File");
  Object* copy = a.clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->equals(&a));
  EXPECT_NE(copy, &a);
  delete copy;
}

// A missing path answers false to each query and 0 for length and access time; none of these calls
// fails.
TEST(FileTest, QueriesOnFilesDirectoriesAndMissingPaths) {
  TempDir dir;
  File file(dir.write("data.txt", "12345").c_str());
  File directory(dir.path().c_str());
  File missing(dir.file("missing").c_str());

  EXPECT_TRUE(file.exists());
  EXPECT_TRUE(file.isFile());
  EXPECT_FALSE(file.isDirectory());
  EXPECT_TRUE(file.canRead());
  EXPECT_TRUE(file.canWrite());
  EXPECT_EQ(file.length(), 5);
  EXPECT_GT(file.lastAccessTime(), 0);

  EXPECT_TRUE(directory.exists());
  EXPECT_TRUE(directory.isDirectory());
  EXPECT_FALSE(directory.isFile());

  EXPECT_FALSE(missing.exists());
  EXPECT_FALSE(missing.isFile());
  EXPECT_FALSE(missing.isDirectory());
  EXPECT_FALSE(missing.canRead());
  EXPECT_EQ(missing.length(), 0);
  EXPECT_EQ(missing.lastAccessTime(), 0);
}

// The write time is set to 2000 and the access time to 3000. Each is read back unchanged, so
// lastWriteTime reports the contents and not the access. A missing file gives 0.
TEST(FileTest, LastWriteTimeIsThatOfTheContents) {
  TempDir dir;
  std::string path = dir.write("data.txt", "12345");
  ASSERT_TRUE(portable::setTimes(path, 2000, 3000));  // written at 2000, read at 3000

  EXPECT_EQ(File(path.c_str()).lastWriteTime(), 2000);
  EXPECT_EQ(File(path.c_str()).lastAccessTime(), 3000);
  EXPECT_EQ(File(dir.file("missing").c_str()).lastWriteTime(), 0);
}

// The null device, and outside Windows a FIFO, both exist, yet neither counts as a file or as a
// directory.
TEST(FileTest, FifoAndDeviceAreNoFiles) {
  TempDir dir;
  std::vector<std::string> specials = {portable::nullDevice};
#ifndef _WIN32
  ASSERT_TRUE(makeFifo(dir.file("fifo")));
  specials.push_back(dir.file("fifo"));
#endif
  for (const std::string& path : specials) {
    File special(path.c_str());
    EXPECT_TRUE(special.exists()) << path;
    EXPECT_FALSE(special.isFile()) << path;
    EXPECT_FALSE(special.isDirectory()) << path;
  }
}

// The test is skipped when portable::permissionsDoNotBind reports that permissions have no effect,
// because canWrite would then stay true.
TEST(FileTest, ReadOnlyFileCannotBeWritten) {
  if (portable::permissionsDoNotBind()) GTEST_SKIP() << "permissions do not bind root";
  TempDir dir;
  std::string p = dir.write("ro.txt", "x");
  ASSERT_EQ(portable::makeReadOnly(p), 0);
  EXPECT_TRUE(File(p.c_str()).canRead());
  EXPECT_FALSE(File(p.c_str()).canWrite());
}

// mkdir fails because the parents t and t/a do not exist yet, while mkdirs makes each level. Once
// the leaf exists, both return false.
TEST(FileTest, MkdirsCreatesTheWholeChain) {
  TempDir dir;
  File leaf(dir.file("t/a/b").c_str());
  EXPECT_FALSE(leaf.mkdir());
  EXPECT_TRUE(leaf.mkdirs());
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("t")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("t/a/b")));
  // An existing directory is not created again.
  EXPECT_FALSE(leaf.mkdirs());
  EXPECT_FALSE(leaf.mkdir());
}

// mkdirs returns false when a part of the path is a plain file.
TEST(FileTest, MkdirsFailsBelowAFile) {
  TempDir dir;
  dir.write("plain", "x");
  EXPECT_FALSE(File(dir.file("plain/sub/leaf").c_str()).mkdirs());
}

// Names beginning with '.' are dropped only when they are directories: ".b" is kept and ".d" is
// skipped.
TEST(FileTest, ListSkipsDotDirectoriesButKeepsDotFiles) {
  TempDir dir;
  dir.write("a", "");
  dir.write(".b", "");
  std::filesystem::create_directory(dir.file("c"));
  std::filesystem::create_directory(dir.file(".d"));
  std::vector<std::string> expected = {".b", "a", "c"};
  EXPECT_EQ(sorted(File(dir.path().c_str()).list()), expected);
  // A trailing separator makes no difference.
  EXPECT_EQ(sorted(File(String(dir.path().c_str()).append("/"), u"").list()), expected);
}

// A missing path, and a plain file, both list as an empty array rather than failing.
TEST(FileTest, ListOfWhatIsNoDirectoryIsEmpty) {
  TempDir dir;
  EXPECT_EQ(File(dir.file("missing").c_str()).list().length(), 0);
  EXPECT_EQ(File(dir.write("plain", "x").c_str()).list().length(), 0);
}

// Accepts the names that end in the given suffix, and remembers the directory path it was last
// called with.
class SuffixFilter : public FilenameFilter {
 public:
  explicit SuffixFilter(const char16_t* suffix) : suffix_(suffix) {}
  // list passes the File being listed as the directory; seenDirectory keeps its path for the test
  // to check.
  bool accept(const File* directory, const String* name) override {
    seenDirectory = directory->getPath();
    return name->endsWith(suffix_);
  }
  String seenDirectory;

 private:
  String suffix_;
};

// Only the two ".req" names pass the filter. A null filter keeps all three entries.
TEST(FileTest, ListWithFilterKeepsAcceptedNames) {
  TempDir dir;
  for (const char* n : {"one.req", "two.txt", "three.req"}) dir.write(n, "");
  File directory(dir.path().c_str());
  SuffixFilter filter(u".req");
  std::vector<std::string> expected = {"one.req", "three.req"};
  EXPECT_EQ(sorted(directory.list(&filter)), expected);
  EXPECT_EQ(filter.seenDirectory, directory.getPath());
  EXPECT_EQ(directory.list(nullptr).length(), 3);
}

// Renaming onto the same path returns true without checking that the file exists, and creates
// nothing.
TEST(FileTest, RenameOntoTheSamePathTouchesNothing) {
  TempDir dir;
  File missing(dir.file("nothing").c_str());
  EXPECT_TRUE(missing.renameTo(File(dir.file("nothing").c_str())));
  EXPECT_FALSE(missing.exists());
}

// On success the File itself takes the destination path, and the contents move with the name.
TEST(FileTest, RenameMovesTheFileAndTakesTheNewPath) {
  TempDir dir;
  File f(dir.write("old.req", "content").c_str());
  File dest(dir.file("new.req").c_str());
  EXPECT_TRUE(f.renameTo(dest));
  EXPECT_EQ(f.getPath(), dest.getPath());
  EXPECT_FALSE(std::filesystem::exists(dir.file("old.req")));
  EXPECT_EQ(TempDir::read(dir.file("new.req")), "content");
}

// Submitting Vjob1 twice: the second run's rename must not replace the
// first run's finished file.
TEST(FileTest, RenameNeverReplacesAnExistingFile) {
  TempDir dir;
  // TraceFiles captures the trace that the failed rename writes to.
  TraceFiles traceFiles;
  std::string from = dir.write("Vjob1#none#0#parsing", "second run");
  std::string to = dir.write("Vjob1#none#0#ready", "first run");
  File f(from.c_str());

  // renameTo returns false because the target exists. The source keeps its path, both files keep
  // their contents, and an [E] line names both paths with the reason portable::reason gives for
  // EEXIST and 183.
  EXPECT_FALSE(f.renameTo(File(to.c_str())));

  EXPECT_EQ(narrow(f.getPath()), from);
  EXPECT_EQ(TempDir::read(from), "second run");
  EXPECT_EQ(TempDir::read(to), "first run");
  EXPECT_NE(traceFiles.trace().find("[E] File::renameTo()  cannot rename '" + from + "' to '" + to +
                                    "': " + portable::reason(EEXIST, 183) + "\r\n"),
            std::string::npos)
      << traceFiles.trace();
}

// A missing source fails the rename, keeps its own path, and traces the reason for ENOENT and 2.
TEST(FileTest, FailedRenameKeepsThePath) {
  TempDir dir;
  File f(dir.file("missing").c_str());
  TraceFiles traceFiles;
  EXPECT_FALSE(f.renameTo(File(dir.file("other").c_str())));
  EXPECT_EQ(narrow(f.getPath()), dir.file("missing"));
  EXPECT_NE(traceFiles.trace().find("cannot rename '" + dir.file("missing") + "' to '" + dir.file("other") +
                                    "': " + portable::reason(ENOENT, 2)),
            std::string::npos);
}

// deleteFile removes only files and empty directories. A missing path or a directory with contents
// gives false and leaves the contents in place.
TEST(FileTest, DeleteTakesFilesAndEmptyDirectories) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("empty"));
  dir.write("full/inside", "x");
  dir.write("plain", "x");
  EXPECT_FALSE(File(dir.file("missing").c_str()).deleteFile());
  EXPECT_TRUE(File(dir.file("empty").c_str()).deleteFile());
  EXPECT_FALSE(File(dir.file("full").c_str()).deleteFile());
  EXPECT_TRUE(File(dir.file("plain").c_str()).deleteFile());
  EXPECT_FALSE(std::filesystem::exists(dir.file("empty")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("full/inside")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("plain")));
}

// Deleting a link removes only the link, whether it points to a directory, to a file, or to
// nothing. symlink_status checks the link itself without following it, and both targets remain.
TEST(FileTest, DeleteRemovesALinkItselfWhateverItPointsTo) {
  TempDir dir;
  dir.write("target-dir/inside", "x");
  dir.write("target-file", "x");
  MAKE_LINK_OR_SKIP(dir.file("target-dir"), dir.file("to-dir"));
  MAKE_LINK_OR_SKIP(dir.file("target-file"), dir.file("to-file"));
  MAKE_LINK_OR_SKIP(dir.file("nothing"), dir.file("dangling"));
  for (const char* link : {"to-dir", "to-file", "dangling"}) {
    EXPECT_TRUE(File(dir.file(link).c_str()).deleteFile()) << link;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.file(link)))) << link;
  }
  EXPECT_TRUE(std::filesystem::exists(dir.file("target-dir/inside")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("target-file")));
}

// Runs the body with the current directory changed, and changes it back.
class InDirectory {
 public:
  // Saves the current directory before switching to dir. The destructor switches back, so later
  // tests run in the directory they started in.
  explicit InDirectory(const std::string& dir) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

// A relative path is joined to the canonical form of the current directory. getCanonicalPath
// removes "." and ".." parts, so "sub/../sub/./f.txt" becomes "sub/f.txt". An empty path stays
// empty.
TEST(FileTest, AbsoluteAndCanonicalPaths) {
  TempDir dir;
  std::string real = std::filesystem::canonical(dir.path()).string();
  std::filesystem::create_directory(dir.file("sub"));
  InDirectory here(dir.path());
  EXPECT_EQ(narrow(File(local("rel/x").c_str()).getAbsolutePath()), real + local("/rel/x"));
  EXPECT_EQ(narrow(File(local("/abs/x").c_str()).getAbsolutePath()), local("/abs/x"));
  EXPECT_EQ(narrow(File(local("sub/../sub/./f.txt").c_str()).getCanonicalPath()), real + local("/sub/f.txt"));
  // The part that does not exist yet is resolved by its text.
  EXPECT_EQ(narrow(File(local("new/dir/../f").c_str()).getCanonicalPath()), real + local("/new/f"));
  EXPECT_EQ(narrow(File("").getCanonicalPath()), "");
}

#ifdef _WIN32
// A file that a program holds open keeps its name and stays: the system
// refuses to rename or delete it until it is closed.
// The program's own open of a file shares deletion, so the file can still
// be renamed and deleted, as on POSIX; another program's open that does not
// share deletion stands in the way until it is closed.
TEST(FileTest, OpenFileCanBeRenamedUnlessAnotherProgramHoldsIt) {
  TempDir dir;
  std::string p = dir.write("open.req", "x");
  File moved(dir.file("moved.req").c_str());
  {
    // This process's own open file does not stop the rename away and back.
    RandomAccessFile open(File(p.c_str()), u"rw");
    ASSERT_TRUE(open.getFD().valid());
    File f(p.c_str());
    EXPECT_TRUE(f.renameTo(moved));
    File back(moved);
    EXPECT_TRUE(back.renameTo(File(p.c_str())));
  }
  {
    // While the HeldFile block is open, rename and delete both fail and the File keeps its old
    // path. After the block ends, both succeed again.
    portable::HeldFile held(p, "rw");
    ASSERT_TRUE(held.holds());
    File f(p.c_str());
    EXPECT_FALSE(f.renameTo(moved));
    EXPECT_EQ(narrow(f.getPath()), p);
    EXPECT_FALSE(File(p.c_str()).deleteFile());
    EXPECT_TRUE(std::filesystem::exists(p));
  }
  File f(p.c_str());
  EXPECT_TRUE(f.renameTo(moved));
  EXPECT_TRUE(moved.deleteFile());
}
#endif

}  // namespace
