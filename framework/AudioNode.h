#pragma once
// A node that carries audio sources and hangs itself under `parent` at set-up.
#include "framework/Node.h"

namespace Audio {

class Node : public ::Node {
public:
    ::Node* parent = nullptr;
    void OnStart() override;  // attaches under parent without keeping its world placement
};

}  // namespace Audio
