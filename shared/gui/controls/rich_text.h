// The rich text box: a wxRichTextCtrl whose content travels as rich-text XML text, with
// keyboard navigation out of the box at the text's edges, a read-only look, spell checking,
// a rule that gives subreport markers a paragraph of their own, and images that remember the
// screen resolution they were first laid out at.
#pragma once

#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextxml.h>

#include "util/variant.h"

namespace gui {

// Where rich-text content may be kept by number. Nothing installs one but tests.
class RichTextStore {
 public:
  virtual ~RichTextStore() = default;
  // The content stored under the id; false when there is none.
  virtual bool Load(int id, wxString& xml) = 0;
  // Stores the text; id comes in as the current number (-1 or 0 for new content) and goes out
  // as the number it is stored under. False when it was not stored.
  virtual bool Save(const wxString& xml, int& id) = 0;
};

// The process-wide store, null unless one is installed; the caller keeps it alive.
RichTextStore* GetRichTextStore();
void SetRichTextStore(RichTextStore* store);

// An image that keeps the horizontal resolution of the first device it was laid out on, and
// carries it through XML as the property "DPI".
class RichTextImage : public wxRichTextImage {
 public:
  RichTextImage(wxRichTextObject* parent = nullptr) : wxRichTextImage(parent) {}
  RichTextImage(const RichTextImage& other) : wxRichTextImage(other), dpi_(other.dpi_) {}
  // The same image, its resolution not yet seen.
  explicit RichTextImage(const wxRichTextImage& other) : wxRichTextImage(other) {}

  // 1 until a device has been seen.
  int GetDpi() const { return dpi_; }

  bool ImportFromXML(wxRichTextBuffer* buffer, wxXmlNode* node, wxRichTextXMLHandler* handler,
                     bool* recurse) override;
  bool ExportXML(wxOutputStream& stream, int indent, wxRichTextXMLHandler* handler) override;
  bool ExportXML(wxXmlNode* parent, wxRichTextXMLHandler* handler) override;
  wxRichTextObject* Clone() const override { return new RichTextImage(*this); }
  bool LoadImageCache(wxDC& dc, wxRichTextDrawingContext& context, wxSize& retImageSize, bool resetCache = false,
                      const wxSize& parentSize = wxDefaultSize) override;
  bool LoadAndScaleImageCache(wxImage& image, const wxSize& size, wxRichTextDrawingContext& context,
                              bool& changed) override;

 private:
  void NoteDpi();

  int dpi_ = 1;

  wxDECLARE_DYNAMIC_CLASS(RichTextImage);
};

// The "XML" file handler that reads image nodes as RichTextImage.
class RichTextXMLHandler : public wxRichTextXMLHandler {
 public:
  RichTextXMLHandler();
  wxRichTextObject* CreateObjectForXMLName(wxRichTextObject* parent, const wxString& name) const override;
};

class RichText : public wxRichTextCtrl {
 public:
  RichText(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& position, const wxSize& size,
           long style, const wxValidator& validator, const wxString& name);
  // Without a window: a buffer to load, measure and draw. Only the buffer is ever touched, since
  // the never-created control asserts in everything that needs its native widget.
  RichText();
  ~RichText() override;

  // Empty, "0" or the Int 0 clear; XML found anywhere in the text is loaded; a number is looked
  // up in the store; anything else shows the error box and clears.
  void SetValue(const util::Variant& value);
  // The content as rich-text XML, with the first subreport marker that shares its text with
  // other text split into a paragraph of its own (which sets the modified flag).
  wxString GetXml();
  // The height of the laid-out content in pixels; 0 when empty or never laid out.
  int GetContentHeight() const;
  // The spell-check dialog over the selection, or the whole text; the corrected content
  // replaces that range as one undo step.
  void CheckSpelling();
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return readOnly_; }
  // Keeps the content in the store and answers the number it is stored under (0 when not).
  int SaveToStore(int id);
  int GetContentId() const { return contentId_; }

  bool GetSpellCheck() const { return spellCheck_; }
  void SetSpellCheck(bool on) { spellCheck_ = on; }
  bool IsContentModified() const { return GetBuffer().IsModified(); }
  void SetContentModified(bool modified) { GetBuffer().Modify(modified); }
  bool IsWindowless() const { return windowless_; }

  bool SetBackgroundColour(const wxColour& colour) override;
  bool Enable(bool enable = true) override;
  bool AcceptsFocus() const override;
  bool AcceptsFocusFromKeyboard() const override;

  virtual void OnKillFocus(wxFocusEvent& event);
  virtual void OnSetFocus(wxFocusEvent& event);
  virtual void OnKey(wxKeyEvent& event);

 private:
  // The event-table entries call the virtual handlers, so subclasses override those.
  void HandleSetFocus(wxFocusEvent& event) { OnSetFocus(event); }
  void HandleKillFocus(wxFocusEvent& event) { OnKillFocus(event); }
  void HandleKey(wxKeyEvent& event) { OnKey(event); }
  // Empties the content: the buffer alone when windowless.
  void ClearContent();
  // Loads rich-text XML into the buffer and shows it.
  void LoadXml(const wxString& xml);
  // Acts on one key of the key table; false when the key must not go on.
  bool ActOnKey(const wxKeyEvent& event);

  wxColour normalBackground_;
  // Set once a colour was given through SetBackgroundColour: the read-only look leaves it.
  bool ownBackground_ = false;
  bool spellCheck_ = true;
  bool readOnly_ = false;
  int contentId_ = -1;
  bool windowless_ = false;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
