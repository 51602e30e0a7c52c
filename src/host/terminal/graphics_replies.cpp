/*
 * Holds the queries that ask a terminal about its graphics, and sorts the answers from other
 * input. The parser walks the bytes once: a complete reply is cut out and sets its flags, while
 * anything else, an incomplete reply included, goes byte by byte to other_input in its original
 * order.
 */
#include "host/terminal/graphics_replies.h"

namespace host::terminal {

const char graphics_queries[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
const char device_attributes_query[] = "\x1b[c";

namespace {
// Compares whole fields between semicolons, so a wanted "4" is found in "62;4" but not in "64".
bool has_attribute(std::string_view params, std::string_view wanted) {
  std::size_t at = 0;
  while (at <= params.size()) {
    std::size_t end = params.find(';', at);
    if (end == std::string_view::npos) end = params.size();
    if (params.substr(at, end - at) == wanted) return true;
    at = end + 1;
  }
  return false;
}
}  // namespace

GraphicsReplies parse_graphics_replies(std::string_view s) {
  GraphicsReplies r;
  std::size_t at = 0;
  while (at < s.size()) {
    if (s.substr(at).starts_with("\x1b[?")) {
      std::size_t end = s.find_first_not_of("0123456789;", at + 3);
      if (end != std::string_view::npos && s[end] == 'c') {
        r.answered = true;
        r.sixel = r.sixel || has_attribute(s.substr(at + 3, end - at - 3), "4");
        at = end + 1;
        continue;
      }
    }
    if (s.substr(at).starts_with("\x1b_G")) {
      std::size_t end = s.find("\x1b\\", at);
      if (end != std::string_view::npos) {
        std::string_view reply = s.substr(at + 3, end - at - 3);
        if (reply.starts_with("i=31;") && reply.substr(5).starts_with("OK")) r.kitty = true;
        at = end + 2;
        continue;
      }
    }
    r.other_input += s[at++];
  }
  return r;
}

}  // namespace host::terminal
