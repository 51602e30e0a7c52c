/*
 * Shows the window length, rate and start address by passing them with fixed screen positions to
 * print_hex_fields.
 */
#include "core/status_fields.h"

namespace core {

namespace {
// Row in the high byte, column in the low: 0x050C is row 5, column 12, just after the 12
// characters of "Buffer Size:".
constexpr std::uint16_t window_length_field = 0x050C;
constexpr std::uint16_t rate_field = 0x051F;
constexpr std::uint16_t start_field = 0x052C;
}  // namespace

void PRINT_SIZE(Program& p) {
  print_hex_fields(p.pc, p.MSG13,
                   {{p.state.window_length(), window_length_field},
                    {p.state.RATE, rate_field},
                    {p.state.START_ADDR, start_field}});
}

}  // namespace core
