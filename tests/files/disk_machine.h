#pragma once

// A whole program whose disk is this computer's, in a scratch folder: the
// start directory, with drive A: on its subfolder "a".

#include <filesystem>
#include <string>

#include "host/disk/host_disk.h"
#include "support/program_run.h"
#include "support/test_machine.h"

namespace testing_support {

struct DiskMachine {
  explicit DiskMachine(const std::string& keys, const std::filesystem::path& start = {},
                       MachineHosts real = {})
      : disk(drives(start.empty() ? dir.path() : start)), m(keys, with_disk(real)) {}

  std::string row(int r) const { return m.row_text(r); }
  std::vector<std::uint8_t> file(const std::string& name) const {
    std::string text = dir.read(name);
    return {text.begin(), text.end()};
  }

  ScratchFolder dir;
  host::HostDisk disk;
  TestMachine m;

 private:
  host::DriveMap drives(const std::filesystem::path& start) {
    std::filesystem::create_directory(dir / "a");
    return {start, {{'A', dir / "a"}}};
  }
  MachineHosts with_disk(MachineHosts real) {
    real.files = &disk;
    return real;
  }
};

}  // namespace testing_support
