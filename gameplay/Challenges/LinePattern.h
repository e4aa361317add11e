#pragma once
// Plates straight ahead at the cursor's x: the base rule as it stands.
#include "gameplay/ControllerChallenges.h"

class ControllerChallenges::LinePattern : public ChallengePattern {};
