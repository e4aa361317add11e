#pragma once
// The headers of the scene's classes that the application flow calls. A part whose class is not
// in this build yet stays 0 here and every flow skips it, as it skips a null registry entry.
#define TAPPORI_HAS_CHARACTER 1
#define TAPPORI_HAS_CONTROL 1
#define TAPPORI_HAS_GENERATOR 1
#define TAPPORI_HAS_CAMERA 1
#define TAPPORI_HAS_ELEMENTS 1
#define TAPPORI_HAS_SONGS 1
#define TAPPORI_HAS_STORE 1
#define TAPPORI_HAS_MISSIONS 1
#define TAPPORI_HAS_NOTIFICATIONS 1
#define TAPPORI_HAS_INTERNET 1
#define TAPPORI_HAS_AD 1
#define TAPPORI_HAS_ADCARD 1
#define TAPPORI_HAS_SERVICES 0
#define TAPPORI_HAS_MENU 1
#define TAPPORI_HAS_GAME 1
#define TAPPORI_HAS_PREPARE 1
#define TAPPORI_HAS_FINISH 1
#define TAPPORI_HAS_REVIVE 1
#define TAPPORI_HAS_PROCESS 1
#define TAPPORI_HAS_PAUSE_POPUP 1
#define TAPPORI_HAS_TRACKER 1

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/Environment.h"
