#pragma once

namespace host {

// What the program makes sure of first, whoever started it: descriptors 0
// to 2 are open (on /dev/null where they were closed), so that no file it
// opens takes one of their numbers and receives its notices; and a write
// past the file-size limit or into a pipe nobody reads fails with an
// error (EFBIG, EPIPE) that the program handles, instead of killing it.
void prepare_process();

}  // namespace host
