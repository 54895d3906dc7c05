// The spell-check dialog from the real "maint.xrc", English Aspell with a personal word list in
// the test's folder, and a way to drive the dialog from inside its modal loop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <wx/button.h>
#include <wx/dialog.h>

#include "comp/data_source.h"
#include "forms_fixture.h"
#include "gui/list/spell_checker.h"
#include "gui/controls/text_ctrl.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "util/spell_check.h"

class SpellFixture : public LoaderTest {
 protected:
  SpellFixture() {
    util::AddSearchPath(L"panel", wxString(VOSTREL_RESOURCE_DIR).ToStdWstring());
    util::GetSpellCheckSettings() = {};
    util::GetSpellCheckSettings().language = "en";
    util::GetSpellCheckSettings().personalFile = (dir_.path() / "personal.pws").string();
    testsupport::TakeShownDialogs();
  }
  ~SpellFixture() override {
    util::ClearSearchPaths();
    util::GetSpellCheckSettings() = {};
    Flush();
  }

  // Runs whatever opens the dialog; steps drive it once its loop runs and must end it.
  static int Drive(const std::function<int()>& open, const std::function<void(gui::SpellChecker&)>& steps) {
    testsupport::LetDialogRun run(L"Spell Check", [steps](wxDialog& dialog) {
      dialog.CallAfter([&dialog, steps] {
        auto* form = dynamic_cast<gui::SpellChecker*>(dialog.GetEventHandler());
        if (form) steps(*form);
        if (!form || dialog.IsModal()) {
          ADD_FAILURE() << "the dialog is still open";
          dialog.EndModal(-9);
        }
      });
    });
    return open();
  }
  // The dialog in text mode over the text.
  static int CheckText(std::wstring& text, const std::function<void(gui::SpellChecker&)>& steps) {
    return Drive([&text] { return (new gui::SpellChecker(nullptr, &text))->ShowModal(); }, steps);
  }

  static void Click(gui::SpellChecker& form, const char* name) {
    wxWindow* button = form.FindWindowByName(name);
    ASSERT_NE(button, nullptr) << name;
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
  }
  // Selects the suggestion as a click in the list does.
  static void Choose(gui::SpellChecker& form, const wchar_t* suggestion) {
    auto* list = form.GetControl<gui::SuperList>("LST_SUGGESTIONS");
    ASSERT_NE(list, nullptr);
    list->GetListBox()->SelectByKey(suggestion);
    ASSERT_EQ(list->GetSelectedKey(), wxString(suggestion)) << "not among the suggestions";
    gui::ClickEvent click("LST_SUGGESTIONS", wxString());
    form.OnClick(click);
  }
  static gui::TextCtrl* Context(gui::SpellChecker& form) { return form.GetControl<gui::TextCtrl>("TXT_CONTEXT"); }
  static std::pair<long, long> Selection(gui::SpellChecker& form) {
    long from = 0, to = 0;
    Context(form)->GetSelection(&from, &to);
    return {from, to};
  }
  static bool Enabled(gui::SpellChecker& form, const char* name) {
    wxWindow* window = form.FindWindowByName(name);
    return window && window->IsThisEnabled();
  }

  // Aspell's defaults follow the environment's locale.
  testsupport::ScopedEnv all_{"LC_ALL", "C"};
  testsupport::ScopedEnv messages_{"LC_MESSAGES", nullptr};
  testsupport::ScopedEnv lang_{"LANG", "C"};
};
