/*
 * Returns the version text that the build must define as QUILLMERE_VERSION.
 */
#include "host/app/version.h"

namespace host {

const char* version() {
  return QUILLMERE_VERSION;
}

}  // namespace host
