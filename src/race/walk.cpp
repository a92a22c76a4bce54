#include "race/walk.h"

namespace marupeko {

void StepAnimation(int dir, PlayerRecord& p, const RoleTable& roles) {
  p.quarter += dir;
  if (p.quarter > 3) {
    p.quarter -= 4;
    p.square += 1;
  } else if (p.quarter < 0) {
    p.quarter += 4;
    p.square -= 1;
  }
  p.frame += 1;
  // Frames stay inside the table even for a table without loop markers.
  if (p.frame < 0 || p.frame >= std::int32_t(roles.size())) p.frame = 1;
  if (roles[std::size_t(p.frame)] < 0) p.frame = -roles[std::size_t(p.frame)];
}

void PlayFootstep(Session& session, int playerNumber) {
  if (playerNumber != 1 && playerNumber != 2) return;
  const RaceState& s = session.State();
  const int sound = s.players[std::size_t(playerNumber - 1)].stepSound;
  if (sound == 1 && s.soundReady[0]) session.Sound().Play(0);
  if (sound == 2 && s.soundReady[1]) session.Sound().Play(1);
}

}  // namespace marupeko
