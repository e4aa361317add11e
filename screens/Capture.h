#pragma once
// The capture screen (state CAPTURE): the picture of the moment on a tilted card, and a share of
// it for gems. Reached from the finish screen's camera button.
#include <cstdint>

#include "engine/Scene.h"
#include "framework/ScreensScreen.h"

class Button;
namespace engine {
class AudioSource;
struct Texture;
}  // namespace engine

namespace Screens {

class Capture : public Screen {
public:
    struct Buttons {
        Button* action = nullptr;
        Button* close = nullptr;
    };
    struct Audio {
        engine::AudioSource* capture = nullptr;
    };
    static constexpr int32_t kReward = 150;

    Buttons buttons;
    Audio audio;
    Node* element = nullptr;  // the picture card
    Node* picture = nullptr;  // the card's image of the share camera's view
    Node* flash = nullptr;    // the white flash
    Node* background = nullptr;
    Node* decoration1 = nullptr;
    Node* decoration2 = nullptr;

    static Capture* Build(engine::Scene& scene, engine::GameObject* parent);
    ~Capture() override;

    bool CustomShow() override;
    bool CustomHide() override;
    void OnHide() override;

    void OnAction();
    void OnClose();

private:
    void TakePicture();
    engine::Texture* texture_ = nullptr;
    bool leaving_ = false;
};

}  // namespace Screens
