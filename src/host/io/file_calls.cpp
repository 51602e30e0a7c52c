#include "host/io/file_calls.h"

#include <unistd.h>
#include <cstdio>

namespace host {

const FileCalls system_file_calls{::read, ::write, ::pwrite, ::fsync, ::rename, ::close};

}  // namespace host
