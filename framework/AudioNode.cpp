/*
 * Re-parents the node's object at start; nothing happens when either object is missing.
 */
#include "framework/AudioNode.h"

namespace Audio {

void Node::OnStart() {
    if (parent && parent->gameObject && gameObject)
        gameObject->transform.SetParent(&parent->gameObject->transform, false);
}

}  // namespace Audio
