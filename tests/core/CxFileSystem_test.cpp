/*
 * Exercises the engine's virtual file system. ElkNewFileSystem makes mounts under a <Macro> name;
 * they are searched newest first, with the default current-directory mount last, and every engine
 * path goes through them for opening, listing, attributes and whole-file reads and writes. The
 * tests cover macro matching that ignores case, case-blind lookup that accepts backslashes on a
 * real tree, names that stay inside their mount, zip archives as read-only mounts, dynamic aliases
 * that look up their root again on each use, shared file buffers, and the read-progress and miss
 * hooks. Mounts and hooks are process-wide, so the Vfs fixture clears all of them after each test.
 */
#include "core/CxFileSystem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/CxDirectoryFileSystem.h"
#include "core/CxDynamicFileSystem.h"
#include "core/CxFile.h"
#include "core/CxFileBuffer.h"
#include "core/CxOptions.h"
#include "core/CxZipFileSystem.h"
#include "support/TestSupport.h"
#include "support/ZipWriter.h"

namespace {

// Whole contents of an engine path, or "<missing>" when it cannot be opened.
std::string ReadVfs(const std::string& path) {
  std::string out;
  // Every nonzero code maps to the same marker, so a case cannot tell a missing file from one that
  // failed to read.
  return ElkFsReadWholeFile(path.c_str(), &out) == 0 ? out : std::string("<missing>");
}

// Collects either bare names or paths relative to the listed folder; a set makes the listing order
// irrelevant and merges duplicates.
std::set<std::string> Names(const CxFileList& list, bool paths = false) {
  std::set<std::string> names;
  for (CxFileInfo* info : list) names.insert(paths ? info->m_path.str() : info->m_name.str());
  return names;
}

class Vfs : public testing::Test {
protected:
  // Restores every global a test may change: mounts, the dynamic-mount switch, the progress
  // callback and the miss hook. A leftover mount or hook would change later tests' lookups.
  void TearDown() override {
    ElkRemoveAllFileSystems();
    ElkSetDynamicFileSystems(false);
    ElkSetReadProgress(nullptr, 0);
    ElkSetFileMissHook(nullptr);
  }
  TempDir dir;
};

}  // namespace

// ---------------------------------------------------------------------------
// Search order across mounts

struct OrderCase {
  const char* path;
  const char* expected;
};

class VfsSearchOrder : public testing::TestWithParam<OrderCase> {
protected:
  // Install is mounted first and appdata second, so appdata is the newer mount and is searched
  // first for bare names.
  void SetUp() override {
    dir.Write("install/both.txt", "install");
    dir.Write("install/install-only.txt", "install only");
    dir.Write("install/Common/fx_files.ini", "fx");
    dir.Write("appdata/both.txt", "appdata");
    dir.Write("appdata/config.ini", "profiles");
    // A null result here means the mount was refused, and every case in the suite would then fail
    // for that reason alone.
    ASSERT_NE(ElkNewFileSystem("<InstallPath>", dir.File("install").c_str()), nullptr);
    ASSERT_NE(ElkNewFileSystem("<AppData>", dir.File("appdata").c_str()), nullptr);
  }
  void TearDown() override { ElkRemoveAllFileSystems(); }
  TempDir dir;
};

TEST_P(VfsSearchOrder, ServesFromTheRightMount) {
  ErrorRecorder errors;
  EXPECT_EQ(ReadVfs(GetParam().path), GetParam().expected) << GetParam().path;
}

// A path with a known macro is looked up only in that macro's mount, which is why
// <AppData>install-only.txt is missing while the bare name is found.
INSTANTIATE_TEST_SUITE_P(
    Cases, VfsSearchOrder,
    testing::Values(OrderCase{"both.txt", "appdata"},  // the newer mount wins
                    OrderCase{"<InstallPath>both.txt", "install"},
                    OrderCase{"<INSTALLPATH>both.txt", "install"},  // macros ignore case
                    OrderCase{"<AppData>both.txt", "appdata"},
                    OrderCase{"install-only.txt", "install only"},
                    OrderCase{"<Nowhere>install-only.txt", "install only"},  // an unknown macro is dropped
                    OrderCase{"<AppData>install-only.txt", "<missing>"},
                    OrderCase{"<InstallPath>COMMON/fx_files.ini", "fx"},
                    OrderCase{"common\\FX_FILES.INI", "fx"},
                    OrderCase{"config.ini", "profiles"}));

