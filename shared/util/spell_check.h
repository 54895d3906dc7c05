// Spell checking of single words with GNU Aspell, and a walk through a text word by word.
#pragma once

#include <string>
#include <vector>

struct AspellSpeller;

namespace util {

// The Aspell settings every speller is made with; an empty value leaves Aspell's default.
struct SpellCheckSettings {
  std::string language;
  std::string dataFolder;
  std::string dictionaryFolder;
  std::string personalFile;
};
// The process-wide record, empty at start.
SpellCheckSettings& GetSpellCheckSettings();

// One word under examination. Texts are narrow (UTF-8); the position is a byte index into
// the narrow text being walked.
class SpellCheckCookie {
 public:
  virtual ~SpellCheckCookie() = default;

  const std::string& Word() const { return word_; }
  // 1 when the speller accepted the word.
  int Correct() const { return correct_; }
  int Position() const { return position_; }
  const std::vector<std::string>& Suggestions() const { return suggestions_; }
  const std::string& Extra() const { return extra_; }
  void SetExtra(const std::string& extra) { extra_ = extra; }
  // Empties the cookie so that the next word is looked for from the byte position on.
  void Restart(int position) {
    word_.clear();
    correct_ = 0;
    position_ = position;
    suggestions_.clear();
  }

 private:
  friend class SpellCheck;
  std::string word_;
  int correct_ = 0;
  int position_ = 0;
  std::vector<std::string> suggestions_;
  std::string extra_;
};

// The text around a word, for display.
struct SpellCheckContext {
  std::wstring text;
  int offset = 0;  // where the word starts in text
  int start = 0;   // where text starts in the whole wide text
};

class SpellCheck {
 public:
  SpellCheck();
  virtual ~SpellCheck();
  SpellCheck(const SpellCheck&) = delete;
  SpellCheck& operator=(const SpellCheck&) = delete;

  // Makes a new speller from the settings; on failure the error text says why.
  void Init();
  bool HasSpeller() const { return speller_ != nullptr; }
  const std::wstring& ErrorText() const { return error_; }

  // Without a speller the cookie stays empty.
  SpellCheckCookie CheckWord(const std::string& word);
  // Moves the cookie to the next word after its current one; false at the end of the text.
  bool FindNextWord(const std::string& text, SpellCheckCookie& cookie);
  // FindNextWord, then checks the word found; returns a copy of the cookie.
  SpellCheckCookie CheckNext(const std::string& text, SpellCheckCookie& cookie);
  // The cookie's word in its context within the wide form of the narrow text it was found in.
  SpellCheckContext GetWordContext(const std::wstring& text, const SpellCheckCookie& cookie) const;

  // The word is accepted for as long as this speller lives. False without a speller or on an
  // Aspell error (the error text then says why).
  bool AddToSession(const std::string& word);
  // The word joins the personal word list of the settings.
  bool AddToPersonal(const std::string& word);
  // Writes the speller's word lists, the personal list to its file.
  bool SaveWordLists();

 private:
  // True when the speller's last call succeeded; else keeps its message.
  bool TakeError();

  AspellSpeller* speller_ = nullptr;
  std::wstring error_;
};

// Replaces the words equal to word, bounded as FindNextWord draws words (never the inside of a
// longer one), by the replacement; answers how many. When position is given it is an index of
// the text before and comes back as the same place in the text after.
int ReplaceWords(std::wstring& text, const std::wstring& word, const std::wstring& replacement,
                 size_t* position = nullptr);

}  // namespace util
