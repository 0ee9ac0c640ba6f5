/*
 * Tests the edit box's caret editing, its length limit, caret blinking and horizontal scrolling.
 * Each test builds a dialog on screen holding one edit box, then feeds it keys and characters
 * through the widget manager. Drawing is what updates the scroll, so the scroll tests call Draw
 * after each caret move before reading it.
 */
#include "engine/ui/TCEditWidget.h"

#include <gtest/gtest.h>

#include <vector>

#include "UiFixture.h"
#include "engine/ui/TCDialog.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/text/Font.h"

namespace {

class EditBox : public fixtures::UiTest {
protected:
    // A dialog on the screen holding a shown edit box of at most 5 characters at (10, 10).
    TCEditWidget* Edit()
    {
        auto* dialog = OnScreen(new TCDialog(nullptr, &engine_));
        dialog->BuildFromXml(Xml("<element width='200' height='100' visible='1'>"
                                 "<element name='name' type='tcedit' x='10' y='10' width='100' height='20' "
                                 "visible='1' maxlen='5'/></element>"));
        // Returns null if the child is not an edit box, and the first test checks for that.
        return dynamic_cast<TCEditWidget*>(dialog->FindChild("name"));
    }
    void Type(const std::u16string& units)
    {
        // Sends UTF-16 code units one at a time, so a surrogate pair arrives as two separate
        // KeyChar calls.
        for (char16_t unit : units)
            Manager().KeyChar(unit);
    }
};

TEST_F(EditBox, TypingAfterAClickEditsAtTheCaretUpToTheLength)
{
    TCEditWidget* edit = Edit();
    ASSERT_NE(edit, nullptr);
    Type(u"lost");
    EXPECT_EQ(edit->GetText(), L"") << "no focus before a click";

    Manager().MouseMove(20, 15);
    Manager().MouseDown(20, 15, 1);
    Manager().MouseUp(20, 15, 1);
    EXPECT_TRUE(edit->hasFocus);
    // The carriage return, escape and tab are dropped, and only the first five of the remaining
    // letters "Annabel" are kept.
    Type(u"Anna\r\x1b\tbel");
    EXPECT_EQ(edit->GetText(), L"Annab") << "controls ignored, cut at five";

    // The caret moves from 5 to 3, and the backspace then removes the "n" before it, leaving
    // "Anab" with the caret at 2. Delete then removes the "a" after the caret.
    Manager().KeyDown(37); // Left
    Manager().KeyDown(37);
    Type(u"\b");
    EXPECT_EQ(edit->GetText(), L"Anab");
    Manager().KeyDown(46); // Delete
    EXPECT_EQ(edit->GetText(), L"Anb");
    Manager().KeyDown(36); // Home
    Type(u"\xD83D\xDE00");
    EXPECT_EQ(edit->GetText(), L"\U0001F600Anb") << "a pair of halves is one character";
    Manager().KeyDown(35); // End
    // The text is four characters long, because the emoji counts as one.
    EXPECT_EQ(edit->GetCaret(), 4u);

    // Text set directly is also cut to the maximum length, and the caret ends up after it.
    edit->SetText(L"Bartholomew");
    EXPECT_EQ(edit->GetText(), L"Barth");
    EXPECT_EQ(edit->GetCaret(), 5u);
}

TEST_F(EditBox, TheCaretBlinksEveryHalfSecondAndShowsWhenMoved)
{
    TCEditWidget* edit = Edit();
    EXPECT_TRUE(edit->IsCaretOn());
    // The caret is still on after 49 frames and turns off on the 50th.
    Step(49);
    EXPECT_TRUE(edit->IsCaretOn());
    Step(1);
    EXPECT_FALSE(edit->IsCaretOn());
    edit->KeyDown(36);
    EXPECT_TRUE(edit->IsCaretOn());
}

TEST_F(EditBox, ALongTextScrollsToTheCaretAndTheOwnerHearsEnterAndRefusals)
{
    engine_.LoadFonts(Xml("<root><font name='f' type='System' face='Arial' size='14'/></root>"));
    auto* dialog = OnScreen(new TCDialog(nullptr, &engine_));
    dialog->BuildFromXml(Xml("<element width='200' height='100' visible='1'>"
                             "<element name='name' type='tcedit' width='60' height='20' visible='1' maxlen='12'>"
                             "<textattr id='normal' color='FF000000' font='f'/></element></element>"));
    auto* edit = dynamic_cast<TCEditWidget*>(dialog->FindChild("name"));
    std::vector<TCEditEvent> heard;
    edit->onEvent = [&heard](TCEditEvent event) { heard.push_back(event); };
    Nubra::MemoryImage screen;
    screen.Create(200, 100);
    Nubra::Graphics g(&screen);
    Nubra::Font& font = *engine_.GetFont("f");

    Manager().SetFocus(edit);
    Type(u"Wolfgang Amad\r");
    EXPECT_EQ(edit->GetText(), L"Wolfgang Ama");
    // Thirteen characters and the carriage return each produce one event. The 13th character, "d",
    // does not fit and gives TooLong, and the carriage return gives Entered.
    EXPECT_EQ(heard.size(), 14u);
    EXPECT_EQ(heard[12], TCEditEvent::TooLong);
    EXPECT_EQ(heard[13], TCEditEvent::Entered);
    edit->Draw(&g);
    const int textWidth = font.StringWidth(edit->GetText());
    ASSERT_GT(textWidth, 60);
    // In the 60-wide box, a text 100 pixels wide would scroll by 42.
    EXPECT_EQ(edit->GetScroll(), textWidth - 58) << "the end and the caret in view";

    Manager().KeyDown(36); // Home
    edit->Draw(&g);
    EXPECT_EQ(edit->GetScroll(), 0);
    edit->SetText(L"Wolf");
    Manager().KeyDown(35); // End
    edit->Draw(&g);
    EXPECT_EQ(edit->GetScroll(), 0) << "a short text is not scrolled";
}

} // namespace