TEST_F(Vfs, BareNamesThatExistNowhereAreCreatedInTheNewestMount) {
  dir.Write("install/x", "");
  dir.Write("appdata/x", "");
  ElkNewFileSystem("<InstallPath>", dir.File("install").c_str());
  ElkNewFileSystem("<AppData>", dir.File("appdata").c_str());
  {
    CxFile file;
    // No mount holds this bare name, so Create places it in the newest mount, <AppData>; the
    // braces close the file before the disk is read.
    ASSERT_EQ(file.Create("Scripts_topTen.ini"), 0);
    ASSERT_EQ(file.Write("top", 3), 0);
  }
  EXPECT_EQ(dir.Read("appdata/Scripts_topTen.ini"), "top");
  EXPECT_FALSE(std::filesystem::exists(dir.File("install/Scripts_topTen.ini")));
}

// Two mounts share one macro: the head of ElkFileSystems is the newer one and the tail is the
// default mount.
TEST_F(Vfs, NewestMountIsFirstAndRemovalRestoresTheOlderOne) {
  dir.Write("a/f.txt", "a");
  dir.Write("b/f.txt", "b");
  CxFileSystem* first = ElkNewFileSystem("<Same>", dir.File("a").c_str());
  CxFileSystem* second = ElkNewFileSystem("<Same>", dir.File("b").c_str());
  EXPECT_EQ(ElkFileSystems().Head()->Value(), second);
  EXPECT_EQ(ElkFileSystems().Tail()->Value(), ElkDefaultFileSystem());
  EXPECT_EQ(ReadVfs("<Same>f.txt"), "b");
  // The first mount made this way goes first.
  EXPECT_TRUE(ElkRemoveFileSystem("<same>"));
  EXPECT_EQ(ElkFileSystems().Head()->Value(), second);
  EXPECT_EQ(ReadVfs("<Same>f.txt"), "b");
  EXPECT_TRUE(ElkRemoveFileSystem("<SAME>"));
  // Once both are removed, a third removal finds nothing and returns false, and the macro no
  // longer resolves at all.
  EXPECT_FALSE(ElkRemoveFileSystem("<Same>"));
  EXPECT_EQ(ReadVfs("<Same>f.txt"), "<missing>");
  (void)first;
}

TEST_F(Vfs, MissingMacroOrPathMountsNothing) {
  // An empty macro, an empty root or a null macro each give nullptr instead of a mount.
  EXPECT_EQ(ElkNewFileSystem("", dir.Path().c_str()), nullptr);
  EXPECT_EQ(ElkNewFileSystem("<X>", ""), nullptr);
  EXPECT_EQ(ElkNewFileSystem(nullptr, dir.Path().c_str()), nullptr);
}

TEST_F(Vfs, DefaultMacroInEitherCaseNamesTheCurrentDirectory) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  {
    CxFile log;
    // Lower-case <default> reaches the same mount as <DEFAULT>; append with create makes the file
    // when it is missing.
    ASSERT_EQ(log.Open("<default>dating.log", CBF_TEXT | CBF_APPEND | CBF_CREATE), 0);
    log.Write("line", 4);
  }
  // The read happens while the working directory is still the temp folder; the directory is
  // restored before the results are compared.
  const std::string read = ReadVfs("<DEFAULT>dating.log");
  std::filesystem::current_path(before);
  EXPECT_EQ(read, "line");
  EXPECT_EQ(dir.Read("dating.log"), "line");
}

TEST_F(Vfs, ZipSuffixInCapitalsMountsAnArchive) {
  ZipWriter zip;
  zip.AddFile("Common/fx_files.ini", "[Glitter0]\nName=a.png\n");
  dir.Write("PACK.ZIP", zip.Build());
  // The mount type comes from the root's suffix whatever its case, here a CxZipFileSystem with
  // error 0; lookups inside the archive are case-blind too.
  CxFileSystem* fs = ElkNewFileSystem("<Pack>", dir.File("PACK.ZIP").c_str());
  ASSERT_NE(dynamic_cast<CxZipFileSystem*>(fs), nullptr);
  EXPECT_EQ(fs->GetError(), 0);
  EXPECT_EQ(ReadVfs("<Pack>common/FX_FILES.ini"), "[Glitter0]\nName=a.png\n");
}

// ---------------------------------------------------------------------------
// Mount roots

TEST_F(Vfs, RootsMayStartWithAnotherMountsMacroOrSlash) {
  dir.Write("install/MainMenu/MainMenu.ini", "[Room]\n");
  dir.Write("install/levels/a.txt", "level");
  ElkNewFileSystem("<InstallPath>", dir.File("install").c_str());
  // A root that starts with a macro is resolved through that mount when the mount is made, and the
  // stored root is the canonical folder on disk.
  auto* levels = dynamic_cast<CxDirectoryFileSystem*>(ElkNewFileSystem("<Levels>", "<InstallPath>levels"));
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ(levels->GetRoot().str(), std::filesystem::canonical(dir.File("install/levels")).string());
  EXPECT_EQ(ReadVfs("<Levels>a.txt"), "level");
  // A room mounts "/MainMenu": the folder of that name in the mounts, not the disk's root.
  auto* room = dynamic_cast<CxDirectoryFileSystem*>(ElkNewFileSystem("<ActivityPath>", "/MainMenu"));
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->GetRoot().str(), std::filesystem::canonical(dir.File("install/MainMenu")).string());
  // The bare name is found because the newest mount, <ActivityPath>, is rooted at that folder.
  EXPECT_EQ(ReadVfs("MainMenu.ini"), "[Room]\n");
}

