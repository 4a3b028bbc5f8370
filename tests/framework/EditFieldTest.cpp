// Edit fields in a generated font: typing and caret moves through the
// engine's key messages, editing keys apart from characters, width and
// length refusals, Tab order, numeric limits, select-all and clicks.

#include "FrameworkFixture.h"
#include "GlyphFont.h"

#include "framework/CEditField.h"
#include "framework/CTextBox.h"
#include "framework/CTxtFont.h"
#include "framework/SpritePixels.h"

#include <string>

using namespace fwtest;
using Mods = platform::KeyModifiers;

namespace {

constexpr int16_t kCaret = 31;
// The three looks are consecutive pictures, so a field needs only the first number; each is filled
// with the colour equal to its own number.
constexpr int16_t kFrame = 50; // 50 normal, 51 focused, 52 inactive

// Drives edit fields through the whole key path: Press sets the keyboard state and calls the
// engine, which translates the key and passes it to the director, whose onKey hands it to m_group
// for the focused field. A test must set the focus before it types.
class EditFieldTest : public TextTest
{
protected:
    void SetUp() override
    {
        AddTestFont();
        AddItem(2, "SPR", 2031, kvtest::SolidSprite(1, 8, 9));
        for (int i = 0; i < 3; ++i)
            AddItem(2, "SPR", 2050 + i, kvtest::SolidSprite(70, 14, uint8_t(50 + i)));
        Start();
        EnterFramework([this] {
            auto* director = new LogDirector("A");
            director->onKey = [this](int16_t key, int16_t) {
                m_group.KeyDown(key);
                return int16_t{1};
            };
            return director;
        });
        // Each field's spec takes a bare pointer to this font, so it has to exist before AddField
        // runs.
        m_font = std::make_unique<CTxtFont>(40, 12, 1);
    }

    // A field at (100, 40 + 20 n), its frame centred on it.
    CEditField* AddField(int16_t width = 60, int16_t maxLength = 20, int16_t highlight = 0,
                         const int16_t* allowed = nullptr, int16_t spot = -1)
    {
        CEditFieldSpec spec;
        spec.font = m_font.get();
        // The count is read before the field is added, so the first field sits at y 40, the second
        // at 60.
        spec.position = CPoint16(100, static_cast<int16_t>(40 + 20 * m_group.GetCount()));
        spec.width = width;
        spec.maxLength = maxLength;
        spec.caretPicture = kCaret;
        spec.framePicture = kFrame;
        spec.frameCentre = CPoint16(130, static_cast<int16_t>(spec.position.y + 5));
        spec.highlightColor = highlight;
        spec.allowed = allowed;
        spec.spotId = spot;
        auto* field = new CEditField(spec);
        m_group.Add(field);
        return field;
    }

    // Key presses as the engine hands them to the module, with the keyboard
    // state the translation reads.
    void Press(int vk, Mods mods = {})
    {
        // The state goes in first because the translation reads it during HandleKeyDown, and the
        // key is let go only afterwards.
        queue.InjectKeyDown(vk, mods);
        app.HandleKeyDown(vk);
        queue.InjectKeyUp(vk, mods);
    }
    void Type(const std::string& keys)
    {
        // Key codes for letters are the capitals' values, so 'a' is sent as 65; digits and the
        // space are their own codes. No Shift is sent, so a capital in the string would still type
        // a small letter.
        for (char c : keys)
            Press(c >= 'a' && c <= 'z' ? c - 32 : c == '-' ? 189 : c == '.' ? 190 : c);
    }
    static std::string Text(const CEditField& f) { return f.GetText().GetBuffer(); }

