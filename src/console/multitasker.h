#pragma once
// The DESQview multitasker check. There is no DESQview on this platform, but
// the check is injectable so that the present branch can be taken in tests.

#include <cstdint>

namespace kwartel {

class Console;

class Multitasker {
 public:
  virtual ~Multitasker() = default;
  // The presence check (DOS set-date with "DE" "SQ"): the version, 0 when absent.
  virtual std::uint16_t presenceCheck() = 0;
  // The video BIOS shadow-buffer query for a screen segment.
  virtual std::uint16_t shadowBufferQuery(std::uint16_t segment) = 0;
  // The BIOS video mode; 7 is the monochrome text mode.
  virtual int videoMode() = 0;
};

// What this platform has: no multitasker, a colour text mode.
class NoMultitasker : public Multitasker {
 public:
  std::uint16_t presenceCheck() override { return 0; }
  std::uint16_t shadowBufferQuery(std::uint16_t segment) override { return segment; }
  int videoMode() override { return 3; }
};

std::uint16_t detectDesqview(Multitasker& multitasker);
std::uint16_t desqviewShadowBuffer(Multitasker& multitasker, std::uint16_t segment);

// Start-up handling: with DESQview present, direct video goes off and the
// shadow segment is fetched and stored.
void setUpMultitasker(Console& console, Multitasker& multitasker);

}  // namespace kwartel
