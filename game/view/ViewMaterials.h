// The named materials the view templates use: "Lit" draws the generated models in their vertex
// colours, "Glow" and "BrightGlow" the same with light of their own (gems, the portal's lights),
// "Snow" the snow patches; the world-UI materials draw label icons, the progress bar and
// the ground highlights (disc and square).
#pragma once

#include <string_view>

namespace Tessel::Pellow::View {

class ViewMaterials {
public:
    static constexpr std::string_view Lit = "Lit";
    static constexpr std::string_view Glow = "Glow";
    static constexpr std::string_view BrightGlow = "BrightGlow";
    static constexpr std::string_view Snow = "Snow";
    static constexpr std::string_view LabelIcon = "LabelIcon";
    static constexpr std::string_view ProgressBar = "ProgressBar";
    static constexpr std::string_view Highlight = "Highlight";
    static constexpr std::string_view RectHighlight = "RectHighlight";

    // Registers every material above in the material library (replacing earlier ones). A shader
    // file that is not there leaves its materials without a shader (they draw nothing); the
    // pipeline reports missing shaders when it starts.
    static void Register();
};

}  // namespace Tessel::Pellow::View
