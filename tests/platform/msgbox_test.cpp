/*
 * Checks what a message box answers when nobody can click it. A handler installed through the
 * scoped services gives its queued answers first and then the default button of the style; with no
 * handler the call picks the button that backs out.
 */
#include "platform/msgbox.h"
#include "platform/services.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(MessageBox, DefaultButtonOfEachStyle)
{
    struct
    {
        unsigned style;
        // The icon bits in some styles must not disturb the choice of button.
        int button;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_ICONSTOP, IDOK},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_YESNOCANCEL, IDYES},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_RETRYCANCEL, IDRETRY},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultButton(c.style), c.button) << c.style;
}

TEST(MessageBox, ScriptAnswersInOrderThenDefaultsAndLogs)
{
    ScriptedMessageBox script;
    // Only one answer is queued, so the second box below falls back to its default, OK.
    script.Answer(IDCANCEL);
    {
        // The inner scope uninstalls the script before the check that no handler is left.
        ScopedServices use(WithService(&Services::messageBox, &script));
        EXPECT_EQ(MessageBox("Insert the CD", "KvRovar", MB_OKCANCEL | MB_ICONSTOP), IDCANCEL);
        EXPECT_EQ(MessageBox("Again", "KvRovar", MB_OKCANCEL), IDOK);
    }
    EXPECT_EQ(GetMessageBoxHandler(), nullptr);
    ASSERT_EQ(script.Log().size(), 2u);
    EXPECT_EQ(script.Log()[0].text, "Insert the CD");
    EXPECT_EQ(script.Log()[0].caption, "KvRovar");
    EXPECT_EQ(script.Log()[0].style, MB_OKCANCEL | MB_ICONSTOP);
    EXPECT_EQ(script.Log()[1].answer, IDOK);
}

TEST(MessageBox, UnattendedBoxTakesTheWayOut)
{
    ASSERT_EQ(GetMessageBoxHandler(), nullptr);
    // The same style gives OK as a scripted default but Cancel here, so a retry loop with no user
    // ends.
    EXPECT_EQ(MessageBox("Retry?", "test", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBox("Retry?", "test", MB_RETRYCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBox("Keep?", "test", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox("Oops", "test", MB_ABORTRETRYIGNORE), IDABORT);
    EXPECT_EQ(MessageBox("Note", "test", MB_OK), IDOK);
}