TEST_F(Vfs, DynamicMountsFollowTheirMacroAndFixedOnesDoNot) {
  dir.Write("one/levels/a.txt", "one");
  dir.Write("two/levels/a.txt", "two");
  ElkNewFileSystem("<InstallPath>", dir.File("one").c_str());
  CxFileSystem* fixed = ElkNewFileSystem("<Fixed>", "<InstallPath>levels");
  // Before this switch a macro-rooted mount is fixed once; with it on, the mount becomes a
  // CxDynamicFileSystem that looks up its macro again on each use.
  ElkSetDynamicFileSystems(true);
  CxFileSystem* alias = ElkNewFileSystem("<Alias>", "<InstallPath>levels");
  EXPECT_NE(dynamic_cast<CxDirectoryFileSystem*>(fixed), nullptr);
  ASSERT_NE(dynamic_cast<CxDynamicFileSystem*>(alias), nullptr);
  // An absolute folder is no alias even with dynamic mounts on.
  EXPECT_NE(dynamic_cast<CxDirectoryFileSystem*>(ElkNewFileSystem("<Abs>", dir.File("two").c_str())), nullptr);
  EXPECT_EQ(ReadVfs("<Alias>a.txt"), "one");

  ElkRemoveFileSystem("<InstallPath>");
  // Remounting <InstallPath> on folder two moves the alias to two/levels, while <Fixed> still
  // reads from one/levels.
  ElkNewFileSystem("<InstallPath>", dir.File("two").c_str());
  EXPECT_EQ(ReadVfs("<Alias>a.txt"), "two");
  EXPECT_EQ(ReadVfs("<Fixed>a.txt"), "one");

  // Writes through the alias land in the folder it stands for.
  {
    CxFile file;
    ASSERT_EQ(file.Create("<Alias>new.txt"), 0);
    file.Write("n", 1);
  }
  EXPECT_EQ(dir.Read("two/levels/new.txt"), "n");
  CxFileList list;
  // The listing through the alias sees both the file that was there and the one just written.
  EXPECT_EQ(ElkFsFindFiles(&list, "<Alias>*.txt", 0, false), 0);
  EXPECT_EQ(Names(list), (std::set<std::string>{"a.txt", "new.txt"}));
}

TEST_F(Vfs, AnAliasOfItselfEndsInsteadOfRecursing) {
  ElkSetDynamicFileSystems(true);
  dir.Write("base/x.txt", "x");
  ElkNewFileSystem("<Base>", dir.File("base").c_str());
  // <Loop> stands for <Base>sub, a folder with no x.txt in it.
  ElkNewFileSystem("<Loop>", "<Base>sub");
  // Root "<Loop>…" through "<Loop>" itself: the busy alias is skipped.
  auto* loop = new CxDynamicFileSystem("<Loop>deeper", "<Loop>");
  ErrorRecorder errors(true);
  EXPECT_FALSE(ElkFsFileExists("<Loop>x.txt"));
  CxFile file("<Loop>x.txt");
  // The lookup ends with error 2 instead of looping without end.
  EXPECT_EQ(file.GetError(), 2);
  delete loop;
}

// ---------------------------------------------------------------------------
// Case-blind lookups and "\" separators on a real tree

struct CaseCase {
  const char* request;
  const char* expected;
};

class VfsCaseBlind : public testing::TestWithParam<CaseCase> {
protected:
  // The tree mixes the case of its folders and holds two files that differ only in case, to pin
  // down which one a case-blind request picks.
  void SetUp() override {
    dir.Write("data/Common/Sub/File.TXT", "file");
    dir.Write("data/Scripts/topTen.ini", "top");
    dir.Write("data/Same/x.txt", "lower");
    dir.Write("data/Same/X.txt", "upper");
    ElkNewFileSystem("<InstallPath>", dir.File("data").c_str());
  }
  void TearDown() override { ElkRemoveAllFileSystems(); }
  TempDir dir;
};

TEST_P(VfsCaseBlind, FindsTheFile) {
  EXPECT_EQ(ReadVfs(GetParam().request), GetParam().expected) << GetParam().request;
}

