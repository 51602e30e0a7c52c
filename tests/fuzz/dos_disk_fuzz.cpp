// Any DOS name and pattern against a small directory: names resolve, open
// and read without harm wherever they lead; searches list short names and
// end; and what is made and deleted on a mapped drive stays inside it.
// The first byte chooses which; a zero byte parts the name from the pattern.

#include <grp.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/disk/host_disk.h"

namespace {
namespace fs = std::filesystem;

// Searches and reads may go anywhere on this computer, as DOS names may;
// as root they would be root's, so the target runs as nobody.
constexpr uid_t nobody = 65534;

struct Fixture {
  fs::path top, start, drive;
};

void write_file(const fs::path& path, std::string_view contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

// With links that lead out of it, relative and absolute, at two depths,
// and links that stay on it.
void make_drive(const fs::path& drive) {
  fs::remove_all(drive);
  fs::create_directories(drive / "sub");
  write_file(drive / "D1.DAT", "on the drive");
  write_file(drive / "sub" / "D2.DAT", "below it");
  const fs::path outside = drive.parent_path() / "outside";
  fs::create_symlink("../outside", drive / "LNK");
  fs::create_symlink("../outside/CANARY.DAT", drive / "FLINK.DAT");
  fs::create_symlink("../../outside/CANARY.DAT", drive / "sub" / "DEEP.DAT");
  fs::create_symlink(outside / "CANARY.DAT", drive / "ABS.DAT");
  fs::create_symlink("../outside/NEW.DAT", drive / "TOWARD.DAT");
  fs::create_symlink("D1.DAT", drive / "IN.DAT");
  fs::create_symlink("../D1.DAT", drive / "sub" / "UP.DAT");
}

// Made once a process, and removed at its end.
const Fixture& fixture() {
  struct Made : Fixture {
    ~Made() {
      std::error_code ignored;
      fs::remove_all(top, ignored);
    }
  };
  static const Made f = [] {
    Made made;
    made.top = fs::temp_directory_path() / ("quillmere-fuzz-dos-" + std::to_string(getpid()));
    made.start = made.top / "start";
    made.drive = made.top / "drive";
    fs::create_directories(made.start / "SUB");
    fs::create_directories(made.top / "outside");
    write_file(made.top / "outside" / "CANARY.DAT", "outside the drive");
    write_file(made.start / "A.DAT", std::string(5000, 'a'));
    write_file(made.start / "b.dat", "b");
    write_file(made.start / "Long Name.wav", "long");
    write_file(made.start / "\xc3\x89T\xc3\x89.DAT", "accents");
    write_file(made.start / ".hidden", "hidden");
    write_file(made.start / "SUB" / "C.DAT", "c");
    make_drive(made.drive);
    // A delete goes to a trash on the drive, never to this computer's.
    setenv("XDG_DATA_HOME", (made.drive / ".trash").c_str(), 1);
    return made;
  }();
  return f;
}

// Every entry under the fixture but the drive, with what it holds.
std::map<std::string, std::string> outside_the_drive() {
  std::map<std::string, std::string> seen;
  const Fixture& f = fixture();
  for (auto it = fs::recursive_directory_iterator(f.top); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->path() == f.drive) {
      it.disable_recursion_pending();
      continue;
    }
    std::string& what = seen[it->path().string()];
    if (it->is_symlink())
      what = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file())
      what.assign(std::istreambuf_iterator<char>(std::ifstream(it->path()).rdbuf()), {});
  }
  return seen;
}

bool inside(const fs::path& path, const fs::path& folder) {
  fs::path normal = path.lexically_normal();
  auto [end, ignored] = std::mismatch(folder.begin(), folder.end(), normal.begin(), normal.end());
  return end == folder.end();
}

void require(bool holds) {
  if (!holds) __builtin_trap();
}

void open_and_read(host::HostDisk& disk, std::string_view name) {
  pc::DosResult opened = disk.open_read(name);
  if (opened.error != pc::DosError::none) return;
  std::array<std::uint8_t, 4096> buffer;
  for (int i = 0; i < 64; ++i)
    if (disk.read(opened.value, buffer).value == 0) break;
  require(disk.close(opened.value) == pc::DosError::none);
}

void search(host::HostDisk& disk, std::string_view pattern) {
  pc::FoundFile found;
  pc::DosError error = disk.find_first(pattern, found);
  for (int n = 0; error == pc::DosError::none && n < 300; ++n) {
    require(found.name.size() <= 12);
    require(found.name.find_first_of("\\/") == std::string::npos);
    error = disk.find_next(found);
  }
}

// Makes `name` on the drive and deletes every match of `pattern` there.
void make_and_delete_on_the_drive(host::HostDisk& disk, std::string_view name,
                                  std::string_view pattern, bool commit_first) {
  const Fixture& f = fixture();
  make_drive(f.drive);
  auto before = outside_the_drive();
  std::string on_drive = "D:" + std::string(name);
  host::ResolvedName resolved = disk.resolve(on_drive);
  if (resolved.error == pc::DosError::none) require(inside(resolved.path(), f.drive));
  pc::DosResult made = disk.create(on_drive);
  if (made.error == pc::DosError::none) {
    static constexpr std::array<std::uint8_t, 3> bytes{1, 2, 3};
    disk.write(made.value, bytes);
    if (commit_first) disk.commit(made.value);
    require(disk.close(made.value) == pc::DosError::none);
  }
  pc::FoundFile found;
  std::vector<std::string> listed;
  for (pc::DosError e = disk.find_first("D:" + std::string(pattern), found);
       e == pc::DosError::none && listed.size() < 20; e = disk.find_next(found))
    listed.push_back(found.name);
  for (const std::string& one : listed)
    if (disk.find_first("D:" + one, found) == pc::DosError::none) disk.remove_found();
  require(outside_the_drive() == before);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
    __builtin_trap();
  fixture();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t zero = rest.find('\0');
  std::string_view name = rest.substr(0, zero);
  std::string_view pattern = zero == std::string_view::npos ? rest : rest.substr(zero + 1);
  const Fixture& f = fixture();
  host::HostDisk disk(host::DriveMap{f.start, {{'D', f.drive}}});
  switch (data[0] % 4) {
    case 0:
      open_and_read(disk, name);
      break;
    case 1:
      search(disk, pattern);
      break;
    default:
      make_and_delete_on_the_drive(disk, name, pattern, /*commit_first=*/data[0] % 4 == 3);
      break;
  }
  return 0;
}
