// Y and N answer a message box whose buttons read "Yes" and "No", beside Enter
// and Esc; on any other box (one "Ok" button, or other captions) they do nothing.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "scripted_platform.h"
#include "test_support.h"
#include "ui/func.h"

namespace
{

class MsgBoxLetters : public ::testing::Test
{
  protected:
    void SetUp() override { start_editor_in_temp_dir(); }
};

struct LetterCase {
    const char *c1, *c2;
    int letter, letter_ascii;
    int answer; // 0: the letter does nothing (Enter then closes the box with 1)
};

} // namespace

TEST_F(MsgBoxLetters, YesAndNoOnlyOnAYesNoBox)
{
    const LetterCase cases[] = {
        {"Yes", "No", KEY_Y, 'y', 1},    {"Yes", "No", KEY_N, 'n', 2},
        {"Ok", "", KEY_Y, 'y', 0},       {"Ok", "", KEY_N, 'n', 0},
        {"Okay", "Cncl", KEY_Y, 'y', 0}, {"Okay", "Cncl", KEY_N, 'n', 0},
        {"No", "Yes", KEY_Y, 'y', 0},    {"No", "Yes", KEY_N, 'n', 0},
    };
    for (const LetterCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.c1 << "/" << c.c2 << " key " << char(c.letter_ascii));
        script::reset();
        script::tap(c.letter, c.letter_ascii);
        script::tap(KEY_ENTER, 13);
        EXPECT_EQ(msg_box("Are You Sure You Want To Quit?", c.c1, c.c2), c.answer ? c.answer : 1);
        // Answered by the letter: Enter was never needed.
        EXPECT_EQ(script::steps_left(), c.answer ? 2 : 0);
    }
}

// N acts as the "No" button's key: the pointer goes onto that button, as with Esc.
TEST_F(MsgBoxLetters, NPutsThePointerOnNo)
{
    script::key_down(KEY_N, 'n');
    script::wait(3);
    script::key_up(KEY_N);
    EXPECT_EQ(msg_box("Are You Sure You Want To Quit?", "Yes", "No"), 2);
    EXPECT_EQ(script::pointer_x(), (325 + 360) / 2);
    EXPECT_EQ(script::pointer_y(), 285);
}
