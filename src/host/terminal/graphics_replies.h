#pragma once

#include <string>
#include <string_view>

namespace host::terminal {

// Asks the terminal whether it draws kitty images (a query with id 31) and
// for its primary device attributes, which every terminal answers and which
// name sixel graphics (attribute 4). The kitty answer, if any, comes first.
extern const char graphics_queries[];
// The device attributes alone.
extern const char device_attributes_query[];

struct GraphicsReplies {
  bool answered = false;  // the device attributes have come
  bool sixel = false;
  bool kitty = false;
  std::string other_input;  // bytes that were no reply: keys typed meanwhile
};

GraphicsReplies parse_graphics_replies(std::string_view bytes);

}  // namespace host::terminal