    CEditFieldGroup m_group;
    std::unique_ptr<CTxtFont> m_font;
};

// Caps Lock, switched by its own key as the keyboard reports it, types
// capitals, and Shift with it small letters; digits and signs take Shift
// alone.
TEST_F(EditFieldTest, CapsLockTypesCapitalsUntilItIsSwitchedOff)
{
    CEditField* f = AddField(200);
    m_group.SetFocus(f);
    // This only switches the keyboard's lock state; the key is not passed to the module.
    queue.InjectKeyPress(platform::VK_CAPITAL);
    Type("ab");
    Press('C', Mods{.shift = true});
    Press('1');
    Press('1', Mods{.shift = true});
    EXPECT_EQ(Text(*f), "ABc1!");
    queue.InjectKeyPress(platform::VK_CAPITAL);
    Type("d");
    EXPECT_EQ(Text(*f), "ABc1!d");
}

TEST_F(EditFieldTest, TypingInsertsAtTheCaretAndEditingKeysKeepTheirOwnMeaning)
{
    CEditField* f = AddField();
    m_group.SetFocus(f);
    Type("ab");
    Press('A', Mods{.shift = true});
    EXPECT_EQ(Text(*f), "abA");
    EXPECT_EQ(f->GetCaret(), 3);
    // The caret animation is read only after a tick has let it take its new place and picture.
    RunTicks(1);
    // Small letters are 4 wide and the capital 5, with 1 pixel between characters and none after
    // the last: the caret stands at 115.
    EXPECT_EQ(GetAnimH(f->GetCaretAnim()), 100 + 4 + 1 + 4 + 1 + 5);
    EXPECT_EQ(GetAnimSprite(f->GetCaretAnim()), kCaret);

    // Characters that share a value with an editing key are typed.
    Press(37); // Left
    EXPECT_EQ(f->GetCaret(), 2);
    Press('5', Mods{.shift = true}); // '%', the value of Left
    Press(222);                      // the apostrophe, the value of Right
    EXPECT_EQ(Text(*f), "ab%'A");
    EXPECT_EQ(f->GetCaret(), 4);
    // Keys without a character type nothing.
    for (int vk : {112, 36, 35, 38, 40, 45, 33, 34, 13, 27})
        Press(vk);
    // Read as characters, several of these codes would type something: 36 is '$', 40 is '(' and
    // 112 is 'p'.
    EXPECT_EQ(Text(*f), "ab%'A");
    Press(39); // Right
    EXPECT_EQ(f->GetCaret(), 5);
    Press(8);
    EXPECT_EQ(Text(*f), "ab%'");
    Press(46);
    EXPECT_EQ(Text(*f), "ab%'") << "Delete at the end";
    Press(37);
    Press(37);
    // Two steps left bring the caret from 4 to 2, and Delete takes the '%' after it without moving
    // the caret.
    Press(46);
    EXPECT_EQ(Text(*f), "ab'");
    EXPECT_EQ(f->GetCaret(), 2);
    Press(39);
    Press(39);
    Press(39);
    EXPECT_EQ(f->GetCaret(), 3) << "the caret stays inside the text";
}

TEST_F(EditFieldTest, SpacesNeverLeadTheText)
{
    CEditField* f = AddField();
    m_group.SetFocus(f);
    Type(" ");
    EXPECT_EQ(Text(*f), "");
    Type("a bc");
    EXPECT_EQ(Text(*f), "a bc");
    f->SetCaret(1, 0);
    // Backspace removes the 'a' and leaves " bc"; the space now in front is removed too, so the
    // caret ends at 0.
    Press(8);
    EXPECT_EQ(Text(*f), "bc") << "the space left in front went too";
    EXPECT_EQ(f->GetCaret(), 0);
    f->SetCaret(0, 0);
    f->SetText("a bc");
    f->SetCaret(0, 0);
    // Delete from the front reaches the same rule from the other side.
    Press(46);
    EXPECT_EQ(Text(*f), "bc");
    EXPECT_EQ(f->GetCaret(), 0);
}

TEST_F(EditFieldTest, TheFieldRefusesWhatWouldNotFit)
{
    // Four small letters are 4 * 4 + 3 = 19 wide.
    CEditField* narrow = AddField(20);
    m_group.SetFocus(narrow);
    // A fifth letter would need 5 * 4 + 4 = 24 pixels, more than the 20 allowed, so it is refused
    // and the caret stays put.
    Type("aaaaa");
    EXPECT_EQ(Text(*narrow), "aaaa");
    EXPECT_EQ(narrow->GetCaret(), 4);

    CEditField* shortField = AddField(60, 2);
    m_group.SetFocus(shortField);
    Type("abc");
    EXPECT_EQ(Text(*shortField), "ab");
    shortField->SetText("xyz");
    EXPECT_EQ(Text(*shortField), "xy") << "SetText cuts to the length";
    EXPECT_EQ(shortField->GetCaret(), 2);

    // The first element is the number of characters that follow. The typed 4 is a digit but not
    // listed, so it is refused like the letters.
    static const int16_t digits[] = {3, '1', '2', '3'};
    CEditField* listed = AddField(60, 20, 0, digits);
    m_group.SetFocus(listed);
    Type("a1b24");
    EXPECT_EQ(Text(*listed), "12");
}

TEST_F(EditFieldTest, TabMovesTheFocusToTheNextActiveField)
{
    CEditField* a = AddField();
    CEditField* b = AddField();
    CEditField* c = AddField();

    m_group.SetFocus(a);
    m_group.SetFieldActive(b, 0);
    Press(9);
    EXPECT_EQ(m_group.GetFocus(), c) << "over the inactive field";
    Press(9);
    EXPECT_EQ(m_group.GetFocus(), a) << "round to the first";
    RunTicks(10);
    EXPECT_EQ(GetAnimSprite(a->GetFrameAnim()), kFrame + 1);
    EXPECT_EQ(GetAnimSprite(b->GetFrameAnim()), kFrame + 2);
    EXPECT_EQ(GetAnimSprite(c->GetFrameAnim()), kFrame);
    // The frame is 70 wide and placed by its centre, so its left edge is half of that before 130.
    EXPECT_EQ(GetAnimH(a->GetFrameAnim()), 130 - 35);

    m_group.SetFieldActive(c, 0);
    Press(9);
    EXPECT_EQ(m_group.GetFocus(), a) << "only the focused field is active";

    // A null field means all of them, which makes b and c active again.
    m_group.SetFieldActive(nullptr, 1);
    m_group.SetFocus(nullptr);
    // Without a focus the search starts after the first field, so it finds b although the first is
    // active too.
    Press(9);
    EXPECT_EQ(m_group.GetFocus(), b) << "the first active field after the first";

    m_group.SetFocus(nullptr);
    m_group.SetFieldActive(b, 0);
    m_group.SetFieldActive(c, 0);
    Press(9);
    EXPECT_EQ(m_group.GetFocus(), nullptr) << "only the first field is active";

    // Deactivating the focused field unfocuses it first.
    m_group.SetFocus(a);
    // The order matters: losing the focus takes the caret away, which an inactive field must not
    // show.
    m_group.SetFieldActive(a, 0);
    EXPECT_EQ(m_group.GetFocus(), nullptr);
    EXPECT_EQ(a->IsFocused(), 0);
    RunTicks(10);
    EXPECT_EQ(GetAnimSprite(a->GetCaretAnim()), 2) << "no caret without the focus";
}

TEST_F(EditFieldTest, NumericFieldsKeepTheirLimits)
{
    CEditField* f = AddField();
    // Three digits may stand before the dot and one after it; a minus and a dot are allowed and
    // leading zeros are dropped.
    f->SetNumeric(1, 1, 3, 0, 1);
    m_group.SetFocus(f);
    struct Case
    {
        const char* name;
        const char* keys;
        int16_t caretBefore; // -1: at the end
        const char* expected;
    };
    const Case cases[] = {
        {"a full integer part", "1234", -1, "123"},
        {"no digit left of the dot either", "12.5", -1, "12.5"},
        {"leading zeros go", "005", -1, "5"},
        {"a minus only first", "-007-", -1, "-7"},
        {"one fraction digit", "1.56", -1, "1.5"},
        {"one dot", "1..", -1, "1."},
        {"a zero before the dot stays", "0.5", -1, "0.5"},
        {"letters are refused", "1a", -1, "1"},
    };
    // One field serves all cases, so it is emptied each time. In "-007-" the first minus is taken,
    // the zeros go when 7 follows them, and the second minus is refused because it is not in
    // front.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f->SetText("");
        Type(c.keys);
        EXPECT_EQ(Text(*f), c.expected);
    }

