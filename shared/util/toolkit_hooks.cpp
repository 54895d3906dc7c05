/*
 * Keeps the toolkit calls of util behind replaceable function pointers. Each pointer sits in an
 * atomic that starts with a built-in default, and the setters turn null into that default, so the
 * calling functions can load and call without a check.
 */
#include "util/toolkit_hooks.h"

#include <atomic>
#include <cstdio>
#include <utility>

#include <wx/app.h>

#include "platform/platform.h"

namespace util {

namespace {

void BaseYield() {
  // Without an application object the call does nothing.
  if (wxAppConsole* app = wxAppConsole::GetInstance()) app->Yield(false);
}

void BaseWarning(const std::wstring& message, const std::wstring& caption) {
  std::fprintf(stderr, "%s: %s\n", platform::ToUtf8(caption).c_str(), platform::ToUtf8(message).c_str());
}

// The static inside the function is set on first use, so the default is in place even for calls
// made during static initialisation.
std::atomic<YieldHook>& Yield() {
  static std::atomic<YieldHook> hook{&BaseYield};
  return hook;
}

std::atomic<WarningHook>& Warning() {
  static std::atomic<WarningHook> hook{&BaseWarning};
  return hook;
}

void BaseForeground(wxWindow*, const wchar_t*) {}

std::atomic<ForegroundHook>& Foreground() {
  static std::atomic<ForegroundHook> hook{&BaseForeground};
  return hook;
}

bool BaseImagePng(const std::wstring&, std::string&) { return false; }

std::atomic<ImagePngHook>& ImagePng() {
  static std::atomic<ImagePngHook> hook{&BaseImagePng};
  return hook;
}

}  // namespace

// The two hooks are stored one after the other, so another thread may briefly see the new yield
// with the old warning.
void SetToolkitHooks(YieldHook yield, WarningHook warning) {
  Yield().store(yield ? yield : &BaseYield);
  Warning().store(warning ? warning : &BaseWarning);
}

void ToolkitYield() { Yield().load()(); }

namespace {

wxWindow*& SparedWindow() {
  static wxWindow* spared = nullptr;
  return spared;
}

}  // namespace

// Returning the previous window lets nested users put it back when they finish.
wxWindow* SetYieldSparedWindow(wxWindow* window) { return std::exchange(SparedWindow(), window); }

wxWindow* GetYieldSparedWindow() { return SparedWindow(); }

void ShowWarning(const std::wstring& message, const std::wstring& caption) { Warning().load()(message, caption); }

void SetForegroundHook(ForegroundHook hook) { Foreground().store(hook ? hook : &BaseForeground); }

void SetWindowForeground(wxWindow* window, const wchar_t* colour) {
  if (window) Foreground().load()(window, colour);
}

void SetImagePngHook(ImagePngHook hook) { ImagePng().store(hook ? hook : &BaseImagePng); }

bool GetImagePng(const std::wstring& name, std::string& png) { return ImagePng().load()(name, png); }

}  // namespace util
