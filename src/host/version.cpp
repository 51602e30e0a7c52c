/*
 * Hands out the text of QUILLMERE_VERSION, so callers need only this function.
 */
#include "host/version.h"

namespace host {

const char* version() {
  return QUILLMERE_VERSION;
}

}  // namespace host
