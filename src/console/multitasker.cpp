/*
 * Turns direct video off and stores a shadow segment on the console when the presence check
 * answers non-zero; otherwise the console stays untouched. A full set-up runs that check twice,
 * since desqviewShadowBuffer repeats it.
 */
#include "console/multitasker.h"

#include "console/console.h"

namespace kwartel {

namespace {
constexpr std::uint16_t monochromeSegment = 0xB000;
constexpr std::uint16_t colourSegment = 0xB800;
constexpr int monochromeMode = 7;
}  // namespace

std::uint16_t detectDesqview(Multitasker& multitasker) { return multitasker.presenceCheck(); }

std::uint16_t desqviewShadowBuffer(Multitasker& multitasker, std::uint16_t segment) {
  if (detectDesqview(multitasker) == 0) return segment;
  return multitasker.shadowBufferQuery(segment);
}

void setUpMultitasker(Console& console, Multitasker& multitasker) {
  if (detectDesqview(multitasker) == 0) return;
  console.desqviewPresent = true;
  // Mode 7 gives 0xB000; any other, such as 3, gives 0xB800.
  std::uint16_t segment = multitasker.videoMode() == monochromeMode ? monochromeSegment : colourSegment;
  console.setDirectVideo(false);
  console.shadowSegment = desqviewShadowBuffer(multitasker, segment);
}

}  // namespace kwartel
