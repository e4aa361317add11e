/*
 * Decides whether a builder must lay more: with a look-ahead of 60 and the ball at z 10, a last
 * build at 69 asks for another and one at 70 does not.
 */
#include "gameplay/Generators/Components.h"

#include "gameplay/Generator.h"

namespace Generators {

bool Components::State() {
    if (!active || !generator) return false;
    return position.z - generator->GetBallZ() < generator->distance;
}

}  // namespace Generators
