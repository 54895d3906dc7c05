// How util reaches the windowing toolkit. A program without windows keeps the defaults, which
// need only the wx base library; a program that opens windows calls `UseWindowingToolkit` once
// the toolkit has started.
#pragma once

#include <string>

class wxWindow;

namespace util {

// Lets pending events run (for `SafeYield`). Default: the application object's Yield.
using YieldHook = void (*)();
// Shows a warning the user acknowledges with OK. Default: "caption: message" on standard error.
using WarningHook = void (*)(const std::wstring& message, const std::wstring& caption);

// Sets a window's text colour by its colour name ("RED", "BLACK"). Default: nothing.
using ForegroundHook = void (*)(wxWindow* window, const wchar_t* colour);

void SetToolkitHooks(YieldHook yield, WarningHook warning);
void ToolkitYield();
// The window the windowing yield leaves enabled while it disables the others for its duration:
// a progress window that must stay live (drawn as enabled, its gauge filled) while the work it
// reports yields to it. Main thread only; null for none. Returns the window spared before.
wxWindow* SetYieldSparedWindow(wxWindow* window);
wxWindow* GetYieldSparedWindow();
void ShowWarning(const std::wstring& message, const std::wstring& caption);
// Null restores the default.
void SetForegroundHook(ForegroundHook hook);
// Does nothing for a null window.
void SetWindowForeground(wxWindow* window, const wchar_t* colour);

// Gives the PNG bytes of a named image of the image database (formulas' "getimage"); false when
// the image cannot be had. Default: false, as a program without windows has no images.
using ImagePngHook = bool (*)(const std::wstring& name, std::string& png);
// Null restores the default.
void SetImagePngHook(ImagePngHook hook);
bool GetImagePng(const std::wstring& name, std::string& png);

// Installs wxSafeYield, an exclamation message box, SetForegroundColour and the PNG bytes of
// `GetImage`. It lives in the windowing part of util (`vostrel_util_windows`), which only programs
// with windows link.
void UseWindowingToolkit();

}  // namespace util
