#include "host/streams/split_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <vector>

#include "pc/machine_stop.h"

namespace {

// A file output that notes each moment it is rendered up to, and can be
// told to break or to fail after some of them.
class WatchedOutput : public host::FileOutput {
 public:
  void write(std::uint8_t, pc::Cycles at) override { written_at.push_back(at); }
  void advance_to(pc::Cycles now) override {
    reached.push_back(now);
    if (reached.size() == break_after) breaks->request(pc::StopReason::terminated);
    if (reached.size() == fail_after) error_ = "cannot write o.wav: No space left on device";
  }
  const std::string& error() const override { return error_; }
  void close() override {}

  std::vector<pc::Cycles> reached, written_at;
  std::size_t break_after = 0, fail_after = 0;
  pc::BreakRequest* breaks = nullptr;

 private:
  std::string error_;
};

// A long span goes out in slices of a tenth of a second; a break or a
// failed write between slices stops at once, with its reason.
TEST(SplitOutput, ALongSpanIsRenderedInSlicesThatABreakOrAFailureStops) {
  const struct {
    const char* name;
    std::size_t break_after, fail_after;
    std::size_t slices;
    std::optional<pc::StopReason> stop;
  } cases[] = {
      {"whole span", 0, 0, 10, std::nullopt},
      {"break", 3, 0, 3, pc::StopReason::terminated},
      {"full disk", 0, 2, 2, pc::StopReason::output_failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pc::BreakRequest breaks;
    host::SplitOutput split(1e6, &breaks);  // slices of 100,000 cycles
    WatchedOutput out;
    out.break_after = c.break_after;
    out.fail_after = c.fail_after;
    out.breaks = &breaks;
    split.add(out);
    try {
      split.advance_to(1'000'000);
      EXPECT_FALSE(c.stop);
    } catch (const pc::MachineStop& stop) {
      ASSERT_TRUE(c.stop);
      EXPECT_EQ(stop.why, *c.stop);
    }
    ASSERT_EQ(out.reached.size(), c.slices);
    for (std::size_t i = 0; i < out.reached.size(); ++i)
      EXPECT_EQ(out.reached[i], (i + 1) * 100'000);
  }
}

// A write renders itself up to its moment: of a long span before it only
// the slices before its own are rendered, so that a break is still seen
// between them, and a sample loop's writes cost no render of their own.
TEST(SplitOutput, AWriteAfterALongSpanHasTheSlicesBeforeItsOwnRendered) {
  host::SplitOutput split(1e6);
  WatchedOutput out;
  split.add(out);
  split.write(1, 1'050'000);
  EXPECT_EQ(out.reached.size(), 10u);
  EXPECT_EQ(out.reached.back(), 1'000'000u);
  for (pc::Cycles at = 1'050'010; at < 1'050'100; at += 10) split.write(2, at);
  EXPECT_EQ(out.reached.size(), 10u);
  EXPECT_EQ(out.written_at.size(), 10u);
  split.advance_to(1'050'100);
  EXPECT_EQ(out.reached.back(), 1'050'100u);
}

}  // namespace
