// Makes the UI toolkit's components known to prefab files by their names ("Canvas",
// "RectTransform", "Image", "Text", "Button", "VerticalLayoutGroup", "HorizontalLayoutGroup",
// "SafeArea"). Call once at start-up, before prefabs are loaded; calling again does nothing.
#pragma once

namespace Engine::UI {

class UIComponents {
public:
    static void Register();
};

}  // namespace Engine::UI
