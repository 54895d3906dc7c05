#include "engine/status.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include <wx/app.h>
#include <wx/thread.h>

#include "engine/app_access.h"
#include "platform/status_pipe.h"
#include "util/debug_output.h"
#include "util/progress.h"
#include "util/string_helpers.h"

// wchar_t holds a code point here; the outside speaks UTF-16.
std::u16string ToUtf16(const std::wstring& text) {
  std::u16string units;
  units.reserve(text.size());
  for (wchar_t wc : text) {
    auto c = static_cast<char32_t>(wc);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x10000) {
      units += static_cast<char16_t>(c);
    } else {
      c -= 0x10000;
      units += static_cast<char16_t>(0xD800 + (c >> 10));
      units += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
  }
  return units;
}

std::wstring FromUtf16(const std::u16string& units) {
  std::wstring text;
  text.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      text += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      text += L'\xFFFD';
    } else {
      text += static_cast<wchar_t>(u);
    }
  }
  return text;
}

namespace {

// The report targets, read once on the first report. The lock also keeps a target from going
// away while a report is being handed to it.
struct Targets {
  std::mutex lock;
  bool read = false;
  wxEvtHandler* form = nullptr;
  util::Progress* progress = nullptr;
};

std::atomic<FormPoster>& Poster() {
  static std::atomic<FormPoster> poster{nullptr};
  return poster;
}

Targets& StatusTargets() {
  static auto* targets = new Targets;  // reports may come from threads until exit
  return *targets;
}

util::Progress* CurrentProgress() {
  Targets& t = StatusTargets();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.progress;
}

// Runs on the main thread: the dialog is a window.
void ShowOnProgress(const std::wstring& text, unsigned char percent) {
  util::Progress* progress = CurrentProgress();
  if (!progress) return;
  progress->position = percent <= 127 ? percent : -1;
  progress->Update(text);
  // Update may yield, and what ran meanwhile may have closed the dialog.
  if (CurrentProgress() == progress) progress->lastShown = progress->position;
}

}  // namespace

std::string StatusPipeMessage::Encode() const {
  std::u16string units = ToUtf16(text);
  if (units.size() > (kMaxBytes - 2) / 2) units.resize((kMaxBytes - 2) / 2);
  std::string bytes;
  bytes.reserve(2 + units.size() * 2);
  bytes += static_cast<char>(failure ? 0x34 : final ? 0x33 : 0x32);
  bytes += static_cast<char>(percent);
  for (char16_t u : units) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

std::optional<StatusPipeMessage> StatusPipeMessage::Decode(const std::string& bytes) {
  if (bytes.size() < 2) return std::nullopt;
  StatusPipeMessage message;
  message.final = static_cast<unsigned char>(bytes[0]) == 0x33;
  message.failure = static_cast<unsigned char>(bytes[0]) == 0x34;
  message.percent = static_cast<unsigned char>(bytes[1]);
  std::u16string units;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  message.text = FromUtf16(units);
  return message;
}

namespace {

std::atomic<bool>& PipeGaveUp() {
  static std::atomic<bool> gaveUp{false};
  return gaveUp;
}

void ForgetReplacedTarget(const wxEvtHandler* form, const util::Progress* progress) {
  ForgetStatusTarget(form);
  ForgetStatusTarget(progress);
}

// False when the report would have gone to the status pipe and pipeAllowed is not set.
bool Deliver(const std::wstring& text, unsigned char percent, bool final, bool pipeAllowed) {
  Targets& t = StatusTargets();
  util::Progress* progress;
  {
    std::lock_guard<std::mutex> guard(t.lock);
    if (!t.read) {
      // Before the reads: a target replaced after them is then forgotten again.
      SetStatusTargetForgetter(&ForgetReplacedTarget);
      t.read = true;
      t.form = GetMainForm();
      t.progress = GetProgressWindow();
    }
    if (t.form) {
      if (FormPoster post = Poster().load()) post(t.form, text, percent, final);
      return true;
    }
    progress = t.progress;
  }

  if (progress) {
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (app && !wxThread::IsMain()) {
      // Windows belong to the main thread, which handles this while it waits for the workers.
      app->CallAfter([text, percent] { ShowOnProgress(text, percent); });
      return true;
    }
    ShowOnProgress(text, percent);
    if (app) app->ProcessPendingEvents();
    util::SafeYield();
    return true;
  }

  if (!pipeAllowed) return false;
  // Dropped when nobody takes it; after one such report the rest of the run's go nowhere, so a
  // listener that never reads costs the run one attempt.
  if (PipeGaveUp().load()) return true;
  if (!platform::SendPipeMessage(platform::RequesterStatusPipeName(), StatusPipeMessage{text, percent, final}.Encode(),
                                 platform::StatusRequester()))
    PipeGaveUp().store(true);
  return true;
}

}  // namespace

void SetFormPoster(FormPoster poster) { Poster().store(poster); }

bool SendInstallFailure(const std::wstring& file, const std::wstring& why) {
  // Long enough for a piece or two to wait behind the copy's last reports.
  constexpr int kBusyWaitMs = 1000;
  constexpr size_t kPiece = (StatusPipeMessage::kMaxBytes - 2) / 2;
  const std::u16string whole = ToUtf16(file + L"\n" + why);
  for (size_t at = 0, size; at < whole.size(); at += size) {
    size = std::min(kPiece, whole.size() - at);
    // A surrogate pair stays in one piece.
    if (at + size < whole.size() && whole[at + size - 1] >= 0xD800 && whole[at + size - 1] <= 0xDBFF) --size;
    StatusPipeMessage piece;
    piece.failure = true;
    piece.percent = at + size == whole.size() ? 1 : 0;
    piece.text = FromUtf16(whole.substr(at, size));
    if (!platform::SendPipeMessage(platform::RequesterStatusPipeName(), piece.Encode(), platform::StatusRequester(),
                                   kBusyWaitMs))
      return false;
  }
  return true;
}

bool InstallFailures::Take(const StatusPipeMessage& message) {
  if (!message.failure) return false;
  partial_ += message.text;
  if (message.percent == 1) {
    const size_t newline = partial_.find(L'\n');
    if (newline != std::wstring::npos) reasons_.emplace_back(partial_.substr(0, newline), partial_.substr(newline + 1));
    partial_.clear();
  }
  return true;
}

std::wstring InstallFailures::For(const std::wstring& file) const {
  for (const auto& [name, why] : reasons_)
    if (util::EqualsNoCase(name, file)) return why;
  return std::wstring();
}

void ReportStatus(std::wstring text, unsigned char percent, bool final) { Deliver(text, percent, final, true); }

bool RelayStatus(const std::wstring& text, unsigned char percent, bool final) {
  return Deliver(text, percent, final, false);
}

void ForgetStatusTarget(const wxEvtHandler* form) {
  Targets& t = StatusTargets();
  std::lock_guard<std::mutex> guard(t.lock);
  if (form && t.form == form) t.form = nullptr;
}

void ForgetStatusTarget(const util::Progress* progress) {
  Targets& t = StatusTargets();
  std::lock_guard<std::mutex> guard(t.lock);
  if (progress && t.progress == progress) t.progress = nullptr;
}

void ResetStatusTargets() {
  Targets& t = StatusTargets();
  std::lock_guard<std::mutex> guard(t.lock);
  t.read = false;
  PipeGaveUp().store(false);
  t.form = nullptr;
  t.progress = nullptr;
}
