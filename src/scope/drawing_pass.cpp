#include "scope/drawing_pass.h"

#include <utility>

#include "console/console.h"
#include "console/key_waiting.h"
#include "scope/line.h"
#include "scope/scope_messages.h"

namespace scope {

namespace {
constexpr std::uint16_t trace_left = 50;
constexpr std::int32_t trace_end = 639;  // a segment reaching this column is not drawn
constexpr std::uint16_t trace_top = 36;  // where sample value 0 lies

constexpr std::uint16_t grid_top = 35, grid_bottom = 170, grid_right = 638, grid_left = 40;
constexpr std::uint16_t grid_row_spacing = 13, grid_column_spacing = 294;
constexpr std::uint16_t last_grid_row = grid_top + 10 * grid_row_spacing;
constexpr std::uint16_t cursor_bottom = 175;

struct ScaleDigit {
  std::uint16_t position;
  char digit;
};
constexpr ScaleDigit scale_digits[] = {
    {0x0501, '2'}, {0x0901, '1'}, {0x0C01, '0'}, {0x0F01, '1'}, {0x1301, '2'}};

std::uint16_t trace_y(std::uint8_t sample) {
  return static_cast<std::uint16_t>(trace_top + sample / 2);
}

void draw_line(core::Program& p, std::uint16_t x1, std::uint16_t y1, std::uint16_t x2,
               std::uint16_t y2) {
  LineState& line = p.scope.line;
  line.X1 = x1;
  line.Y1 = y1;
  line.X2 = x2;
  line.Y2 = y2;
  LINE(p.pc, line);
}

// Returns false when a waiting key cut the trace short.
bool draw_trace(core::Program& p) {
  const core::SharedState& s = p.state;
  ScopeView& view = p.scope;
  LineState& line = view.line;
  view.END_ADDR = 1;
  std::uint16_t count = s.window_length();  // 0 stands for 65,536
  std::uint16_t address = s.START_ADDR;
  line.X2 = trace_left;
  line.Y2 = trace_y(s.BUFFER[address]);
  for (;;) {
    p.pc.clock.advance(pc::timing::sample_loop);
    address += s.step();
    ++view.END_ADDR;
    line.X1 = line.X2;
    line.Y1 = line.Y2;
    line.Y2 = trace_y(s.BUFFER[address]);
    // Summed wider than 16 bits: however large TBASE is, the next point
    // lies right of the screen instead of wrapping round to its left.
    std::int32_t next_x = static_cast<std::int16_t>(line.X2) + std::int32_t{view.TBASE};
    line.X2 = static_cast<std::uint16_t>(next_x);
    if (next_x >= trace_end) return true;
    if (console::key_waiting_direct(p.pc)) return false;
    LINE(p.pc, line);
    if (--count == 0) return true;
  }
}

void draw_cursor(core::Program& p, std::uint16_t cursor) {
  // Reckoned wider than 16 bits, so that a cursor right of the screen is
  // left out rather than drawn where its wrapped position would fall.
  std::uint64_t x = trace_left + std::uint64_t{static_cast<std::uint16_t>(cursor - 1)} *
                                     std::uint64_t{p.scope.TBASE};
  if (x >= pc::frame_width) return;
  auto column = static_cast<std::uint16_t>(x);
  draw_line(p, column, grid_top, column, cursor_bottom);
}

void draw_grid_and_cursors(core::Program& p) {
  ScopeView& view = p.scope;
  for (view.B_LINE = grid_top; view.B_LINE <= last_grid_row; view.B_LINE += grid_row_spacing)
    draw_line(p, grid_right, view.B_LINE, grid_left, view.B_LINE);
  for (view.B_LINE = trace_left; view.B_LINE <= grid_right; view.B_LINE += grid_column_spacing)
    draw_line(p, view.B_LINE, grid_top, view.B_LINE, grid_bottom);
  draw_cursor(p, view.CURSOR_X);
  draw_cursor(p, view.CURSOR_O);
}

void draw_text(core::Program& p) {
  const core::SharedState& s = p.state;
  ScopeView& view = p.scope;
  for (const ScaleDigit& d : scale_digits) {
    console::LOCATE(p.pc, d.position);
    p.pc.dos.print_character(static_cast<std::uint8_t>(d.digit));
  }
  console::LOCATE(p.pc, 0x0100);
  console::print(p.pc, MSG24);

  // The cursor samples are read forward from the window's start whatever
  // the play direction.
  auto x_address = static_cast<std::uint16_t>(s.START_ADDR + view.CURSOR_X - 1);
  auto o_address = static_cast<std::uint16_t>(s.START_ADDR + view.CURSOR_O - 1);
  view.X_VAL = s.BUFFER[x_address];
  view.O_VAL = s.BUFFER[o_address];
  core::print_hex_fields(p.pc, p.MSG13,
                         {
                             {s.START_ADDR, 0x1606},
                             {static_cast<std::uint16_t>(s.START_ADDR + view.END_ADDR), 0x164A},
                             {x_address, 0x0109},
                             {o_address, 0x0209},
                             {static_cast<std::uint16_t>(view.CURSOR_X - view.CURSOR_O), 0x012C},
                             {view.X_VAL, 0x0116},
                             {view.O_VAL, 0x0216},
                             {static_cast<std::uint16_t>(view.O_VAL - view.X_VAL), 0x022C},
                         });
}
}  // namespace

bool draw_pass(core::Program& p) {
  p.pc.video.set_mode(pc::graphics_mode);
  if (!draw_trace(p)) return false;
  draw_grid_and_cursors(p);
  draw_text(p);
  return true;
}

}  // namespace scope
