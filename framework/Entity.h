#pragma once
// A node that knows the application controller (wired at scene set-up).
#include "framework/Node.h"

class Controller;

class Entity : public Node {
public:
    Controller* controller = nullptr;
};