    f->SetText("123");
    f->SetCaret(0, 0);
    Type("4");
    EXPECT_EQ(Text(*f), "123") << "typing left of a full integer part";
    f->SetText("12.5");
    f->SetCaret(3, 0);
    // The limits are checked on the text as it would become: without its dot, "12.5" turns into
    // the integer "125".
    Press(8);
    EXPECT_EQ(Text(*f), "125") << "the digits still fit three places";
    f->SetText("123.5");
    f->SetCaret(4, 0);
    Press(8);
    EXPECT_EQ(Text(*f), "123.5") << "four digits would not fit";
    // The dot stays, yet the caret still steps left over it.
    EXPECT_EQ(f->GetCaret(), 3);
    f->SetText("105");
    f->SetCaret(1, 0);
    // Removing the 1 leaves "05", and the leading zero is dropped along with it.
    Press(8);
    EXPECT_EQ(Text(*f), "5");
    EXPECT_EQ(f->GetCaret(), 0);

    CEditField* unsignedField = AddField();
    unsignedField->SetNumeric(0, 0, 5, 1, 0);
    m_group.SetFocus(unsignedField);
    Type("-0.07");
    EXPECT_EQ(Text(*unsignedField), "007") << "no minus, no dot, zeros kept";
}

TEST_F(EditFieldTest, AHighlightedFieldSelectsAllOnFocus)
{
    // A highlight colour other than 0 turns select-all on; the other tests pass 0 and get a plain
    // caret.
    CEditField* f = AddField(60, 20, 90);
    f->SetText("abc");
    m_group.SetFocus(f);
    EXPECT_EQ(f->IsSelectAll(), 1);
    {
        SpritePixels px(f->GetTextBox().GetPicture());
        // Column 4 is the gap between 'a' and 'b', so it shows the background rather than a
        // letter.
        EXPECT_EQ(px.At(4, 0), 90) << "the text on the highlight colour";
    }
    RunTicks(1);
    EXPECT_EQ(GetAnimSprite(f->GetCaretAnim()), 2) << "no caret while all is selected";
    Type(" ");
    EXPECT_EQ(Text(*f), "abc") << "a space does not replace the text";
    Type("x");
    EXPECT_EQ(Text(*f), "x");
    EXPECT_EQ(f->IsSelectAll(), 0);
    {
        SpritePixels px(f->GetTextBox().GetPicture());
        EXPECT_EQ(px.At(4, 0), 0);
    }

    m_group.SetFocus(nullptr);
    // Dropping the focus and giving it back selects the whole text again.
    m_group.SetFocus(f);
    Press(8);
    EXPECT_EQ(Text(*f), "") << "Backspace clears a selection";
    f->SetText("abc");
    m_group.SetFocus(nullptr);
    m_group.SetFocus(f);
    // Left on a selection goes to the start of the text instead of one step back from the end.
    Press(37);
    EXPECT_EQ(f->IsSelectAll(), 0);
    EXPECT_EQ(f->GetCaret(), 0);
}

TEST_F(EditFieldTest, AClickPlacesTheCaretAndTakesTheFocus)
{
    CEditField* first = AddField(60, 20, 0, nullptr, 5);
    CEditField* second = AddField(60, 20, 0, nullptr, 6);
    second->SetText("abcd");
    // Caret x: 100, 104, 109, 114, 119.
    app.SetLastClickPos(111, 61);
    // No animation belongs to no field, so the group reports the click as not its own.
    EXPECT_EQ(m_group.MouseDown(nullptr, 0), 0);
    EXPECT_EQ(m_group.MouseDown(second->GetTextBox().GetAnim(), 0), 1);
    EXPECT_EQ(m_group.GetFocus(), second);
    EXPECT_EQ(second->GetCaret(), 2);

    m_group.SetFieldActive(first, 0);
    EXPECT_EQ(m_group.MouseDown(first->GetFrameAnim(), 0), 0) << "an inactive field";

    // With 0 the fields are taken out but not deleted, so the test deletes both itself.
    m_group.RemoveAll(0);
    EXPECT_EQ(m_group.GetCount(), 0);
    EXPECT_EQ(m_group.GetFocus(), nullptr);
    delete first;
    delete second;
}

} // namespace