// An exact match is tried first; otherwise names compare without case and the first in byte order
// wins, so same/X.TXT picks X.txt because 'X' sorts before 'x'.
INSTANTIATE_TEST_SUITE_P(Cases, VfsCaseBlind,
                         testing::Values(CaseCase{"<InstallPath>Common/Sub/File.TXT", "file"},
                                         CaseCase{"<InstallPath>common/sub/file.txt", "file"},
                                         CaseCase{"<InstallPath>COMMON\\SUB\\FILE.TXT", "file"},
                                         CaseCase{"<InstallPath>Common\\sub/File.txt", "file"},
                                         CaseCase{"<InstallPath>/common//sub/./file.txt", "file"},
                                         CaseCase{"<InstallPath>Scripts\\topTen.ini", "top"},
                                         CaseCase{"<InstallPath>SCRIPTS/TOPTEN.INI", "top"},
                                         CaseCase{"<InstallPath>Same/x.txt", "lower"},  // exact wins
                                         CaseCase{"<InstallPath>Same/X.txt", "upper"},
                                         CaseCase{"<InstallPath>same/X.TXT", "upper"},  // first in byte order
                                         CaseCase{"<InstallPath>Common/Sub/Nope.txt", "<missing>"}));

TEST_F(Vfs, CaseBlindLookupSeesFilesAddedAfterTheListingWasCached) {
  dir.Write("data/Common/a.txt", "a");
  ElkNewFileSystem("<D>", dir.File("data").c_str());
  // An old folder: its listing is cached and trusted.
  struct timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
  // Setting the folder's times an hour back puts it outside the window in which a listing is read
  // again each time, so the cached listing is used.
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.File("data/Common").c_str(), old, 0), 0);
  EXPECT_FALSE(ElkFsFileExists("<D>COMMON/NEW.TXT"));
  EXPECT_TRUE(ElkFsFileExists("<D>COMMON/A.TXT"));
  dir.Write("data/Common/New.txt", "new");  // changes the folder's time
  // Writing New.txt changed the folder's time, which invalidates the cached listing, so the new
  // file is found.
  EXPECT_EQ(ReadVfs("<D>COMMON/NEW.TXT"), "new");
  // And one just made (within the racy window) is read again every time.
  dir.Write("data/Common/Newer.txt", "newer");
  EXPECT_EQ(ReadVfs("<D>common/newer.TXT"), "newer");
}

TEST_F(Vfs, CreatingUnderACaseBlindFolderUsesTheFolderOnDisk) {
  dir.Write("data/Scripts/keep", "");
  ElkNewFileSystem("<D>", dir.File("data").c_str());
  // The request spells SCRIPTS with a backslash, yet the write lands in the existing Scripts
  // folder and no second folder is made beside it.
  EXPECT_EQ(ElkFsWriteWholeFile("<D>SCRIPTS\\topTen.ini", "t", 1), 0);
  EXPECT_EQ(dir.Read("data/Scripts/topTen.ini"), "t");
  EXPECT_FALSE(std::filesystem::exists(dir.File("data/SCRIPTS")));
}

// ---------------------------------------------------------------------------
// Names never leave their mount

TEST_F(Vfs, DotDotAndAbsoluteNamesCannotReachOutsideTheMount) {
  const std::string secret = dir.Write("secret.txt", "secret");
  dir.Write("root/sub/inside.txt", "inside");
  ElkNewFileSystem("<M>", dir.File("root").c_str());
  ErrorRecorder errors(true);
  // Covers .. with either separator, absolute, drive and network-style names after a macro, a bare
  // .., and the default macro. The last entry would stay inside the mount and is still refused, so
  // any .. component is rejected.
  const std::vector<std::string> attempts = {
      "<M>../secret.txt",      "<M>..\\secret.txt",       "<M>sub/../../secret.txt", "<M>sub\\..\\..\\secret.txt",
      "<M>" + secret,          "<M>/" + secret,           "../secret.txt",           "<M>C:/secret.txt",
      "<M>//host/secret.txt",  "<DEFAULT>../secret.txt",  "<M>sub/../inside.txt"};
  for (const std::string& path : attempts) {
    CxFile file(path.c_str());
    // Each attempt must fail three ways: on open with code 2, on the existence test and on the
    // whole read.
    EXPECT_EQ(file.GetError(), 2) << path;
    EXPECT_FALSE(ElkFsFileExists(path.c_str())) << path;
    EXPECT_EQ(ReadVfs(path), "<missing>") << path;
  }
  ASSERT_FALSE(errors.Reports().empty());
  // The last report quotes the path as given, with the same "Could not open" text a missing file
  // gets.
  EXPECT_EQ(errors.Reports().back().text, "Could not open <M>sub/../inside.txt");

  // Nothing can be written or deleted outside either.
  EXPECT_NE(ElkFsWriteWholeFile("<M>../evil.txt", "x", 1), 0);
  EXPECT_NE(ElkFsDeleteFile("<M>../secret.txt"), 0);
  EXPECT_NE(ElkFsRenameFile("<M>sub/inside.txt", "<M>../moved.txt"), 0);
  EXPECT_NE(ElkFsCreateDirectory("<M>../made"), 0);
  CxFileList list;
  // A listing whose pattern climbs out of the mount fails and leaves the list empty.
  EXPECT_NE(ElkFsFindFiles(&list, "<M>../*", 0, false), 0);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(dir.Read("secret.txt"), "secret");
  EXPECT_FALSE(std::filesystem::exists(dir.File("evil.txt")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("moved.txt")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("made")));
}

