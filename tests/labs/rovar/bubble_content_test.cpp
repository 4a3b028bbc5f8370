// The lab's help bubbles on the shipped content: every text of the help
// table shows whole in the bubble it gets, the bubble keeping its size.

#include "lab_loop_fixture.h"
#include "support/bubble_fit.h"

#include "engine/runtime/ScreenApi.h"
#include "framework/CBublHelpManager.h"
#include "framework/CTextBox.h"
#include "labs/rovar/LabShared.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using labtest::LabLoopTest;

class LabBubbleContentTest : public LabLoopTest
{
};

// Calls Show directly for each row of the table, so no row depends on the pointer reaching its
// picture.
TEST_F(LabBubbleContentTest, EveryHelpTextShowsWholeInItsBubble)
{
    ASSERT_TRUE(EnterLab());
    ASSERT_NE(g_LabBubbleHelp, nullptr);
    const auto& rows = g_LabBubbleHelp->GetHelpTable();
    // With an empty table the loop below would check nothing and the test would still pass.
    ASSERT_FALSE(rows.empty());
    for (const CBublHelp::HelpRow& row : rows) {
        SCOPED_TRACE("picture " + std::to_string(row.picture) + " state " +
                     std::to_string(row.state) + " text " + std::to_string(row.stringIndex));
        ASSERT_TRUE(g_LabBubbleHelp->Show(row.picture, row.state, CPoint16(100, 100)));
        const CTextBox* box = g_LabBubbleHelp->GetTextBox();
        // Stops the test here on a null text, since the next lines read through the pointer.
        ASSERT_NE(box->GetText(), nullptr);
        EXPECT_GT(box->GetText()->GetLength(), 0) << "the row's text is there";
        // An empty string means nothing overflows; otherwise the returned string appears in the
        // failure beside the text.
        EXPECT_EQ(kvtest::BubbleTextOverflow(*box), "")
            << "\"" << box->GetText()->GetBuffer() << "\"";
        g_LabBubbleHelp->Hide();
    }
}

// Takes the player's route instead of calling Show: a mouse move, then turns of the loop until the
// help comes up by itself.
TEST_F(LabBubbleContentTest, RestingOnTheLightDrawerShowsItsWholeText)
{
    ASSERT_TRUE(EnterLab());
    ASSERT_NE(g_LabBubbleHelp, nullptr);
    g_LabBubbleHelp->Enable();
    const CPoint16 at = AnimCentre(g_PartsBin->GetDrawerAnim(1));
    queue.InjectMouseMove(at.x, at.y);
    // No further move is injected, so the pointer stays still for three times kRestTicks turns.
    Turns(3 * CBublHelpManager::kRestTicks);
    ASSERT_TRUE(g_LabBubbleHelp->IsShowing());
    const CTextBox* box = g_LabBubbleHelp->GetTextBox();
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // text may change.
    EXPECT_EQ(std::string(box->GetText()->GetBuffer()).rfind("Light sources", 0), 0u);
    EXPECT_EQ(kvtest::BubbleTextOverflow(*box), "") << "\"" << box->GetText()->GetBuffer() << "\"";
}

} // namespace
