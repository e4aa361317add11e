#pragma once
// The game's popups: a Popup that knows the application controller.
#include "framework/Popup.h"

class Controller;

namespace Popups {

class Popup : public ::Popup {
public:
    ::Controller* controller = nullptr;
};

}  // namespace Popups
