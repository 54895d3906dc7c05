// The rich text toolbar: a row of bitmap buttons, chosen by a "|"-separated list of tool names,
// that edit one rich text box: clipboard, undo, character and paragraph formatting,
// indentation, images, spell checking, files, and find and replace.
#pragma once

#include <map>
#include <string>

#include <wx/fdrepdlg.h>
#include <wx/panel.h>

class wxBoxSizer;
class wxFileDialog;
class wxImage;
class wxRichTextFormattingDialog;

namespace gui {

class RichText;

// One row of the tool table.
struct RichTextTool {
  const wchar_t* name;
  int code;
  int id;  // 0 for the spacer
  const wchar_t* label;
  const wchar_t* image;
};
// The 21 tools in code order (code i + 1 at index i).
const RichTextTool* RichTextTools();
constexpr int kRichTextToolCount = 21;

class RichTextToolbar : public wxPanel {
 public:
  RichTextToolbar(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                  const wxString& name = wxPanelNameStr);
  ~RichTextToolbar() override;

  // Builds the row of buttons; a second call replaces the buttons of the first.
  void CreateTools(const wxString& flags);
  void SetToolFlags(const wxString& flags);
  const wxString& GetToolFlags() const { return toolFlags_; }
  void SetToolsEnabled(bool enabled);
  bool GetToolsEnabled() const { return toolsEnabled_; }
  // The box the tools act on; not owned.
  void SetRichText(RichText* box) { richText_ = box; }
  RichText* GetRichText() const { return richText_; }

  // Fills the process-wide map of tool names again.
  static void InitRichTextToolNames();
  // The tool code of a name; 0 for a name that is no tool.
  static int ToolCode(const wxString& name);

  // Find and replace over the box.
  bool FindNext(const wxString& text, int flags);
  bool ReplaceOne(const wxString& text, const wxString& replacement, int flags);
  int ReplaceAllMatches(const wxString& text, const wxString& replacement, int flags);
  wxFindReplaceDialog* GetFindDialog() const { return findDialog_; }
  int GetSearchPosition() const { return searchPosition_; }

  virtual void OnCut(wxCommandEvent& event);
  virtual void OnCopy(wxCommandEvent& event);
  virtual void OnPaste(wxCommandEvent& event);
  virtual void OnUndo(wxCommandEvent& event);
  virtual void OnRedo(wxCommandEvent& event);
  virtual void OnBold(wxCommandEvent& event);
  virtual void OnItalic(wxCommandEvent& event);
  virtual void OnUnderline(wxCommandEvent& event);
  virtual void OnAlignLeft(wxCommandEvent& event);
  virtual void OnAlignCentre(wxCommandEvent& event);
  virtual void OnAlignRight(wxCommandEvent& event);
  virtual void OnEditFont(wxCommandEvent& event);
  virtual void OnEditParagraph(wxCommandEvent& event);
  virtual void OnIndentMore(wxCommandEvent& event);
  virtual void OnIndentLess(wxCommandEvent& event);
  virtual void OnInsertImage(wxCommandEvent& event);
  virtual void OnSpellCheck(wxCommandEvent& event);
  virtual void OnSaveFile(wxCommandEvent& event);
  virtual void OnOpenFile(wxCommandEvent& event);
  virtual void OnFindReplace(wxCommandEvent& event);
  virtual void OnFind(wxFindDialogEvent& event);
  virtual void OnReplace(wxFindDialogEvent& event);
  virtual void OnReplaceAll(wxFindDialogEvent& event);
  virtual void OnFindClose(wxFindDialogEvent& event);

 protected:
  // What the toolbar asks of the user, each a seam that tests answer instead.
  // The file dialog shown modally: the chosen path and its filter, false when cancelled.
  virtual bool ChooseFile(wxFileDialog& dialog, wxString& path, int& filterIndex);
  // The size of an image in percent (1 to 100); -1 when cancelled.
  virtual long AskImageScale();
  // The formatting dialog shown modally; true when its style is to be applied.
  virtual bool EditStyle(wxRichTextFormattingDialog& dialog);

 private:
  // Buttons by id go to the virtual handlers, so subclasses override those.
  void HandleButton(wxCommandEvent& event);
  void HandleFind(wxFindDialogEvent& event);
  // Shared by Edit Font and Edit Paragraph.
  void EditFormatting(long pages, int applyFlags);
  void Indent(int step);
  // The selection is the match of the text under the case rule.
  bool SelectionMatches(const wxString& text, int flags) const;
  // Replaces the selection and moves the search on behind it.
  void ReplaceSelection(const wxString& replacement);
  void Message(const wxString& message);
  void FocusBox();
  // Each command acts only with a box, and gives the box the focus afterwards.
  template <class Action>
  void Act(Action action) {
    if (!richText_) return;
    action(*richText_);
    FocusBox();
  }

  RichText* richText_ = nullptr;
  bool toolsEnabled_ = false;
  wxBoxSizer* sizer_ = nullptr;
  wxString toolFlags_;
  wxFindReplaceDialog* findDialog_ = nullptr;
  wxFindReplaceData findData_;
  int searchPosition_ = 0;
  // Replace All searches once to the end, without wrapping round to what it inserted.
  bool replacingAll_ = false;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
