#pragma once
// Static accessors on a node's parts. Each skips parts the node does not have (getters then
// return zero values). Positions are anchored positions for UI rectangles, else local positions.
#include <cstdint>
#include <string>

#include "engine/Components.h"
#include "engine/Types.h"
#include "framework/Node.h"

class Node_Position {
public:
    static engine::Vec3 GetPosition(Node* node);
    static float GetPositionX(Node* node);
    static float GetPositionY(Node* node);
    static float GetPositionZ(Node* node);
    static void SetPosition(Node* node, engine::Vec3 p);
    static void SetPosition(Node* node, float x, float y, float z);
    static void SetPosition(Node* node, float x, float y);  // keeps Z
    static void SetPositionX(Node* node, float x);
    static void SetPositionY(Node* node, float y);
    static void SetPositionZ(Node* node, float z);
};

class Node_Rotation {
public:
    static engine::Vec3 GetRotation(Node* node);  // local Euler angles, degrees
    static float GetRotationX(Node* node);
    static float GetRotationY(Node* node);
    static float GetRotationZ(Node* node);
    static void SetRotation(Node* node, engine::Vec3 euler);
    static void SetRotation(Node* node, float x, float y, float z);
    static void SetRotation(Node* node, float angle);  // Z
    static void SetRotationX(Node* node, float x);
    static void SetRotationY(Node* node, float y);
    static void SetRotationZ(Node* node, float z);
};

class Node_Scale {
public:
    static engine::Vec3 GetScale(Node* node);
    static float GetScaleX(Node* node);
    static float GetScaleY(Node* node);
    static float GetScaleZ(Node* node);
    static void SetScale(Node* node, float s);
    static void SetScale(Node* node, float x, float y, float z);
    static void SetScale(Node* node, engine::Vec3 s);
    static void SetScaleX(Node* node, float x);
    static void SetScaleY(Node* node, float y);
    static void SetScaleZ(Node* node, float z);
    static bool GetFlipX(Node* node);
    static bool GetFlipY(Node* node);
    static void SetFlipX(Node* node, bool flip);
    static void SetFlipY(Node* node, bool flip);
};

class Node_Size {
public:
    static engine::Vec3 GetSize(Node* node);  // world size of the renderer's bounds
    static float GetWidth(Node* node);        // UI rectangle, else sprite
    static float GetHeight(Node* node);
    static float GetScaledWidth(Node* node);  // the same times the local scale
    static float GetScaledHeight(Node* node);
    static void SetSize(Node* node, float width, float height);
    static void SetWidth(Node* node, float width);
    static void SetHeight(Node* node, float height);
};

class Node_Color {
public:
    // Sprite, 3D text, material "_Color", camera background, UI image, UI text: the first present.
    static engine::Color GetColor(Node* node);
    static void SetColor(Node* node, engine::Color color);
    // Alpha of the group, sprite, image, UI text, 3D text or material: the first present.
    static float GetFade(Node* node);
    static void SetFade(Node* node, float alpha);
};

class Node_Physics {
public:
    static engine::Vec3 GetVelocity(Node* node);
    static void SetVelocity(Node* node, engine::Vec3 v);
    static void SetVelocityX(Node* node, float x);
    static void SetVelocityY(Node* node, float y);
    static void SetVelocityZ(Node* node, float z);
    static engine::Vec3 GetAngularVelocity(Node* node);
    static void SetAngularVelocity(Node* node, engine::Vec3 v);
    static void AddForce(Node* node, engine::Vec3 force);
    static void AddExplosionForce(Node* node, float force, engine::Vec3 center, float radius);
    static void AddTorque(Node* node, engine::Vec3 torque);
    static engine::BodyType2D GetBodyType(Node* node);
    static void SetBodyType(Node* node, engine::BodyType2D type);
    static bool GetGravity(Node* node);
    static void SetGravity(Node* node, bool useGravity);
    static float GetGravityScale(Node* node);
    static void SetGravityScale(Node* node, float scale);
    // Off: the 3D body turns kinematic, the 2D body stops being simulated.
    static bool GetSimulate(Node* node);
    static void SetSimulate(Node* node, bool simulate);
    static void EnableSimulations(Node* node) { SetSimulate(node, true); }
    static void DisableSimulations(Node* node) { SetSimulate(node, false); }
    static void ResetVelocity(Node* node);  // linear and angular
};

class Node_Pause {
public:
    // Saves the motion, stops simulating and pauses the node's tweens; twice keeps the first save.
    static void Pause(Node* node);
    static void Resume(Node* node);
};

class Node_Pool {
public:
    static int32_t GetPoolIndex(Node* node) { return node ? node->poolIndex : 0; }
    static void SetPoolIndex(Node* node, int32_t index) {
        if (node) node->poolIndex = index;
    }
};

class Node_Misc {
public:
    static engine::Transform* GetParent(Node* node);
    static void SetParent(Node* node, engine::Transform* parent, bool worldPositionStays = true);
    static void SetParent(Node* node, Node* parent, bool worldPositionStays = true);
    static void SetLayer(Node* node, int layer);
    static void SetMaterial(Node* node, const engine::Material& material);
    static void SetSprite(Node* node, engine::Texture* sprite);  // sprite renderer and UI image
    static void SetSprite(Node* node, const std::string& path);
    static void ChangeSprite(Node* node, engine::Texture* sprite) { SetSprite(node, sprite); }
    static void SetTexture(Node* node, engine::Texture* texture);  // the material's main texture
    static void SetTexture(Node* node, const std::string& path);
};

class Node_Trail {
public:
    static void EnableTrail(Node* node, bool clear);
    static void DisableTrail(Node* node);
    static void ClearTrail(Node* node);
};

class Node_Progress {
public:
    static float GetProgress(Node* node);
    static void SetProgress(Node* node, float value);
};

class Node_Camera {
public:
    static void SetField(Node* node, float degrees);
    static void SetRenderTexture(Node* node, engine::RenderTexture* target);
};
