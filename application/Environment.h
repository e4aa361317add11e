#pragma once
// Stages the scene for each application state: shows the state's screen, fades the shades, moves
// the camera and passes the hook on, in a fixed order, to the ball, the track builder, the input,
// the counter, the missions and the songs. Owns the current selections (ball, plate skin, song),
// the plate skins with their textures, effect colours and colour schemes, and the scene colours.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Components.h"
#include "engine/Scene.h"
#include "engine/Types.h"
#include "framework/Entity.h"

class Environment : public Entity {
public:
    struct Scheme {
        float hue = 0, saturation = 0, value = 0;
    };
    struct ColorScheme {
        engine::Color plate, ball, bgTop, bgBottom;
    };
    struct Skin {
        std::string name;
        int32_t plates = 1;                 // plate textures of the skin
        std::vector<int32_t> plateUnlocks;  // unlocked texture indexes (UpdateIndexes)
        std::vector<engine::Color> effect;  // effect colour per texture
        std::vector<ColorScheme> colorSchemes;
        engine::MeshKind meshFilter = engine::MeshKind::CUBE;
        std::string texturePath;  // "Platform/2002/": texture i is texturePath + i
    };
    struct SkinSetting {
        std::vector<Skin> skins;
    };
    struct Index {
        int32_t selectBall = 0, selectPlate = 0;
        int32_t ball = 0, plate = 0;
        int32_t selectSong = 0, song = 0;
    };

    static constexpr int32_t kRandomItem = 2001;
    static constexpr int32_t kFirstSkinItem = 2002;
    static constexpr int32_t kColorSkinItem = 2003;

    Node* background = nullptr;  // full-screen shade in front of the scene
    Node* foreground = nullptr;  // full-screen shade of the finish and pause flows
    Node* control = nullptr;     // resumed when a completed level is processed
    Node* parent = nullptr;      // the track root
    Scheme schemeBackground;
    Scheme schemeElements;
    SkinSetting settings;
    Index index;

    // The environment object; its skins come from the "skins" section of the scene data.
    static Environment* Build(engine::Scene& scene, engine::GameObject* parent);
    // The two full-screen shades (UI images under `canvas`): returns {background, foreground}.
    static std::pair<Node*, Node*> BuildShades(engine::Scene& scene, engine::GameObject* canvas);
    // Reads the skins from the scene data (defaults when the section is absent).
    void LoadSkins();

    void OnStart() override;

    // Queries.
    int32_t GetSkinIndex() const;
    Skin& GetSkin(int32_t i);
    Skin& GetCurrentSkin();
    bool IsColorSkin() const;
    int32_t GetCurrentPlateIndex() const;
    const ColorScheme& GetColorScheme();
    engine::Color GetEffectColor();
    std::string GetSkinName() const;
    engine::Color GetBackgroundColor() const;
    engine::Color GetColor() const;
    // Texture `texture` of skin `skin` ("Platform/2002/3"), loaded once.
    engine::Texture* GetPlateTexture(int32_t skin, int32_t texture);

    // State hooks (the controller calls one per state change).
    virtual void OnMenu(bool showMenu);
    virtual void OnPrepare();
    virtual void OnGame();
    virtual void OnFinish();
    virtual void OnRevive();
    virtual void OnStore();
    virtual void OnSong();
    virtual void OnRent();
    virtual void OnMore();
    virtual void OnWheel();
    virtual void OnCapture();
    virtual void OnPromotion();
    virtual void OnPause(bool showPause);
    virtual void OnResume();
    virtual void OnLose();
    virtual void OnComplete();
    virtual void OnCompleteProcess();
    virtual void OnBest();
    virtual void OnMissionComplete();
    virtual void OnEndLess();

    // Frame steps of the states.
    virtual void UpdateMenu();
    virtual void UpdatePrepare();
    virtual void UpdateGame();
    virtual void UpdateFinish();
    virtual void UpdateRevive();
    virtual void UpdateStore();
    virtual void UpdateSong();
    virtual void UpdateRent();
    virtual void UpdateMore();
    virtual void UpdateWheel();
    virtual void UpdateCapture();
    virtual void UpdatePromotion();

    virtual void Reset();
    void UpdateIndexes();
    void UpdateColor(bool animation);

private:
    std::vector<std::vector<engine::Texture*>> textures_;  // per skin, loaded lazily
    ColorScheme fallbackScheme_;
    Skin fallbackSkin_;
};
