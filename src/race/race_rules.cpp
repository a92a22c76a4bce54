#include "race/player_record.h"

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

std::int32_t RotationSpeed(std::int32_t spinInterval, std::int32_t spinStep) {
  // Sheets with an interval below 1 are refused at loading; this guards the division anyway.
  return spinInterval >= 1 ? (100 / spinInterval) * spinStep : 0;
}

}  // namespace marupeko
