#pragma once
// A UI button node. Pointer down/up always set/clear `active`; the handlers run only while
// `interactable`. A held interactable button reports a move (pointerMove) every frame.
#include <vector>

#include "engine/Audio.h"
#include "engine/Function.h"
#include "engine/Input.h"
#include "framework/Node.h"

namespace engine {
struct Texture;
}

class Button : public Node {
public:
    struct ButtonSprites {
        engine::Texture* onPointerEnter = nullptr;
        engine::Texture* onPointerExit = nullptr;
        engine::Texture* onPointerDown = nullptr;
        engine::Texture* onPointerUp = nullptr;
        engine::Texture* onPointerClick = nullptr;
        engine::Texture* onSelect = nullptr;
        engine::Texture* onDisabled = nullptr;
        engine::Texture* onEnabled = nullptr;
    };
    struct ButtonScaleParameter {
        double scale = 0;  // 0: no scale animation for this event
        double time = 0;
    };
    struct ButtonScale {
        ButtonScaleParameter onPointerEnter, onPointerExit, onPointerDown, onPointerUp, onPointerClick,
            onSelect;
    };
    struct ButtonAudio {
        engine::AudioSource* onPointerEnter = nullptr;
        engine::AudioSource* onPointerExit = nullptr;
        engine::AudioSource* onPointerDown = nullptr;
        engine::AudioSource* onPointerUp = nullptr;
        engine::AudioSource* onPointerClick = nullptr;
        engine::AudioSource* onSelect = nullptr;
    };

    bool interactable = true;
    bool active = false;  // the pointer is held down on it
    ButtonSprites buttonSprites;
    ButtonScale buttonScale;
    ButtonAudio buttonAudio;
    std::vector<engine::Action> pointerClick, pointerUp, pointerDown, pointerMove;

    // Pointer-system handlers (the engine's UI events).
    bool HandlesPointer() const override { return true; }
    void OnPointerClick(const engine::PointerEvent& e) override;
    void OnPointerDown(const engine::PointerEvent& e) override;
    void OnPointerUp(const engine::PointerEvent& e) override;
    void OnPointerEnter(const engine::PointerEvent& e) override;
    void OnPointerExit(const engine::PointerEvent& e) override;
    virtual void OnSelect(const engine::PointerEvent& e);

    virtual void OnPointerEnter();
    virtual void OnPointerExit();
    virtual void OnPointerDown();
    virtual void OnPointerUp();
    virtual void OnPointerClick();
    virtual void OnPointerMove();
    virtual void OnSelect();
    virtual void OnPointerEnterAudio();
    virtual void OnPointerExitAudio();
    virtual void OnPointerDownAudio();
    virtual void OnPointerUpAudio();
    virtual void OnPointerClickAudio();
    virtual void OnSelectAudio();
    virtual void OnPointerEnterSprites();
    virtual void OnPointerExitSprites();
    virtual void OnPointerDownSprites();
    virtual void OnPointerUpSprites();
    virtual void OnPointerClickSprites();
    virtual void OnSelectSprites();
    virtual void OnPointerEnterScale();
    virtual void OnPointerExitScale();
    virtual void OnPointerDownScale();
    virtual void OnPointerUpScale();
    virtual void OnPointerClickScale();
    virtual void OnSelectScale();
    virtual void OnInteractionsEnable();
    virtual void OnInteractionsDisable();
    virtual void EnableInteractions();
    virtual void DisableInteractions();
    virtual void SetInteractions(bool enabled);
    virtual bool IsInteractable() { return interactable; }

    void OnStart() override;   // takes the current picture as onEnabled (and up/exit if unset)
    void OnCreate() override;  // clears active
    void Start() override;     // the node start rule, unless another node shares the object
    void Update() override;    // the held move report

protected:
    void PlayAudio(engine::AudioSource* source);
    void ShowSprite(engine::Texture* sprite);
    void RunScale(const ButtonScaleParameter& p);
    static void RunList(const std::vector<engine::Action>& list);
};
