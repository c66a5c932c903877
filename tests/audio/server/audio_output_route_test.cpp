// Where the mix goes next, from what the user chose and what each open gave, at the game's
// start and at a look of the device watch.
#include <gtest/gtest.h>

#include "audio/audio.h"
#include "audio/server/output_route.h"

namespace {

using audio::detail::NotTried;
using audio::detail::RouteFacts;
using audio::detail::RouteStep;

TEST(OutputRoute, TheServerFirstThenTheDeviceThenSilenceOrAnotherLook) {
  constexpr int Timeout = audio::ErrOutputTimeout, NoDevice = audio::ErrOutputDevice;
  struct Case {
    bool steered;
    bool later;
    int server;
    int device;
    RouteStep expected;
  } cases[] = {
      {false, false, NotTried, NotTried, RouteStep::TryServer},
      {false, true, NotTried, NotTried, RouteStep::TryServer},
      {false, false, audio::Ok, NotTried, RouteStep::Take},
      // No server, or one whose sources could not be made: OpenAL Soft's drivers.
      {false, false, NoDevice, NotTried, RouteStep::TryDevice},
      {false, false, audio::ErrMixer, NotTried, RouteStep::TryDevice},
      {false, true, NoDevice, NotTried, RouteStep::TryDevice},
      {false, false, NoDevice, audio::Ok, RouteStep::Take},
      {false, false, NoDevice, NoDevice, RouteStep::Silent},
      {false, true, NoDevice, NoDevice, RouteStep::LookAgain},
      // A server that never answered would hold OpenAL Soft's drivers too.
      {false, false, Timeout, NotTried, RouteStep::SilentWithoutPulseDriver},
      {false, true, Timeout, NotTried, RouteStep::LookAgain},
      // A user who steered OpenAL Soft gets its drivers, never the layer's own stream.
      {true, false, NotTried, NotTried, RouteStep::TryDevice},
      {true, true, NotTried, NotTried, RouteStep::TryDevice},
      {true, false, NotTried, audio::Ok, RouteStep::Take},
      {true, false, NotTried, NoDevice, RouteStep::Silent},
      {true, true, NotTried, NoDevice, RouteStep::LookAgain},
  };
  for (const Case& c : cases) {
    RouteFacts facts;
    facts.openAlSteered = c.steered;
    facts.laterLook = c.later;
    facts.server = c.server;
    facts.device = c.device;
    EXPECT_EQ(audio::detail::nextRouteStep(facts), c.expected)
        << "steered " << c.steered << ", later " << c.later << ", server " << c.server
        << ", device " << c.device;
  }
}

}  // namespace
