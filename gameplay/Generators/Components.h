#pragma once
// Base of the track builder's components: each builds its kind of object ahead of the ball while
// active, and remembers where the last one went.
#include "engine/Types.h"
#include "framework/Entity.h"

class Generator;

namespace Generators {

class Components : public Entity {
public:
    bool active = false;             // builds only while true
    engine::Vec3 position{0, 0, 0};  // local position (under the track root) of the last build
    Generator* generator = nullptr;  // the owner (its look-ahead distance)

    virtual void Reset() { position = {0, 0, 0}; }
    // Builds what is needed now; true when something was built. (Hides Node::Create: call
    // Node::Create(true) to make the component live.)
    virtual bool Create() { return false; }
    // Whether something is needed: active, and the last build is less than the generator's
    // look-ahead ahead of the ball.
    virtual bool State();
    virtual engine::Vec3 GetPosition() { return position; }
};

}  // namespace Generators
