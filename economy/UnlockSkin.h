#pragma once
// Announces the plate-texture progression that the counter keeps: how many stages are left
// before the next texture of the skin, or that a new one was unlocked.
#include <cstdint>
#include <string>

#include "economy/UnlockPopup.h"

namespace Popups {

class UnlockSkin : public UnlockPopup {
public:
    enum class UnlockType : int32_t { NONE = 0, UNLOCKED = 1, NEXTSKIN = 2 };
    struct Texts {
        Text* title = nullptr;
        Text* desc = nullptr;
    };

    Texts texts;
    Node* element = nullptr;  // plate preview
    UnlockType unlockType = UnlockType::NONE;

    static UnlockSkin* Build(engine::Scene& scene, engine::GameObject* parent);

    // Shows the popup for `type`; `action` runs once it has closed.
    void Show(engine::Action action, UnlockType type);
    using UnlockPopup::Show;

    // The heading and description for the counter's numbers as they stand.
    std::string TitleText() const;
    // Valid until the next call: filled into a buffer the popup keeps.
    const std::string& DescText() const;
    // The texture of the preview: skin in use, p as the Part's plate number rule gives it.
    int32_t PreviewPlate() const;

protected:
    void Present() override;
    void Dismiss() override;
    float BackgroundAlpha() const override { return 0.8f; }

private:
    mutable std::string desc_;
};

}  // namespace Popups
