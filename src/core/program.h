#pragma once

#include "console/highlight.h"
#include "core/directory_browser.h"
#include "core/file_names.h"
#include "core/hex_field.h"
#include "core/scope_view.h"
#include "core/shared_state.h"
#include "core/word_measure.h"
#include "pc/pc.h"

namespace core {

// One running program: the PC it runs on, the shared state, and each
// subsystem's own variables. Nothing of it is global.
struct Program {
  explicit Program(pc::Pc& machine) : pc(machine) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pc::Pc& pc;
  SharedState state;
  console::Highlight highlight;
  HexField MSG13;
  scope::ScopeView scope;
  files::FileNames files;
  files::DirectoryBrowser browser;
  words::WordMeasure words;
};

}  // namespace core
