/*
 * Binds the default table to the POSIX calls, in FileCalls' member order.
 */
#include "host/io/file_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace host {

const FileCalls system_file_calls{::read,     ::write,  ::pwrite, ::fsync,
                                  ::renameat, ::linkat, ::close};

}  // namespace host
