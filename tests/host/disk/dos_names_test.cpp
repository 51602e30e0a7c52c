/*
 * Checks how a typed DOS name becomes a path on this computer. The resolver takes its directory
 * listing as a function, so a table of names can run against a made-up disk held in a map, where
 * case clashes, aliases and folders that cannot be listed are easy to set up. Two more tests cover
 * the drive map, one of them with the real listing function on a scratch folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "host/disk/dos_names.h"
#include "support/program_run.h"

namespace {

using host::DirectoryEntry;
using host::DriveMap;
using host::resolve_dos_name;
using pc::DosError;
using testing_support::ScratchFolder;

// A made-up disk: each directory with what it holds (a trailing '/' marks a
// directory). A directory not listed cannot be listed.
const std::map<std::string, std::vector<std::string>> disk = {
    {"/start",
     {"take.raw", "Mixed.Raw", "twin.raw", "TWIN.RAW", "sub/", "FILE", "SAMPLES/", "x y", "XY~1",
      "long name.raw"}},
    {"/start/sub", {"deep.raw"}},
    {"/start/SAMPLES", {"a.raw"}},
    {"/drive", {"in.raw", "inner/"}},
    {"/drive/inner", {}},
    {"/", {"start/", "drive/", "tmp/"}},
};

// Nothing is returned for a directory the map lacks, such as /tmp, but an empty list for one that
// is known and empty, such as /drive/inner.
std::optional<std::vector<DirectoryEntry>> list(const host::DriveRoot& drive,
                                                const std::filesystem::path& relative) {
  // Joining an empty path would add a slash, and "/start/" is not a key of the map.
  std::filesystem::path directory = relative.empty() ? drive.folder : drive.folder / relative;
  auto found = disk.find(directory.string());
  if (found == disk.end()) return std::nullopt;
  std::vector<DirectoryEntry> entries;
  for (std::string name : found->second) {
    bool is_directory = name.ends_with('/');
    if (is_directory) name.pop_back();
    entries.push_back({name, is_directory, !is_directory});
  }
  return entries;
}

struct NameCase {
  const char* dos_name;
  const char* path;  // empty when the error is not none
  DosError error;
};

// googletest finds this by the argument's type and names a failing row by its DOS name.
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << '"' << c.dos_name << '"';
}

class DosNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(DosNames, LeadWhereDosWouldTakeThem) {
  const NameCase& c = GetParam();
  // Names without a letter begin in /start and may climb above it ("..\x" gives /x), while A:
  // names may not leave /drive. B: is left unmapped for the rows that expect no path.
  DriveMap map{"/start", {{'A', "/drive"}}};
  host::ResolvedName resolved = resolve_dos_name(c.dos_name, map, list);
  EXPECT_EQ(resolved.error, c.error);
  // Checked on failing rows too: an error must come with an empty path.
  EXPECT_EQ(resolved.path().string(), c.path);
}

constexpr DosError ok = DosError::none, no_path = DosError::path_not_found;

// A part that matches one entry takes that entry's spelling on disk; otherwise it stays as typed,
// as with Twin.raw. Names with no file part ("sub\", "A:") or an empty part in the middle give
// path_not_found. An alias drops the spaces and keeps up to six characters before its number, so
// "long name.raw" becomes LONGNA~1.RAW.
INSTANTIATE_TEST_SUITE_P(
    Table, DosNames,
    ::testing::Values(
        NameCase{"take.raw", "/start/take.raw", ok}, NameCase{"TAKE.RAW", "/start/take.raw", ok},
        NameCase{"mixed.raw", "/start/Mixed.Raw", ok},
        NameCase{"new.raw", "/start/new.raw", ok},    // a file yet to be made
        NameCase{"twin.raw", "/start/twin.raw", ok},  // the exact name wins
        NameCase{"Twin.raw", "/start/Twin.raw", ok},  // two case-blind matches: neither
        NameCase{"sub\\deep.raw", "/start/sub/deep.raw", ok},
        NameCase{"SUB/DEEP.RAW", "/start/sub/deep.raw", ok},
        NameCase{"samples\\A.RAW", "/start/SAMPLES/a.raw", ok},
        NameCase{"file\\x", "/start/file/x", ok},  // a file is no directory: left as typed
        NameCase{".\\take.raw", "/start/take.raw", ok}, NameCase{"..\\x", "/x", ok},
        NameCase{"\\tmp\\x.raw", "/tmp/x.raw", ok}, NameCase{"/tmp/x.raw", "/tmp/x.raw", ok},
        NameCase{"A:IN.RAW", "/drive/in.raw", ok}, NameCase{"a:\\in.raw", "/drive/in.raw", ok},
        NameCase{"A:inner\\..\\in.raw", "/drive/in.raw", ok},
        NameCase{"A:\\..\\start\\take.raw", "", no_path},  // nothing above a drive's root
        NameCase{"A:..", "", no_path}, NameCase{"B:in.raw", "", no_path},
        NameCase{"B:", "", no_path}, NameCase{"", "", no_path}, NameCase{"A:", "", no_path},
        NameCase{"sub\\", "", no_path}, NameCase{"sub\\\\deep.raw", "", no_path},
        NameCase{"\x82t\x82.raw", "/start/\u00e9t\u00e9.raw", ok},  // CP437 e-acute
        // DOS drops a name's trailing dots.
        NameCase{"TD.", "/start/TD", ok}, NameCase{"take.raw..", "/start/take.raw", ok},
        NameCase{"sub.\\deep.raw", "/start/sub/deep.raw", ok},
        // A name always wins over an alias, which never equals one: "x y"
        // is listed as XY~2, since a file is named XY~1.
        NameCase{"XY~1", "/start/XY~1", ok}, NameCase{"xy~2", "/start/x y", ok},
        NameCase{"LONGNA~1.RAW", "/start/long name.raw", ok}));

TEST(DosNamesOnThisDisk, ListingAndDriveMapWorkOnRealDirectories) {
  ScratchFolder dir;
  std::filesystem::create_directory(dir / "Takes");
  dir.write("Takes/One.RAW", "1");
  mkfifo((dir / "Takes/pipe").c_str(), 0600);
  // The folder is given with a trailing slash and the names below use a small d, yet both must
  // lead to drive D.
  DriveMap map = host::make_drive_map({{'D', dir.path().string() + "/"}}, "/");
  host::ResolvedName resolved = resolve_dos_name("d:\\takes\\one.raw", map, host::list_directory);
  EXPECT_EQ(resolved.path(), dir / "Takes/One.RAW");
  // Without a slash after the colon the name still starts at the drive's folder, and case is
  // matched for a pipe as for a file.
  resolved = resolve_dos_name("d:takes/PIPE", map, host::list_directory);
  EXPECT_EQ(resolved.path(), dir / "Takes/pipe");
}

TEST(DosNamesOnThisDisk, DriveDirectoriesAreTakenFromTheStartDirectory) {
  // A relative folder is joined to the start directory and loses its dot or trailing slash, while
  // an absolute one stays as it is.
  DriveMap map = host::make_drive_map({{'E', "."}, {'F', "sub/"}, {'G', "/"}}, "/start");
  EXPECT_EQ(map.drives.at('E'), "/start");
  EXPECT_EQ(map.drives.at('F'), "/start/sub");
  EXPECT_EQ(map.drives.at('G'), "/");
  // The made-up listing looks folders up by exact text, so it knows this drive only as
  // "/start/sub", without a final slash.
  EXPECT_EQ(resolve_dos_name("f:deep.raw", map, list).path(), "/start/sub/deep.raw");
}

}  // namespace