TEST_F(Vfs, AbsolutePlatformPathsOnlyInsideKnownFolders) {
  // The temporary folder is known: engine code hands resolved paths back in.
  const std::string inside = dir.Write("plain.txt", "plain");
  EXPECT_EQ(ReadVfs(inside), "plain");
  EXPECT_TRUE(ElkIsAllowedPlatformPath(inside.c_str()));
  ErrorRecorder errors(true);
  ASSERT_TRUE(std::filesystem::exists("/etc/passwd"));
  // /etc/passwd exists on disk but lies outside every mount and known folder, so the check and
  // each read refuse it, with or without <DEFAULT>.
  EXPECT_FALSE(ElkIsAllowedPlatformPath("/etc/passwd"));
  EXPECT_EQ(ReadVfs("/etc/passwd"), "<missing>");
  EXPECT_EQ(ReadVfs("<DEFAULT>/etc/passwd"), "<missing>");
  CxFile file("/etc/passwd");
  EXPECT_EQ(file.GetError(), 2);
  // A folder mounted once stays known, so its resolved paths keep working.
  EXPECT_FALSE(ElkIsAllowedPlatformPath("/etc"));
  // /tmpfoo/x is refused as well; only paths inside a known folder pass.
  EXPECT_FALSE(ElkIsAllowedPlatformPath("/tmpfoo/x"));
}

// ---------------------------------------------------------------------------
// Listings

TEST_F(Vfs, ListingFiltersAndPatterns) {
  dir.Write("data/a.png", "1");
  dir.Write("data/b.TGA", "22");
  dir.Write("data/sub/c.png", "333");
  dir.Write("data/sub/deeper/d.png", "4444");
  ElkNewFileSystem("<D>", dir.File("data").c_str());

  CxFileList list;
  // With attributes 0 only the files at that level are listed; INT_MIN adds folders, the .. entry
  // among them, and kFileAttrDirectory lists folders alone.
  ASSERT_EQ(ElkFsFindFiles(&list, "<D>*", 0, false), 0);
  EXPECT_EQ(Names(list), (std::set<std::string>{"a.png", "b.TGA"}));  // files, no folders

  list.Clear();
  ElkFsFindFiles(&list, "<D>*", INT_MIN, false);
  EXPECT_EQ(Names(list), (std::set<std::string>{"a.png", "b.TGA", "sub", ".."}));

  list.Clear();
  ElkFsFindFiles(&list, "<D>*", kFileAttrDirectory, false);
  EXPECT_EQ(Names(list), (std::set<std::string>{"sub", ".."}));

  list.Clear();
  // Patterns split on ';' and compare without case; the last argument true recurses, and paths
  // come back relative to the listed folder with '/' separators.
  ElkFsFindFiles(&list, "<D>*.PNG;*.tga", 0, true);
  EXPECT_EQ(Names(list, true), (std::set<std::string>{"a.png", "b.TGA", "sub/c.png", "sub/deeper/d.png"}));

  list.Clear();
  ElkFsFindFiles(&list, "<D>SUB\\", 0, false);  // empty file pattern means "*"
  ASSERT_EQ(list.Count(), 1);
  CxFileInfo* info = list.Head()->Value();
  EXPECT_EQ(info->m_name.str(), "c.png");
  // The path keeps the case the request used, SUB, not the disk's sub.
  EXPECT_EQ(info->m_path.str(), "SUB/c.png");
  EXPECT_EQ(info->m_size, 3u);
  EXPECT_EQ(info->m_attributes, 0);
  EXPECT_GE(info->m_time.year, 2024);

  list.Clear();
  // A missing folder returns 9 and adds nothing to the list.
  EXPECT_EQ(ElkFsFindFiles(&list, "<D>missing/*", 0, false), 9);
  EXPECT_TRUE(list.IsEmpty());
}

// ---------------------------------------------------------------------------
// CxFile, LoadFile and shared contents

