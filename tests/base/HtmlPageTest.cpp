/*
 * Tests THtmlPage, which collects an HTML page as a list of lines, and the free functions that
 * read and replace its remark section, cut out the body, strip comments and collapse blanks. The
 * expected line indexes follow the fixed head written by Head, so a change to the head shifts
 * them.
 */
#include "base/HtmlPage.h"

#include <gtest/gtest.h>

using namespace plova;

TEST(HtmlPage, BuildsHeadingsTablesAndTheCommentSection) {
  THtmlPage page;
  // The last argument becomes the escaped title at index 14, and the generator name fills index 4.
  page.Head("plova", "engineer", "05.03.2024 14:07:09", "Ovra configuration", "A<B");
  // Level 0 gives an h1 with the second text after <br>; level 4 gives a plain paragraph.
  page.Heading(0, "Group", "x&y");
  page.Heading(4, "Note");
  page.TableBegin();
  page.TableRow("Range", "0 < 10");
  page.TableEnd();
  // Every remark line but the last ends in <br>, and the text between the Comment markers is
  // escaped.
  page.CommentSection("Remarks", {"first", "second <2>"});
  page.End();
  const auto& l = page.Lines();
  EXPECT_EQ(l[4], "Generator:plova");
  EXPECT_EQ(l[14], "<title>A&lt;B</title>");
  EXPECT_EQ(l[20], "<body>");
  EXPECT_EQ(l[21], "<h1> Group<br>x&amp;y </h1>");
  EXPECT_EQ(l[22], "<p> Note </p>");
  EXPECT_EQ(l[24], "<tr><td width=\"250\"> Range </td><td> 0 &lt; 10 </td></tr>");
  EXPECT_EQ(l[26], "<h3>Remarks</h3>");
  EXPECT_EQ(l[27], "<p><!-- Comment -->");
  EXPECT_EQ(l[28], "first<br>");
  EXPECT_EQ(l[29], "second &lt;2&gt;");
  EXPECT_EQ(l[30], "<!-- /Comment --></p>");
  EXPECT_EQ(l.back(), "</html>");
}

TEST(HtmlPage, CommentReadAndReplace) {
  THtmlPage page;
  page.CommentSection("Remarks", {"a & b", "c"});
  std::string text = page.Text();
  // Reading back joins the lines with 0xB6, keeps the blanks around them and unescapes &amp;.
  EXPECT_EQ(HtmlGetComment(text), "  a & b\xB6  c  ");
  ASSERT_TRUE(HtmlReplaceComment(text, "new\xB6line <x>"));
  EXPECT_NE(text.find("<!-- Comment -->new<br>line &lt;x&gt;<!-- /Comment -->"), std::string::npos);
  EXPECT_EQ(HtmlGetComment(text), "new\xB6line <x>");

  // Markers without a space before --> are read too, as are the <br/> and <br /> forms.
  std::string other = "<p><!-- Comment-->x<br/>y<br />z<!-- /Comment--></p>";
  EXPECT_EQ(HtmlGetComment(other), "x\xB6y\xB6z");
  std::string none = "<p>no markers</p>";
  EXPECT_FALSE(HtmlReplaceComment(none, "x"));
  EXPECT_EQ(HtmlGetComment(none), "");
}

TEST(HtmlPage, BodyCommentsAndBlanks) {
  std::string page = "<html><body><!-- c -->text <!-- d --></body></html>";
  EXPECT_EQ(HtmlBodyPart(page), "<body><!-- c -->text <!-- d --></body>");
  EXPECT_EQ(HtmlRemoveComments(page), "<html><body>text </body></html>");
  // An unclosed comment drops the rest of the text.
  EXPECT_EQ(HtmlRemoveComments("a<!-- open"), "a");
  EXPECT_EQ(CollapseBlanks("  a   b c  "), "a b c");
}
