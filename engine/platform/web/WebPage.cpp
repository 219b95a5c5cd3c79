/*
 * Forwards each call to a C function, turning strings into null-terminated pointers and bools into
 * ints on the way out, and int results back into bools. It keeps no state of its own. Text after
 * an embedded null character is not seen by the other side, because only c_str() is passed.
 */
#include "engine/platform/web/WebPage.h"

#include <cstdlib>

extern "C" {
void pellow_web_show_notice(const char* text);
void pellow_web_install_page_hooks();
void pellow_web_resume_audio();
void pellow_web_suspend_audio(int suspend);
void pellow_web_reenable_gl_extensions();
void pellow_web_first_frame_shown();
void pellow_web_loading_progress(int done, int total);
int pellow_web_vibration_supported();
void pellow_web_vibrate(int milliseconds);
char* pellow_web_session_get(const char* key);
int pellow_web_session_set(const char* key, const char* value);
void pellow_web_session_remove(const char* key);
}

namespace Engine::WebPage {

void ShowNotice(const std::string& text) {
    pellow_web_show_notice(text.c_str());
}

void InstallPageHooks() {
    pellow_web_install_page_hooks();
}

void ResumeAudio() {
    pellow_web_resume_audio();
}

void SuspendAudio(bool suspend) {
    pellow_web_suspend_audio(suspend ? 1 : 0);
}

void ReenableGlExtensions() {
    pellow_web_reenable_gl_extensions();
}

void FirstFrameShown() {
    pellow_web_first_frame_shown();
}

void ShowLoadingProgress(int done, int total) {
    pellow_web_loading_progress(done, total);
}

bool VibrationSupported() {
    return pellow_web_vibration_supported() != 0;
}

void Vibrate(int milliseconds) {
    pellow_web_vibrate(milliseconds);
}

std::optional<std::string> SessionGet(const std::string& key) {
    // The returned buffer belongs to this function: it is copied into a std::string and then
    // released with free, so it must come from malloc. Null becomes nullopt, while a stored empty
    // string comes back as an optional holding "".
    char* value = pellow_web_session_get(key.c_str());
    if (value == nullptr) return std::nullopt;
    std::string text(value);
    std::free(value);
    return text;
}

bool SessionSet(const std::string& key, const std::string& value) {
    return pellow_web_session_set(key.c_str(), value.c_str()) != 0;
}

void SessionRemove(const std::string& key) {
    pellow_web_session_remove(key.c_str());
}

}  // namespace Engine::WebPage