TEST_F(Vfs, FileErrorsCarryThePath) {
  ElkNewFileSystem("<D>", dir.Path().c_str());
  ErrorRecorder errors(true);
  CxFile missing("<D>missing.txt");
  EXPECT_EQ(missing.GetError(), 2);
  size_t count = 7;
  char byte = 0;
  // After a failed open the stored 2 is returned at once, and count is set to 0 rather than left
  // at 7.
  EXPECT_EQ(missing.Read(&byte, 1, &count), 2);  // nothing after an earlier error
  EXPECT_EQ(count, 0u);
  CxFile noFolder;
  EXPECT_EQ(noFolder.Create("<D>no/such/folder.txt"), 2);
  ASSERT_EQ(errors.Reports().size(), 2u);
  EXPECT_EQ(errors.Reports()[0].text, "Could not open <D>missing.txt");
  // Each report text is "Could not open" or "Unable to create" followed by the path exactly as the
  // caller wrote it.
  EXPECT_EQ(errors.Reports()[1].text, "Unable to create <D>no/such/folder.txt");

  dir.Write("keep.txt", "keep me");
  CxFile keep;
  ASSERT_EQ(keep.Open("<D>keep.txt", CBF_BINARY | CBF_CREATE), 0);  // exists: opened, not emptied
  EXPECT_EQ(keep.GetSize(), 7);
  keep.Close();
  CxFile readOnly("<D>keep.txt");
  // Writing to a file opened only for reading returns 16 without a report, as the unchanged count
  // of 2 shows.
  EXPECT_EQ(readOnly.Write("x", 1), 16);
  EXPECT_EQ(errors.Reports().size(), 2u);
  EXPECT_EQ(dir.Read("keep.txt"), "keep me");
}

TEST_F(Vfs, ReadWriteSeekAndSizes) {
  ElkNewFileSystem("<D>", dir.Path().c_str());
  ErrorRecorder errors;
  CxFile file;
  ASSERT_EQ(file.Create("<D>rw.bin"), 0);
  ASSERT_EQ(file.Write("hello world", 11), 0);
  EXPECT_EQ(file.Tell(), 11);
  // Seek origin 0 is the start and 2 the end: on 11 bytes, Seek(-5, 2) lands at 6. Origin 3 is
  // refused with 16.
  EXPECT_EQ(file.Seek(6, 0), 0);
  char text[6] = {};
  size_t count = 0;
  EXPECT_EQ(file.Read(text, 5, &count), 0);
  EXPECT_EQ(std::string(text, count), "world");
  EXPECT_EQ(file.Read(text, 5, &count), 0);  // at the end: a short read, no error
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(file.Seek(-5, 2), 0);
  EXPECT_EQ(file.Tell(), 6);
  EXPECT_EQ(file.Seek(0, 3), 16);
  // Cutting the handle to 5 bytes turns "hello world" into "hello", both while the file is open
  // and on disk.
  EXPECT_EQ(ElkFsSetHandleSize(file.GetHandle(), 5), 0);
  EXPECT_EQ(file.GetSize(), 5);
  file.Close();
  EXPECT_EQ(ElkFsGetFileSize("<D>rw.bin"), 5);
  EXPECT_EQ(dir.Read("rw.bin"), "hello");
}

TEST_F(Vfs, LoadFileAndItsFailure) {
  ElkNewFileSystem("<D>", dir.Path().c_str());
  dir.Write("data.bin", std::string("a\0b", 3));
  dir.Write("empty.bin", "");
  CxBuffer buffer;
  // The buffer holds every byte, the embedded zero included, and keeps the name it was loaded
  // under.
  EXPECT_EQ(LoadFileCode("<D>data.bin", &buffer), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.Data()), buffer.Size()), std::string("a\0b", 3));
  EXPECT_EQ(buffer.GetName().str(), "<D>data.bin");
  EXPECT_EQ(LoadFile("<D>empty.bin", &buffer)->GetError(), 0);
  EXPECT_EQ(buffer.Size(), 0u);

  ErrorRecorder errors(true);
  LogCapture log;
  // A missing file returns 2, leaves the buffer empty and gives one report plus a log line.
  EXPECT_EQ(LoadFileCode("<D>absent.bin", &buffer), 2);
  EXPECT_EQ(buffer.Size(), 0u);
  EXPECT_EQ(errors.Reports().size(), 1u);  // one fault, one report
  EXPECT_TRUE(log.Contains("LoadFile() failed"));
}

