// Time to rebuild one 65536-entry scaling table, as the image widget does for every picture,
// against a memcpy of the table in the same run.
//
//   imgcolor-bench [rounds]
#include <cstdio>
#include <memory>
#include <string>

#include "vyx/imageColor.h"
#include "vyx/testsupport/BenchArguments.h"
#include "vyx/testsupport/BenchReference.h"

int main(int argc, char** argv) {
  const vyx::bench::Rounds rounds =
      vyx::bench::StartWithRounds(argc, argv, "scaling table builds, median wall time against a memcpy of the table");

  std::unique_ptr<vyx::ImageColor> color(new vyx::ImageColor);
  using Build = vyx::scalingLut_t* (vyx::ImageColor::*)(double, double, bool);
  const struct {
    const char* kind;
    Build build;
  } kinds[] = {{"linear", &vyx::ImageColor::get_LinearScalingLut},
               {"logarithmic", &vyx::ImageColor::get_LogarithmicScalingLut},
               {"square root", &vyx::ImageColor::get_SqrtScalingLut}};
  // A floating-point image's cut range is spread over the whole table, however small it is.
  const struct {
    double min;
    double max;
    bool whole_table;
  } levels[] = {{0, 1000, false}, {-1000, 300000, false}, {-5, 5, true}};
  volatile std::uint32_t sink = 0;
  for (const auto& kind : kinds) {
    for (const auto& level : levels) {
      char what[96];
      std::snprintf(what, sizeof(what), "%s table %g to %g%s", kind.kind, level.min, level.max,
                    level.whole_table ? " (floating-point image)" : "");
      vyx::bench::PrintAgainstMemcpy(
          what, sizeof(vyx::scalingLut_t::lut), rounds,
          {[&] { sink = sink + ((*color).*kind.build)(level.min, level.max, level.whole_table)->lut[32768]; }});
    }
  }
  return 0;
}
