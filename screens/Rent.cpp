/*
 * Makes a stretched root object under the parent and puts a bare Rent component on it.
 */
#include "screens/Rent.h"

#include "screens/UiKit.h"

namespace Screens {

Rent* Rent::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root = UiKit::MakeRect(scene, parent, "Rent", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(root);
    return root->AddComponent<Rent>();
}

}  // namespace Screens