TEST_F(Vfs, SharedContentsAreLoadedOnceWhateverTheCase) {
  dir.Write("data/Common/Shared.ini", "shared");
  ElkNewFileSystem("<D>", dir.File("data").c_str());
  const int before = ElkSharedFileBufferCount();
  // Open shares one loaded copy between requests that name the same file in any case, macro
  // included; the shared entry counts its buffers and leaves the table only when the last one is
  // released.
  std::unique_ptr<CxFileBuffer> first = CxFileBuffer::Open("<D>Common/Shared.ini");
  std::unique_ptr<CxFileBuffer> second = CxFileBuffer::Open("<d>COMMON/shared.INI");
  EXPECT_EQ(ElkSharedFileBufferCount(), before + 1);
  EXPECT_EQ(first->GetShared(), second->GetShared());
  EXPECT_EQ(first->Data(), second->Data());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(second->Data()), second->Size()), "shared");
  EXPECT_EQ(first->GetShared()->m_references, 2);
  first.reset();
  EXPECT_EQ(ElkSharedFileBufferCount(), before + 1);
  second.reset();
  EXPECT_EQ(ElkSharedFileBufferCount(), before);

  ErrorRecorder errors(true);
  std::unique_ptr<CxFileBuffer> failed = CxFileBuffer::Open("<D>none.ini");
  // A failed load is shared as well: the second request gets error 2 from the same entry without a
  // second report.
  std::unique_ptr<CxFileBuffer> again = CxFileBuffer::Open("<D>NONE.ini");
  EXPECT_EQ(failed->GetError(), 2);
  EXPECT_EQ(again->GetError(), 2);
  EXPECT_EQ(errors.Reports().size(), 1u);  // the shared failure was loaded (and reported) once
}

TEST_F(Vfs, ReadProgressIsCalledPerChunk) {
  dir.Write("big.bin", std::string(35, 'x'));
  ElkNewFileSystem("<D>", dir.Path().c_str());
  std::vector<size_t> calls;
  ElkSetReadProgress([&](size_t bytes) { calls.push_back(bytes); }, 10);
  std::string out;
  ASSERT_EQ(ElkFsReadWholeFile("<D>big.bin", &out), 0);
  EXPECT_EQ(out.size(), 35u);
  // 35 bytes in chunks of 10 give three calls of 10; the last 5 bytes bring no call.
  EXPECT_EQ(calls, (std::vector<size_t>{10, 10, 10}));
}

TEST_F(Vfs, TheMissHookHearsOfReadsThatFindNoFileAndNothingElse) {
  dir.Write("Common/here.txt", "here");
  ElkNewFileSystem("<InstallPath>", dir.Path().c_str());
  std::vector<std::string> misses;
  ElkSetFileMissHook([&](const char* path) { misses.emplace_back(path); });
  struct Case {
    const char* what;
    std::function<void()> run;
    std::vector<std::string> heard;
  };
  std::string bytes;
  // Only opens meant to read that find nothing are heard, with the path exactly as passed. A
  // folder opened as a file counts as a miss; case-blind hits, existence tests and creations stay
  // silent.
  const Case cases[] = {
      {"a whole read of a missing file", [&] { ElkFsReadWholeFile("Common/gone.png", &bytes); }, {"Common/gone.png"}},
      {"an open for reading", [&] { ElkFsOpen("<InstallPath>COMMON\\gone.wav", CBF_BINARY | CBF_READONLY); },
       {"<InstallPath>COMMON\\gone.wav"}},
      {"a file found in another case", [&] { ElkFsReadWholeFile("COMMON/HERE.TXT", &bytes); }, {}},
      {"an existence test", [&] { ElkFsFileExists("Common/gone.png"); }, {}},
      {"a file created for writing",
       [&] { ElkFsClose(ElkFsOpen("Common/new.txt", CBF_BINARY | CBF_WRITE | CBF_CREATE)); }, {}},
      {"a folder opened as a file", [&] { ElkFsOpen("Common", CBF_BINARY | CBF_READONLY); }, {"Common"}},
  };
  for (const Case& c : cases) {
    misses.clear();
    c.run();
    EXPECT_EQ(misses, c.heard) << c.what;
  }
  ElkSetFileMissHook(nullptr);
  misses.clear();
  // With the hook cleared, a miss calls nothing.
  ElkFsReadWholeFile("Common/gone.png", &bytes);
  EXPECT_TRUE(misses.empty());
}

TEST_F(Vfs, UnmountingClosesOpenFilesSafely) {
  dir.Write("d/f.txt", "contents");
  ElkNewFileSystem("<Gone>", dir.File("d").c_str());
  ErrorRecorder errors(true);
  CxFile file("<Gone>f.txt");
  ASSERT_EQ(file.GetError(), 0);
  ElkRemoveFileSystem("<Gone>");
  char buffer[8];
  // Once the mount is removed, the still-open file gives codes instead of data: 5 from Read and 16
  // from Close. ElkFsClose on a null handle also gives 16.
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 5);
  EXPECT_EQ(file.Close(), 16);
  EXPECT_EQ(ElkFsClose(nullptr), 16);
}

