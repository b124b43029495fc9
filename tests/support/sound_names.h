// The names the tests give the game's sounds, as the fixtures and the replay
// trace write them: "se<slot>" for a sound-effect slot, "bgm<entry>" for a
// music entry, "stop:" before a stopped one. The slots are written out here,
// not taken from the game, so that the tests check the game's own.
#pragma once

#include <string>
#include <vector>

#include "game/game.h"

namespace sounds {

inline std::string effect(int slot) {
  return "se" + std::to_string(slot);
}
inline std::string track(int entry) {
  return "bgm" + std::to_string(entry);
}
inline std::string stopped(const std::string& name) {
  return "stop:" + name;
}

// The name of a handle held in the game's tables; "" for any other (-1 too).
inline std::string nameOf(int handle) {
  if (handle == -1)
    return "";
  for (int i = 0; i < kSoundCount; ++i) {
    if (soundTable[i] == handle)
      return effect(i);
  }
  for (int i = 0; i < kMusicCount; ++i) {
    if (musicTable[i] == handle)
      return track(i);
  }
  return "";
}

// The call of round n (1 to 8) is in slot n.
inline std::string roundCall(int round) {
  return effect(round);
}
inline const std::string kFinalRoundCall = "se0";
inline const std::string kBlueWinCall = "se9";
inline const std::string kDoubleKoCall = "se10";
inline const std::string kFightCall = "se11";
inline const std::string kFire = "se12";
inline const std::string kWeakHit = "se13";
inline const std::string kKoCall = "se14";
inline const std::string kStrongHit = "se15";
inline const std::string kRedWinCall = "se16";
inline const std::string kRisingHit = "se17";
inline const std::string kStep = "se18";
inline const std::string kTimeUpCall = "se19";

// The match end stops every track, in table order.
inline const std::vector<std::string> kAllMusicStopped = {"stop:bgm0", "stop:bgm1", "stop:bgm2",
                                                          "stop:bgm3", "stop:bgm4"};

}  // namespace sounds
