// The page around the canvas, as the web host and the web app reach it: the notice for browsers
// without WebGL2, audio unlocking and suspension, vibration, the tab's session storage and the
// loading screen's hand-over. The JavaScript side is web/pellow_library.js.
//
// Every call is harmless where the browser lacks the feature (no vibration on iOS Safari, storage
// disabled in private modes): it reports false or nothing and never throws into the game.
#pragma once

#include <optional>
#include <string>

namespace Engine::WebPage {

void ShowNotice(const std::string& text);
// Resumes the audio output on the player's first touch, click or key, and again whenever the
// browser suspended or interrupted it; closes the loading screen's listeners on pagehide.
void InstallPageHooks();
void ResumeAudio();
void SuspendAudio(bool suspend);
void ReenableGlExtensions();
// Tells the page that the first picture is on the canvas (the loading screen goes away).
void FirstFrameShown();
// The loading screen's bar while the game prepares its graphics: `done` of `total` steps.
void ShowLoadingProgress(int done, int total);

bool VibrationSupported();
void Vibrate(int milliseconds);

std::optional<std::string> SessionGet(const std::string& key);
bool SessionSet(const std::string& key, const std::string& value);
void SessionRemove(const std::string& key);

}  // namespace Engine::WebPage