TEST_F(Vfs, DirectoryOperationsAndTheirCodes) {
  ElkNewFileSystem("<D>", dir.Path().c_str());
  EXPECT_EQ(ElkFsCreateDirectory("<D>made"), 0);
  EXPECT_TRUE(ElkFsDirectoryExists("<D>MADE"));
  // Creating an existing folder and removing a missing one both return 11; attributes of a missing
  // path are -1.
  EXPECT_EQ(ElkFsCreateDirectory("<D>made"), 11);
  EXPECT_EQ(ElkFsGetAttributes("<D>made"), kFileAttrDirectory);
  EXPECT_EQ(ElkFsRemoveDirectory("<D>made"), 0);
  EXPECT_EQ(ElkFsRemoveDirectory("<D>made"), 11);
  EXPECT_EQ(ElkFsGetAttributes("<D>made"), -1);

  dir.Write("old.txt", "o");
  EXPECT_EQ(ElkFsRenameFile("<D>OLD.txt", "<D>new.txt"), 0);
  EXPECT_EQ(dir.Read("new.txt"), "o");
  // Renaming a file that is already gone returns 13; later a missing file's time gives 9 and its
  // deletion gives 8.
  EXPECT_EQ(ElkFsRenameFile("<D>old.txt", "<D>x.txt"), 13);
  EXPECT_EQ(ElkFsSetAttributes("<D>new.txt", kFileAttrReadOnly), 0);
  // The root user ignores permission bits, so the read-only attribute is checked only for other
  // users.
  if (geteuid() != 0) {
    EXPECT_EQ(ElkFsGetAttributes("<D>new.txt"), kFileAttrReadOnly);
  }
  EXPECT_EQ(ElkFsSetAttributes("<D>new.txt", 0), 0);
  EXPECT_EQ(ElkFsGetAttributes("<D>new.txt"), 0);
  dir.Write(".hidden", "");
  // A name with a leading dot is reported as hidden.
  EXPECT_EQ(ElkFsGetAttributes("<D>.hidden"), kFileAttrHidden);

  CxSystemTime time;
  EXPECT_EQ(ElkFsGetFileTime("<D>new.txt", &time), 0);
  EXPECT_GE(time.year, 2024);
  EXPECT_EQ(ElkFsGetFileTime("<D>none.txt", &time), 9);
  EXPECT_EQ(ElkFsDeleteFile("<D>new.txt"), 0);
  EXPECT_EQ(ElkFsDeleteFile("<D>new.txt"), 8);
  // ResolvePath collapses the double slash and joins the canonical mount root, even for a file
  // that does not exist.
  EXPECT_EQ(ElkFsResolvePath("<D>sub//x.txt").str(), std::filesystem::canonical(dir.Path()).string() + "/sub/x.txt");
}

// ---------------------------------------------------------------------------
// Options files through the virtual file system

TEST_F(Vfs, OptionsLoadAndSaveUnderAMacroAndFromAZip) {
  dir.Write("data/Scripts/scoreData.ini", "[Points]\nGotDrink=25\n");
  ElkNewFileSystem("<InstallPath>", dir.File("data").c_str());
  {
    // Options paths resolve like any file, case-blind and with backslashes; on leaving the scope
    // the dirty options are saved with the new key added to its section.
    CxOptions options("<InstallPath>scripts\\SCOREDATA.ini");
    EXPECT_EQ(options.GetError(), 0);
    EXPECT_EQ(options.GetInt("Points", "GotDrink", 0), 25);
    options.SetInt("Points", "GotFood", 10);
  }
  EXPECT_EQ(dir.Read("data/Scripts/scoreData.ini"), "[Points]\nGotDrink=25\nGotFood=10\n");
  // No leftover temporary files: the save replaced the file atomically.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.File("data/Scripts"))) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);

  ZipWriter zip;
  zip.AddFile("orb.ini", "[Orb]\nSounds=3\n");
  dir.Write("pack.zip", zip.Build());
  ElkNewFileSystem("<Pack>", dir.File("pack.zip").c_str());
  ErrorRecorder errors(true);
  CxOptions options("<Pack>ORB.INI");
  EXPECT_EQ(options.GetInt("Orb", "Sounds", 0), 3);
  options.SetInt("Orb", "Sounds", 4);
  EXPECT_EQ(options.Save(), 16);  // archives are read-only
  // The failed save leaves the options dirty and gives one report; MarkClean keeps the destructor
  // from trying the save again.
  EXPECT_TRUE(options.IsDirty());
  EXPECT_EQ(errors.Reports().size(), 1u);
  options.MarkClean();
}
