#pragma once
// Small HTML documents that the program shows in its file viewer and prints
// (configuration groups, constellation files, block descriptions), and the
// editing of the comment kept inside such a page.

#include "base/DateTime.h"

#include <string>
#include <vector>

namespace plova {

class THtmlPage {
public:
  // Page head: doctype, generator comment (program, user, date and the
  // three-language warning), the caller's comment line, title, charset and
  // style, up to "<body>".
  void Head(const std::string& programName, const std::string& userName, const std::string& generationDate,
            const std::string& callerLine, const std::string& title);
  // Level 0 … 3 as <h1> … <h4>, level 4 as a paragraph; the second text,
  // when given, follows after "<br>".
  void Heading(int level, const std::string& text, const std::string& text2 = "");
  void TableBegin();
  void TableRow(const std::string& key, const std::string& value);
  void TableEnd();
  // The remarks heading (library text) and the comment lines between the
  // comment markers, "<br>" ending every line but the last.
  void CommentSection(const std::string& remarksTitle, const std::vector<std::string>& lines);
  void End();

  const std::vector<std::string>& Lines() const { return FLines; }
  // The lines joined with CR LF.
  std::string Text() const;

private:
  std::vector<std::string> FLines;
};

// The comment stored between "<!-- Comment -->" and "<!-- /Comment -->":
// control characters become blanks, line breaks the paragraph sign (0xB6),
// references are decoded. Empty when the page holds no comment markers.
std::string HtmlGetComment(const std::string& page);
// Replaces the stored comment (paragraph signs become "<br>"). Answers false
// when the page holds no comment markers.
bool HtmlReplaceComment(std::string& page, const std::string& comment);
// The part of a page from "<body>" through "</body>" (empty if missing).
std::string HtmlBodyPart(const std::string& page);
// The page without "<!--" … "-->" comments.
std::string HtmlRemoveComments(const std::string& page);
// Trims and collapses runs of blanks to one.
std::string CollapseBlanks(const std::string& s);

// A stored page's text as lines: split at LF with a CR before it dropped; a
// line break at the end makes no empty last line.
std::vector<std::string> HtmlSplitLines(const std::string& text);
// The lines as a file holds them: each ended by CR LF.
std::string HtmlJoinLines(const std::vector<std::string>& lines);

} // namespace plova
